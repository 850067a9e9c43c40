/*
 * Opens a spectrum file of a supported format by its extension. The name is reduced to a
 * normalized extension, the extension to a code, and the code to a table row whose reader fills a
 * list of records. While a reader runs, its messages and errors are given the file's name if they
 * lack it. The public functions differ in delivery: into a given list, as a new list, one record
 * at a time, or the last record alone. An extension without a reader is no error in itself and
 * yields no records.
 */
#include "formats/OpenPipeline.h"

#include "formats/AndorSifReader.h"
#include "formats/AscReader.h"
#include "formats/AscanisDsp.h"
#include "formats/AsciiTextReader.h"
#include "formats/AvaSoft8Reader.h"
#include "formats/AvantesText.h"
#include "formats/BeckmanScn.h"
#include "formats/BrukerDptOlisReaders.h"
#include "formats/CalvoroEpArcoptixEdinburghReaders.h"
#include "formats/CaryBinaryReaders.h"
#include "formats/ColVisTec.h"
#include "formats/CsvReader.h"
#include "formats/DatReader.h"
#include "formats/FieldInstrumentReaders.h"
#include "formats/FossNirFile.h"
#include "formats/GramsSpectacleAnalectReaders.h"
#include "formats/Hdf5Reader.h"
#include "formats/JascoJws.h"
#include "formats/JcampReader.h"
#include "formats/LabSpecWireReaders.h"
#include "formats/MattsonCalvoroReader.h"
#include "formats/Morlix32File.h"
#include "formats/NtMdtYokogawaAsdReaders.h"
#include "formats/OmnicReaders.h"
#include "formats/OpusReader.h"
#include "formats/PerkinElmerSp.h"
#include "formats/PrnReader.h"
#include "formats/ProcSpec.h"
#include "formats/ReaderSteps.h"
#include "formats/RruffGggReaders.h"
#include "formats/SpcReader.h"
#include "formats/TqdFile.h"
#include "formats/UvVisInstrumentReaders.h"
#include "formats/WinSpecSpeReader.h"
#include "formats/WlsReader.h"
#include "formats/XrfTextReaders.h"

#include <core/Errors.h>
#include <core/PromptLayer.h>
#include <core/Prompts.h>
#include <core/Text.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>

