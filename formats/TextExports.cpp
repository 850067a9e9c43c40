/*
 * Builds two kinds of text table from spectra, in Windows-1252 with CR LF line ends. The DAT table
 * puts all spectra on one common x grid in display units and asks an AxisConverter for each y; the
 * CSV table lists the stored points, converted by OwnUnitValues to the unit of each record. Both
 * encoders finish the whole text in memory before the save functions pass it to
 * writeFileAtomically, so an Error thrown while encoding comes before any writing.
 */
#include "formats/TextExports.h"

#include "core/Axes.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "core/Text.h"
#include "core/Utils.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ardeno {

namespace {

// Counts the values really held, not AnzahlWerte, so indexes below it are valid for
// OrdinatenWerte.
std::size_t pointCount(const Spek_Type& s) { return s.OrdinatenWerte.size(); }

std::string legendOf(const Spek_Type& s) { return "\"" + s.Text1.str() + "\""; }

} // namespace

// ---- shared texts and values -----------------------------------------------------------

std::string_view xAxisTitle(int xachse)
{
    // The empty first entry lets the axis codes 1 to 8 index the table directly. The texts are
    // UTF-8 and have to be converted before they go into a table.
    static constexpr std::string_view titles[] = {
        "", "Wavelength [nm]", "Wavenumbers [1/cm]", "Electron Volt [eV]", "Wavelength [\xC2\xB5m]",
        "Raman shift [1/cm]", "kilo-Electron Volt [keV]", "Frequency [THz]", "Pixel"};
    return xachse >= 1 && xachse <= 8 ? titles[xachse] : std::string_view();
}

std::string clockTimeText(std::string_view datum)
{
    // Assumes two hour digits before the first colon: in "Mon 14:05:33" the colon is at 6, so the
    // text from 4 on, "14:05:33", is taken. With no colon, or one at position 0 or 1, the first
    // eight characters are taken instead.
    const std::size_t colon = datum.find(':');
    const std::size_t from = colon == std::string_view::npos || colon < 2 ? 0 : colon - 2;
    return std::string(utf8Left(datum.substr(from), 8));
}

OwnUnitValues::OwnUnitValues(const Spek_Type& spek, bool derivativeRule) : spek_(spek)
{
    // A derivative leaves before the unit is looked at, so a derivative of an epsilon record does
    // not fail here for lack of a concentration.
    derivative_ = derivativeRule && spek.Text4 == "derivative";
    if (derivative_)
        return;
    switch (spek.yachse) {
    case yunit::Transmittance:
    case yunit::Reflectance: kind_ = Kind::Fraction; break;
    case yunit::TransmittancePercent:
    case yunit::ReflectancePercent: kind_ = Kind::Percent; break;
    case yunit::Epsilon:
    case yunit::LogEpsilon:
        kind_ = spek.yachse == yunit::Epsilon ? Kind::Epsilon : Kind::LogEpsilon;
        // Epsilon is the stored value over concentration times path length: 0.5 at 0.001 and 1
        // gives 500. An empty spectrum may have a divisor of 0, as nothing will be divided.
        divisor_ = spek.Konzentration * spek.Schichtdicke;
        if (divisor_ == 0 && !spek.OrdinatenWerte.empty())
            throw MathError("Cannot export " + legendOf(spek) +
                            ": epsilon needs a concentration and a path length above 0");
        break;
    case yunit::CountsPerSecond:
        kind_ = Kind::PerSecond;
        // An exposure of 500 gives a divisor of 0.5, so 100 counts become 200 per second. A zero
        // is not refused here; the division goes through SafeDiv.
        divisor_ = spek.BelichtungsZeit / 1000.0;
        break;
    case yunit::Absorbance:
    case yunit::Intensity:
    case yunit::Log1R:
    case yunit::KubelkaMunk:
    case yunit::Counts:
    case yunit::ArbitraryUnits: kind_ = Kind::Stored; break;
    default: kind_ = Kind::Undefined; break;
    }
}

