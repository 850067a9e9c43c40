#include "formats/CsvReader.h"

#include "formats/ReaderSteps.h"
#include "formats/TitleKeywords.h"

#include <core/CoreSettings.h>
#include <core/Errors.h>
#include <core/Options.h>
#include <core/Parallel.h>
#include <core/FileIO.h>
#include <core/Numbers.h>
#include <core/Prompts.h>
#include <core/Text.h>
#include <core/Utils.h>
#include <platform/Memory.h>

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <span>

namespace ardeno {

namespace {

constexpr int MaxColumns = 5000;

enum class Order { Pairs, SharedX };

using titlekeys::contains;
using titlekeys::titleWithin;
using titlekeys::withoutChars;

// Header words are compared with these characters removed.
constexpr std::string_view HeaderNoise = std::string_view("/\\ -_\"\t", 7);

// Lines as views into the text, cut only as far as the reader asks for them: the header is
// looked at line by line, the data lines are streamed past the index. Lines the reader changes
// live in `owned`.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text), cutter_(text) {}

    // From line `from` on, lines not cut yet lose their first field (pixel-index tables), or
    // lose their quotes and end with a delimiter (X-ray fluorescence tables).
    void dropFirstFieldsFrom(long long from, char delim)
    {
        dropFrom_ = std::min(dropFrom_, from);
        delim_ = delim;
    }
    void unquoteFrom(long long from, char delim)
    {
        unquoteFrom_ = std::min(unquoteFrom_, from);
        delim_ = delim;
    }
    // Whether every line from k on is rewritten alike (the changes start at k or before, or
    // never).
    bool rewritesAlike(long long k) const
    {
        return (dropFrom_ <= k || dropFrom_ == Never) && (unquoteFrom_ <= k || unquoteFrom_ == Never);
    }
    // Line k as the reader sees it, from its text as cut; a changed line is kept in store.
    std::string_view rewritten(std::string_view line, long long k, std::string& store) const
    {
        if (k >= dropFrom_)
            if (const auto p = line.find(delim_); p != std::string_view::npos)
                line.remove_prefix(p + 1);
        if (k >= unquoteFrom_ && !line.empty()) {
            store.clear();
            for (const char c : line)
                if (c != '"')
                    store += c;
            if (store.empty() || store.back() != delim_)
                store += delim_;
            line = store;
        }
        return line;
    }

    // Whether line i exists; cuts the text up to it.
    bool has(long long i)
    {
        if (i < 0)
            return false;
        std::string_view line;
        std::string store;
        while (static_cast<long long>(views_.size()) <= i) {
            if (!cutter_.next(line))
                return false;
            line = rewritten(line, indexed(), store);
            if (!store.empty() && line.data() == store.data()) {
                owned_.push_back(std::move(store));
                line = owned_.back();
                store = {};
            }
            views_.push_back(line);
        }
        return true;
    }
    std::string_view operator[](long long i)
    {
        if (!has(i))
            throw ListIndexError(i);
        return views_[static_cast<std::size_t>(i)];
    }
    // The number of lines; cuts the whole text.
    long long size()
    {
        while (has(static_cast<long long>(views_.size())))
            ;
        return static_cast<long long>(views_.size());
    }
    long long indexed() const { return static_cast<long long>(views_.size()); }
    // Where the first line past the index starts.
    std::size_t restOffset() const { return cutter_.offset(); }
    void set(long long i, std::string s)
    {
        (void)(*this)[i];
        owned_.push_back(std::move(s));
        views_[static_cast<std::size_t>(i)] = owned_.back();
    }
    void insertFront(std::string s)
    {
        owned_.push_back(std::move(s));
        views_.insert(views_.begin(), owned_.back());
    }
    std::string_view text() const { return text_; }

private:
    static constexpr long long Never = std::numeric_limits<long long>::max();
    std::string_view text_;
    TextLineCutter cutter_;
    long long dropFrom_ = Never, unquoteFrom_ = Never;
    char delim_ = ',';
    std::deque<std::string> owned_;
    std::vector<std::string_view> views_;
};

// Delimiter positions of one line (0-based), the appended trailing delimiter included.
void delimiterPositions(std::string_view line, char delim, bool appendTrailing, std::vector<std::uint32_t>& pos)
{
    pos.clear();
    for (std::size_t p = line.find(delim); p != std::string_view::npos; p = line.find(delim, p + 1))
        pos.push_back(static_cast<std::uint32_t>(p));
    if (appendTrailing && !line.empty() && line.back() != delim)
        pos.push_back(static_cast<std::uint32_t>(line.size()));
}

// Field n: the text between delimiter n-1 and delimiter n (the last field runs to the end).
std::string_view field(std::string_view line, const std::vector<std::uint32_t>& pos, std::size_t n)
{
    if (n > pos.size())
        return {};
    const std::size_t begin = n == 0 ? 0 : pos[n - 1] + 1;
    const std::size_t end = n < pos.size() ? pos[n] : line.size();
    if (begin >= line.size())
        return {};
    return line.substr(begin, std::min(end, line.size()) - begin);
}

// From the start of field n to the end of the line.
std::string_view fieldToEnd(std::string_view line, const std::vector<std::uint32_t>& pos, std::size_t n)
{
    if (n > pos.size())
        return {};
    const std::size_t begin = n == 0 ? 0 : pos[n - 1] + 1;
    return begin >= line.size() ? std::string_view() : line.substr(begin);
}

// Fields first..last with the delimiter after each ("a,b," for fields 0 and 1 of "a,b,c").
std::string fieldsWithDelimiters(std::string_view line, const std::vector<std::uint32_t>& pos,
                                 std::initializer_list<std::size_t> fields, char delim)
{
    std::string out;
    for (const std::size_t n : fields) {
        out += field(line, pos, n);
        if (n < pos.size())
            out += delim;
    }
    return out;
}

std::string trimControl(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return std::string(s.substr(b, e - b));
}

// The first field of a line as the data test sees it: 'X' read as '0', cut at the decimal
// character.
bool startsWithInteger(std::string_view line, char delim, char decimal)
{
    std::string first(line.substr(0, line.find(delim)));
    std::replace(first.begin(), first.end(), 'X', '0');
    TrimTrailingBlanks(first);
    NormalizeNumberStart(first);
    if (const auto p = first.find(decimal); p != std::string::npos)
        first.resize(p);
    return IsIntegerText(first);
}

struct HeaderFlags {
    bool wavenumber = false, raman = false, transmission = false;

