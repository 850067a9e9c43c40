#pragma once
// The spectrum record. Every spectrum in the program, read, pasted, acquired or computed,
// is one Spek_Type owned through a SpekPtr; a list of spectra is a SpekList.
//
// Stored y values are in the record's own unit (yachse) except that transmittance and
// reflectance (codes 1, 6, 12, 13) are stored as -log10 of the fraction, and epsilon and
// log(epsilon) (codes 3, 4) as absorbance (epsilon x cd). Typ 7 records and records whose
// Text4 is exactly "derivative" are not converted on point access.

#include "core/Text.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ardeno {

// Colours as stored in records, options and files: red + green*256 + blue*65536 ($BBGGRR).
using TColor = std::uint32_t;

struct TPeak {
    std::int32_t posindex = 0; // index of the peak's point in OrdinatenWerte
    std::string plabel;        // label drawn at the peak

    friend bool operator==(const TPeak&, const TPeak&) = default;
};

// Pen styles of LinienArt.
enum class PenStyle : std::uint8_t {
    Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Clear = 5, InsideFrame = 6,
    UserStyle = 7, Alternate = 8
};

// Everything of a record but its value lists: what CopySpek always copies.
struct SpekHeader {
    ShortString<255> DateiName;
    ShortString<255> Text1;     // legend
    ShortString<50> Text2;      // first comment line
    ShortString<50> Text3;      // second comment line (also "dontstack n" markers)
    ShortString<50> Text4 = "unknown"; // source-format tag
    ShortString<50> Loesungsmittel;
    ShortString<50> Datum;
    double Konzentration = 0;   // mol/l
    double Schichtdicke = 1.0;  // cm
    mutable double cd = 0;      // Konzentration * Schichtdicke, a cache rewritten by every value access
    double Wellenlaenge = -1.0; // laser or excitation wavelength, nm
    double Bandbreite = -1.0;
    double ExBandbreite = -1.0;
    double EmBandbreite = -1.0;
    double Temperatur = -1.0;
    double Zeit = -1.0;            // s
    double BelichtungsZeit = -1.0; // ms
    double StartX = -1.0;
    double dX = -1.0;
    double Wl_StartX = -1.0;
    double Wl_dX = -1.0;
    double xOffset = 0;
    double yOffset = 0;
    double yScalefactor = 1.0;
    double xPosition = -1.0;
    double yPosition = -1.0;
    double zPosition = -1.0;
    std::int32_t AnzahlWerte = 0;
    std::int32_t Methode = -1;
    std::int32_t Typ = -1;
    std::int32_t xachse = 1;
    std::int32_t yachse = 2;
    std::int32_t xtransformtype = -1;
    std::vector<TPeak> Peaks;
    std::vector<std::string> LogText; // "key = value" lines
    TColor Farbe = 0;
    std::uint8_t LinienArt = 0; // PenStyle
    std::int32_t Liniendicke = 1;
};

// Display values of a record that take a libm call per point (transmittance, reflectance,
// log epsilon), worked out once and kept for the next access; value access (AxisConverter)
// fills and reads it. Each kept value sits beside the stored value it was worked out from and
// is served only while that stored value is still the same, bit for bit, so an edit of the
// value lists, by whatever path, never leaves a stale value behind. A copy of a record starts
// without kept values; a moved record takes them along.
class ShownValuesCache {
public:
    struct Store;

    ShownValuesCache() noexcept = default;
    ShownValuesCache(const ShownValuesCache&) noexcept {}
    ShownValuesCache(ShownValuesCache&& other) noexcept : store_(other.store_.exchange(nullptr)) {}
    ShownValuesCache& operator=(const ShownValuesCache& other) noexcept
    {
        if (this != &other)
            clear();
        return *this;
    }
    ShownValuesCache& operator=(ShownValuesCache&& other) noexcept
    {
        if (this != &other) {
            clear();
            store_.store(other.store_.exchange(nullptr));
        }
        return *this;
    }
    ~ShownValuesCache() { clear(); }

    // Frees the kept values (they are worked out again on the next access). Not while another
    // thread reads the record.
    void clear() const noexcept;
    // The store, made on first use (safe from several threads at once).
    Store& store() const;
    bool empty() const noexcept { return store_.load(std::memory_order_acquire) == nullptr; }

private:
    mutable std::atomic<Store*> store_{nullptr};
};