double OwnUnitValues::operator()(std::size_t k) const
{
    const double v = spek_.OrdinatenWerte[k];
    switch (kind_) {
    case Kind::Stored:
    case Kind::Undefined: return v;
    case Kind::Fraction: return AxisConverter::fractionOf(v);
    case Kind::Percent: return 100.0 * AxisConverter::fractionOf(v);
    case Kind::Epsilon: return v / divisor_;
    case Kind::LogEpsilon: {
        const double e = v / divisor_;
        // Written as a negated comparison so that NaN is refused as well as zero and negative
        // values. The constructor cannot find this, as it depends on the single point, so a caller
        // must expect a throw from any point.
        if (!(e > 0))
            throw MathError("Cannot export " + legendOf(spek_) + ": log(epsilon) of point " +
                            std::to_string(k + 1) + " is not defined (epsilon " + formatG(e, 7) + ")");
        return std::log10(e);
    }
    case Kind::PerSecond: return SafeDiv(v, divisor_);
    }
    return v;
}

// ---- DAT -------------------------------------------------------------------------------

namespace {

constexpr double K = WavenumbersPerEv;

std::string_view datHeader(int xTyp)
{
    switch (xTyp) {
    case 1:
    case 2: return "Wavelength [nm]\tWavenumbers [1/cm]";
    case 3: return "Wavelength [nm]\tWavenumbers [1/cm]\tElectron Volts [eV]";
    case 4: return "Wavelength [nm]\tWavelength [\xC2\xB5m]\tWavenumbers [1/cm]";
    case 6: return "Wavelength [nm]\tWavenumbers [1/cm]\tkilo-Electron Volts [keV]";
    case 7: return "Wavelength [nm]\tWavenumbers [1/cm]\tFrequency [THz]";
    default: return "";
    }
}

// The x columns of a row at display x.
void appendDatX(std::string& out, int xTyp, double x)
{
    // Wavelength in nm and wavenumber in 1/cm convert into each other as 1e7 over the value: 500
    // nm is 20000 1/cm. The other units are first scaled to one of these two.
    switch (xTyp) {
    case 1:
        appendF(out, x, 7, 3);
        out += '\t';
        appendF(out, SafeDiv(1e7, x), 7, 2);
        break;
    case 4:
        appendF(out, 1000 * x, 7, 3);
        out += '\t';
        appendF(out, x, 7, 4);
        out += '\t';
        appendF(out, SafeDiv(1e7, 1000 * x), 7, 2);
        break;
    case 2:
        appendF(out, SafeDiv(1e7, x), 7, 3);
        out += '\t';
        appendF(out, x, 7, 2);
        break;
    case 3:
        // K turns electron volts into wavenumbers: 2 eV is about 16131 1/cm, or 619.9 nm.
        appendF(out, SafeDiv(1e7, K * x), 7, 3);
        out += '\t';
        appendF(out, K * x, 7, 2);
        out += '\t';
        appendF(out, x, 7, 4);
        break;
    case 6:
        appendF(out, SafeDiv(1e7, 1000 * K * x), 7, 3);
        out += '\t';
        appendF(out, 1000 * K * x, 7, 2);
        out += '\t';
        appendF(out, x, 7, 4);
        break;
    default: break;
    }
}

} // namespace