    void scan(std::string_view line)
    {
        const std::string upper = asciiUpper(line);
        if (contains(upper, "1/CM") || contains(upper, "CM^-1"))
            wavenumber = true;
        const std::string bare = withoutChars(upper, HeaderNoise);
        if (contains(bare, "WAVENUMBER") || contains(bare, "WAVENUMBERS") || contains(bare, "WELLENZAHLEN"))
            wavenumber = true;
        if (contains(bare, "RAMAN"))
            raman = true;
        if (contains(bare, "TRANSMISSION") || contains(bare, "TRANSMITTANCE") || contains(bare, "%T"))
            transmission = true;
    }
};

void applyYTitle(Spek_Type& spek, const std::string& t)
{
    bool percent = false;
    const auto within = [&](std::string_view keywords, int code) {
        if (titleWithin(t, keywords))
            spek.yachse = code;
    };
    const auto word = [&](std::string_view keyword, int code) {
        if (contains(t, keyword))
            spek.yachse = code;
    };
    titlekeys::applyYTitleWithinRows(spek, t);
    titlekeys::applyYTitleSharedWords(spek, t);
    word("KUBELKA", yunit::KubelkaMunk);
    if (contains(t, "%T")) {
        spek.yachse = yunit::TransmittancePercent;
        percent = true;
    }
    if (contains(t, "%"))
        percent = true;
    word("TRANSMITTANCE", yunit::Transmittance);
    word("TRANSMISSION", yunit::Transmittance);
    word("REFLECTANCE", yunit::Reflectance);
    word("REFLECTION", yunit::Reflectance);
    word("EMISSION", yunit::Intensity);
    within("EPSILON EPS.", yunit::Epsilon);
    // "EPSILON" and "EPS." are also parts of the log(epsilon) keywords; only a title that says
    // LOG is a logarithm (else 50 would be stored as 10^50).
    if (contains(t, "LOG"))
        within("LOG(EPSILON) LOGEPS LOG(EPS) LOG(EPS.)", yunit::LogEpsilon);

    if (percent && spek.yachse == yunit::Transmittance)
        spek.yachse = yunit::TransmittancePercent;
    if (percent && spek.yachse == yunit::Reflectance)
        spek.yachse = yunit::ReflectancePercent;
    if (spek.yachse == yunit::Epsilon || spek.yachse == yunit::LogEpsilon)
        spek.Methode = method::UvVis;
    if (spek.yachse == yunit::CountsPerSecond && spek.BelichtungsZeit < 1e-6)
        spek.BelichtungsZeit = 1000;
}

void applyXTitle(Spek_Type& spek, const std::string& t)
{
    bool micrometre = false;
    const auto within = [&](std::string_view keywords, int code) {
        if (titleWithin(t, keywords))
            spek.xachse = code;
    };
    const auto word = [&](std::string_view keyword, int code) {
        if (contains(t, keyword))
            spek.xachse = code;
    };
    word("PIXEL", xunit::Pixel);
    word("WAVELENGTH", xunit::Nanometer);
    word("WAVENUMBER", xunit::Wavenumber);
    word("WELLENZAHL", xunit::Wavenumber);
    word("EV", xunit::ElectronVolt);
    word("KEV", xunit::KiloElectronVolt);
    word("THZ", xunit::TeraHertz);
    within(titlekeys::XMicrometreTitles, xunit::Micrometer);
    within(titlekeys::XNanometreTitles, xunit::Nanometer);
    within(titlekeys::XWavenumberTitles, xunit::Wavenumber);
    if (titleWithin(t, " RAMANSHIFT 1/CM RAMAN SHIFT RAMANSHIFT CM^-1")) {
        spek.xachse = xunit::RamanShift;
        spek.Methode = method::Raman;
    }
    within(titlekeys::XElectronVoltTitles, xunit::ElectronVolt);
    within(titlekeys::XKiloElectronVoltTitles, xunit::KiloElectronVolt);
    within(titlekeys::XTeraHertzTitles, xunit::TeraHertz);
    if (contains(t, "RAMAN")) {
        spek.xachse = xunit::RamanShift;
        spek.Methode = method::Raman;
        if (spek.yachse == yunit::Absorbance)
            spek.yachse = yunit::Intensity;
    }
    for (std::string_view w : {"µM", "MICROMET", "MIKROMET", "MICRON"})
        if (contains(t, w))
            micrometre = true;
    if (micrometre && spek.xachse == xunit::Nanometer)
        spek.xachse = xunit::Micrometer;
}

void applyMethodRules(Spek_Type& spek, bool transmission)
{
    const int x = spek.xachse, y = spek.yachse;
    const auto yIn = [&](std::initializer_list<int> codes) { return std::find(codes.begin(), codes.end(), y) != codes.end(); };
    if (x == xunit::TeraHertz)
        spek.Methode = method::Terahertz;
    if (x == xunit::KiloElectronVolt && (y == yunit::Intensity || y == yunit::Counts))
        spek.Methode = method::Xrf;
    if (x == xunit::Nanometer && yIn({1, 2, 6, 12, 13}) && spek.Methode == method::None)
        spek.Methode = method::UvVis;
    if (x == xunit::Nanometer && yIn({5, 9, 11}) && spek.Methode == method::None)
        spek.Methode = method::Fluorescence;
    if (x == xunit::Wavenumber && yIn({5, 9, 10, 11}) && spek.Methode == method::None)
        spek.Methode = method::Raman;
    if (x == xunit::Wavenumber && spek.Methode == method::None)
        spek.Methode = method::Ftir;
    if (spek.yachse < 1 || spek.yachse > 13)
        spek.yachse = transmission ? yunit::Transmittance : yunit::Absorbance;
}

// Legend temperatures: "...RT" is room temperature, "...300K" 300 kelvin.
void temperatureFromLegend(Spek_Type& spek)
{
    const std::string legend = asciiUpper(spek.Text1.str());
    if (legend.size() >= 2 && legend.ends_with("RT")) {
        spek.Temperatur = 295.0;
        return;
    }
    if (legend.empty() || legend.back() != 'K')
        return;
    const std::size_t k = legend.size() - 1;
    for (std::size_t len = 2; len <= 4 && len <= k; ++len) {
        const std::string_view digits = std::string_view(legend).substr(k - len, len);
        if (IsIntegerText(digits))
            if (const auto v = tryStrToInt(digits))
                spek.Temperatur = *v;
    }
}

class CsvRead {
public:
    CsvRead(SpekList& list, std::string_view text, const std::string& fileName, bool fromClipboard,
            std::function<void(const char*, const char*)> release = {})
        : list_(list), lines_(text), fileName_(fileName), clipboard_(fromClipboard), release_(std::move(release))
    {
    }

