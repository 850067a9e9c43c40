#pragma once
// The files of a spectral database: three files of one base name hold the structure (name,
// description, data folder, descriptors), the references and the search definitions; one
// file per sample holds its search results. All four are written and read by
// TSpectralDataBase (its Open.../Save... members, database/DatabaseFiles.cpp).
//
// Common layout: little-endian; texts are counted UTF-8 strings (Int16 byte count); each
// file begins with its magic text and a Double version (64 is written).
//   structure   "TQSpecDB", version, Int32 n, name, description, data folder,
//               n x (name, Int16 k, k value texts)
//   references  "TQSpecDB", version, Int32 n, Int32 m,
//               m x (Int32 db_ID, RefID, n x Int32 value index, spectrum block)
//   searches    "TQSpecDB", version, sample folder, Int32 n, Int32 s,
//               s x (Name, Int32 SearchType, Int32 xarea_Type, 4 x Double xarea_1..4,
//                    Int32 xarea_xtype, Int32 SpecType, Int32 Impact, n x Int32 filter)
//   result      "TQSpecResult", version, SampleID, DbName, Int32 r,
//               r x (SearchName, Int32 h, h x (Int32 db_ID, Double score), spectrum block)
// The spectrum block of the references and result files has the layout of the file's
// version rounded to an integer: 64 the full block of the own list file
// (formats/SpectrumBlock.h), 48 the 984-byte record and its values only, 32 the 936-byte
// record of the earliest files and its values. Other versions are refused.

#include <set>
#include <string>

namespace ardeno {

enum class DatabaseFile { Structure, References, Searches, Result };

// The extension of a kind of database file, with its dot (".tqdd"; ".qeld" and so on in
// the Tamsorin edition).
std::string databaseExtension(DatabaseFile kind);

// The references and search definitions files that go with a structure file. When
// opening in the Tamsorin edition, a structure name with ".TQDD" in it (in any case) takes
// ".tqdr", and a references name with ".TQDR" takes ".tqds", else the edition's own.
struct CompanionNames {
    std::string references;
    std::string searches;
};
CompanionNames companionNames(const std::string& structureFile, bool opening);

// The name with its extension replaced (or added when it has none); ext includes the dot.
std::string withExtension(const std::string& fileName, const std::string& ext);

// The result file of a sample in folder: "SampleID_" + the sample ID made valid as a file
// name + "_results" + the result extension. A name already in `taken` (given out earlier in
// the same save) gets "(1)", "(2)" ... before the extension; the name returned is added.
std::string sampleResultFileName(const std::string& folder, const std::string& sampleID, std::set<std::string>& taken);

// The messages of files whose magic text is not the database's; name is the file name
// without its folder.
std::string notADatabaseDescriptionText(const std::string& name);
std::string notAReferenceDatabaseText(const std::string& name);
std::string notASearchResultText(const std::string& name);

} // namespace ardeno