// Writes a header line and then one row per grid step. The grid comes from the axis limits and a
// step taken from one reference spectrum, chosen by stepOption.
std::string encodeDatTable(std::span<const Spek_Type* const> list, const Achsdata& achsen, double axisMin,
                           double axisMax, int stepOption)
{
    const int xTyp = achsen.XTyp;
    std::string out = utf8ToCp1252(datHeader(xTyp));
    for (const Spek_Type* s : list) {
        out += '\t';
        out += utf8ToCp1252(s->Text1.str());
    }
    out += "\r\n";
    // Wavelength displays run upwards and wavenumber or energy displays downwards, so the nm
    // column grows down the table in both cases. A display type in neither group gets the header
    // line only.
    const bool risingRows = xTyp == 1 || xTyp == 4;
    const bool fallingRows = xTyp == 2 || xTyp == 3 || xTyp == 6;
    if (list.empty() || (!risingRows && !fallingRows))
        return out;

    // Step and reference spectrum: each step is compared with the first spectrum's.
    const double a = std::fabs(list[0]->dX);
    std::size_t fine = 0, coarse = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // fine ends as the last spectrum with a step below the first one's, coarse as the last of
        // the others: steps 1, 0.5 and 2 give 1 and 2. If none is below, fine stays 0.
        if (std::fabs(list[i]->dX) < a)
            fine = i;
        else
            coarse = i;
    }
    double s = a;
    std::size_t ref = 0;
    // Any other option keeps the first spectrum and its own step. The step chosen here is still in
    // record units and is replaced or rescaled below.
    switch (stepOption) {
    case 0: s = 1; break;
    case 1: ref = fine; s = std::fabs(list[fine]->dX); break;
    case 2: ref = coarse; s = std::fabs(list[coarse]->dX); break;
    default: break;
    }

    // The reference spectrum's ends in display units. The step override takes its mean
    // spacing whichever way its x runs.
    const Spek_Type& r = *list[ref];
    const AxisConverter refConv(r, achsen);
    const auto n = static_cast<double>(pointCount(r));
    const double x0 = refConv.x(0), xl = refConv.x(static_cast<int>(pointCount(r)) - 1);
    const double meanSpacing = std::fabs(xl - x0) / n;
    // Brings the step to display units. A plain factor will do where the scales are proportional:
    // 0.5 nm becomes 0.0005 for type 4. Between wavelength and wavenumber an even step does not
    // stay even, so the mean spacing stands in.
    switch (xTyp) {
    case 1: if (r.xachse != xunit::Nanometer) s = meanSpacing; break;
    case 4: s = r.xachse == xunit::Wavenumber ? meanSpacing : s / 1000; break;
    case 2: if (r.xachse != xunit::Wavenumber) s = meanSpacing; break;
    case 3: s = r.xachse == xunit::Nanometer ? meanSpacing : s / K; break;
    case 6: s = r.xachse == xunit::Nanometer ? meanSpacing : s / WavenumbersPerKev; break;
    default: break;
    }
    // The negated test stops NaN too, before the step is used as a divisor.
    if (!(s > 0) || !std::isfinite(s))
        throw Error("Cannot write the DAT table: the x step is 0 (spectrum " + legendOf(r) + ")");
    // The upper end gets no row of its own in a rising table: 400 to 700 at step 1 gives 300 rows,
    // the last at 699.
    const double span = (axisMax - axisMin) / s;
    // Rounding to the nearest keeps a row that division error would lose: 0.3 / 0.1 comes out just
    // below 3 and would be cut to 2.
    const double rows = xTyp == 1 ? std::nearbyint(span) : std::trunc(span);
    // Compared as a double, before the cast, which could not hold a huge count.
    if (rows > static_cast<double>(DatMaxRows))
        throw Error("Cannot write the DAT table: " + formatG(rows, 15) + " rows at an x step of " + formatG(s, 7) +
                    " exceed the limit of " + std::to_string(DatMaxRows) + " rows");
    // Reversed or equal axis limits give no rows, and neither does NaN.
    const long long rowCount = rows > 0 ? static_cast<long long>(rows) : 0;

    // Each spectrum's own x range in display units, whichever way it runs.
    struct Column {
        AxisConverter conv;
        double lo, hi;
    };
    std::vector<Column> columns;
    columns.reserve(list.size());
    for (const Spek_Type* sp : list) {
        AxisConverter c(*sp, achsen);
        const double first = c.x(0), last = c.x(static_cast<int>(pointCount(*sp)) - 1);
        // Sorted ends, since a record may run downwards or turn round when its unit is converted.
        columns.push_back({c, std::min(first, last), std::max(first, last)});
    }

    // An estimate only, of 24 bytes for the x columns and 10 for each y; longer rows just make the
    // string grow.
    out.reserve(out.size() + static_cast<std::size_t>(rowCount) * (24 + 10 * list.size()));
    std::size_t previous = std::string::npos, previousLength = 0;
    for (long long k = 0; k < rowCount; ++k) {
        // Computed from k each time, so rounding errors do not add up over many rows.
        const double x = risingRows ? axisMin + static_cast<double>(k) * s : axisMax - static_cast<double>(k) * s;
        const std::size_t start = out.size();
        appendDatX(out, xTyp, x);
        for (const Column& c : columns) {
            out += '\t';
            // Outside its own range a spectrum shows a dash, and yAtX is not asked.
            if (x < c.lo || x > c.hi)
                out += '-';
            else
                appendG(out, c.conv.yAtX(x), 4);
        }
        const std::size_t length = out.size() - start;
        // Rows are compared as text, because fine steps can round to the same digits. The line end
        // is not yet appended, so both lengths leave it out. previous stays at the last row kept,
        // which reduces a run of equal rows to one.
        if (fallingRows && previous != std::string::npos && length == previousLength &&
            out.compare(start, length, out, previous, previousLength) == 0) {
            out.resize(start); // the same row as the one before
            continue;
        }
        out += "\r\n";
        previous = start;
        previousLength = length;
    }
    return out;
}