    void run();

private:
    long long findFirstDataLine();
    void appendTrailingDelimiters();
    void findHeaderLine();
    void decideColumns();
    void specialLayouts();
    void buildSpectrum(int i);
    void setLegend(Spek_Type& spek, int i);
    void readXrfHeader(Spek_Type& spek);
    void readUnits(Spek_Type& spek, int i);
    void collectPoints(int i, std::vector<double>& x, std::vector<double>& y);
    void collectTwoFields(std::vector<double>& x, std::vector<double>& y);
    void collectFromRows(int i, std::vector<double>& x, std::vector<double>& y);
    struct Row;
    void pairPoint(std::size_t r, std::vector<double>& xs, std::vector<double>& ys);
    bool sharedPoint(std::size_t r, double& y);
    void advance(Row& row, std::uint32_t from, std::uint32_t to) const;
    bool pointFrom(std::string_view xText, std::string_view yText, double& x, double& y) const;
    template <bool Counted, class Visit>
    bool takeLine(std::string_view line, long long k, Visit& visit) const;
    template <bool Counted, class Visit>
    void scanDataLines(Visit&& visit, bool releaseBehind = false);
    template <bool Counted, class Visit>
    void scanRest(Visit& visit, long long k, bool releaseBehind);
    bool streamInParts(std::vector<double>& xs, std::vector<double>& ys);
    void twoFieldPoint(std::string_view line, std::vector<double>& xs, std::vector<double>& ys) const;
    std::size_t lineCountBound();
    // Delimiter positions of a header line, found once per read.
    const std::vector<std::uint32_t>& positionsOf(long long lineIndex);
    bool virtualDelimiter(long long lineIndex) const
    {
        return lineIndex >= appendFrom_ && lineIndex < appendTo_;
    }

    SpekList& list_;
    std::string withoutCommas_; // the text without thousands separators, when it has them
    Lines lines_;
    const std::string& fileName_;
    bool clipboard_;
    // Gives back the memory of a range of the text that nothing reads again (file texts only).
    std::function<void(const char*, const char*)> release_;
    char delim_ = ',';
    char decimal_ = '.';
    long long first_ = 0;        // first data line
    long long header_ = -1;      // header line or -1
    long long headerText_ = -1;  // last line examined for the header
    long long appendFrom_ = 0;   // data lines in [appendFrom_, appendTo_) end with a delimiter
    long long appendTo_ = 0;
    int spectra_ = 0;
    Order order_ = Order::Pairs;
    bool eem_ = false, xrf_ = false;
    double evPerChannel_ = 0;
    HeaderFlags flags_;
    std::vector<std::uint32_t> pos_;

