#include "formats/CsvReader.h"

#include "formats/ReaderSteps.h"
#include "formats/TitleKeywords.h"

#include <core/CoreSettings.h>
#include <core/Errors.h>
#include <core/Options.h>
#include <core/FileIO.h>
#include <core/Numbers.h>
#include <core/Prompts.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <deque>
#include <functional>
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

// Lines as views into the text; lines the reader changes live in `owned`.
class Lines {
public:
    explicit Lines(std::string text) : text_(std::move(text)) { split(); }

    std::size_t size() const { return views_.size(); }
    std::string_view operator[](long long i) const
    {
        if (i < 0 || i >= static_cast<long long>(views_.size()))
            throw ListIndexError(i);
        return views_[static_cast<std::size_t>(i)];
    }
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
    const std::string& text() const { return text_; }
    void removeAll(char c)
    {
        std::erase(text_, c);
        owned_.clear();
        split();
    }

private:
    void split()
    {
        views_.clear();
        const std::string_view t = text_;
        views_.reserve(static_cast<std::size_t>(std::count(t.begin(), t.end(), '\n')) + 1);
        // Lines end at LF, CR LF or a lone CR.
        std::size_t start = 0;
        while (start < t.size()) {
            const void* lf = std::memchr(t.data() + start, '\n', t.size() - start);
            const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - t.data()) : t.size();
            std::size_t from = start;
            while (const void* cr = std::memchr(t.data() + from, '\r', end - from)) {
                const auto at = static_cast<std::size_t>(static_cast<const char*>(cr) - t.data());
                views_.push_back(t.substr(from, at - from));
                from = at + 1;
                if (from == end)
                    break; // CR LF
            }
            if (from < end || (from == end && (from == start || t[from - 1] != '\r')))
                views_.push_back(t.substr(from, end - from));
            if (!lf)
                break;
            start = end + 1;
        }
    }

    std::string text_;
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

