#include "formats/AsciiTextReader.h"

#include "formats/ReaderSteps.h"
#include "formats/TitleKeywords.h"

#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Numbers.h>
#include <core/Options.h>
#include <core/Prompts.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

namespace ardeno {

AxisTypeChoice AxisQueryChoice;
ColumnChoice BWColumnChoice;

void resetTextReaderChoices()
{
    AxisQueryChoice = {};
    BWColumnChoice = {};
}

namespace {

using titlekeys::contains;
using titlekeys::titleWithin;
using titlekeys::withoutChars;

// The file's text (Windows-1252 on disk, UTF-8 here) and its lines as views into it. Lines
// asked for by index are found once and kept; the data lines are walked without keeping them.
class TextLines {
public:
    static TextLines fromFile(const std::string& fileName)
    {
        const std::vector<std::uint8_t> bytes = readWholeFile(fileName);
        return TextLines(cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    }
    explicit TextLines(std::string text) : text_(std::move(text)), keptCutter_(text_)
    {
        TextLineCutter cutter(text_);
        for (std::string_view line; cutter.next(line);)
            ++count_;
    }
    TextLines(const TextLines&) = delete; // the kept views point into text_
    TextLines& operator=(const TextLines&) = delete;

    long long size() const { return count_; }
    std::string_view operator[](long long i) const
    {
        if (i < 0 || i >= count_)
            throw ListIndexError(i);
        std::string_view line;
        while (static_cast<long long>(kept_.size()) <= i && keptCutter_.next(line))
            kept_.push_back(line);
        return kept_[static_cast<std::size_t>(i)];
    }
    // Calls visit for each line from line `first` to the end, until visit returns false.
    template <class Visit>
    void forEachFrom(long long first, Visit&& visit) const
    {
        if (first >= count_)
            return;
        if (first > 0)
            (void)(*this)[first - 1];
        for (auto k = static_cast<std::size_t>(first); k < kept_.size(); ++k)
            if (!visit(kept_[k]))
                return;
        TextLineCutter cutter(text_, keptCutter_.offset());
        for (std::string_view line; cutter.next(line);)
            if (!visit(line))
                return;
    }

private:
    std::string text_;
    long long count_ = 0;
    mutable std::vector<std::string_view> kept_;
    mutable TextLineCutter keptCutter_; // stands at the line after the kept ones
};

std::string_view trimmedBlanks(std::string_view s)
{
    s = withoutLeadingBlanks(s);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

std::string_view withoutExtension(std::string_view name)
{
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::string folderOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// The column delimiter, judged on a sample line without its leading blanks: ';' wherever it
// occurs, else ',' when the line holds both '.' and ',', else a tab, a blank, or a tab.
char sampleDelimiter(std::string_view line)
{
    line = withoutLeadingBlanks(line);
    const auto has = [&](char c) { return line.find(c) != std::string_view::npos; };
    if (has(';'))
        return ';';
    if (has('.') && has(','))
        return ',';
    if (has('\t'))
        return '\t';
    if (has(' '))
        return ' ';
    return '\t';
}

// Whether the text before the line's first delimiter, cut at its decimal separator, is an
// integer: the test for the first line of numbers.
bool firstFieldIsInteger(std::string_view line, char delim)
{
    line = withoutLeadingBlanks(line);
    const auto p = line.find(delim);
    if (p == std::string_view::npos)
        return false;
    std::string_view first = line.substr(0, p);
    if (const auto d = first.find_first_of(".,"); d != std::string_view::npos)
        first = first.substr(0, d);
    return IsIntegerText(first);
}

bool isDelimiterOnly(std::string_view line, char delim)
{
    return (line.size() == 1 && line[0] == delim) || (line.size() == 2 && line[0] == delim && line[1] == delim);
}

int indexOfCode(std::span<const int> codes, int code)
{
    const auto it = std::find(codes.begin(), codes.end(), code);
    return it == codes.end() ? -1 : static_cast<int>(it - codes.begin());
}

int codeAt(std::span<const int> codes, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < codes.size() ? codes[static_cast<std::size_t>(index)] : 0;
}

std::vector<std::string> itemTexts(std::span<const std::string_view> items)
{
    return {items.begin(), items.end()};
}

// When the query opens it shows the last answer's axis types (codes it knows; the others
// leave the preselection) and its check box.
void selectLastAnswer(AxisTypeQuery& query)
{
    const int x = indexOfCode(AxisQueryXCodes, AxisQueryChoice.xachse);
    const int y = indexOfCode(AxisQueryYCodes, AxisQueryChoice.yachse);
    if (x >= 0 && static_cast<std::size_t>(x) < query.xItems.size())
        query.xIndex = x;
    if (y >= 0 && static_cast<std::size_t>(y) < query.yItems.size())
        query.yIndex = y;
    query.sameForAll = AxisQueryChoice.sameForAll;
}

// The x and y units of a file that does not state them: the kept answer, or the axis-type query.
void settleAxesByQuery(Spek_Type& spek, std::string fileLabel, std::string pathLabel)
{
    if (AxisQueryChoice.sameForAll) {
        spek.xachse = AxisQueryChoice.xachse;
        spek.yachse = AxisQueryChoice.yachse;
        return;
    }
    AxisTypeQuery query;
    query.fileLabel = std::move(fileLabel);
    query.pathLabel = std::move(pathLabel);
    query.xItems = itemTexts(AxisQueryXItems);
    query.yItems = itemTexts(AxisQueryYItems);
    query.xIndex = AxisQueryXPreselected;
    query.yIndex = AxisQueryYPreselected;
    selectLastAnswer(query);
    const AxisTypeAnswer answer = prompts().askAxisTypes(query);
    // The answer is kept however the query ended, Cancel included.
    AxisQueryChoice = {codeAt(AxisQueryXCodes, answer.xIndex), codeAt(AxisQueryYCodes, answer.yIndex),
                       answer.sameForAll};
    if (!answer.applied) {
        spek.xachse = xunit::Nanometer;
        spek.yachse = yunit::Absorbance;
        return;
    }
    if (AxisQueryChoice.xachse != 0)
        spek.xachse = AxisQueryChoice.xachse;
    if (AxisQueryChoice.yachse != 0)
        spek.yachse = AxisQueryChoice.yachse;
    if (spek.xachse == xunit::RamanShift) {
        spek.Text3 = RamanShiftTitle;
        spek.Methode = method::Raman;
    }
    if (spek.xachse == xunit::TeraHertz)
        spek.Methode = method::Terahertz;
}

void applyYTitle(Spek_Type& spek, std::string_view t)
{
    titlekeys::applyYTitleWithinRows(spek, t);
    const auto word = [&](std::string_view keyword, int code) {
        if (contains(t, keyword))
            spek.yachse = code;
    };
    titlekeys::applyYTitleSharedWords(spek, t);
    word("INTENSITY", yunit::Intensity);
    word("INTENSITäT", yunit::Intensity);
    word("COUNTS", yunit::Counts);
    word("EMISSION", yunit::Intensity);
    word("KUBELKA", yunit::KubelkaMunk);
    if (contains(t, "%")) {
        if (spek.yachse == yunit::Transmittance)
            spek.yachse = yunit::TransmittancePercent;
        else if (spek.yachse == yunit::Reflectance)
            spek.yachse = yunit::ReflectancePercent;
    }
    if (spek.yachse == yunit::Epsilon || spek.yachse == yunit::LogEpsilon)
        spek.Methode = method::UvVis;
    if (spek.yachse == yunit::CountsPerSecond && spek.BelichtungsZeit < 1e-6)
        spek.BelichtungsZeit = 1000;
}

void applyMethodRules(Spek_Type& spek)
{
    const int x = spek.xachse, y = spek.yachse;
    const auto yIn = [&](std::initializer_list<int> codes) {
        return std::find(codes.begin(), codes.end(), y) != codes.end();
    };
    if (x == xunit::TeraHertz)
        spek.Methode = method::Terahertz;
    if (x == xunit::Nanometer && yIn({1, 2, 6, 12, 13}))
        spek.Methode = method::UvVis;
    if (x == xunit::Nanometer && yIn({5, 9, 11}))
        spek.Methode = method::Fluorescence;
    if (x == xunit::Wavenumber && yIn({5, 9, 10, 11}))
        spek.Methode = method::Raman;
    if (x == xunit::Wavenumber && spek.Methode != method::Raman)
        spek.Methode = method::Ftir;
}

// The points of a table: x, y pairs in file order.
struct Points {
    std::vector<double> x, y;
};

// The y text of a generic data line: what follows the first delimiter, without the next
// delimiter character and without tabs (so doubled and trailing delimiters do no harm). A
// line of three or more columns would run two numbers together here and read a wrong value:
// such a text is refused with the conversion error.
bool genericYText(std::string_view rest, char delim, char (&buf)[128], std::string_view& out)
{
    while (!rest.empty() && rest.back() == ' ')
        rest.remove_suffix(1); // trailing blanks do not count for the number
    if (rest.find(delim) == std::string_view::npos && rest.find('\t') == std::string_view::npos) {
        out = rest; // the common case: nothing to remove
        return !out.empty();
    }
    std::size_t m = 0;
    bool removedDelimiter = false, sawText = false, gap = false, joined = false, tooLong = false;
    for (const char c : rest) {
        bool drop = c == '\t';
        if (!drop && c == delim && !removedDelimiter) {
            removedDelimiter = true;
            drop = true;
        }
        if (drop) {
            gap = gap || sawText;
            continue;
        }
        if (c == ' ' && !sawText)
            continue; // nor do leading ones
        if (c != ' ') {
            joined = joined || gap;
            sawText = true;
        }
        if (m < sizeof buf)
            buf[m++] = c;
        else
            tooLong = true;
    }
    out = std::string_view(buf, m);
    if (joined || tooLong)
        throw ConvertError::notAFloat(out);
    return !out.empty();
}

void collectGenericPoints(const TextLines& lines, long long first, char delim, Points& pts)
{
    const auto room = static_cast<std::size_t>(lines.size() - first);
    pts.x.reserve(room);
    pts.y.reserve(room);
    char buf[128];
    lines.forEachFrom(first, [&](std::string_view line) {
        line = withoutLeadingBlanks(line);
        const auto p = line.find(delim);
        if (p == std::string_view::npos || isDelimiterOnly(line, delim))
            return true;
        const std::string_view xText = line.substr(0, p);
        std::string_view yText;
        if (!genericYText(line.substr(p + 1), delim, buf, yText) || xText.empty())
            return true;
        pts.x.push_back(readNumber(xText));
        pts.y.push_back(readNumber(yText));
        return true;
    });
}

// Field n of a line (0-based), between delimiter n-1 and delimiter n; empty when absent.
std::string_view fieldOf(std::string_view line, char delim, int n)
{
    if (n < 0)
        return {};
    std::size_t begin = 0;
    for (int i = 0; i < n; ++i) {
        const auto p = line.find(delim, begin);
        if (p == std::string_view::npos)
            return {};
        begin = p + 1;
    }
    const auto end = line.find(delim, begin);
    return line.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
}

// The record from its points: the equidistant grid, the stored form, the direction and the
// four-value minimum. A table of fewer than 2 points, or whose first and last x coincide, has
// no axis; its record is dropped.
void finishRecord(SpekList& list, SpekPtr spek, Points& pts)
{
    if (!storeResampledPairs(*spek, pts.x, pts.y))
        return;
    applyStorageConversion(*spek, true);
    applyAxisOrientation(*spek);
    appendIfEnoughValues(list, std::move(spek));
}

// The reader's record: named after the file without its last two extensions, units unknown.
SpekPtr newTextRecord(const std::string& fileName, int typ, std::string_view tag)
{
    SpekPtr spek = newReaderRecord(fileName, typ, tag);
    spek->Text1 = withoutExtension(fileBaseName(fileName));
    spek->xachse = -1;
    spek->yachse = -1;
    return spek;
}

void readBWSpecPoints(const TextLines& lines, long long first, char delim, Points& pts)
{
    const int xColumn = BWColumnChoice.xColumn, yColumn = BWColumnChoice.yColumn + 4;
    char buf[128];
    lines.forEachFrom(first, [&](std::string_view line) {
        line = withoutLeadingBlanks(line);
        if (line.find(delim) == std::string_view::npos)
            return false;
        if (isDelimiterOnly(line, delim))
            return true;
        const std::string_view xText = trimmedBlanks(fieldOf(line, delim, xColumn));
        std::string_view yText = trimmedBlanks(fieldOf(line, delim, yColumn));
        if (yText.find('\t') != std::string_view::npos) {
            if (yText.size() >= sizeof buf)
                throw ConvertError::notAFloat(yText);
            std::size_t m = 0;
            for (const char c : yText)
                if (c != '\t')
                    buf[m++] = c;
            yText = std::string_view(buf, m);
        }
        if (xText.empty() || yText.empty())
            return true;
        pts.x.push_back(readNumber(xText));
        pts.y.push_back(readNumber(yText));
        return true;
    });
}

// BWSpec and BWRAM exports: a "Pixel;Wavelength;Wavenumber;Raman Shift" table whose x and y
// columns the user picks.
void readBWSpec(SpekList& list, const std::string& fileName, const TextLines& lines)
{
    SpekPtr spek = newTextRecord(fileName, BWSpecFormatCode, BWSpecTag);
    const char delim = sampleDelimiter(lines[150]);
    const long long n = lines.size();
    long long header = -1;
    for (long long i = 1; i < n && header < 0; ++i)
        if (contains(asciiUpper(lines[i]), "PIXEL;WAVELENGTH"))
            header = i;
    if (header < 0)
        return; // no table, nothing to read

    bool applied = true;
    if (!BWColumnChoice.sameForAll) {
        AxisTypeQuery query;
        query.fileLabel = "File name: " + fileBaseName(fileName);
        query.pathLabel = "File path: " + folderOf(fileName);
        for (int f = 0; f < 4; ++f)
            query.xItems.emplace_back(fieldOf(lines[header], delim, f));
        for (int f = 4; f < 11; ++f)
            query.yItems.emplace_back(fieldOf(lines[header], delim, f));
        query.xIndex = BWColumnChoice.xColumn;
        query.yIndex = BWColumnChoice.yColumn;
        selectLastAnswer(query);
        const AxisTypeAnswer answer = prompts().askAxisTypes(query);
        // Kept however the query ended: Cancel still reads the columns it showed.
        BWColumnChoice = {answer.xIndex, answer.yIndex, answer.sameForAll};
        applied = answer.applied;
    }
    if (applied) {
        switch (BWColumnChoice.xColumn) {
        case 0: spek->xachse = xunit::Pixel; break;
        case 1: spek->xachse = xunit::Nanometer; break;
        case 2: spek->xachse = xunit::Wavenumber; break;
        case 3:
            spek->xachse = xunit::RamanShift;
            spek->Methode = method::Raman;
            break;
        default: break;
        }
        if (BWColumnChoice.yColumn >= 0 && BWColumnChoice.yColumn <= 4)
            spek->yachse = yunit::Intensity;
        else if (BWColumnChoice.yColumn == 5)
            spek->yachse = yunit::Transmittance;
        else if (BWColumnChoice.yColumn == 6)
            spek->yachse = yunit::Absorbance;
    }
    Points pts;
    readBWSpecPoints(lines, header + 1, delim, pts);
    finishRecord(list, std::move(spek), pts);
}

// The header of a spectroradiometer export: "Name: ..." in line 0, then "X Units:" and
// "Y Units:" lines above the numbers.
void readNameHeader(Spek_Type& spek, const TextLines& lines, long long first)
{
    const std::string_view line0 = lines[0];
    if (!options().File_FilenameAsLegendtext) {
        std::string legend(line0);
        if (const auto p = legend.find("Name:"); p != std::string::npos)
            legend.erase(p, 5);
        spek.Text1 = legend;
    }
    for (long long i = 0; i < lines.size() && i <= 40 && !contains(lines[i], "Measurement:"); ++i)
        spek.LogText.emplace_back(lines[i]);
    for (long long i = 1; i < first; ++i) {
        const std::string_view line = lines[i];
        if (contains(line, "X Units:")) {
            if (contains(line, "micrometers"))
                spek.xachse = xunit::Micrometer;
            if (contains(line, "nanometers"))
                spek.xachse = xunit::Nanometer;
            if (contains(line, "wavenumber"))
                spek.xachse = xunit::Wavenumber;
        }
        if (contains(line, "Y Units:")) {
            const auto any = [&](std::string_view a, std::string_view b) { return contains(line, a) || contains(line, b); };
            if (any("Reflectance", "Reflection"))
                spek.yachse = yunit::Reflectance;
            if (any("Transmittance", "Transmission"))
                spek.yachse = yunit::Transmittance;
            if (any("Reflectance (percent)", "Reflection (percent)"))
                spek.yachse = yunit::ReflectancePercent;
            if (any("Transmittance (percent)", "Transmission (percent)"))
                spek.yachse = yunit::TransmittancePercent;
            if (any("Absorbance", "Absorption"))
                spek.yachse = yunit::Absorbance;
        }
    }
}

// The units of a file with header lines: the titles above the numbers, the GemmoRaman and
// spectroradiometer headers, and the axis-type query for what stays open.
void readHeader(Spek_Type& spek, const TextLines& lines, long long first, char delim, const std::string& fileName)
{
    const std::string_view units = withoutLeadingBlanks(lines[first - 1]);
    const auto d = units.find(delim);
    std::string_view xPart = units.substr(0, d);
    xPart = xPart.substr(0, xPart.find(' '));
    titlekeys::applyXTitle(spek, asciiUpper(withoutChars(xPart, std::string_view("\\ _\t", 4))), true);
    if (d != std::string_view::npos)
        applyYTitle(spek, asciiUpper(withoutChars(units.substr(d), std::string_view("/\\ -_\t", 6))));

    if (lines.size() > 2 && contains(lines[1], "MAGI ")) {
        constexpr std::string_view gemmo = "GemmoRaman Spectrum File ";
        const std::string_view line2 = lines[2];
        if (const auto p = line2.find(gemmo); p != std::string_view::npos) {
            const std::string_view kind = line2.substr(p + gemmo.size());
            if (contains(kind, "ABS"))
                spek.yachse = yunit::Absorbance;
            if (contains(kind, "RFL"))
                spek.yachse = yunit::Reflectance;
            if (contains(kind, "TRM"))
                spek.yachse = yunit::Transmittance;
            if (contains(kind, "INT"))
                spek.yachse = yunit::Intensity;
        }
    }
    if (contains(lines[0], "Name: "))
        readNameHeader(spek, lines, first);

    if (spek.xachse == -1 || spek.yachse == -1) {
        settleAxesByQuery(spek, "Dateiname: " + fileBaseName(fileName), "Dateipfad: " + folderOf(fileName));
    }
}

// The trailer of .spk text: from the last "Titles" line on, axis and time-stamp lines.
void readSpkTrailer(Spek_Type& spek, const TextLines& lines)
{
    const long long n = lines.size();
    long long start = -1;
    for (long long i = n - 1; i >= 1 && start < 0; --i)
        if (contains(lines[i], "Titles"))
            start = i;
    if (start < 0)
        return;
    for (long long i = start; i < n; ++i) {
        const std::string_view line = lines[i];
        const std::string upper = asciiUpper(line);
        if (contains(upper, "X-AXIS") && contains(upper, "WAVELENGTH"))
            spek.xachse = xunit::Nanometer;
        if (contains(upper, "Y-AXIS") && contains(upper, "REFLECTANCE"))
            spek.yachse = yunit::Reflectance;
        if (contains(upper, "Y-AXIS") && contains(upper, "ABSORBANCE"))
            spek.yachse = yunit::Absorbance;
        if (contains(upper, "TIMESTAMP"))
            if (const auto eq = line.find('='); eq != std::string_view::npos)
                spek.Datum = line.substr(eq + 1);
        spek.LogText.emplace_back(line);
    }
}

void readGeneric(SpekList& list, const std::string& fileName, bool mayAsk, const TextLines& lines)
{
    const std::string ext = upperExtension(fileName);
    const bool fak = ext == "FAK", spz = ext == "SPZ", spk = ext == "SPK";
    const int typ = fak ? AsciiFakFormatCode : spz ? AsciiSpzFormatCode : spk ? AsciiSpkFormatCode : AsciiTxtFormatCode;
    SpekPtr spek = newTextRecord(fileName, typ, fak ? AsciiFakTag : AsciiTxtTag);

    // A point per line: two lines or fewer never make a record.
    const long long n = lines.size();
    if (n < 3)
        return;
    long long sample = 95;
    while (sample + 2 >= n)
        sample -= 5;
    const char delim = sampleDelimiter(lines[sample]);

    // Files of the USGS spectral library (splib07) hold numbers from the first line on.
    const bool library = contains(fileName, "splib07");
    long long first = -1;
    if (library) {
        first = 0;
        mayAsk = false;
    } else {
        for (long long i = 0; i < n && first < 0; ++i)
            if (firstFieldIsInteger(lines[i], delim))
                first = i;
    }
    if (first < 0)
        return; // no numbers, nothing to read

    if (spz && first >= 2)
        for (long long i = 0; i <= first - 2; ++i)
            spek->LogText.emplace_back(lines[i]);
    if (spk)
        readSpkTrailer(*spek, lines);
    else if (first >= 1)
        readHeader(*spek, lines, first, delim, fileName);
    else if (mayAsk)
        settleAxesByQuery(*spek, "File name: " + fileBaseName(fileName),
                          "File path: " + folderOf(fileName));
    applyMethodRules(*spek);

    Points pts;
    collectGenericPoints(lines, first, delim, pts);
    finishRecord(list, std::move(spek), pts);
}

void readAsciiText(SpekList& list, const std::string& fileName, bool mayAsk, const TextLines& lines)
{
    if (lines.size() > 0) {
        const std::string line0 = asciiUpper(lines[0]);
        if (contains(line0, "BWSPEC") || contains(line0, "BWRAM")) {
            readBWSpec(list, fileName, lines);
            return;
        }
    }
    readGeneric(list, fileName, mayAsk, lines);
}

// The legacy .spk layout, read a line at a time as the text-file reader of its time did.
class LegacySpk {
public:
    explicit LegacySpk(const TextLines& lines) : lines_(lines) {}

    std::string_view nextLine()
    {
        if (next_ >= lines_.size())
            throw ReadError("Read beyond end of file");
        return lines_[next_++];
    }
    bool atEnd() const { return next_ >= lines_.size(); }

    static int integerOf(std::string_view line)
    {
        const auto v = tryStrToInt(firstToken(line));
        if (!v)
            throw ReadError("Invalid numeric input");
        return *v;
    }
    // Numbers of this layout always have a decimal point.
    static double realOf(std::string_view token)
    {
        const auto v = tryStrToFloat(token, '.');
        if (!v)
            throw ReadError("Invalid numeric input");
        return *v;
    }
    static bool isBlank(char c) { return c == ' ' || c == '\t'; }
    static std::string_view firstToken(std::string_view s)
    {
        std::size_t b = 0;
        while (b < s.size() && isBlank(s[b]))
            ++b;
        std::size_t e = b;
        while (e < s.size() && !isBlank(s[e]))
            ++e;
        return s.substr(b, e - b);
    }

private:
    const TextLines& lines_;
    long long next_ = 0;
};

double convertedSpkX(int code, double x)
{
    switch (code) {
    case 1: return x;
    case 2: return SafeDiv(1.0, x * 1e-9);
    case 3: return 200;
    default: return 0;
    }
}

void readLegacySpk(SpekList& list, const std::string& fileName, const TextLines& lines)
{
    LegacySpk in(lines);
    const int headerLength = LegacySpk::integerOf(in.nextLine());
    SpekPtr spek = NewSpek();
    spek->Text1 = in.nextLine();
    spek->Datum = in.nextLine();
    spek->Text3 = in.nextLine();
    std::string_view legend;
    for (int i = 0; i < 4; ++i)
        legend = in.nextLine();
    const int xCode = LegacySpk::integerOf(in.nextLine());
    const int yCode = LegacySpk::integerOf(in.nextLine());
    if (headerLength >= 10)
        for (long long i = 0; i < static_cast<long long>(headerLength) - 9; ++i)
            legend = in.nextLine();
    spek->DateiName = fileName;
    spek->Text1 = trimBlanks(legend);
    spek->xachse = xunit::Nanometer;
    spek->Methode = method::UvVis;

    std::vector<double> values;
    double previous = 0, span = 0;
    while (!in.atEnd()) {
        const std::string_view line = in.nextLine();
        const std::string_view xText = LegacySpk::firstToken(line);
        if (xText.empty())
            continue; // the number reader passes over empty lines
        const double x = LegacySpk::realOf(xText);
        const std::string_view rest = line.substr(static_cast<std::size_t>(xText.data() + xText.size() - line.data()));
        values.push_back(LegacySpk::realOf(LegacySpk::firstToken(rest)));
        const double converted = convertedSpkX(xCode, x);
        if (values.size() == 1) {
            spek->StartX = std::trunc(x);
            previous = converted;
            continue;
        }
        if (converted < previous)
            break;
        if (converted > 0)
            span += converted - previous;
        previous = converted;
    }
    if (!values.empty())
        values.pop_back();
    if (values.size() < 4)
        return;
    spek->AnzahlWerte = static_cast<std::int32_t>(values.size());
    spek->dX = std::abs(span / static_cast<double>(values.size()));
    if (yCode == 1) {
        spek->yachse = yunit::Transmittance;
        for (double& y : values) {
            y = std::min(y, 1.0);
            y = y <= 1e-10 ? 10.0 : -std::log10(y);
        }
    } else if (yCode == 3 || yCode == 5) {
        std::fill(values.begin(), values.end(), 0.5);
    }
    spek->OrdinatenWerte = std::move(values);
    appendIfEnoughValues(list, std::move(spek));
}

} // namespace

void LoadAsciiTextFile(SpekList& list, const std::string& fileName, bool mayAsk)
{
    const TextLines lines = TextLines::fromFile(fileName);
    readAsciiText(list, fileName, mayAsk, lines);
}

void LoadAsciiText(SpekList& list, std::string text, const std::string& fileName, bool mayAsk)
{
    const TextLines lines(std::move(text));
    readAsciiText(list, fileName, mayAsk, lines);
}

void LoadSpkFile(SpekList& list, const std::string& fileName)
{
    const TextLines lines = TextLines::fromFile(fileName);
    for (long long i = lines.size() - 1; i >= 1; --i)
        if (contains(lines[i], "Titles")) {
            readAsciiText(list, fileName, false, lines);
            return;
        }
    readLegacySpk(list, fileName, lines);
}

} // namespace ardeno