    // The data lines of a wide table, for reading its columns one after the other: each row
    // keeps where its next unread field starts, so every cell is looked at once.
    struct Row {
        const char* text;
        std::uint32_t length;
        std::uint32_t count;  // delimiters, the appended one included
        std::uint32_t cursor; // start of field cursorField_
    };
    std::vector<Row> rows_;
    // The shared x of each row, converted when a spectrum first needs it.
    enum : std::uint8_t { XUnread, XRead, XNone };
    std::vector<double> rowX_;
    std::vector<std::uint8_t> rowXState_;
    std::uint32_t cursorField_ = 0;
    bool rowsBuilt_ = false;
    // The columns read ahead: spectra blockFirst_ onward.
    struct Column {
        std::vector<double> x, y;
        std::vector<std::uint32_t> gaps; // rows without a point, where the x column is shared
    };
    std::vector<Column> block_;
    int blockFirst_ = 0;
    bool oneByOne_ = false;
    std::deque<std::pair<long long, std::vector<std::uint32_t>>> positionCache_;
    std::optional<std::string> datum_;
    std::vector<double> xs_, ys_;
    static constexpr std::size_t ReleaseStep = 1 << 20;
};

const std::vector<std::uint32_t>& CsvRead::positionsOf(long long lineIndex)
{
    for (const auto& [index, pos] : positionCache_)
        if (index == lineIndex)
            return pos;
    std::vector<std::uint32_t> pos;
    delimiterPositions(lines_[lineIndex], delim_, false, pos);
    positionCache_.emplace_back(lineIndex, std::move(pos));
    return positionCache_.back().second;
}

void CsvRead::run()
{
    // The sample line: 100, lowered in steps of 5 until two lines follow it.
    long long sample = 100;
    while (sample + 2 >= 0 && !lines_.has(sample + 2))
        sample -= 5;
    const std::string_view s = lines_[sample];

    const NumberSettings& ns = numberSettings();
    delim_ = ns.ListSeparator;
    decimal_ = ns.DecimalSeparator;
    const bool point = contains(s, "."), comma = contains(s, ","), semi = contains(s, ";"),
               tab = contains(s, "\t"), blank = contains(s, " ");
    bool dropCommas = false;
    if (point && comma && tab) {
        delim_ = '\t', decimal_ = '.', dropCommas = true;
    } else if (point && comma) {
        delim_ = ',', decimal_ = '.';
    } else if (comma && semi) {
        delim_ = ';', decimal_ = ',';
    } else if (point && semi) {
        delim_ = ';', decimal_ = '.';
    } else if (semi) {
        delim_ = ';', decimal_ = ',';
    } else if (comma && tab) {
        delim_ = '\t', decimal_ = ',';
    } else if (comma && blank) {
        delim_ = ' ', decimal_ = ',';
    } else if (comma) {
        delim_ = ',';
    } else if (tab) {
        delim_ = '\t';
        if (point)
            decimal_ = '.';
    } else if (blank) {
        delim_ = ' ';
        if (point)
            decimal_ = '.';
    }
    if (dropCommas) { // thousands separators
        withoutCommas_ = lines_.text();
        std::erase(withoutCommas_, ',');
        lines_ = Lines(withoutCommas_);
    }

    first_ = findFirstDataLine();

    // Peak tables: the values follow a "VALUE TABLE" line further down.
    if (first_ >= 2) {
        const std::string above = asciiUpper(lines_[first_ - 1]);
        if (contains(above, "PEAK") && !contains(above, "PEAKDIRECTION")) {
            for (long long i = first_ + 2; lines_.has(i); ++i)
                if (contains(asciiUpper(lines_[i]), "VALUE TABLE")) {
                    first_ = i + 2;
                    break;
                }
        }
    }

    // A table without header gets a name line, so that the data start at line 1.
    if (first_ == 0) {
        lines_.insertFront(fileBaseName(clipboard_ ? std::string_view(lines_.text()) : std::string_view(fileName_)));
        first_ = 1;
    }

    appendTrailingDelimiters();
    findHeaderLine();
    decideColumns();
    specialLayouts();
    for (int i = 0; i < spectra_; ++i)
        buildSpectrum(i);
}

long long CsvRead::findFirstDataLine()
{
    for (long long i = 0; lines_.has(i); ++i) {
        const std::string_view line = lines_[i];
        flags_.scan(line);
        if (startsWithInteger(line, delim_, decimal_))
            return i;
    }
    return lines_.size() - 1;
}

void CsvRead::appendTrailingDelimiters()
{
    long long i = std::max(0LL, first_ - 2);
    while (lines_.has(i) && lines_[i].empty())
        ++i;
    appendFrom_ = i;
    // The block runs to the first empty line; past the first data line that is where the
    // table ends anyway, so it is not looked for.
    while (i <= first_ && lines_.has(i) && !lines_[i].empty())
        ++i;
    appendTo_ = i > first_ ? std::numeric_limits<long long>::max() : i;
    // Header lines get their delimiter now; data lines are read as if they had it.
    for (long long k = appendFrom_; k < std::min(first_, appendTo_); ++k) {
        const std::string_view line = lines_[k];
        if (line.back() != delim_)
            lines_.set(k, std::string(line) + delim_);
    }
}

void CsvRead::findHeaderLine()
{
    delimiterPositions(lines_[first_], delim_, virtualDelimiter(first_), pos_);
    const auto reference = static_cast<long long>(pos_.size());
    for (long long i = 0; i < first_; ++i) {
        headerText_ = i;
        if (contains(lines_[i], "Sample"))
            lines_.set(i, std::string(lines_[i]) + '\t');
        const std::string_view line = lines_[i];
        const long long count = CountChar(delim_, line);
        const bool fits = count == reference || count == reference - 1;
        if (contains(line, "\"NOTE ")) {
            header_ = fits ? first_ : i;
            break;
        }
        if (fits) {
            header_ = i;
            break;
        }
    }
    if (header_ >= 0) {
        const std::string_view h = lines_[header_];
        if (contains(lines_[0], "Thorlabs") || contains(h, "PeakDirection") || contains(h, "Std.Dev.") ||
            contains(h, "DataCalibAbs") || contains(h, "Absorbance_ABS") || contains(h, "Reflectance_ABS"))
            header_ = -1;
    }
}

void CsvRead::decideColumns()
{
    delimiterPositions(lines_[first_], delim_, virtualDelimiter(first_), pos_);
    const auto c = static_cast<int>(pos_.size()); // the first data line's delimiters
    if (c <= 1) {
        spectra_ = 0;
    } else if (c == 2) {
        spectra_ = 1, order_ = Order::Pairs;
    } else if (c == 3) {
        spectra_ = 2, order_ = Order::SharedX;
    } else if (c <= MaxColumns) {
        int integers = 0;
        bool tested = false;
        if (contains(lines_[0], "Wavelength") && headerText_ >= 0) {
            tested = true;
            const std::string_view h = lines_[headerText_];
            std::vector<std::uint32_t> hp;
            delimiterPositions(h, delim_, false, hp);
            for (std::size_t f = 1; f <= hp.size(); ++f)
                if (IsIntegerText(field(h, hp, f)))
                    ++integers;
        }
        if (tested && c == integers + 1) {
            eem_ = true;
            spectra_ = integers;
            order_ = Order::Pairs;
        } else {
            const std::string label = clipboard_ ? std::string(ChooseDiaClipboardText) : fileName_;
            const int selected =
                prompts().askDataOption(label, {std::string(ChooseDiaPairs), std::string(ChooseDiaSharedX)});
            if (selected == 1)
                spectra_ = c - 1, order_ = Order::SharedX;
            else
                spectra_ = c / 2, order_ = Order::Pairs;
        }
    } else {
        ShowMessage(std::string(CsvTooManyColumnsText));
        spectra_ = 0;
    }
}

void CsvRead::specialLayouts()
{
    const std::string line0 = asciiUpper(lines_[0]);
    if (contains(line0, "PIXEL INDEX") && contains(line0, "WAVELENGTH")) {
        spectra_ = 1, order_ = Order::SharedX;
        // The pixel index column goes; the units line and the data keep the rest (the data
        // lines past the index lose it as they are read).
        for (long long i = first_ - 1; i < lines_.indexed(); ++i) {
            const std::string_view line = lines_[i];
            const auto p = line.find(delim_);
            if (p != std::string_view::npos)
                lines_.set(i, std::string(line.substr(p + 1)));
        }
        lines_.dropFirstFieldsFrom(lines_.indexed(), delim_);
    }
    if (contains(line0, "BRUKER") && contains(line0, "AXS"))
        spectra_ = 1, order_ = Order::SharedX, header_ = -1, xrf_ = true;
    if (contains(lines_[0], "Std.Dev."))
        spectra_ = 1;
}

void CsvRead::setLegend(Spek_Type& spek, int i)
{
    const auto last = i == spectra_ - 1;
    const auto fi = static_cast<std::size_t>(i);
    if (header_ < 0) {
        if (!clipboard_)
            spek.Text1 = fileBaseName(fileName_);
        return;
    }
    const std::string_view h = lines_[header_];
    const std::vector<std::uint32_t>& hp = positionsOf(header_);
    const bool hasDelimiter = !hp.empty();
    if (hasDelimiter && header_ == first_ - 2) {
        const std::string_view a = field(h, hp, 2 * fi);
        spek.Text1 = a.empty() ? field(h, hp, 2 * fi + 1) : a;
    }
    if (header_ == 5 && hasDelimiter) {
        if (last) {
            const std::string_view rest = fieldToEnd(h, hp, 2 * fi + 1);
            spek.Text1 = rest.empty() ? rest : rest.substr(0, rest.size() - 1);
        } else {
            spek.Text1 = field(h, hp, 2 * fi + 1);
        }
    }
    if (header_ == 15 && !hasDelimiter) {
        const auto blankAt = h.find(' ');
        std::string_view rest = blankAt == std::string_view::npos ? std::string_view() : h.substr(blankAt + 1);
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        spek.Text1 = rest.empty() ? rest : rest.substr(0, rest.size() - 1);
        spek.Methode = method::UvVis;
    }
    if (header_ == 3 && hasDelimiter && first_ == 9) {
        spek.Text1 = last ? fieldToEnd(h, hp, 2 * fi + 1) : field(h, hp, 2 * fi + 1);
        spek.Methode = method::UvVis;
    }
    if (order_ == Order::SharedX && !eem_ && header_ <= first_ - 2)
        spek.Text1 = last ? fieldToEnd(h, hp, fi + 1) : field(h, hp, fi + 1);
}

void CsvRead::readXrfHeader(Spek_Type& spek)
{
    spek.xachse = xunit::KiloElectronVolt;
    spek.Methode = method::Xrf;
    long long channelLine = -1;
    for (long long k = 0; lines_.has(k); ++k) {
        const std::string_view line = lines_[k];
        if (const auto p = line.find("Label"); p != std::string_view::npos) {
            std::string_view rest = line.substr(std::min(line.size(), p + 6));
            while (!rest.empty() && rest.front() == ' ')
                rest.remove_prefix(1);
            spek.Text1 = rest.size() < 3 ? std::string_view(fileBaseName(fileName_)) : rest;
        }
        if (const auto p = line.find("eV per channel"); p != std::string_view::npos) {
            std::string_view rest = line.substr(std::min(line.size(), p + 15));
            while (!rest.empty() && rest.front() == ' ')
                rest.remove_prefix(1);
            evPerChannel_ = readNumber(rest);
        }
        spek.LogText.emplace_back(line);
        if (contains(line, "Channel#")) {
            channelLine = k;
            break;
        }
    }
    if (channelLine < 0)
        return;
    first_ = channelLine + 1;
    // From there on every line ends with a delimiter and loses its quotes (the data lines past
    // the index as they are read).
    for (long long k = first_; k < lines_.indexed() && !lines_[k].empty(); ++k) {
        std::string line = withoutChars(lines_[k], "\"");
        if (line.empty() || line.back() != delim_)
            line += delim_;
        lines_.set(k, std::move(line));
    }
    lines_.unquoteFrom(lines_.indexed(), delim_);
    appendFrom_ = first_;
    appendTo_ = std::numeric_limits<long long>::max();
}

// The point of a pair of cell texts that hold one; the shared x of wide tables is converted
// by the caller.
bool CsvRead::pointFrom(std::string_view xText, std::string_view yText, double& x, double& y) const
{
    if (xText.empty() || yText.empty())
        return false;
    x = readNumber(xText);
    y = readNumber(yText);
    if (xrf_)
        x = x * evPerChannel_ * 0.001;
    return true;
}

namespace {

// Eight bytes at a time: the bytes of v equal to the byte in every lane of `lanes` get their
// top bit set. Bits above the first equal byte can be set wrongly; the lowest one is exact.
std::uint64_t equalBytes(std::uint64_t v, std::uint64_t lanes)
{
    const std::uint64_t x = v ^ lanes;
    return (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
}

constexpr std::uint64_t lanes(char c)
{
    return 0x0101010101010101ULL * static_cast<unsigned char>(c);
}

constexpr bool WordScan = std::endian::native == std::endian::little;

// A field and whether it holds an 'X' (such cells are left out), found in one walk: the text
// up to the next delimiter from `from`, or to the end of the line. Cells are short, so a
// library search would cost more than it saves; eight bytes are looked at per step while
// they lie inside the line.
struct Cell {
    std::string_view text;
    bool marked = false;
};

Cell cellFrom(std::string_view line, std::size_t from, char delim)
{
    Cell cell;
    const std::size_t n = line.size();
    if (from >= n)
        return cell;
    const char* p = line.data();
    std::size_t end = from;
    if constexpr (WordScan) {
        const std::uint64_t d = lanes(delim), x = lanes('X');
        for (; end + 8 <= n; end += 8) {
            std::uint64_t v;
            std::memcpy(&v, p + end, 8);
            const std::uint64_t atDelim = equalBytes(v, d), atX = equalBytes(v, x);
            if (atDelim) {
                cell.marked |= (atX & ((atDelim & (~atDelim + 1)) - 1)) != 0;
                end += static_cast<std::size_t>(std::countr_zero(atDelim)) / 8;
                cell.text = line.substr(from, end - from);
                return cell;
            }
            cell.marked |= atX != 0;
        }
    }
    for (; end < n && p[end] != delim; ++end)
        cell.marked |= p[end] == 'X';
    cell.text = line.substr(from, end - from);
    return cell;
}

// The position of the next delimiter from `from`, or the line's length.
std::size_t nextDelimiter(std::string_view line, std::size_t from, char delim)
{
    return from >= line.size() ? line.size() : from + cellFrom(line, from, delim).text.size();
}

} // namespace

// One data line of the stream: visit(line, count) when it has at least two fields, count
// being its delimiters with the appended one (0 when Counted is false: the visitor does not
// need it, and the line is not counted through). False at the end of the table: a line
// without any delimiter or one of delimiters only.
template <bool Counted, class Visit>
bool CsvRead::takeLine(std::string_view line, long long k, Visit& visit) const
{
    const bool appended = virtualDelimiter(k) && !line.empty() && line.back() != delim_;
    if constexpr (Counted) {
        const auto count = static_cast<std::size_t>(std::count(line.begin(), line.end(), delim_)) + (appended ? 1 : 0);
        if (count == 0)
            return false;
        if (count > 1)
            visit(line, count);
        return appended || count != line.size();
    } else {
        const std::size_t d = line.find(delim_);
        if (d == std::string_view::npos)
            return appended; // one field: no point, but the table goes on when a delimiter is appended
        if (appended || line.find(delim_, d + 1) != std::string_view::npos)
            visit(line, std::size_t{0});
        return appended || line.find_first_not_of(delim_) != std::string_view::npos;
    }
}

// Streams the data lines from the first one to the end of the table (takeLine). With
// releaseBehind, the file's bytes behind the lines streamed are given back as the scan goes.
template <bool Counted, class Visit>
void CsvRead::scanDataLines(Visit&& visit, bool releaseBehind)
{
    if (!lines_.has(first_))
        return;
    long long k = first_;
    for (; k < lines_.indexed(); ++k)
        if (!takeLine<Counted>(lines_[k], k, visit))
            return;
    scanRest<Counted>(visit, k, releaseBehind);
}

// The data lines past the index, line k the first: cut as they come, with the changes the
// layout asks for.
template <bool Counted, class Visit>
void CsvRead::scanRest(Visit& visit, long long k, bool releaseBehind)
{
    const std::string_view text = lines_.text();
    TextLineCutter cutter(text, lines_.restOffset());
    std::string store;
    std::size_t released = lines_.restOffset();
    for (std::string_view line; cutter.next(line); ++k) {
        if (!takeLine<Counted>(lines_.rewritten(line, k, store), k, visit))
            return;
        if (releaseBehind && release_ && cutter.offset() >= released + ReleaseStep) {
            release_(text.data() + released, text.data() + cutter.offset());
            released = cutter.offset();
        }
    }
}

// The stream of a one-spectrum table past the index, in parallel parts cut after line feeds:
// each part reads its lines as the stream would and gives back its bytes as it goes; the
// points are joined in order up to the part where the table ends, and the error of the first
// part that fails before that is thrown. Only for long streams whose lines are all read
// alike (the layout changes no line by its number there), of files and of pasted text alike;
// false when the stream is not taken this way.
bool CsvRead::streamInParts(std::vector<double>& xs, std::vector<double>& ys)
{
    const std::string_view text = lines_.text();
    const std::size_t start = lines_.restOffset();
    const long long k = lines_.indexed();
    const bool alike = lines_.rewritesAlike(k) &&
                       ((appendFrom_ <= k && appendTo_ == std::numeric_limits<long long>::max()) ||
                        appendTo_ <= k || appendFrom_ >= appendTo_);
    const CsvStreamParts& limits = csvStreamParts();
    const bool worth = start < text.size() &&
                       text.size() - start >= std::max(limits.minimumBytes, 2 * limits.partBytes) &&
                       parallelThreads() > 1;
    if (!alike || !worth)
        return false;
    const std::size_t want =
        std::min<std::size_t>(parallelThreads(), (text.size() - start) / std::max<std::size_t>(limits.partBytes, 1));
    std::vector<std::size_t> bounds{start};
    for (std::size_t p = 1; p < want; ++p) {
        const std::size_t from = std::max(start + (text.size() - start) * p / want, bounds.back());
        const std::size_t lf = text.find('\n', from);
        if (lf == std::string_view::npos || lf + 1 >= text.size())
            break;
        if (lf + 1 > bounds.back())
            bounds.push_back(lf + 1);
    }
    bounds.push_back(text.size());
    const std::size_t parts = bounds.size() - 1;
    if (parts < 2)
        return false;

    // Part 0 fills xs and ys, the others lists of their own, joined to xs and ys in order. The
    // lines of every part are counted first, so that xs and ys get room for the whole table
    // at once: part 0 writes its points where they stay, and the join moves nothing twice.
    struct Part {
        std::vector<double> xs, ys;
        std::size_t lines = 0;
        bool ended = false;
        std::exception_ptr error;
    };
    std::vector<Part> out(parts);
    parallelFor(parts, 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const std::string_view own = text.substr(bounds[i], bounds[i + 1] - bounds[i]);
            const auto lf = static_cast<std::size_t>(std::count(own.begin(), own.end(), '\n'));
            const auto cr = static_cast<std::size_t>(std::count(own.begin(), own.end(), '\r'));
            out[i].lines = std::max(lf, cr) + 1;
        }
    });
    std::size_t room = xs.size();
    for (const Part& part : out)
        room += part.lines;
    xs.reserve(room);
    ys.reserve(room);
    platform::adviseHugePages(xs.data(), room * sizeof(double));
    platform::adviseHugePages(ys.data(), room * sizeof(double));
    parallelFor(parts, 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            Part& part = out[i];
            std::vector<double>& px = i == 0 ? xs : part.xs;
            std::vector<double>& py = i == 0 ? ys : part.ys;
            try {
                // Room for every line of the part, in blocks that go back to the system once
                // joined (part 0 has its room already).
                if (i > 0) {
                    const std::size_t partRoom = std::max(part.lines, platform::OwnMappingBytes / sizeof(double));
                    px.reserve(partRoom);
                    py.reserve(partRoom);
                }
                TextLineCutter cutter(text.substr(0, bounds[i + 1]), bounds[i]);
                std::string store;
                std::size_t released = bounds[i];
                auto visit = [&](std::string_view line, std::size_t) { twoFieldPoint(line, px, py); };
                for (std::string_view line; cutter.next(line);) {
                    if (!takeLine<false>(lines_.rewritten(line, k, store), k, visit)) {
                        part.ended = true;
                        break;
                    }
                    if (release_ && cutter.offset() >= released + ReleaseStep) {
                        release_(text.data() + released, text.data() + cutter.offset());
                        released = cutter.offset();
                    }
                }
            } catch (...) {
                part.error = std::current_exception();
            }
        }
    });
    for (Part& part : out) {
        if (part.error)
            std::rethrow_exception(part.error);
        xs.insert(xs.end(), part.xs.begin(), part.xs.end());
        ys.insert(ys.end(), part.ys.begin(), part.ys.end());
        std::vector<double>().swap(part.xs);
        std::vector<double>().swap(part.ys);
        if (part.ended)
            break;
    }
    return true;
}

