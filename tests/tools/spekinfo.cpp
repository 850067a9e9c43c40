// spekinfo FILE... [--summary]
// Loads each file through the open pipeline, as File Open would (questions take their
// default answers), and prints one JSON object per record on its own line. A file that
// yields nothing, or whose reader fails, ends with {"file", "records", "error"}.

#include <core/Axes.h>
#include <core/CoreSettings.h>
#include <core/Errors.h>
#include <core/Prompts.h>
#include <core/StatusFeedback.h>
#include <formats/Morlix32File.h>
#include <formats/OpenPipeline.h>
#include <platform/Memory.h>
#include <platform/Platform.h>
#include <view/FlipThrough.h>

#include <QCoreApplication>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <span>
#include <string_view>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

// The output of the whole run goes through one buffer, written out once per file and
// whenever it has grown past FlushBytes: no stream formatting per value, and the buffer stays
// in the same few pages (fresh pages cost the system a step each).
constexpr std::size_t FlushBytes = std::size_t{1} << 16;

std::string& out()
{
    static std::string buffer = [] {
        std::string b;
        b.reserve(2 * FlushBytes);
        return b;
    }();
    return buffer;
}

void flushOut()
{
    std::string& o = out();
    if (!o.empty())
        std::fwrite(o.data(), 1, o.size(), stdout);
    o.clear();
    std::fflush(stdout);
}

void appendText(std::string& o, std::string_view s)
{
    o += '"';
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': o += "\\\""; break;
        case '\\': o += "\\\\"; break;
        case '\n': o += "\\n"; break;
        case '\r': o += "\\r"; break;
        case '\t': o += "\\t"; break;
        default:
            if (u < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", u);
                o += buf;
            } else {
                o += c;
            }
        }
    }
    o += '"';
}

// 17 significant digits, as printf's "%.17g" writes them (std::to_chars with a precision is
// defined as that conversion, without printf's cost).
void appendNumber(std::string& o, double v)
{
    if (!std::isfinite(v)) {
        o += "null";
        return;
    }
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
    const std::string_view digits(buf, ec == std::errc() ? static_cast<std::size_t>(end - buf) : 0);
    o += digits;
    // Whole numbers keep a decimal point, so readers of the output see a double.
    if (digits.find_first_of(".eE") == std::string_view::npos)
        o += ".0";
}

// The first smallest and the last largest value, as std::minmax_element finds them, in a
// pass the compiler can vectorise. Values that compare equal are the same number except 0
// and -0, which a second look tells apart; values with a NaN or an infinity take the
// standard's own path.
std::pair<double, double> minMax(std::span<const double> v)
{
    // x * 0 is 0 for every finite x, so `bad` stays 0 unless a value is a NaN or infinite,
    // and then the standard's own path decides.
    double mn = v[0], mx = v[0], bad = 0;
    std::size_t i = 0;
#ifdef __SSE2__
    // Two values at a time (minpd and maxpd are "a < b ? a : b" and "a > b ? a : b").
    __m128d lo = _mm_set1_pd(v[0]), hi = lo, odd = _mm_setzero_pd();
    const __m128d zero = _mm_setzero_pd();
    for (; i + 2 <= v.size(); i += 2) {
        const __m128d x = _mm_loadu_pd(v.data() + i);
        lo = _mm_min_pd(x, lo);
        hi = _mm_max_pd(x, hi);
        odd = _mm_add_pd(odd, _mm_mul_pd(x, zero));
    }
    double l[2], h[2], o[2];
    _mm_storeu_pd(l, lo);
    _mm_storeu_pd(h, hi);
    _mm_storeu_pd(o, odd);
    mn = l[1] < l[0] ? l[1] : l[0];
    mx = h[1] > h[0] ? h[1] : h[0];
    bad = o[0] + o[1];
#endif
    for (; i < v.size(); ++i) {
        mn = v[i] < mn ? v[i] : mn;
        mx = v[i] > mx ? v[i] : mx;
        bad += v[i] * 0;
    }
    if (bad != 0) {
        const auto [first, last] = std::minmax_element(v.begin(), v.end());
        return {*first, *last};
    }
    if (mn == 0)
        mn = *std::find(v.begin(), v.end(), mn);
    if (mx == 0)
        mx = *std::find(v.rbegin(), v.rend(), mx);
    return {mn, mx};
}

void appendSummary(std::string& o, double first, double last, double mn, double mx)
{
    o += "{\"first\": ";
    appendNumber(o, first);
    o += ", \"last\": ";
    appendNumber(o, last);
    o += ", \"min\": ";
    appendNumber(o, mn);
    o += ", \"max\": ";
    appendNumber(o, mx);
    o += '}';
}

void appendArray(std::string& o, std::span<const double> v, bool summary)
{
    if (summary) {
        if (v.empty()) {
            o += "{}";
            return;
        }
        const auto [mn, mx] = minMax(v);
        appendSummary(o, v.front(), v.back(), mn, mx);
        return;
    }
    o += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i)
            o += ", ";
        appendNumber(o, v[i]);
    }
    o += ']';
}

template <class Int>
void appendInt(std::string& o, Int v)
{
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    o.append(buf, ec == std::errc() ? static_cast<std::size_t>(end - buf) : 0);
}

