#pragma once
// Display axes of a view and value access in display units: every routine that draws,
// measures or processes spectra reads and writes values through these, converting between
// a record's own units and the display units of an Achsdata.
//
// None of them raises on an index outside the record and none allocates. The one error
// they can raise is ListIndexError when the list chosen for display (PixelWerte or WlWerte)
// is shorter than OrdinatenWerte, which a well-formed record never is.
//
// Hot paths (drawing, operations over every point) make one AxisConverter per record and
// display and keep it across the loop: the unit dispatch, the path-length product and the
// laser power of the per-second-and-mW display are worked out once, not per point. They read
// whole runs of points through the bulk forms (xValues, yValues): the displays that take a
// libm call per point (transmittance, reflectance, their percentages, log epsilon) are worked
// out once per record and kept in the record (Spek_Type::shownValues), so a redraw, a hit
// test or a range operation in those displays costs a comparison and a copy per point. The
// kept values are the very doubles the per-point forms give.

#include "core/Spectrum.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ardeno {

struct Achsdata {
    double MinX = 0;
    double MaxX = 0;
    std::uint8_t XTyp = 1;          // display x code (xunit), 5 computed as 2
    bool XBeschriftungAn = true;    // x title shown
    bool XandereBeschriftung = false; // x title is XString
    bool XAchse_userinverted = false;
    bool Locked = false;
    std::string XString;
    double MinY = 0;
    double MaxY = 0;
    std::uint8_t YTyp = 2;          // display y code; also 10 per second, 14 per second and mW
    bool YBeschriftungAn = true;
    bool YandereBeschriftung = false;
    std::string YString;

    friend bool operator==(const Achsdata&, const Achsdata&) = default;
};

// Display y codes beyond the record unit codes.
namespace ydisplay {
constexpr int PerSecond = 10, PerSecondAndMw = 14;
}

// Conversion constants.
inline constexpr double WavenumbersPerEv = 8065.5409;
inline constexpr double WavenumbersPerKev = 8065540.9;

// The conversion of one record into one pair of display units. It refers to the record
// (which must outlive it) and reads its values live, but takes the units, Typ, Text4, the
// path length, the exposure time and the laser power when it is made: remake it after any
// of those change. Making one writes cd (Konzentration x Schichtdicke) into the record.
class AxisConverter {
public:
    AxisConverter(const Spek_Type& spek, const Achsdata& achsen);

    // x of point i in the display x unit (GetXWert).
    double x(int i) const noexcept
    {
        const double u = start_ + static_cast<double>(i) * step_;
        switch (xForm_) {
        case XForm::Linear: return xk_ * u;
        case XForm::Reciprocal: return u == 0 ? 0.0 : xk_ / u;
        case XForm::Index: return static_cast<double>(i);
        case XForm::WlGrid: return wlStart_ + static_cast<double>(i) * wlStep_;
        case XForm::Zero: break;
        }
        return 0.0;
    }

    // y of point i in the display y unit (GetYWert); outside the record the display's
    // neutral value: 1 (codes 1, 6), 100 (12, 13), else 0.
    double y(int i) const
    {
        if (static_cast<std::size_t>(i) < checkedCount_) [[likely]]
            return fromStored(pointForm_, (*list_)[static_cast<std::size_t>(i)]);
        return yOutside(i);
    }

    // The stored form of a display y (StoreYWert).
    double store(double y) const noexcept;
    // y in display units at display x, interpolated (YWertAtX).
    double yAtX(double x) const;
    // Index of the point nearest to display x, clamped; -1 for an empty record (IndexOfX).
    int indexOfX(double x) const noexcept;

    // Bulk forms for drawing and exporting: out[k] = x(first + k), y(first + k).
    void xValues(std::span<double> out, int first = 0) const noexcept;
    void yValues(std::span<double> out, int first = 0) const;
    // Bulk form of store: out[k] = store(in[k]); in and out may be the same values.
    void storeValues(std::span<const double> in, std::span<double> out) const noexcept;

    enum class XForm : std::uint8_t { Zero, Linear, Reciprocal, Index, WlGrid };
    enum class YForm : std::uint8_t {
        Identity, Fraction, Percent, DivideCd, LogIntensity, LogEpsilon, Divide, Zero
    };
    // How a display x becomes a fractional point position.
    enum class PosForm : std::uint8_t { Undefined, Linear, Reciprocal, Direct, Zero, WlGrid };