// At most as many lines as the text from the first data line has line ends, plus one.
std::size_t CsvRead::lineCountBound()
{
    if (!lines_.has(first_))
        return 0;
    const std::string_view rest = lines_.text().substr(std::min(lines_.restOffset(), lines_.text().size()));
    std::size_t lf = 0, cr = 0;
    for (const char c : rest) {
        lf += c == '\n';
        cr += c == '\r';
    }
    return static_cast<std::size_t>(lines_.indexed() - first_) + std::max(lf, cr) + 1;
}

// The point of a line of a one-spectrum table, from its first two fields.
void CsvRead::twoFieldPoint(std::string_view line, std::vector<double>& xs, std::vector<double>& ys) const
{
    const bool sharedX = eem_ || order_ == Order::SharedX;
    const Cell xCell = cellFrom(line, 0, delim_);
    const Cell yCell = cellFrom(line, xCell.text.size() + 1, delim_);
    std::string_view xText = xCell.text, yText = yCell.text;
    if (eem_) {
        // Only a cell that is exactly "-" stands for 0 (a minus sign elsewhere is a sign).
        if (xText.empty() || xCell.marked)
            return;
        if (xText == "-")
            xText = "0";
        if (yText == "-")
            yText = "0";
    } else if (yCell.marked || (!sharedX && xCell.marked)) {
        return;
    }
    double x, y;
    if (pointFrom(xText, yText, x, y)) {
        xs.push_back(x);
        ys.push_back(y);
    }
}

