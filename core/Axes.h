#pragma once
// Display axes of a view and value access in display units: every routine that draws,
// measures or processes spectra reads and writes values through these, converting between
// a record's own units and the display units of an Achsdata.
//
// None of them raises on an index outside the record and none allocates (except the laser
// power text of display code 14 in the edition with code 4).

#include "core/Spectrum.h"

#include <cstdint>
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
// y at x on the line through (x1, y1) and (x2, y2); y2 when x1 = x2.
double LinearInterpolate(double x1, double y1, double x2, double y2, double x);
// x at which that line reaches y; x1 when x1 = x2; 0 when the line is horizontal.
double InverseInterpolate(double x1, double y1, double x2, double y2, double y);

} // namespace ardeno