namespace ardeno {

namespace {

// The table needs readers that take a list and a file name; this wrapper and the next one fix the
// third argument of theirs.
void readCsvFile(SpekList& list, const std::string& fileName)
{
    LoadCsvFile(list, fileName, 0);
}

// Files opened by the user may ask for their axis types.
void readAsciiTextFile(SpekList& list, const std::string& fileName)
{
    LoadAsciiTextFile(list, fileName, true);
}

// The table of formats. A format whose reader is not part of the program yet has a null
// reader: its files open as an empty list, like an unknown extension.
const std::vector<SpectrumFileType>& table()
{
    // A row's position must equal its code, because spectrumFileType indexes by code; the rows
    // with no extensions keep the later ones in place. Extensions are upper case without a dot.
    // NUM, AV8, DRX and EP1 also stand for whole families that normalizedExtension folds into
    // them. The table is built on the first call and then stays, so pointers and spans into it
    // remain valid.
    static const std::vector<SpectrumFileType> rows = {
        {0, {}, nullptr, ""},
        {1, {"SPV"}, LoadMorlix32SpvFile, "LoadMorlix32SpvFile"},
        {2, {"ASC"}, LoadAscFile, "LoadAscFile"},
        {3, {}, nullptr, ""},
        {4, {}, nullptr, ""},
        {5, {}, nullptr, ""},
        {6, {}, nullptr, ""},
        {7, {"DX", "JDX"}, LoadJcampFile, "LoadJcampFile"},
        {8, {"SPK"}, LoadSpkFile, "LoadSpkFile"},
        {9, {}, nullptr, ""},
        {10, {"PRN"}, LoadCcdPrnFile, "LoadCcdPrnFile"},
        {11, {"FAK", "TXT", "SPZ"}, readAsciiTextFile, "LoadAsciiTextFile"},
        {12, {}, nullptr, ""},
        {13, {}, nullptr, ""},
        {14, {"SP"}, LoadPerkinElmerSpFile, "LoadPerkinElmerSpFile"},
        {15, {"CSV"}, readCsvFile, "LoadCsvFile"},
        {16, {"GGG"}, LoadGggFile, "LoadGggFile"},
        {17, {}, nullptr, ""},
        {18, {"DAT"}, LoadDatFile, "LoadDatFile"},
        {19, {"SPC"}, LoadSpcFile, "LoadSpcFile"},
        {20, {"TRT", "TAT", "TTT", "TIT"}, LoadAvantesTextFile, "LoadAvantesTextFile"},
        {21, {"SPE"}, LoadWinSpecSpeFile, "LoadWinSpecSpeFile"},
        {22, {"SCN"}, LoadBeckmanScnFile, "LoadBeckmanScnFile"},
        {23, {"RRUFF"}, LoadRruffFile, "LoadRruffFile"},
        {24, {"WLS"}, LoadVwrWlsFile, "LoadVwrWlsFile"},
        {25, {"JWS"}, LoadJascoJwsFile, "LoadJascoJwsFile"},
        {26, {"PROCSPEC"}, LoadOceanOpticsProcSpecFile, "LoadOceanOpticsProcSpecFile"},
        {27, {"DSP"}, LoadAscanisDspFile, "LoadAscanisDspFile"},
        {28, {"ABS", "TRM", "SSM", "IRR", "LIB"}, LoadCalvoroFile, "LoadCalvoroFile"},
        {29, {"WL"}, LoadColVisTecFile, "LoadColVisTecFile"},
        {30, {"SPA", "SPG"}, LoadOmnicSpaFile, "LoadOmnicSpaFile"},
        {31, {"DPT"}, LoadBrukerDptFile, "LoadBrukerDptFile"},
        {32, {"NUM"}, LoadBrukerOpusFile, "LoadBrukerOpusFile"},
        {33, {"WSD"}, LoadUltrospecWsdFile, "LoadUltrospecWsdFile"},
        {34, {"RAS"}, LoadMattsonWinFirstFile, "LoadMattsonWinFirstFile"},
        {35, {"SD", "STD", "KD"}, LoadAgilentChemstationFile, "LoadAgilentChemstationFile"},
        {36, {"NGS"}, LoadHoribaNgsFile, "LoadHoribaNgsFile"},
        {37, {"AV8"}, LoadAvantesAvaSoft8File, "LoadAvantesAvaSoft8File"},
        {38, {"SIF"}, LoadAndorSifFile, "LoadAndorSifFile"},
        {39, {"TQD", "QEL"}, LoadTqdFile, "LoadTqdFile"},
        {40, {"LBD"}, LoadOmnicLibraryFile, "LoadOmnicLibraryFile"},
        {41, {"MDT"}, LoadNtMdtFile, "LoadNtMdtFile"},
        {42, {"DSW", "BSW"}, LoadCaryBinaryFile, "LoadCaryBinaryFile"},
        {43, {"MSA"}, LoadMsaFile, "LoadMsaFile"},
        {44, {"SP2"}, LoadYokogawaFile, "LoadYokogawaFile"},
        {45, {"UDS"}, LoadHitachiUdsFile, "LoadHitachiUdsFile"},
        {46, {"ASF"}, LoadAnalectAsfFile, "LoadAnalectAsfFile"},
        {47, {"WDF"}, LoadRenishawWdfFile, "LoadRenishawWdfFile"},
        {48, {"SCO", "ASD"}, LoadAsdFile, "LoadAsdFile"},
        {49, {"ESP"}, LoadEnspectrFile, "LoadEnspectrFile"},
        {50, {"NIR"}, LoadFossNirFile, "LoadFossNirFile"},
        {51, {"ASP"}, LoadCaryAspFile, "LoadCaryAspFile"},
        {52, {"A2R"}, LoadCaryA2rFile, "LoadCaryA2rFile"},
        {53, {"DRX"}, LoadNicoletDrFile, "LoadNicoletDrFile"},
        {54, {"EP1"}, LoadCalvoroEpFile, "LoadCalvoroEpFile"},
        {55, {"FS"}, LoadEdinburghFsFile, "LoadEdinburghFsFile"},
        {56, {"ISPD"}, nullptr, ""}, // recognised, never read
        {57, {"UVD", "IRS"}, LoadSpectacleUvdIrsFile, "LoadSpectacleUvdIrsFile"},
        {58, {"ARCSPECTRO"}, LoadArcoptixFile, "LoadArcoptixFile"},
        {59, {"IDX"}, LoadGramsLibraryFile, "LoadGramsLibraryFile"},
        {60, {"H5"}, LoadHdf5File, "LoadHdf5File"},
        {61, {"MCA"}, LoadAmptekMcaFile, "LoadAmptekMcaFile"},
        {62, {"SIG"}, LoadSpectraVistaFile, "LoadSpectraVistaFile"},
        {63, {"OLS"}, LoadOlisFile, "LoadOlisFile"},
    };
    return rows;
}

// Accepts one optional sign and at least one digit, so 12, +3 and -007 pass, while a lone sign or
// 1.5 does not. Digits are not converted, so their number has no limit.
bool isSignedIntegerText(std::string_view s)
{
    s = trimBlanks(s);
    if (!s.empty() && (s.front() == '+' || s.front() == '-'))
        s.remove_prefix(1);
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool within(std::string_view ext, std::string_view list)
{
    // This is a substring search over the whole list, not a comparison word by word. An empty text
    // would be found in any list and is ruled out first.
    return !ext.empty() && list.find(ext) != std::string_view::npos;
}

} // namespace

std::span<const SpectrumFileType> spectrumFileTypes()
{
    return table();
}

// Gives a null pointer for a code outside 0 to 63. A valid code may still have a row without a
// reader, so callers have to test both.
const SpectrumFileType* spectrumFileType(int code)
{
    const auto& rows = table();
    if (code < 0 || code >= static_cast<int>(rows.size()))
        return nullptr;
    return &rows[static_cast<std::size_t>(code)];
}

std::string normalizedExtension(std::string_view fileName)
{
    std::string ext = upperExtension(fileName);

    // This step has to come first: a bare 8 also occurs in the AV8 list and contains an 8, but
    // once it has become NUM no later list holds it. Longer numbers such as 12 pass through the
    // integer test.
    if (within(ext, "0 1 2 3 4 5 6 7 8 9") || isSignedIntegerText(ext))
        ext = "NUM";
    // The nine numbered extensions share one reader and one table row, so DR3 becomes DRX; in the
    // same way EP4 becomes EP1 below.
    if (within(ext, "DR1 DR2 DR3 DR4 DR5 DR6 DR7 DR8 DR9"))
        ext = "DRX";
    if (within(ext, "EP1 EP2 EP3 EP4 EP5 EP6 EP7 EP8 EP9"))
        ext = "EP1";
    // TRM, ABS and IRR belong to row 28 but are also found inside TRM8, ABS8 and IRR8. Asking for
    // the 8 keeps them out of this family.
    if (within(ext, "RAW8 RWD8 TRM8 RFL8 ABS8 IRR8 STR8 RAW8X RWD8X TRM8X RFL8X ABS8X IRR8X") &&
        ext.find('8') != std::string::npos)
        ext = "AV8";
    return ext;
}

// Returns the code of the first row that lists the normalized extension. Code 0 covers both a
// missing and an unknown extension, and its row has no reader. ISPD gives 56, which has no reader
// either, so callers can tell it from an unknown extension by the code alone.
int SpectrumFileTypeCode(std::string_view fileName)
{
    const std::string ext = normalizedExtension(fileName);
    if (ext.empty())
        return 0;
    for (const auto& row : table())
        for (const auto e : row.extensions)
            if (e == ext)
                return row.code;
    return 0;
}

namespace {

// Over the prompts in force while a reader runs: a message that does not name the file being
// read gets its name in front, as the readers that name it write it.
class NamingPrompts final : public PromptsLayer {
public:
    explicit NamingPrompts(const std::string& fileName) : fileName_(fileName) {}