    // 10^-v, the fraction of a stored transmittance (exp is markedly faster than pow here).
    static double fractionOf(double v) noexcept { return std::exp(-2.302585092994045684 * v); }

private:
    double fromStored(YForm form, double v) const noexcept
    {
        switch (form) {
        case YForm::Identity: return v;
        case YForm::Fraction: return fractionOf(v);
        case YForm::Percent: return 100.0 * fractionOf(v);
        case YForm::DivideCd: return cd_ == 0 ? 0.0 : v / cd_;
        case YForm::LogIntensity: return v > 0.001 ? std::log10(v) : -3.0;
        case YForm::LogEpsilon: {
            if (cd_ == 0)
                return 0.0;
            const double e = v / cd_;
            return e > 1.0 ? std::log10(e) : 0.0;
        }
        case YForm::Divide: return divisor_ == 0 ? 0.0 : v / divisor_;
        case YForm::Zero: break;
        }
        return 0.0;
    }
    double yOutside(int i) const;
    // yValues of the forms that call libm per point, through the record's kept values;
    // false when they can not be used (taken by another thread, over the memory limit).
    bool keptYValues(std::span<double> out, std::size_t first) const;
    void convertKept(const double* src, double* dst, std::size_t n) const noexcept;
    double position(PosForm form, double posK, double x) const noexcept;

    const Spek_Type* spek_;
    const std::vector<double>* list_;
    std::size_t checkedCount_; // indices below it are in OrdinatenWerte and in the chosen list
    double start_, step_, wlStart_, wlStep_;
    double xk_ = 0;            // factor or numerator of the forward x form
    double posK_ = 0;          // the same for the position of a display x in yAtX
    double idxK_ = 0;          // ... and in indexOfX
    double cd_ = 0;
    double divisor_ = 0;       // exposure time in s (x laser power) of the per-second displays
    double neutral_ = 0;       // GetYWert outside the record
    XForm xForm_ = XForm::Zero;
    YForm pointForm_ = YForm::Identity;  // GetYWert, StoreYWert
    YForm interpForm_ = YForm::Identity; // YWertAtX ("derivative" records converted)
    PosForm posForm_ = PosForm::Undefined;
    PosForm idxForm_ = PosForm::Undefined;
    int storeCode_ = 2;        // display y code for storing, after 5/6/13/0 are mapped
    bool storeIdentity_ = false;
    bool logIntensity_ = false;
};

// x of point i in the display x unit.
double GetXWert(const Spek_Type& spek, int i, const Achsdata& achsen);
// y of point i in the display y unit; out of range: 1 (codes 1, 6), 100 (12, 13), else 0.
double GetYWert(const Spek_Type& spek, int i, const Achsdata& achsen);
// y in display units at display x, interpolated; 0 beyond half a point outside the record.
double YWertAtX(const Spek_Type& spek, const Achsdata& achsen, double x);
// The stored form of a display y for this record.
double StoreYWert(const Spek_Type& spek, const Achsdata& achsen, double y);
// Index of the point nearest to display x, clamped into the record (-1 for an empty record).
int IndexOfX(const Spek_Type& spek, const Achsdata& achsen, double x);
// Sets result.StartX for a result cut from source over the display range [xLow, xHigh].
void SetXAxisFromRange(Spek_Type& result, const Spek_Type& source, const Achsdata& achsen, double xLow,
                       double xHigh);
// y at x on the line through (x1, y1) and (x2, y2); y2 when x1 = x2. Inline: resampling calls
// it for every point of every spectrum read.
inline double LinearInterpolate(double x1, double y1, double x2, double y2, double x)
{
    if (x1 == x2)
        return y2;
    const double m = (y1 - y2) / (x1 - x2); // distinct x never differ by 0
    return m * x + (y1 - x1 * m);
}
// x at which that line reaches y; x1 when x1 = x2; 0 when the line is horizontal.
double InverseInterpolate(double x1, double y1, double x2, double y2, double y);

// The laser power of the per-second-and-mW display: only in the edition with code 4, from
// the record's "Velquor laser optical power [mW] = " log line; nothing without a usable line.
std::optional<double> laserPowerOfRecord(const Spek_Type& spek);

} // namespace ardeno
