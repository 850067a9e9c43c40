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

#include <span>
#include <vector>

namespace ardeno {

namespace {

std::string filePart(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr std::string_view DataClassLine = "##DATA CLASS= XYDATA\r\n";

} // namespace

std::string encodeJcampLinkFile(std::span<const Spek_Type* const> list, const std::string& fileName,
                                const Achsdata& achsen)
{
    std::string out = utf8ToCp1252("##TITLE= " + filePart(fileName) + "\r\n##DATA TYPE= LINK\r\n##BLOCKS= " +
                                   std::to_string(list.size()) + "\r\n");
    for (std::size_t k = 0; k < list.size(); ++k) {
        const std::size_t at = out.size();
        appendJcampBlock(out, *list[k], achsen);
        // The block number follows the block's version line.
        const std::size_t version = out.find("##JCAMP-DX=", at);
        const std::size_t after = out.find("\r\n", version) + 2;
        out.insert(after, "##BLOCK_ID= " + std::to_string(k + 1) + "\r\n");
    }
    return out;
}

void SaveSpectraBatch(SpekList& list, const std::string& fileName, bool multiFile, int index, const Achsdata& achsen,
                      TMRUList* recentFiles)
{
    if (!multiFile && (index < 0 || static_cast<std::size_t>(index) >= list.size()))
        throw ListIndexError(index);
    if (multiFile && list.empty())
        throw Error("\"" + fileName + "\" " + std::string(NotSavedText) + " " + std::string(NoSpectraToSaveText));
    std::vector<const Spek_Type*> records;
    if (multiFile) {
        for (const SpekPtr& s : list)
            records.push_back(s.get());
    } else {
        records.push_back(list[static_cast<std::size_t>(index)].get());
    }
    const Spek_Type& one = *records.front();

    const std::string ext = saveExtension(fileName);
    if (ext == "SPC") {
        if (multiFile)
            SaveSpcMultiFile(records, fileName, achsen);
        else
            SaveSpcFile(one, fileName, achsen);
    } else if (ext == "DX") {
        if (multiFile) {
            writeFileAtomically(fileName, encodeJcampLinkFile(records, fileName, achsen));
        } else {
            std::string block;
            appendJcampBlock(block, one, achsen);
            if (const auto at = block.find(DataClassLine); at != std::string::npos)
                block.erase(at, DataClassLine.size());
            writeFileAtomically(fileName, block);
        }
    } else if (ext == "CSV") {
        SaveCsvFile(records, fileName);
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
}

} // namespace ardeno

namespace ardeno {

TMultiSave& multiSave()
{
    static TMultiSave m;
    return m;
}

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

} // namespace ardeno