// The common case of one spectrum from the first two fields of each line. Nothing reads the
// data lines again once they are read: a large file's bytes go as the points come.
void CsvRead::collectTwoFields(std::vector<double>& xs, std::vector<double>& ys)
{
    auto visit = [&](std::string_view line, std::size_t) { twoFieldPoint(line, xs, ys); };
    if (!lines_.has(first_))
        return;
    for (long long k = first_; k < lines_.indexed(); ++k)
        if (!takeLine<false>(lines_[k], k, visit))
            return;
    if (streamInParts(xs, ys))
        return;
    const std::size_t room = xs.size() + lineCountBound();
    xs.reserve(room);
    ys.reserve(room);
    platform::adviseHugePages(xs.data(), room * sizeof(double));
    platform::adviseHugePages(ys.data(), room * sizeof(double));
    scanRest<false>(visit, lines_.indexed(), true);
}

// The point a row gives a spectrum of (x, y) column pairs, the row's cursor standing at the
// spectrum's x field; the cursor moves past both fields.
void CsvRead::pairPoint(std::size_t r, std::vector<double>& xs, std::vector<double>& ys)
{
    Row& row = rows_[r];
    const std::string_view line(row.text, row.length);
    const Cell xCell = cellFrom(line, row.cursor, delim_);
    const auto yFrom = static_cast<std::uint32_t>(std::min<std::size_t>(row.cursor + xCell.text.size() + 1, row.length));
    const Cell yCell = cellFrom(line, yFrom, delim_);
    row.cursor = static_cast<std::uint32_t>(std::min<std::size_t>(yFrom + yCell.text.size() + 1, row.length));
    double x, y;
    if (!xCell.marked && !yCell.marked && pointFrom(xCell.text, yCell.text, x, y)) {
        xs.push_back(x);
        ys.push_back(y);
    }
}

