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

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

std::string jsonText(std::string_view s)
{
    std::string out = "\"";
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", u);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string jsonNumber(double v)
{
    if (!std::isfinite(v))
        return "null";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    std::string s = buf;
    // Whole numbers keep a decimal point, so readers of the output see a double.
    if (s.find_first_of(".eE") == std::string::npos)
        s += ".0";
    return s;
}

std::string jsonArray(const std::vector<double>& v, bool summary)
{
    if (summary) {
        if (v.empty())
            return "{}";
        const auto [mn, mx] = std::minmax_element(v.begin(), v.end());
        return "{\"first\": " + jsonNumber(v.front()) + ", \"last\": " + jsonNumber(v.back()) +
               ", \"min\": " + jsonNumber(*mn) + ", \"max\": " + jsonNumber(*mx) + "}";
    }
    std::string out = "[";
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i)
            out += ", ";
        out += jsonNumber(v[i]);
    }
    return out + "]";
}

void printRecord(const std::string& file, std::size_t index, const Spek_Type& s, bool summary)
{
    // x in the record's own unit; y as a view shows it after File Open, whose display y code
    // follows the record's units through the view's own mapping (log(1/R), Kubelka-Munk,
    // counts and arbitrary units have no display code of their own and show as stored).
    Achsdata axes;
    axes.XTyp = static_cast<std::uint8_t>(std::clamp(s.xachse, 0, 255));
    axes.YTyp = static_cast<std::uint8_t>(displayYTypeOf(s.yachse, axes.YTyp));
    std::vector<double> x(s.OrdinatenWerte.size()), y(s.OrdinatenWerte.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = s.xAt(i);
    AxisConverter(s, axes).yValues(y);
    std::string log = "[";
    for (std::size_t i = 0; i < s.LogText.size(); ++i)
        log += (i ? ", " : "") + jsonText(s.LogText[i]);
    log += "]";
    std::cout << "{\"file\": " << jsonText(file) << ", \"index\": " << index << ", \"Typ\": " << s.Typ
              << ", \"Text1\": " << jsonText(s.Text1) << ", \"Text2\": " << jsonText(s.Text2)
              << ", \"Text3\": " << jsonText(s.Text3) << ", \"Text4\": " << jsonText(s.Text4)
              << ", \"Methode\": " << s.Methode << ", \"xachse\": " << s.xachse << ", \"yachse\": " << s.yachse
              << ", \"xtransformtype\": " << s.xtransformtype << ", \"AnzahlWerte\": " << s.AnzahlWerte
              << ", \"StartX\": " << jsonNumber(s.StartX) << ", \"dX\": " << jsonNumber(s.dX)
              << ", \"Wellenlaenge\": " << jsonNumber(s.Wellenlaenge)
              << ", \"BelichtungsZeit\": " << jsonNumber(s.BelichtungsZeit) << ", \"Datum\": " << jsonText(s.Datum)
              << ", \"LogText\": " << log << ", \"x\": " << jsonArray(x, summary)
              << ", \"y\": " << jsonArray(y, summary) << "}\n";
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
        SpekList list;
        std::string error;
        prompts.lastMessage.clear();
        try {
            LoadSpectrumListInto(list, file);
        } catch (const Error& e) {
            error = e.what();
        } catch (const std::exception& e) {
            // Not one of the program's errors: a fault in a reader.
            error = e.what();
            status = 1;
        }
        for (std::size_t i = 0; i < list.size(); ++i)
            printRecord(file, i, *list[i], summary);
        if (list.empty() && error.empty())
            error = prompts.lastMessage.empty() ? "No spectrum in file " + file : prompts.lastMessage;
        if (!error.empty())
            std::cout << "{\"file\": " << jsonText(file) << ", \"records\": " << list.size()
                      << ", \"error\": " << jsonText(error) << "}\n";
        std::cout.flush();
    }
    setPrompts(nullptr);
    return status;
}