    void showMessage(const std::string& text) override { PromptsLayer::showMessage(named(text)); }
    void showError(const std::string& text) override { PromptsLayer::showError(named(text)); }

private:
    std::string named(const std::string& text) const
    {
        return text.find(fileName_) != std::string::npos ? text : fileName_ + "\r\n\r\n" + text;
    }

    // Held by reference, so the name has to outlive this object; in readAsOpened the caller's name
    // does.
    const std::string& fileName_;
};

} // namespace

// Builds the text as file name, line break, a reason where one is known, and the original message.
// A text that already holds the name is returned unchanged, so passing through here twice does not
// name the file twice.
std::string fileReadProblem(const std::string& fileName, const std::exception& e)
{
    const std::string text = e.what();
    if (text.find(fileName) != std::string::npos)
        return text;
    // The reason follows from the error's type, except that a read past the end is known by its
    // exact text. If that text changes in the core, the reason is lost here without notice. Other
    // errors get no reason.
    std::string reason;
    if (dynamic_cast<const ConvertError*>(&e))
        reason = "a number in the file cannot be read: ";
    else if (dynamic_cast<const ListIndexError*>(&e))
        reason = "the file does not hold what its format needs: ";
    else if (dynamic_cast<const MathError*>(&e))
        reason = "a value in the file cannot be computed: ";
    else if (text == "Stream read error")
        reason = "the file ends before its content does (cut short, damaged or of another format): ";
    return fileName + ":\n" + reason + text;
}

namespace {

// Runs read (the reader of the file's format) as the open pipeline does: messages name the
// file, and an error that does not name it is told with the file it came from.
template <class Read>
void readAsOpened(const std::string& fileName, Read&& read)
{
    // Declared outside the try block, so it stays in force for the whole run of the reader.
    NamingPrompts naming(fileName);
    // Errors derived from Error are retold; others, such as std::bad_alloc, pass through
    // unchanged.
    try {
        read();
    } catch (const Error& e) {
        // The same kind of error, told with the file it came from.
        if (std::string_view(e.what()).find(fileName) != std::string_view::npos)
            throw;
        // Number and math errors are thrown again as their own type, so handlers that tell them
        // apart keep working. The rest become a ReadError, with the reason for a ListIndexError
        // already in the text. The original place of the error goes along.
        const std::string text = fileReadProblem(fileName, e);
        if (dynamic_cast<const ConvertError*>(&e))
            throw ConvertError(text, e.where());
        if (dynamic_cast<const MathError*>(&e))
            throw MathError(text, e.where());
        throw ReadError(text, e.where());
    }
}

} // namespace

// Appends to the list without clearing it. If the reader fails, the records it had already
// appended stay there for the caller, which ForEachSpectrumInFile depends on.
void LoadSpectrumListInto(SpekList& list, const std::string& fileName)
{
    const SpectrumFileType* type = spectrumFileType(SpectrumFileTypeCode(fileName));
    if (!type || !type->reader)
        return;
    readAsOpened(fileName, [&] { type->reader(list, fileName); });
}

void ForEachSpectrumInFile(const std::string& fileName, const std::function<void(SpekPtr)>& take)
{
    const SpectrumFileType* type = spectrumFileType(SpectrumFileTypeCode(fileName));
    if (!type || !type->reader)
        return;
    // The own list file completes its records one by one and never goes back to one.
    if (type->reader == &LoadTqdFile) {
        // Records reach take while the file is still being read, so take runs inside readAsOpened
        // and an Error of its own is given the file's name too. For the other formats take runs
        // after the reader has finished.
        readAsOpened(fileName, [&] { ReadTqdFileRecords(fileName, take); });
        return;
    }
    SpekList list;
    const auto handOver = [&] {
        for (SpekPtr& spek : list)
            take(std::move(spek));
    };
    // Records read before a failure are delivered first, and then the same exception goes on to
    // the caller. A caller may therefore have received records although the call ends in an error.
    try {
        LoadSpectrumListInto(list, fileName);
    } catch (...) {
        handOver();
        throw;
    }
    handOver();
}

// The list is local, so after a failure the records read so far are lost with it; use
// LoadSpectrumListInto or ForEachSpectrumInFile to keep them.
SpekList LoadSpectrumListFromFile(const std::string& fileName)
{
    SpekList list;
    LoadSpectrumListInto(list, fileName);
    return list;
}

// Reads the complete file and returns its last record. As an unknown extension gives an empty
// list, it ends in the same error as a file that holds no spectrum.
SpekPtr LoadSingleSpectrumFromFile(const std::string& fileName)
{
    SpekList list = LoadSpectrumListFromFile(fileName);
    if (list.empty())
        throw ReadError("No spectrum in file " + fileName);
    SpekPtr last = std::move(list.back());
    return last; // the list and its other records are freed here
}

} // namespace ardeno