// The y a row gives a spectrum of a table with one x column, the row's cursor standing at the
// spectrum's field, which it moves past; false when the row gives no point. The row's x is
// then in rowX_.
bool CsvRead::sharedPoint(std::size_t r, double& y)
{
    Row& row = rows_[r];
    const std::string_view line(row.text, row.length);
    const Cell here = cellFrom(line, row.cursor, delim_);
    row.cursor = static_cast<std::uint32_t>(std::min<std::size_t>(row.cursor + here.text.size() + 1, row.length));
    std::string_view yText = here.text;
    if (eem_) {
        if (yText == "-")
            yText = "0";
    } else if (here.marked) {
        return false;
    }
    if (yText.empty())
        return false;
    // The x column shared by every spectrum is looked at and converted once per row.
    if (rowXState_[r] == XUnread) {
        const Cell xCell = cellFrom(line, 0, delim_);
        std::string_view xText = xCell.text;
        if (eem_ && xCell.marked)
            xText = {};
        if (eem_ && xText == "-")
            xText = "0";
        rowXState_[r] = XNone;
        if (!xText.empty()) {
            rowX_[r] = readNumber(xText);
            rowXState_[r] = XRead;
        }
    }
    if (rowXState_[r] == XNone)
        return false;
    y = readNumber(yText);
    return true;
}

// Moves a row's cursor from field `from` on to field `to`.
void CsvRead::advance(Row& row, std::uint32_t from, std::uint32_t to) const
{
    const std::string_view line(row.text, row.length);
    for (std::uint32_t f = from; f < to; ++f)
        row.cursor = static_cast<std::uint32_t>(std::min<std::size_t>(nextDelimiter(line, row.cursor, delim_) + 1, row.length));
}

// Spectrum i of a table of several. The rows are cut once; each row keeps a cursor on its next
// unread field, so every cell is looked at once. Columns are read a block at a time, row by
// row, which walks the text in order; after a damaged cell they are read one at a time, so
// the spectra before it are complete when the error is raised.
void CsvRead::collectFromRows(int i, std::vector<double>& xs, std::vector<double>& ys)
{
    if (!rowsBuilt_) {
        rowsBuilt_ = true;
        scanDataLines<true>([&](std::string_view line, std::size_t count) {
            rows_.push_back({line.data(), static_cast<std::uint32_t>(line.size()), static_cast<std::uint32_t>(count), 0});
        });
        rowX_.assign(rows_.size(), 0.0);
        rowXState_.assign(rows_.size(), XUnread);
    }
    const bool sharedX = eem_ || order_ == Order::SharedX;
    // The fields a row needs for spectrum j, and the field its cursor moves to.
    const auto needed = [&](int j) { return static_cast<std::uint32_t>(sharedX ? j + 2 : 2 * j + 2); };
    const auto target = [&](int j) { return static_cast<std::uint32_t>(sharedX ? j + 1 : 2 * j); };
    const std::uint32_t passed = sharedX ? 1 : 2; // fields a point is read from

    if (!oneByOne_ && (i < blockFirst_ || i >= blockFirst_ + static_cast<int>(block_.size()))) {
        constexpr std::size_t BlockPoints = 1 << 20;
        const auto width = static_cast<int>(std::clamp<std::size_t>(BlockPoints / std::max<std::size_t>(rows_.size(), 1), 1, 64));
        const int count = std::min(width, spectra_ - i);
        block_.resize(static_cast<std::size_t>(count));
        for (auto& column : block_) {
            column.x.clear();
            column.y.clear();
            column.gaps.clear();
            if (!sharedX)
                column.x.reserve(rows_.size());
            column.y.reserve(rows_.size());
        }
        blockFirst_ = i;
        std::vector<std::uint32_t> start(rows_.size());
        for (std::size_t r = 0; r < rows_.size(); ++r)
            start[r] = rows_[r].cursor;
        try {
            for (std::size_t r = 0; r < rows_.size(); ++r) {
                std::uint32_t field = cursorField_;
                for (int b = 0; b < count && rows_[r].count >= needed(i + b); ++b) {
                    Column& column = block_[static_cast<std::size_t>(b)];
                    advance(rows_[r], field, target(i + b));
                    field = target(i + b) + passed;
                    if (!sharedX) {
                        pairPoint(r, column.x, column.y);
                        continue;
                    }
                    // The x of a shared column are gathered when the spectrum is handed on:
                    // only the rows that give no point are noted here.
                    double y;
                    if (sharedPoint(r, y))
                        column.y.push_back(y);
                    else
                        column.gaps.push_back(static_cast<std::uint32_t>(r));
                }
            }
            cursorField_ = std::max(cursorField_, target(i + count - 1) + passed);
        } catch (...) {
            for (std::size_t r = 0; r < rows_.size(); ++r)
                rows_[r].cursor = start[r];
            block_.clear();
            oneByOne_ = true;
        }
    }
    if (!oneByOne_) {
        auto& column = block_[static_cast<std::size_t>(i - blockFirst_)];
        ys.swap(column.y);
        if (!sharedX) {
            xs.swap(column.x);
            return;
        }
        xs.reserve(ys.size());
        auto gap = column.gaps.begin();
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            if (rows_[r].count < needed(i))
                continue;
            if (gap != column.gaps.end() && *gap == r)
                ++gap;
            else
                xs.push_back(rowX_[r]);
        }
        return;
    }
    xs.reserve(rows_.size());
    ys.reserve(rows_.size());
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (rows_[r].count < needed(i))
            continue;
        advance(rows_[r], cursorField_, target(i));
        double y;
        if (!sharedX) {
            pairPoint(r, xs, ys);
        } else if (sharedPoint(r, y)) {
            xs.push_back(rowX_[r]);
            ys.push_back(y);
        }
    }
    cursorField_ = std::max(cursorField_, target(i) + passed);
}