void SaveDatFile(std::span<const Spek_Type* const> list, const std::string& fileName, const Achsdata& achsen,
                 double axisMin, double axisMax, int stepOption)
{
    writeFileAtomically(fileName, encodeDatTable(list, achsen, axisMin, axisMax, stepOption));
}

// ---- CSV -------------------------------------------------------------------------------

char csvSeparator()
{
    const NumberSettings& ns = numberSettings();
    char c = ns.ListSeparator;
    // Equal marks would split every decimal number into two cells. A decimal point changes the
    // separator to a comma, or to a space if the comma groups thousands; a decimal comma changes
    // it to a semicolon.
    if (c == ns.DecimalSeparator) {
        if (ns.DecimalSeparator == '.')
            c = ns.ThousandSeparator == ',' ? ' ' : ',';
        else if (ns.DecimalSeparator == ',')
            c = ';';
    }
    return c;
}

namespace {

std::string_view csvYLabel(const Spek_Type& s, bool first, const CsvTableRules& rules)
{
    if (rules.derivatives && s.Text4 == "derivative")
        return "Derivative";
    // From here on first means that the capitalised form is wanted. Codes from 6 upwards have a
    // single spelling.
    first = first || !rules.lowerCaseFurtherLabels;
    switch (s.yachse) {
    case 1: return first ? "Transmittance" : "transmittance";
    case 2: return first ? "Absorbance" : "absorbance";
    case 3: return first ? "Epsilon" : "epsilon";
    case 4: return first ? "log(Epsilon)" : "log(epsilon)";
    case 5: return first ? "Intensity" : "intensity";
    case 6: return "Reflectance";
    case 7: return "Log(1/R)";
    case 8: return "Kubelka-Munk";
    case 9: return "Counts";
    case 10: return "Counts/sec";
    case 11: return "Arbitrary Units";
    case 12: return "Transmittance %";
    case 13: return "Reflectance %";
    default: return "";
    }
}

// Significant digits of a CSV y value.
int csvDigits(const Spek_Type& s, bool first, const CsvTableRules& rules)
{
    if (rules.derivatives && s.Text4 == "derivative")
        return first ? 6 : 5;
    switch (s.yachse) {
    case 4:
    case 12:
    case 13: return 6;
    case 1:
    case 2:
    case 3:
    case 6:
    case 7:
    case 8: return 7;
    default: return 8; // 5, 9, 10, 11; and the stored value of other units
    }
}

bool sameAxis(const Spek_Type& a, const Spek_Type& b)
{
    // Exact comparison is intended to be strict: the slightest difference in start or step gives
    // each spectrum its own x column.
    return a.StartX == b.StartX && a.dX == b.dX && a.AnzahlWerte == b.AnzahlWerte &&
           pointCount(a) == pointCount(b);
}

bool hasClockTime(const Spek_Type& s) { return s.Typ == 18; }

} // namespace