// A cell is skipped when it is empty, is the delimiter, is two delimiters or holds an 'X'.
bool skippedCell(std::string_view text, char delim)
{
    return text.empty() || (text.size() == 1 && text[0] == delim) ||
           (text.size() == 2 && text[0] == delim && text[1] == delim) || contains(text, "X");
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
    word("ABSORBANCE", yunit::Absorbance);
    word("ABSORPTION", yunit::Absorbance);
    word("REFLECTANCE", yunit::Reflectance);
    word("REFLEKTION", yunit::Reflectance);
    word("REFLECTION", yunit::Reflectance);
    word("ARBITRARY", yunit::ArbitraryUnits);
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
    CsvRead(SpekList& list, std::string text, const std::string& fileName, bool fromClipboard)
        : list_(list), lines_(std::move(text)), fileName_(fileName), clipboard_(fromClipboard)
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
    bool pointFrom(std::string_view line, std::span<const std::uint32_t> pos, int i, double& x, double& y,
                   std::optional<double>* sharedX = nullptr) const;
    template <class Visit>
    void scanDataLines(Visit&& visit);
    // Delimiter positions of a header line, found once per read.
    const std::vector<std::uint32_t>& positionsOf(long long lineIndex);
    bool virtualDelimiter(long long lineIndex) const
    {
        return lineIndex >= appendFrom_ && lineIndex < appendTo_;
    }

    SpekList& list_;
    Lines lines_;
    const std::string& fileName_;
    bool clipboard_;
    char delim_ = ',';
    char decimal_ = '.';
    long long first_ = 0;        // first data line
    long long header_ = -1;      // header line or -1
    long long headerText_ = -1;  // last line examined for the header
    long long appendFrom_ = 0;   // data lines in [appendFrom_, appendTo_) end with a delimiter
    long long appendTo_ = 0;
    int columns_ = 0;            // delimiter count of the first data line
    int spectra_ = 0;
    Order order_ = Order::Pairs;
    bool eem_ = false, pixelIndex_ = false, xrf_ = false;
    double evPerChannel_ = 0;
    HeaderFlags flags_;
    std::vector<std::uint32_t> pos_;

    // The data lines that can give points, with their delimiter positions.
    struct DataTable {
        std::vector<std::string_view> lines;
        std::vector<std::size_t> starts;
        std::vector<std::uint32_t> positions;
        std::vector<std::optional<double>> x; // the shared x of each line, once converted
    };
    std::optional<DataTable> table_;
    std::deque<std::pair<long long, std::vector<std::uint32_t>>> positionCache_;
    std::optional<std::string> datum_;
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
    while (sample + 2 >= static_cast<long long>(lines_.size()))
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
    if (dropCommas)
        lines_.removeAll(','); // thousands separators

    first_ = findFirstDataLine();

    // Peak tables: the values follow a "VALUE TABLE" line further down.
    if (first_ >= 2) {
        const std::string above = asciiUpper(lines_[first_ - 1]);
        if (contains(above, "PEAK") && !contains(above, "PEAKDIRECTION")) {
            for (long long i = first_ + 2; i < static_cast<long long>(lines_.size()); ++i)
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
    const auto n = static_cast<long long>(lines_.size());
    for (long long i = 0; i < n; ++i) {
        const std::string_view line = lines_[i];
        flags_.scan(line);
        if (startsWithInteger(line, delim_, decimal_))
            return i;
    }
    return n - 1;
}

void CsvRead::appendTrailingDelimiters()
{
    const auto n = static_cast<long long>(lines_.size());
    long long i = std::max(0LL, first_ - 2);
    while (i < n && lines_[i].empty())
        ++i;
    appendFrom_ = i;
    while (i < n && !lines_[i].empty())
        ++i;
    appendTo_ = i;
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
    columns_ = static_cast<int>(pos_.size());
    const int c = columns_;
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
            const int selected = prompts().askChoice(
                std::string(ChooseDiaCaption),
                std::string(ChooseDiaFileLabel) + " " + label + "\n" + std::string(ChooseDiaGroupCaption),
                {std::string(ChooseDiaPairs), std::string(ChooseDiaSharedX)}, 0);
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
        spectra_ = 1, order_ = Order::SharedX, pixelIndex_ = true;
        // The pixel index column goes; the units line and the data keep the rest.
        const auto n = static_cast<long long>(lines_.size());
        for (long long i = first_ - 1; i < n; ++i) {
            const std::string_view line = lines_[i];
            const auto p = line.find(delim_);
            if (p != std::string_view::npos)
                lines_.set(i, std::string(line.substr(p + 1)));
        }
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
    const auto n = static_cast<long long>(lines_.size());
    long long channelLine = -1;
    for (long long k = 0; k < n; ++k) {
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
    // From there on every line ends with a delimiter and loses its quotes.
    long long k = first_;
    for (; k < n && !lines_[k].empty(); ++k) {
        std::string line = withoutChars(lines_[k], "\"");
        if (line.empty() || line.back() != delim_)
            line += delim_;
        lines_.set(k, std::move(line));
    }
    appendFrom_ = first_;
    appendTo_ = k;
}

// One point of spectrum i from a data line with its delimiter positions; false when the line
// gives none for it.
bool CsvRead::pointFrom(std::string_view line, std::span<const std::uint32_t> pos, int i, double& x, double& y,
                        std::optional<double>* sharedX) const
{
    const auto fi = static_cast<std::size_t>(i);
    const std::size_t count = pos.size();
    // A cell with its delimiter, as the skip test sees it.
    const auto cells = [&](std::size_t from, std::size_t to) {
        const std::size_t begin = from == 0 ? 0 : pos[from - 1] + 1;
        const std::size_t end = std::min<std::size_t>(pos[to] + 1, line.size());
        return begin >= end ? std::string_view() : line.substr(begin, end - begin);
    };
    const auto fieldAt = [&](std::size_t n) {
        const std::size_t begin = n == 0 ? 0 : pos[n - 1] + 1;
        const std::size_t end = std::min<std::size_t>(pos[n], line.size());
        return begin >= end ? std::string_view() : line.substr(begin, end - begin);
    };
    std::string_view xText, yText;
    if (eem_ || order_ == Order::SharedX) {
        if (count < fi + 2)
            return false;
        if (skippedCell(eem_ ? cells(0, 0) : cells(fi + 1, fi + 1), delim_))
            return false;
        xText = fieldAt(0);
        yText = fieldAt(fi + 1);
        if (eem_) {
            // Only a cell that is exactly "-" stands for 0 (a minus sign elsewhere is a sign).
            if (xText == "-")
                xText = "0";
            if (yText == "-")
                yText = "0";
        }
    } else {
        if (count < 2 * fi + 2)
            return false;
        if (skippedCell(cells(2 * fi, 2 * fi + 1), delim_))
            return false;
        xText = fieldAt(2 * fi);
        yText = fieldAt(2 * fi + 1);
    }
    if (xText.empty() || yText.empty())
        return false;
    // The x column shared by every spectrum is converted once per line.
    if (sharedX && (eem_ || order_ == Order::SharedX)) {
        if (!*sharedX)
            *sharedX = readNumber(xText);
        x = **sharedX;
    } else {
        x = readNumber(xText);
    }
    y = readNumber(yText);
    if (xrf_)
        x = x * evPerChannel_ * 0.001;
    return true;
}

template <class Visit>
void CsvRead::scanDataLines(Visit&& visit)
{
    const auto n = static_cast<long long>(lines_.size());
    std::vector<std::uint32_t> pos;
    for (long long k = first_; k < n; ++k) {
        const std::string_view line = lines_[k];
        const bool appended = virtualDelimiter(k) && !line.empty() && line.back() != delim_;
        delimiterPositions(line, delim_, appended, pos);
        const std::size_t count = pos.size();
        // The table ends at a line without delimiter or one of delimiters only.
        if (count == 0)
            break;
        if (count > 1)
            visit(line, pos);
        if (line.size() + (appended ? 1 : 0) < count + 1)
            break;
    }
}

void CsvRead::collectPoints(int i, std::vector<double>& xs, std::vector<double>& ys)
{
    double x, y;
    const auto room = static_cast<std::size_t>(std::max(0LL, static_cast<long long>(lines_.size()) - first_));
    xs.reserve(room);
    ys.reserve(room);
    if (spectra_ == 1) {
        scanDataLines([&](std::string_view line, std::span<const std::uint32_t> pos) {
            if (pointFrom(line, pos, i, x, y)) {
                xs.push_back(x);
                ys.push_back(y);
            }
        });
        return;
    }
    // Many spectra: the delimiter positions of the data lines are found once for all of them.
    if (!table_) {
        table_.emplace();
        scanDataLines([&](std::string_view line, std::span<const std::uint32_t> pos) {
            table_->lines.push_back(line);
            table_->starts.push_back(table_->positions.size());
            table_->positions.insert(table_->positions.end(), pos.begin(), pos.end());
        });
        table_->starts.push_back(table_->positions.size());
    }
    DataTable& t = *table_;
    t.x.resize(t.lines.size());
    for (std::size_t k = 0; k < t.lines.size(); ++k) {
        const std::span<const std::uint32_t> pos(t.positions.data() + t.starts[k], t.starts[k + 1] - t.starts[k]);
        if (pointFrom(t.lines[k], pos, i, x, y, &t.x[k])) {
            xs.push_back(x);
            ys.push_back(y);
        }
    }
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
    }
    if (xrf_)
        readXrfHeader(*spek);
    // Empty legends, and every legend when the user wants file names as legends.
    if (!clipboard_ && (spek->Text1.empty() || options().File_FilenameAsLegendtext))
        spek->Text1 = fileBaseName(fileName_);
    spek->Text4 = header_ == 0 && first_ == 2 ? "cary50_csv" : "generic_csv";
    spek->Text1 = trimControl(spek->Text1.str());
    temperatureFromLegend(*spek);

    std::vector<double> xs, ys;
    collectPoints(i, xs, ys);
    // A table with fewer than two points, or whose first and last x coincide, has no axis.
    if (!storeResampledPairs(*spek, xs, ys))
        return;
    xs = {};
    ys = {};
    readUnits(*spek, i);
    applyStorageConversion(*spek, true);
    applyAxisOrientation(*spek);
    spek->LinienArt = static_cast<std::uint8_t>(PenStyle::Solid);
    appendIfEnoughValues(list_, std::move(spek));
}

} // namespace

void LoadCsvText(SpekList& list, std::string text, const std::string& fileName, bool fromClipboard)
{
    CsvRead(list, std::move(text), fileName, fromClipboard).run();
}

void LoadCsvFile(SpekList& list, const std::string& source, int fromClipboard)
{
    if (fromClipboard == 1) {
        LoadCsvText(list, source, std::string(CsvClipboardFileName), true);
        return;
    }
    std::string text;
    {
        const std::vector<std::uint8_t> bytes = readWholeFile(source);
        text = cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    LoadCsvText(list, std::move(text), source, false);
}

} // namespace ardeno