void CsvRead::collectPoints(int i, std::vector<double>& xs, std::vector<double>& ys)
{
    if (spectra_ == 1)
        collectTwoFields(xs, ys);
    else
        collectFromRows(i, xs, ys);
}

void CsvRead::readUnits(Spek_Type& spek, int i)
{
    const long long unitsIndex = first_ - 1;
    if (unitsIndex < 0)
        return;
    const std::string_view u = lines_[unitsIndex];
    const std::vector<std::uint32_t>& up = positionsOf(unitsIndex);
    if (u.size() <= 1 || up.empty())
        return;
    const auto fi = static_cast<std::size_t>(i);
    std::string title;
    if (i == 0)
        title = fieldsWithDelimiters(u, up, {0, 1}, delim_);
    else if (order_ == Order::Pairs || eem_)
        title = fieldsWithDelimiters(u, up, {2 * fi, 2 * fi + 1}, delim_);
    else
        title = fieldsWithDelimiters(u, up, {0, fi + 1}, delim_);
    if (title.empty() || title == std::string(1, delim_) || title == std::string(2, delim_))
        return;
    const auto d = title.find(delim_);
    const std::string_view yPart = d == std::string::npos ? std::string_view() : std::string_view(title).substr(d);
    const std::string_view xPart = std::string_view(title).substr(0, d);
    const std::string yTitle = asciiUpper(withoutChars(yPart, std::string(1, delim_) + std::string(HeaderNoise)));
    const std::string xTitle = asciiUpper(withoutChars(xPart, std::string_view("\\ _\"\t", 5)));

    applyYTitle(spek, yTitle);
    if (xTitle.size() > 1)
        applyXTitle(spek, xTitle);
    applyMethodRules(spek, flags_.transmission);
}

void CsvRead::buildSpectrum(int i)
{
    SpekPtr spek = NewSpek();
    spek->DateiName = clipboard_ ? std::string(CsvClipboardFileName) : fileName_;
    spek->Typ = CsvFormatCode;
    if (contains(lines_[0], "OOI LIBS")) {
        spek->Methode = method::Libs;
        spek->Text2 = lines_[2];
        spek->Text3 = lines_[3];
    }
    if (!datum_)
        datum_ = clipboard_ ? QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString()
                            : fileDateText(fileName_);
    spek->Datum = *datum_;
    if (spectra_ == 1) {
        if (flags_.raman)
            spek->xachse = xunit::RamanShift, spek->Methode = method::Raman;
        if (flags_.wavenumber)
            spek->xachse = xunit::Wavenumber;
        if (flags_.transmission)
            spek->yachse = yunit::Transmittance;
    }
    if (coreSettings().EditionVariant == edition::Kwp && spek->xachse == xunit::RamanShift)
        spek->Methode = method::Raman;
    setLegend(*spek, i);
    if (eem_) {
        const std::string_view h = lines_[headerText_];
        const std::vector<std::uint32_t>& hp = positionsOf(headerText_);
        const int ex = StrToInt(field(h, hp, static_cast<std::size_t>(i) + 1));
        spek->Wellenlaenge = ex;
        spek->Text1 = "EEM Fluorescence, EX=" + std::to_string(ex);
        spek->Methode = method::Fluorescence;
        spek->yachse = yunit::Intensity; // fluorescence intensities, unless the units line says otherwise
    }
    if (xrf_)
        readXrfHeader(*spek);
    // Empty legends, and every legend when the user wants file names as legends.
    if (!clipboard_ && (spek->Text1.empty() || options().File_FilenameAsLegendtext))
        spek->Text1 = fileBaseName(fileName_);
    spek->Text4 = header_ == 0 && first_ == 2 ? "cary50_csv" : "generic_csv";
    spek->Text1 = trimControl(spek->Text1.str());
    temperatureFromLegend(*spek);

    // The point lists keep their room from spectrum to spectrum; y lists already on their grid
    // become the record's values.
    xs_.clear();
    ys_.clear();
    collectPoints(i, xs_, ys_);
    // A table with fewer than two points, or whose first and last x coincide, has no axis.
    if (!storeResampledPairs(*spek, xs_, ys_))
        return;
    readUnits(*spek, i);
    applyStorageConversion(*spek, true);
    applyAxisOrientation(*spek);
    spek->LinienArt = static_cast<std::uint8_t>(PenStyle::Solid);
    appendIfEnoughValues(list_, std::move(spek));
}

} // namespace

CsvStreamParts& csvStreamParts()
{
    static CsvStreamParts parts;
    return parts;
}

void LoadCsvText(SpekList& list, std::string_view text, const std::string& fileName, bool fromClipboard)
{
    CsvRead(list, text, fileName, fromClipboard).run();
}

void LoadCsvFile(SpekList& list, const std::string& source, int fromClipboard)
{
    if (fromClipboard == 1) {
        LoadCsvText(list, source, std::string(CsvClipboardFileName), true);
        return;
    }
    TextFile file(source);
    CsvRead(list, file.text(), source, false, [&file](const char* from, const char* to) {
        file.releaseRange(from, to);
    }).run();
}

} // namespace ardeno