void printRecord(const std::string& file, std::size_t index, const Spek_Type& s, bool summary)
{
    // x in the record's own unit; y as a view shows it after File Open, whose display y code
    // follows the record's units through the view's own mapping (log(1/R), Kubelka-Munk,
    // counts and arbitrary units have no display code of their own and show as stored).
    Achsdata axes;
    axes.XTyp = static_cast<std::uint8_t>(std::clamp(s.xachse, 0, 255));
    axes.YTyp = static_cast<std::uint8_t>(displayYTypeOf(s.yachse, axes.YTyp));
    // One pair of value buffers for the whole run: every record's values land in memory
    // already in use.
    static std::vector<double> x, y;
    const std::size_t n = s.OrdinatenWerte.size();
    // x = StartX + i * dX rises (dX >= 0) or falls with i, as rounding keeps the order: with
    // finite ends the first and last value are its least and greatest, and no other value
    // compares equal to them with another sign of zero.
    const bool xEnds = summary && n > 0 && std::isfinite(s.StartX) && std::isfinite(s.dX) && std::isfinite(s.xAt(n - 1));
    x.resize(xEnds ? 0 : n);
    y.resize(n);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = s.xAt(i);
    AxisConverter(s, axes).yValues(y);

    std::string& o = out();
    o += "{\"file\": ";
    appendText(o, file);
    o += ", \"index\": ";
    appendInt(o, index);
    o += ", \"Typ\": ";
    appendInt(o, s.Typ);
    o += ", \"Text1\": ";
    appendText(o, s.Text1);
    o += ", \"Text2\": ";
    appendText(o, s.Text2);
    o += ", \"Text3\": ";
    appendText(o, s.Text3);
    o += ", \"Text4\": ";
    appendText(o, s.Text4);
    o += ", \"Methode\": ";
    appendInt(o, s.Methode);
    o += ", \"xachse\": ";
    appendInt(o, s.xachse);
    o += ", \"yachse\": ";
    appendInt(o, s.yachse);
    o += ", \"xtransformtype\": ";
    appendInt(o, s.xtransformtype);
    o += ", \"AnzahlWerte\": ";
    appendInt(o, s.AnzahlWerte);
    o += ", \"StartX\": ";
    appendNumber(o, s.StartX);
    o += ", \"dX\": ";
    appendNumber(o, s.dX);
    o += ", \"Wellenlaenge\": ";
    appendNumber(o, s.Wellenlaenge);
    o += ", \"BelichtungsZeit\": ";
    appendNumber(o, s.BelichtungsZeit);
    o += ", \"Datum\": ";
    appendText(o, s.Datum);
    o += ", \"LogText\": [";
    for (std::size_t i = 0; i < s.LogText.size(); ++i) {
        if (i)
            o += ", ";
        appendText(o, s.LogText[i]);
    }
    o += "], \"x\": ";
    if (xEnds) {
        const double first = s.xAt(0), last = s.xAt(n - 1);
        appendSummary(o, first, last, s.dX >= 0 ? first : last, s.dX >= 0 ? last : first);
    } else {
        appendArray(o, x, summary);
    }
    o += ", \"y\": ";
    appendArray(o, y, summary);
    o += "}\n";
    if (o.size() > FlushBytes)
        flushOut();
}

// Default answers, and the last message a reader showed (the user would have seen it).
class RecordingPrompts : public DefaultAnswerPrompts {
public:
    std::string lastMessage;
    void showMessage(const std::string& text) override
    {
        lastMessage = text;
        DefaultAnswerPrompts::showMessage(text);
    }
};

} // namespace

int main(int argc, char** argv)
{
    platform::tuneHeapForLargeData(); // the heap as the program sets it up
    QCoreApplication app(argc, argv);
    initCoreSettings();
    platform::initNumberSettingsFromLocale();

    bool summary = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--summary")
            summary = true;
        else
            files.push_back(a);
    }
    if (files.empty()) {
        std::cerr << "usage: spekinfo [--summary] FILE...\n";
        return 2;
    }

    RecordingPrompts prompts;
    setPrompts(&prompts);
    // No window: no cursor and no status panels to show.
    statusFeedback().busyCursor = [](bool) {};
    statusFeedback().statusPanel = [](int, const std::string&) {};
    // No view: oldest Morlix32 records keep their new-record colour.
    setSpvPaletteColour([](int) { return std::optional<TColor>(); });

    int status = 0;
    for (const std::string& file : files) {
        // Each record is printed as the pipeline hands it over and then freed: the next one's
        // values land in the memory it leaves (the own list file hands them over one by one).
        std::size_t records = 0;
        std::string error;
        prompts.lastMessage.clear();
        try {
            ForEachSpectrumInFile(file, [&](SpekPtr spek) { printRecord(file, records++, *spek, summary); });
        } catch (const Error& e) {
            error = e.what();
        } catch (const std::exception& e) {
            // Not one of the program's errors: a fault in a reader.
            error = e.what();
            status = 1;
        }
        if (records == 0 && error.empty())
            error = prompts.lastMessage.empty() ? "No spectrum in file " + file : prompts.lastMessage;
        if (!error.empty()) {
            std::string& o = out();
            o += "{\"file\": ";
            appendText(o, file);
            o += ", \"records\": ";
            appendInt(o, records);
            o += ", \"error\": ";
            appendText(o, error);
            o += "}\n";
        }
        flushOut();
    }
    setPrompts(nullptr);
    return status;
}