struct Spek_Type : SpekHeader {
    std::vector<double> OrdinatenWerte; // y values, stored form
    std::vector<double> PixelWerte;     // same points on the original pixel grid (may be empty)
    std::vector<double> WlWerte;        // same points on the original wavelength grid (may be empty)
    ShownValuesCache shownValues;       // display values kept by value access

    // x of point i in the record's own unit.
    double xAt(std::size_t i) const { return StartX + static_cast<double>(i) * dX; }
};

using SpekPointer = Spek_Type*;            // a reference to a record owned elsewhere
using SpekPtr = std::unique_ptr<Spek_Type>; // ownership
using SpekList = std::vector<SpekPtr>;

// A new record with every default set; xachse and yachse from UnknownXAxesType/UnknownYAxesType.
SpekPtr NewSpek();
// A copy of the header, peaks and log lines; with withValues also the three value lists.
// Without values, AnzahlWerte still holds the source's count. The copy keeps the source's
// path length (Schichtdicke), so epsilon values and undo restores stay what they were.
SpekPtr CopySpek(const Spek_Type& source, bool withValues);
// Records free themselves; FreeSpek exists for symmetry with code that releases explicitly.
inline void FreeSpek(SpekPtr& p) { p.reset(); }

// Deep copy of a whole list.
SpekList CopySpekList(const SpekList& list, bool withValues = true);
// The same copies, written into the records of `spare` as far as they go (records no longer
// needed, such as those of a snapshot that is dropped): their value lists keep their memory
// where it holds the values, so a copy of thousands of spectra touches no fresh memory. The
// copies are the same as CopySpekList's to the last bit; spare records left over are freed.
SpekList CopySpekList(const SpekList& list, bool withValues, SpekList spare);

// x unit codes (xachse, Achsdata XTyp).
namespace xunit {
constexpr int Nanometer = 1, Wavenumber = 2, ElectronVolt = 3, Micrometer = 4, RamanShift = 5,
              KiloElectronVolt = 6, TeraHertz = 7, Pixel = 8;
}
// y unit codes (yachse, Achsdata YTyp).
namespace yunit {
constexpr int Transmittance = 1, Absorbance = 2, Epsilon = 3, LogEpsilon = 4, Intensity = 5,
              Reflectance = 6, Log1R = 7, KubelkaMunk = 8, Counts = 9, CountsPerSecond = 10,
              ArbitraryUnits = 11, TransmittancePercent = 12, ReflectancePercent = 13;
}
// Methode codes.
namespace method {
constexpr int None = -1, UvVis = 0, Nir = 1, Ftir = 2, Raman = 3, Fluorescence = 4, Libs = 5, Cd = 6,
              Irradiance = 7, Scope = 8, Xrf = 9, Terahertz = 10;
}
// xtransformtype codes.
namespace xtransform {
constexpr int None = -1, PixelToWavelength = 0, PixelToWavelengthToRaman = 1, PixelToRaman = 2,
              WavelengthToRaman = 3;
}
// Typ codes the core and the acquisition give meaning to.
namespace typ {
constexpr int NotSet = -1, GaussModel = 4, Unconverted = 7, ExcitationSpectrum = 17,
              AcqDevice = 63, AcqLive = 64, AcqDark = 65, AcqReference = 66, AcqBlank = 67,
              AcqOrigin = 69, AcqPlot = 76, Camera = 85, Modbus1 = 92, Modbus2 = 93, Modbus3 = 94;
}

// Axis names indexed by code from 1 (index 0 is empty).
const std::string& xTypeName(int code);  // "wavelength nm", ...
const std::string& xUnitName(int code);  // "nm", "cm^-1", ...
const std::string& yTypeName(int code);  // "transmittance", ...
const std::string& methodName(int code); // "--", "UV-VIS", ...

// The stored form of a transmittance or reflectance fraction: -log10(fraction); a fraction
// that is zero or negative is stored as 10 (a transmittance of 1e-10).
double storedFromFraction(double fraction);
double storedFromPercent(double percent);
bool isFractionUnit(int yachse);   // 1, 6
bool isPercentUnit(int yachse);    // 12, 13

} // namespace ardeno
