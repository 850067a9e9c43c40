/*
 * Builds a table of spectra as tab-separated text with CR LF line ends. A first pass over the
 * spectra decides for each one whether display or own units apply, and whether all can share a
 * single x column. The lines are then written in order: legends, time lines where some spectrum
 * has a time, axis titles and values. Each line must follow the same column layout, or headers and
 * values no longer stand above each other.
 */
#include "formats/ClipboardTable.h"

#include "formats/TextExports.h"

#include "core/Axes.h"
#include "core/Numbers.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace ardeno {

namespace {

// The title table is indexed by the y code, so its order must not change: code 3 gives Epsilon, 12
// gives Transmittance %. Codes outside 1 to 13 give an empty title, and a derivative is named as
// such whatever its code.
std::string_view clipboardYTitle(const Spek_Type& s)
{
    static constexpr std::string_view titles[] = {
        "", "Transmittance", "Absorbance", "Epsilon", "log(Epsilon)", "Intensity", "Reflectance", "Log(1/R)",
        "Kubelka-Munk units", "Counts", "Counts/sec", "Arbitrary Units", "Transmittance %", "Reflectance %"};
    if (s.Text4 == "derivative")
        return "Derivative";
    return s.yachse >= 1 && s.yachse <= 13 ? titles[s.yachse] : std::string_view();
}

// Significant digits of the first spectrum's own-unit y values.
int firstSpectrumDigits(int yachse)
{
    switch (yachse) {
    case 5:
    case 9:
    case 10:
    case 11: return 8;
    case 4:
    case 12:
    case 13: return 6;
    default: return 7;
    }
}

// How one spectrum goes into the table.
struct Column {
    // Not owned; the spectrum has to stay alive while the table is built.
    const Spek_Type* spek;
    // Selects which of the two optionals below is filled; the other stays empty and must not be
    // dereferenced.
    bool displayUnits;
    std::optional<AxisConverter> display; // for displayUnits
    std::optional<OwnUnitValues> own;     // otherwise
    std::size_t count;
    int digits;
    std::string_view xTitle;
};

} // namespace

// The pointers are dereferenced unchecked and must not be null. An empty selection gives an empty
// string.
std::string buildClipboardTable(std::span<const Spek_Type* const> spectra, const Achsdata& achsen)
{
    if (spectra.empty())
        return {};
    constexpr char tab = '\t';
    const Spek_Type& first = *spectra[0];
    bool common = true;
    bool clockLine = false, zeitLine = false;
    std::size_t m = 0;
    std::vector<Column> columns;
    columns.reserve(spectra.size());
    for (std::size_t i = 0; i < spectra.size(); ++i) {
        const Spek_Type& s = *spectra[i];
        // The comparison is exact, and one deviating spectrum is enough to give every spectrum its
        // own x column. Three spectra take 4 columns when they agree, otherwise 6.
        common = common && s.StartX == first.StartX && s.dX == first.dX && s.AnzahlWerte == first.AnzahlWerte &&
                 s.OrdinatenWerte.size() == first.OrdinatenWerte.size();
        clockLine = clockLine || s.Typ == 18;
        zeitLine = zeitLine || s.Zeit != -1;
        m = std::max(m, s.OrdinatenWerte.size());
        Column c{&s, false, std::nullopt, std::nullopt, s.OrdinatenWerte.size(), 5, xAxisTitle(s.xachse)};
        // Conversion applies only when the display axis is in nanometers or pixels and the
        // spectrum is stored in another unit; all others are written in their own units.
        c.displayUnits = s.xtransformtype >= 0 && (achsen.XTyp == xunit::Nanometer || achsen.XTyp == xunit::Pixel) &&
                         s.xachse != achsen.XTyp;
        if (c.displayUnits) {
            c.display.emplace(s, achsen);
            // Transform types that do not lead to the displayed unit leave the title empty, but
            // the x column itself remains.
            if (achsen.XTyp == xunit::Nanometer && (s.xtransformtype == 1 || s.xtransformtype == 3))
                c.xTitle = xAxisTitle(xunit::Nanometer);
            else if (achsen.XTyp == xunit::Pixel && s.xtransformtype < 3)
                c.xTitle = xAxisTitle(xunit::Pixel);
            else
                c.xTitle = {};
        } else {
            c.own.emplace(s);
            // Only the first spectrum, in its own units and not a derivative, gets 6 to 8 digits;
            // the others keep the 5 set above.
            if (i == 0 && !c.own->derivative())
                c.digits = firstSpectrumDigits(s.yachse);
        }
        columns.push_back(std::move(c));
    }
    // The first spectrum always has an x column, which the others share when the axes agree.
    const auto ownX = [common](std::size_t i) { return i == 0 || !common; };

    std::string out;
    const auto cell = [&out](std::string_view text) {
        out += text;
        out += tab;
    };
    // Legends stand above the y columns.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (ownX(i))
            cell({});
        std::string legend = columns[i].spek->Text1.str();
        // A tab inside a legend would start a new cell and shift all legends after it.
        std::replace(legend.begin(), legend.end(), tab, ' ');
        cell(legend);
    }
    out += "\r\n";
    // Time lines: every spectrum gets the same header lines, so that the values start on one
    // line; a spectrum without that time has an empty cell.
    const auto timeRow = [&](const char* label, auto&& valueOf) {
        // The label takes the place of the first spectrum's x cell, so later spectra need an empty
        // cell only when they have x columns of their own.
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i == 0)
                cell(label);
            else if (!common)
                cell({});
            cell(valueOf(*columns[i].spek));
        }
        out += "\r\n";
    };
    if (clockLine)
        timeRow("Time", [](const Spek_Type& s) { return s.Typ == 18 ? clockTimeText(s.Datum.str()) : std::string(); });
    if (zeitLine)
        timeRow("[sec] time since first spec.",
                [](const Spek_Type& s) { return s.Zeit != -1 ? formatG(s.Zeit, 5) : std::string(); });
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (ownX(i))
            cell(columns[i].xTitle);
        cell(clipboardYTitle(*columns[i].spek));
    }
    out += "\r\n";

    // An estimate of 20 characters per spectrum and line to limit reallocation; the text still
    // grows if it needs more.
    out.reserve(out.size() + m * columns.size() * 20);
    for (std::size_t k = 0; k < m; ++k) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Column& c = columns[i];
            // Happens only when the lengths differ, and then every spectrum has its own x column.
            // Two tabs therefore stand for the missing x and y and keep the spectra to the right
            // in place.
            if (k >= c.count) {
                out += tab;
                out += tab;
                continue;
            }
            const int j = static_cast<int>(k);
            if (ownX(i)) {
                appendF(out, c.displayUnits ? c.display->x(j) : c.spek->xAt(k), 7, 3);
                out += tab;
            }
            if (c.displayUnits)
                appendG(out, c.display->y(j), 5);
            else if (c.own->defined())
                appendG(out, (*c.own)(k), c.digits);
            // Written also when the own-unit values are not defined, which leaves an empty cell
            // instead of a shifted line.
            out += tab;
        }
        out += "\r\n";
    }
    return out;
}

} // namespace ardeno
