/*
 * Writes spectra in the format named by the file extension and forms the file names of a batch
 * export. SaveSpectraBatch validates its arguments, gathers the records as plain pointers that the
 * list keeps owning, and hands them to the writer of the format. The naming functions work on text
 * and numbers alone, except freeBatchName, which asks the file system, and batchExportExtension,
 * which looks at the edition setting.
 */
#include "formats/BatchExport.h"

#include "formats/FossNirFile.h"
#include "formats/JcampWriter.h"
#include "formats/MRUListing.h"
#include "formats/SaveDispatcher.h"
#include "formats/SpcWriter.h"
#include "formats/TextExports.h"
#include "formats/TqdFile.h"

#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Text.h"
#include "core/Utils.h"

#include <filesystem>

#include <span>
#include <vector>

namespace ardeno {

namespace {

constexpr std::string_view DataClassLine = "##DATA CLASS= XYDATA\r\n";

} // namespace

std::string encodeJcampLinkFile(std::span<const Spek_Type* const> list, const std::string& fileName,
                                const Achsdata& achsen)
{
    std::string out = utf8ToCp1252("##TITLE= " + filePart(fileName) + "\r\n##DATA TYPE= LINK\r\n##BLOCKS= " +
                                   std::to_string(list.size()) + "\r\n");
    for (std::size_t k = 0; k < list.size(); ++k) {
        // The search for the version line starts at this block's first byte; from 0 it would hit
        // the first block each time.
        const std::size_t at = out.size();
        appendJcampBlock(out, *list[k], achsen);
        // The block number follows the block's version line.
        const std::size_t version = out.find("##JCAMP-DX=", at);
        // Needs a version line ended by CR LF in the appended block; the 2 steps over that line
        // end, so the number gets a line of its own.
        const std::size_t after = out.find("\r\n", version) + 2;
        out.insert(after, "##BLOCK_ID= " + std::to_string(k + 1) + "\r\n");
    }
    return out;
}

bool SaveSpectraBatch(SpekList& list, const std::string& fileName, bool multiFile, int index, const Achsdata& achsen,
                      TMRUList* recentFiles)
{
    if (!multiFile && (index < 0 || static_cast<std::size_t>(index) >= list.size()))
        throw ListIndexError(index);
    if (multiFile && list.empty())
        throw Error("\"" + fileName + "\" " + std::string(NotSavedText) + " " + std::string(NoSpectraToSaveText));
    // Gathered for a single spectrum too, since the CSV rules below are worked out from the whole
    // list.
    std::vector<const Spek_Type*> all;
    for (const SpekPtr& s : list)
        all.push_back(s.get());
    std::vector<const Spek_Type*> records;
    if (multiFile)
        records = all;
    else
        records.push_back(all[static_cast<std::size_t>(index)]);
    const Spek_Type& one = *records.front();

    const std::string ext = saveExtension(fileName);
    if (ext == "SPC") {
        if (multiFile)
            return SaveSpcMultiFile(records, fileName, achsen);
        else
            SaveSpcFile(one, fileName, achsen);
    } else if (ext == "DX") {
        if (multiFile) {
            writeFileAtomically(fileName, encodeJcampLinkFile(records, fileName, achsen));
        } else {
            std::string block;
            appendJcampBlock(block, one, achsen);
            // A stand-alone file goes without this line, while the blocks of a LINK file are left
            // as they were appended.
            if (const auto at = block.find(DataClassLine); at != std::string::npos)
                block.erase(at, DataClassLine.size());
            writeFileAtomically(fileName, block);
        }
    } else if (ext == "CSV") {
        SaveCsvFile(records, fileName, batchCsvRules(all)); // as long as the whole list's table
    } else if (ext == "TQD" || ext == "QEL") {
        if (multiFile)
            SaveTqdListFile(list, fileName);
        else
            SaveSingleTqdFile(*list[static_cast<std::size_t>(index)], fileName);
        if (recentFiles)
            recentFiles->Add(fileName);
    } else if (ext == "NIR") {
        SaveFossNirFile(records, fileName, achsen);
    }
    // Reached as well for an extension without a branch, so true alone does not mean that a file
    // was written.
    return true;
}

} // namespace ardeno

namespace ardeno {

std::string batchExportExtension(int saveType)
{
    switch (saveType) {
    case 0: return ".spc";
    case 1: return ".dx";
    case 2: return ".csv";
    case 3: return coreSettings().EditionVariant == edition::Tamsorin ? ".qel" : ".tqd";
    case 4: return ".nir";
    default: return {};
    }
}

std::string withoutExtension(const std::string& name)
{
    // Takes the last dot of the whole text, so a path must lose its folders first: "run.1/scan"
    // would become "run".
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string filePart(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string withSlash(std::string folder)
{
    // An empty folder stays empty; a slash would turn it into the root folder.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

std::string zeroPadded(long long k, int digits)
{
    std::string s = std::to_string(k);
    // 7 in 3 digits gives "007", 1234 stays whole; the size test keeps the unsigned subtraction
    // from wrapping.
    return std::string(s.size() < static_cast<std::size_t>(digits) ? digits - s.size() : 0, '0') + s;
}

int decimalDigits(long long n)
{
    int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

std::string batchSingleName(const Spek_Type& s, int k, int count, bool newName, bool useLegends,
                            const std::string& base)
{
    if (newName) {
        // With base "run", spectrum 7 of 120 becomes "run_007", so the names sort in list order.
        std::string name = base + "_" + zeroPadded(k, decimalDigits(count));
        if (useLegends)
            name += "_" + MakeValidFileName(s.Text1.str());
        return name;
    }
    return withoutExtension(useLegends ? MakeValidFileName(s.Text1.str()) : filePart(s.DateiName.str()));
}

std::string freeBatchName(const std::string& folder, const std::string& base, const std::string& ext, int first)
{
    const auto exists = [](const std::string& path) {
        std::error_code ec;
        return std::filesystem::exists(path, ec);
    };
    std::string name = base + ext;
    // The folder is put in front as it is and needs its trailing slash. If "a.spc" is taken and
    // first is 2, "a(2).spc" is tried next, then "a(3).spc".
    for (int k = first; exists(folder + name); ++k)
        name = base + "(" + std::to_string(k) + ")" + ext;
    return name;
}

} // namespace ardeno