// Puts out a legend line, a time line if needed, a title line and m rows of values. Each cell is
// followed by the separator, the last one in a line too.
std::string encodeCsvTable(std::span<const Spek_Type* const> list, const CsvTableRules& rules)
{
    const char c = csvSeparator();
    if (list.empty())
        return "\r\n\r\n";
    bool sameX = true;
    bool timeLine = false;
    for (const Spek_Type* s : list) {
        sameX = sameX && sameAxis(*list[0], *s);
        timeLine = timeLine || hasClockTime(*s);
    }
    std::size_t m = 0;
    bool lengthTimeLine = false;
    // The row count can be taken from other spectra than those written, through rules.lengthOf.
    for (const Spek_Type* s : rules.lengthOf.empty() ? list : rules.lengthOf) {
        m = std::max(m, pointCount(*s));
        lengthTimeLine = lengthTimeLine || hasClockTime(*s);
    }
    std::vector<OwnUnitValues> values; // checks every record before anything is built
    values.reserve(list.size());
    for (const Spek_Type* s : list)
        values.emplace_back(*s, rules.derivatives);

    std::string out;
    const auto text = [&out](std::string_view utf8) { out += utf8ToCp1252(utf8); };
    // Whether spectrum i writes an x column.
    const auto ownX = [&](std::size_t i) { return i == 0 || !sameX; };

    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string legend = list[i]->Text1.str();
        // A separator inside the legend would shift all cells after it.
        std::replace(legend.begin(), legend.end(), c, ' ');
        // Leaves an empty cell above the x column, so that the legend stands over the y values.
        if (ownX(i))
            out += c;
        text(legend);
        out += c;
    }
    out += "\r\n";
    // Every spectrum gets the time line when one has it, so that the data start on one line.
    if (timeLine) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string time = hasClockTime(*list[i]) ? clockTimeText(list[i]->Datum.str()) : std::string();
            if (i == 0) {
                out += "Time";
                out += c;
                text(time);
                out += c;
            } else {
                text(time);
                out += c;
                // With an x column of its own, a further spectrum has its time above x and an
                // empty cell above y.
                if (!sameX)
                    out += c;
            }
        }
        out += "\r\n";
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (ownX(i)) {
            text(xAxisTitle(list[i]->xachse));
            out += c;
        }
        out += csvYLabel(*list[i], i == 0, rules);
        out += c;
    }
    out += "\r\n";

    // Extra decimals of x for fine steps.
    std::vector<int> xDecimals(list.size(), 0);
    std::vector<int> yDigits(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const double step = std::fabs(list[i]->dX);
        // A step of 0.01 adds 2 places and gives x 5 decimals, so neighbouring points stay
        // distinct. The test above 0 keeps log10 away from zero.
        if (step < 0.4 && step > 0)
            xDecimals[i] = static_cast<int>(std::nearbyint(std::fabs(std::log10(step))));
        yDigits[i] = csvDigits(*list[i], i == 0, rules);
    }
    out.reserve(out.size() + m * list.size() * 22);
    for (std::size_t k = 0; k < m; ++k) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Spek_Type& s = *list[i];
            if (k >= pointCount(s)) {
                out += c;
                out += c;
                continue;
            }
            if (ownX(i)) {
                appendF(out, s.xAt(k), 7 + xDecimals[i], 3 + xDecimals[i]);
                out += c;
            }
            appendG(out, values[i](k), yDigits[i]);
            out += c;
        }
        out += "\r\n";
    }
    // Makes up for the missing time line when only the spectra of rules.lengthOf have a clock
    // time: the table then has m + 3 lines, as with a time line.
    if (lengthTimeLine && !timeLine)
        out += "\r\n";
    return out;
}

void SaveCsvFile(std::span<const Spek_Type* const> list, const std::string& fileName, const CsvTableRules& rules)
{
    writeFileAtomically(fileName, encodeCsvTable(list, rules));
}

} // namespace ardeno
