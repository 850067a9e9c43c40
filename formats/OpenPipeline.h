#pragma once
// The open pipeline: every spectrum file reaches the program through
// LoadSpectrumListFromFile, which normalises the file's extension, looks its format code up in
// the table of file types and hands the file to that format's reader. The extension alone
// decides; the reader looks at the content.
//
// A reader appends new records to the end of the list it is given and never touches the
// records already there. It throws the read or conversion error when the file is damaged;
// content it does not recognise it reports in its own message and appends nothing.

#include <core/Spectrum.h>

#include <exception>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ardeno {

using ReaderFunction = void (*)(SpekList& list, const std::string& fileName);

// One format of the table: its code, the normalised extensions that select it, the reader
// (null while the format has none) and the reader's name.
struct SpectrumFileType {
    int code;
    std::vector<std::string_view> extensions; // upper case, without "."
    ReaderFunction reader;
    std::string_view readerName;
};

// Every format code with its extensions, in code order. No extension stands under two codes.
std::span<const SpectrumFileType> spectrumFileTypes();
// The row of a code, or null.
const SpectrumFileType* spectrumFileType(int code);

// The file name's extension, upper-cased, with the families folded: all-digit (and signed
// integer) extensions to "NUM", DR1..DR9 to "DRX", EP1..EP9 to "EP1", the AvaSoft 8 family to
// "AV8". The folding tests are substring tests on the family lists, so fragments of a family
// name fold too (".r" gives "DRX").
std::string normalizedExtension(std::string_view fileName);
// The format code of a file name: the row whose extension equals the normalised extension,
// else 0.
int SpectrumFileTypeCode(std::string_view fileName);

// What a read error of a file becomes for the user: the error's text when it names the file;
// otherwise the file's name, ":", a line end, and the reason in words followed by the error's
// own text ("Stream read error", "'x' is not a valid floating point value", ...).
std::string fileReadProblem(const std::string& fileName, const std::exception& e);

// A new list with the records the file's reader read; empty for an unknown extension, a
// format without reader, or content the reader does not recognise. A read error passes to
// the caller as a ReadError whose text names the file (fileReadProblem); nothing of the file
// is returned then. A message a reader shows that does not name the file gets the file's name
// in front, followed by two line ends.
SpekList LoadSpectrumListFromFile(const std::string& fileName);
// The same reading into a list the caller holds: records read before an error stay in it.
void LoadSpectrumListInto(SpekList& list, const std::string& fileName);
// The records LoadSpectrumListInto would append, in the same order, each handed to take: those
// of the program's own list files as soon as each is read (a caller done with a record before
// the next one frees it, and a large file never needs memory for all its values at once),
// those of the other formats once their reader has read the whole file. Errors as
// LoadSpectrumListInto; the records read before an error are handed over before it passes on.
void ForEachSpectrumInFile(const std::string& fileName, const std::function<void(SpekPtr)>& take);
// The last record the file yields; the others are freed. A file that yields no record throws
// the read error "No spectrum in file " + the file name.
SpekPtr LoadSingleSpectrumFromFile(const std::string& fileName);

} // namespace ardeno
