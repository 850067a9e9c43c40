/*
 * Translates between a record's stored points and the units a view displays, in both directions
 * and for x and y. The AxisConverter constructor settles the unit pair once as a few forms and
 * factors, so that the per-point methods only have to switch on a form. Display x values go back
 * to a fractional index through position, which yAtX and indexOfX share. Bulk y reads go through
 * yValues, which keeps costly logarithm and power results in a store belonging to the record; all
 * stores draw on one memory budget. The free functions at the end build a converter for a single
 * call.
 */
#include "core/Axes.h"

#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Utils.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <tuple>
#include <utility>

namespace ardeno {
namespace {

// The conversion tables use K as wavenumbers per eV, KK as wavenumbers per keV, and C as the
// product of wavelength in nm and frequency in THz.
constexpr double K = WavenumbersPerEv;
constexpr double KK = WavenumbersPerKev;
constexpr double C = SpeedOfLight;

using XForm = AxisConverter::XForm;
using YForm = AxisConverter::YForm;
using PosForm = AxisConverter::PosForm;

struct Form {
    XForm form;
    double k; // Linear: display = k * u; Reciprocal: display = k / u (0 for u = 0)
};

// Code 5, the Raman shift, is absent because the constructor turns it into the wavenumber display
// before asking.
bool isXDisplay(int d) { return d == 1 || d == 2 || d == 3 || d == 4 || d == 6 || d == 7; }
bool isEnergyOrFrequencyUnit(int r) { return r >= 1 && r <= 7; }

// The forward x conversion from record unit r (1..7; 5 computes as 2 except in nm) to
// display unit d (1, 2, 3, 4, 6, 7). Raman shift shown in nm is handled by the caller.
Form forwardForm(int r, int d)
{
    const auto lin = [](double k) { return Form{XForm::Linear, k}; };
    const auto rec = [](double k) { return Form{XForm::Reciprocal, k}; };
    if (r == xunit::RamanShift)
        r = xunit::Wavenumber;
    // Units proportional to energy convert linearly among themselves, as do the two wavelengths;
    // going from one group to the other is reciprocal. For example, 500 nm is 1e7 / 500 = 20000
    // wavenumbers, and 0.5 micrometres gives the same through 1e4 / 0.5.
    switch (r) {
    case xunit::Nanometer:
        switch (d) {
        case 1: return lin(1);
        case 2: return rec(1e7);
        case 3: return rec(1e7 / K);
        case 4: return lin(1e-3);
        case 6: return rec(1e4 / K);
        case 7: return rec(C);
        }
        break;
    case xunit::Micrometer:
        switch (d) {
        case 1: return lin(1000);
        case 2: return rec(1e4);
        case 3: return rec(1e4 / K);
        case 4: return lin(1);
        case 6: return rec(10 / K);
        case 7: return rec(C / 1000);
        }
        break;
    case xunit::Wavenumber:
        switch (d) {
        case 1: return rec(1e7);
        case 2: return lin(1);
        case 3: return lin(1 / K);
        case 4: return rec(1e4);
        case 6: return lin(1 / KK);
        case 7: return lin(C / 1e7);
        }
        break;
    case xunit::ElectronVolt:
        switch (d) {
        case 1: return rec(1e7 / K);
        case 2: return lin(K);
        case 3: return lin(1);
        case 4: return rec(1e4 / K);
        case 6: return lin(1e-3);
        case 7: return lin(K * C / 1e7);
        }
        break;
    case xunit::KiloElectronVolt:
        switch (d) {
        case 1: return rec(1e4 / K);
        case 2: return lin(KK);
        case 3: return lin(1000);
        case 4: return rec(10 / K);
        case 6: return lin(1);
        case 7: return lin(K * C / 1e4);
        }
        break;
    case xunit::TeraHertz:
        switch (d) {
        case 1: return rec(C);
        case 2: return lin(1e7 / C);
        case 3: return lin(1e7 / (K * C));
        case 4: return rec(C / 1000);
        case 6: return lin(1e4 / (K * C));
        case 7: return lin(1);
        }
        break;
    }
    // A pair that is not in the tables displays as 0, and inverseOf turns it into an undefined
    // position.
    return {XForm::Zero, 0};
}

// The inverse of a forward form: how a display x becomes the record's own x.
std::pair<PosForm, double> inverseOf(Form f)
{
    // A reciprocal form is its own inverse with the same k: 1e7 / 500 = 20000 and 1e7 / 20000 =
    // 500. For a linear form k is passed on unchanged, and position divides by it.
    switch (f.form) {
    case XForm::Linear: return {PosForm::Linear, f.k};
    case XForm::Reciprocal: return {PosForm::Reciprocal, f.k};
    default: return {PosForm::Undefined, 0};
    }
}

// CutParallelLists in core/Arithmetic.cpp requires PixelWerte for the same three types, and
// WlWerte for the two below. The sets have to stay alike, or a cut record could keep a type whose
// list is gone.
bool isTransformedFromPixels(int xtt)
{
    return xtt == xtransform::PixelToWavelength || xtt == xtransform::PixelToWavelengthToRaman ||
           xtt == xtransform::PixelToRaman;
}

bool hasWavelengthGrid(int xtt)
{
    return xtt == xtransform::PixelToWavelengthToRaman || xtt == xtransform::WavelengthToRaman;
}

// For these units the logarithmic display takes log10 of the value itself, without dividing by cd.
bool isCountLikeUnit(int yachse)
{
    return yachse == yunit::Intensity || yachse == yunit::Counts || yachse == yunit::CountsPerSecond ||
           yachse == yunit::ArbitraryUnits;
}

// Display y codes the routines also accept, read and stored as their partners.
int effectiveYCode(int y)
{
    switch (y) {
    case 0: return yunit::Absorbance;
    case yunit::Intensity: return yunit::Absorbance;
    case yunit::Reflectance: return yunit::Transmittance;
    case yunit::ReflectancePercent: return yunit::TransmittancePercent;
    default: return y;
    }
}

constexpr std::string_view kVelquorPower = "Velquor laser optical power [mW] = ";

} // namespace

// Reads the power from the record's log, and only in one edition variant. Without a result the
// constructor divides by the exposure time alone.
std::optional<double> laserPowerOfRecord(const Spek_Type& spek)
{
    if (coreSettings().EditionVariant != edition::Kwp)
        return std::nullopt;
    const auto& log = spek.LogText;
    for (std::size_t i = 1; i < log.size(); ++i) {
        const std::string& line = log[i];
        if (line.find(kVelquorPower) == std::string::npos)
            continue;
        // Only the first such line counts, and only between the header lines and the last.
        if (i < 2 || i + 1 >= log.size())
            return std::nullopt;
        // The text searched for ends in "= ", so a match here is certain; everything after the
        // first one in the line is read as the number.
        const auto eq = line.find("= ");
        std::string number = line.substr(eq + 2);
        LocalizeDecimalSeparator(number);
        return tryStrToFloat(number);
    }
    return std::nullopt;
}

// ---- Kept display values ----------------------------------------------------------------

namespace {

// Points per block: a block is worked out whole on first use and then checked point by point.
constexpr std::size_t KeptBlock = 1024;
// All records together keep at most this much (a stored copy and a display value per point);
// beyond it, values are worked out on every access as without keeping.
constexpr std::size_t KeptBytesLimit = std::size_t{1} << 30;
// Relaxed ordering is enough for this total, because it guards no other data; the contents of each
// store are protected by its own lock.
std::atomic<std::size_t> keptBytes{0};

// What the kept values are: the fraction 10^-v (transmittance, reflectance and their
// percentages), log10 of a count-like value, or log10 of epsilon for one cd.
enum class KeptKind : int { None, Fraction, LogIntensity, LogEpsilon };

// Comparing bits makes a NaN equal to itself, so it is not worked out again on every read, and
// agrees with the memcmp that looks for changes in keptYValues.
bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

} // namespace

// The kept display values of one record, for one kind and parameter at a time. The copy in source
// is how a change is noticed: a kept value counts only while the record still holds the bits it
// was worked out from.
struct ShownValuesCache::Store {
    std::mutex lock;
    KeptKind kind = KeptKind::None;
    double param = 0;             // cd of LogEpsilon
    std::size_t size = 0;         // points
    std::size_t bytes = 0;        // counted in keptBytes
    std::unique_ptr<double[]> source; // the stored values the kept ones were worked out from
    std::unique_ptr<double[]> values; // kept display values
    std::vector<unsigned char> filled; // per block: source and values hold it

    ~Store() { release(); }

    // Gives the memory back to the shared total. Zeroing bytes makes a second call harmless, which
    // matters as both reset and the destructor come here.
    void release() noexcept
    {
        keptBytes.fetch_sub(bytes, std::memory_order_relaxed);
        bytes = 0;
        size = 0;
        kind = KeptKind::None;
        source.reset();
        values.reset();
        filled.clear();
    }

    // Room for n points, none of them filled; false over the memory limit.
    bool reset(KeptKind k, double p, std::size_t n)
    {
        // The old arrays are released first, so that a record does not compete with its own
        // previous share of the limit.
        release();
        const std::size_t need = 2 * n * sizeof(double);
        // The amount is claimed before it is checked, so two threads cannot both take the last
        // free part; a refused claim is returned. At 16 bytes a point, the limit is reached at
        // 67108864 points over all records.
        if (keptBytes.fetch_add(need, std::memory_order_relaxed) + need > KeptBytesLimit) {
            keptBytes.fetch_sub(need, std::memory_order_relaxed);
            return false;
        }
        // Noted before the allocations, so that release still returns the claim if one of them
        // throws. The kind stays None until the end, which makes the next read start over.
        bytes = need;
        source = std::make_unique_for_overwrite<double[]>(n);
        values = std::make_unique_for_overwrite<double[]>(n);
        // Rounded up to cover a partial last block: 2500 points need 3 flags. The arrays
        // themselves start uninitialised and may be read only where the flag is set.
        filled.assign((n + KeptBlock - 1) / KeptBlock, 0);
        size = n;
        kind = k;
        param = p;
        return true;
    }
};

// Deletes the store outright, so no other thread may be using this record's kept values during the
// call.
void ShownValuesCache::clear() const noexcept
{
    delete store_.exchange(nullptr, std::memory_order_acq_rel);
}

ShownValuesCache::Store& ShownValuesCache::store() const
{
    Store* s = store_.load(std::memory_order_acquire);
    if (s)
        return *s;
    // Two threads may both get here on first use. The exchange lets one store win; the loser's is
    // freed by its unique_ptr, and s then holds the winner's.
    auto fresh = std::make_unique<Store>();
    if (store_.compare_exchange_strong(s, fresh.get(), std::memory_order_acq_rel))
        return *fresh.release();
    return *s;
}

// Keeps a pointer to the record, which must therefore outlive the converter. Start, step, units
// and the checked count are taken now, so a converter built before a change to them goes on using
// the old ones.
AxisConverter::AxisConverter(const Spek_Type& spek, const Achsdata& achsen)
    : spek_(&spek), list_(&spek.OrdinatenWerte), start_(spek.StartX), step_(spek.dX), wlStart_(spek.Wl_StartX),
      wlStep_(spek.Wl_dX)
{
    const int r = spek.xachse;
    const int xtt = spek.xtransformtype;
    const int d = achsen.XTyp == xunit::RamanShift ? xunit::Wavenumber : achsen.XTyp;

    // Value list shown.
    if (r == d || (r == xunit::RamanShift && d == xunit::Wavenumber) || xtt < 0)
        list_ = &spek.OrdinatenWerte;
    else if (d == xunit::Nanometer && hasWavelengthGrid(xtt))
        list_ = &spek.WlWerte;
    else if (d == xunit::Pixel && isTransformedFromPixels(xtt))
        list_ = &spek.PixelWerte;
    // The list shown can be shorter than the record: with 1000 values and 800 entries in WlWerte
    // only points 0 to 799 are read directly, and yOutside deals with the rest.
    checkedCount_ = std::min(spek.OrdinatenWerte.size(), list_->size());

    // Forward x and the positions of a display x.
    if (d == xunit::Pixel) {
        // A pixel display numbers the points by index, but only for records that are in pixels or
        // were converted from them; others show 0.
        const bool shownInPixels = r == xunit::Pixel || (r == xunit::Nanometer && isTransformedFromPixels(xtt)) ||
                                   (r == xunit::RamanShift && (xtt == 1 || xtt == 2));
        xForm_ = shownInPixels ? XForm::Index : XForm::Zero;
        if (r == xunit::Pixel || (r == xunit::Nanometer && xtt == xtransform::PixelToWavelength) ||
            (r == xunit::Wavenumber && (xtt == 0 || xtt == 1)) || (r == xunit::RamanShift && (xtt == 1 || xtt == 2)))
            posForm_ = PosForm::Direct;
        else if (r == xunit::Micrometer || !isEnergyOrFrequencyUnit(r))
            posForm_ = PosForm::Undefined;
        else
            posForm_ = PosForm::Zero;
        idxForm_ = (r == xunit::Pixel || r == xunit::Nanometer) ? PosForm::Direct : PosForm::Undefined;
    } else if (!isXDisplay(d)) {
        xForm_ = XForm::Zero;
    } else if (r == xunit::Pixel) {
        xForm_ = XForm::Zero;
        posForm_ = PosForm::Zero;
        // The point nearest to a display x treats a pixel record's x as nm.
        std::tie(idxForm_, idxK_) = inverseOf(forwardForm(xunit::Nanometer, d));
    } else if (r == xunit::RamanShift && d == xunit::Nanometer) {
        // The wavelengths of such a record come from its separate Wl_StartX and Wl_dX grid, as
        // they cannot be derived from the shift alone.
        if (hasWavelengthGrid(xtt)) {
            xForm_ = XForm::WlGrid;
            posForm_ = PosForm::WlGrid;
        } else {
            xForm_ = XForm::Zero;
            // Shown as the absolute wavenumber of the display wavelength.
            posForm_ = PosForm::Reciprocal;
            posK_ = 1e7;
        }
        idxForm_ = PosForm::Reciprocal;
        idxK_ = 1e7;
    } else if (isEnergyOrFrequencyUnit(r)) {
        // One forward form yields x, and its inverse serves both the interpolated read and the
        // nearest point, so the directions cannot drift apart.
        const Form f = forwardForm(r, d);
        xForm_ = f.form;
        xk_ = f.k;
        std::tie(posForm_, posK_) = inverseOf(f);
        std::tie(idxForm_, idxK_) = inverseOf(f);
    }

    // y.
    cd_ = spek.Konzentration * spek.Schichtdicke;
    spek.cd = cd_;
    const int y = achsen.YTyp;
    // What an index outside the record shows: 1 and 100 are what a stored 0 gives as a fraction
    // and as a percentage.
    neutral_ = (y == 1 || y == 6) ? 1.0 : (y == 12 || y == 13) ? 100.0 : 0.0;
    storeCode_ = effectiveYCode(y);
    logIntensity_ = isCountLikeUnit(spek.yachse);
    YForm conv = YForm::Zero;
    switch (storeCode_) {
    case yunit::Transmittance: conv = YForm::Fraction; break;
    case yunit::Absorbance: conv = YForm::Identity; break;
    case yunit::Epsilon: conv = YForm::DivideCd; break;
    case yunit::LogEpsilon: conv = logIntensity_ ? YForm::LogIntensity : YForm::LogEpsilon; break;
    case yunit::TransmittancePercent: conv = YForm::Percent; break;
    case ydisplay::PerSecond:
    case ydisplay::PerSecondAndMw:
        conv = YForm::Identity;
        // Without a usable exposure time, or for values that are not count-like, the value is
        // shown undivided. An exposure of 500 gives the divisor 0.5, so 1200 shows as 2400; a
        // laser power of 4 raises the divisor to 2 and gives 600.
        if (spek.BelichtungsZeit > 1e-6 && logIntensity_) {
            conv = YForm::Divide;
            divisor_ = spek.BelichtungsZeit / 1000;
            if (storeCode_ == ydisplay::PerSecondAndMw)
                if (const auto power = laserPowerOfRecord(spek))
                    divisor_ *= *power;
        }
        break;
    default: break;
    }
    const bool unconverted = spek.Typ == typ::Unconverted;
    const bool derivative = spek.Text4 == "derivative";
    interpForm_ = unconverted ? YForm::Identity : conv;
    pointForm_ = (unconverted || derivative) ? YForm::Identity : conv;
    // Records whose points are shown unconverted must also be stored unconverted, or reading a
    // value and storing it back would change it.
    storeIdentity_ = unconverted || derivative;
}

double AxisConverter::yOutside(int i) const
{
    // Inside OrdinatenWerte but beyond a shorter PixelWerte or WlWerte: the list's own error.
    if (i >= 0 && static_cast<std::size_t>(i) < spek_->OrdinatenWerte.size())
        throw ListIndexError(i);
    return neutral_;
}

// Turns a display value back into the record's own: epsilon 250 at cd 0.002 becomes 0.5, and a
// logarithmic 3 on a count-like record becomes 1000. Unknown display codes store 0.
double AxisConverter::store(double y) const noexcept
{
    if (storeIdentity_)
        return y;
    switch (storeCode_) {
    case yunit::Transmittance: return storedFromFraction(y);
    case yunit::Absorbance: return y;
    case yunit::Epsilon: return cd_ == 0 ? 0.0 : y * cd_;
    case yunit::LogEpsilon:
        if (logIntensity_)
            return std::pow(10.0, y);
        return cd_ == 0 ? 0.0 : std::pow(10.0, y) * cd_;
    case ydisplay::PerSecond:
    // Tests the form and not the display code, because the constructor falls back to undivided
    // values when there is no usable exposure time.
    case ydisplay::PerSecondAndMw: return pointForm_ == YForm::Divide ? y * divisor_ : y;
    case yunit::TransmittancePercent: return storedFromPercent(y);
    default: return 0.0;
    }
}

void AxisConverter::storeValues(std::span<const double> in, std::span<double> out) const noexcept
{
    const std::size_t n = std::min(in.size(), out.size());
    if (storeIdentity_ || storeCode_ == yunit::Absorbance) {
        // in and out may be the same span. The copy is then skipped, and the loop below reads each
        // value before it overwrites it.
        if (in.data() != out.data())
            std::copy_n(in.data(), n, out.data());
        return;
    }
    for (std::size_t k = 0; k < n; ++k)
        out[k] = store(in[k]);
}

// Returns a fractional, unclamped index. For a record starting at 200 nm in steps of 0.5, a
// display of 20000 wavenumbers is 500 nm and so position 600. An undefined form gives NaN, which
// each caller handles in its own way.
double AxisConverter::position(PosForm form, double k, double x) const noexcept
{
    double u;
    switch (form) {
    case PosForm::Direct: return x;
    case PosForm::Zero: return 0.0;
    case PosForm::WlGrid: return SafeDiv(x - wlStart_, wlStep_);
    case PosForm::Linear: u = x / k; break;
    case PosForm::Reciprocal: u = x == 0 ? 0.0 : k / x; break;
    default: return std::nan("");
    }
    return SafeDiv(u - start_, step_);
}

double AxisConverter::yAtX(double x) const
{
    const double pos = position(posForm_, posK_, x);
    const int n = spek_->AnzahlWerte;
    // Positions up to half a step beyond either end still count. With 100 points, 99.3 is accepted
    // and reads the last point for both neighbours, while 99.5 gives 0.
    if (!(pos > -0.5 && pos < n - 0.5))
        return 0.0; // also for a position that is not a number
    const std::vector<double>& list = *list_;
    const auto at = [&list](double index) {
        const auto k = static_cast<std::size_t>(index);
        if (k >= list.size())
            throw ListIndexError(static_cast<long long>(k));
        return list[k];
    };
    const double lower = std::floor(pos);
    double v;
    // An exact hit returns the stored point without interpolation, so it picks up no rounding
    // error.
    if (lower == pos) {
        v = at(pos);
    } else {
        const double upper = std::ceil(pos);
        const double hi = at(std::min(upper, static_cast<double>(n - 1)));
        const double lo = pos >= 1 ? at(lower) : at(0);
        const double xHi = start_ + upper * step_;
        const double xLo = start_ + lower * step_;
        const double xq = start_ + pos * step_;
        // Halfway between 1e-3 and 1e-5 this gives 1e-4, where a straight line would give about
        // 5e-4. Both values must be positive for the logarithm.
        if (hi <= 0.0001 && hi > 0 && lo > 0) {
            // Small values (strong absorbance in transmittance) are interpolated geometrically.
            const double r = LinearInterpolate(xHi, -std::log10(hi), xLo, -std::log10(lo), xq);
            v = std::pow(10.0, -r);
        } else {
            v = LinearInterpolate(xHi, hi, xLo, lo, xq);
        }
    }
    // The stored values are interpolated and the result converted, not the other way round; for
    // nonlinear displays the two orders differ.
    return fromStored(interpForm_, v);
}

// Gives the nearest point, clamped to the ends of the record. Only an empty record returns -1, so
// a caller that has ruled that out can use the index directly.
int AxisConverter::indexOfX(double x) const noexcept
{
    const int n = spek_->AnzahlWerte;
    if (n <= 0)
        return -1;
    double pos = position(idxForm_, idxK_, x);
    if (std::isnan(pos))
        pos = 0;
    // The limits are checked on the double, since a very large position would not fit into an int.
    // A tie such as 26.5 goes to 26, and 27.5 to 28.
    const double r = std::nearbyint(pos); // halves to even
    if (r < 0)
        return 0;
    if (r >= n)
        return n - 1;
    return static_cast<int>(r);
}

// Fills out with the x of points first, first + 1 and so on. Each is computed from its index and
// not by adding up steps, so rounding errors do not build up along a long record.
void AxisConverter::xValues(std::span<double> out, int first) const noexcept
{
    const std::size_t n = out.size();
    double* o = out.data();
    const double s = start_, d = step_, k = xk_;
    const auto index = [first](std::size_t j) { return static_cast<double>(first) + static_cast<double>(j); };
    switch (xForm_) {
    case XForm::Linear:
        for (std::size_t j = 0; j < n; ++j)
            o[j] = k * (s + index(j) * d);
        return;
    case XForm::Reciprocal:
        for (std::size_t j = 0; j < n; ++j) {
            const double u = s + index(j) * d;
            o[j] = u == 0 ? 0.0 : k / u;
        }
        return;
    case XForm::Index:
        for (std::size_t j = 0; j < n; ++j)
            o[j] = index(j);
        return;
    case XForm::WlGrid:
        for (std::size_t j = 0; j < n; ++j)
            o[j] = wlStart_ + index(j) * wlStep_;
        return;
    case XForm::Zero:
        std::fill(out.begin(), out.end(), 0.0);
        return;
    }
}

namespace {
// The conversion is a template parameter, so the compiler can inline it into the loop.
template <class F>
void convertAll(const double* src, double* dst, std::size_t n, F f)
{
    for (std::size_t j = 0; j < n; ++j)
        dst[j] = f(src[j]);
}
} // namespace

void AxisConverter::convertKept(const double* src, double* dst, std::size_t n) const noexcept
{
    // Percentages are kept as plain fractions, so switching between the two displays does not
    // discard the kept values. Callers come here only with the four forms that are kept, which
    // leaves LogEpsilon for the default.
    switch (pointForm_) {
    case YForm::Fraction:
    case YForm::Percent: convertAll(src, dst, n, [](double v) { return fractionOf(v); }); return;
    case YForm::LogIntensity: convertAll(src, dst, n, [this](double v) { return fromStored(YForm::LogIntensity, v); }); return;
    default: convertAll(src, dst, n, [this](double v) { return fromStored(YForm::LogEpsilon, v); }); return;
    }
}

// Serves a range from the record's store, working out what is missing or changed. False means that
// out was not filled and the caller must convert directly. The range must lie within the checked
// points.
bool AxisConverter::keptYValues(std::span<double> out, std::size_t first) const
{
    const std::size_t n = out.size(), total = checkedCount_;
    if (n == 0)
        return true;
    const KeptKind kind = pointForm_ == YForm::LogIntensity ? KeptKind::LogIntensity
                          : pointForm_ == YForm::LogEpsilon ? KeptKind::LogEpsilon
                                                            : KeptKind::Fraction;
    const double param = kind == KeptKind::LogEpsilon ? cd_ : 0.0;
    ShownValuesCache::Store& st = spek_->shownValues.store();
    // Does not wait for another reader of the same record: converting without the store gives the
    // same values.
    const std::unique_lock guard(st.lock, std::try_to_lock);
    if (!guard.owns_lock())
        return false;
    // A new kind, cd or point count makes all kept values useless, so the store starts empty
    // again.
    if (st.kind != kind || !sameBits(st.param, param) || st.size != total)
        if (!st.reset(kind, param, total))
            return false;

    const double* list = list_->data();
    double* from = st.source.get();
    double* kept = st.values.get();
    double* dst = out.data();
    const bool percent = pointForm_ == YForm::Percent;
    // Goes block by block: points 1000 to 1099 are handled as 1000 to 1023 in block 0 and 1024 to
    // 1099 in block 1.
    for (std::size_t lo = first, end = first + n; lo < end;) {
        const std::size_t b = lo / KeptBlock;
        const std::size_t hi = std::min(end, (b + 1) * KeptBlock);
        if (!st.filled[b]) {
            // The whole block is worked out even if only part of it was asked for, because the
            // flag speaks for all its points. The last block ends at total.
            const std::size_t bl = b * KeptBlock, bh = std::min(total, bl + KeptBlock);
            std::copy(list + bl, list + bh, from + bl);
            convertKept(list + bl, kept + bl, bh - bl);
            st.filled[b] = 1;
        } else if (std::memcmp(from + lo, list + lo, (hi - lo) * sizeof(double)) != 0) {
            // Values changed since: work out again exactly those.
            for (std::size_t j = lo; j < hi; ++j)
                if (!sameBits(from[j], list[j])) {
                    // The copy is renewed together with the value, or the point would look changed
                    // on every later read. Points of the block outside the range asked for are
                    // checked when they are read themselves.
                    from[j] = list[j];
                    convertKept(list + j, kept + j, 1);
                }
        }
        double* o = dst + (lo - first);
        if (percent)
            for (std::size_t j = lo; j < hi; ++j)
                *o++ = 100.0 * kept[j];
        else
            std::copy(kept + lo, kept + hi, o);
        lo = hi;
    }
    return true;
}

void AxisConverter::yValues(std::span<double> out, int first) const
{
    // Points before and after the checked ones one by one (the neutral value, or the list's
    // error), in order; those inside in bulk.
    const auto count = static_cast<long long>(checkedCount_);
    // Wider integers keep the end of the range from overflowing an int.
    const long long lo = first, hi = lo + static_cast<long long>(out.size());
    const long long inLo = std::clamp(lo, 0LL, count), inHi = std::clamp(hi, 0LL, count);
    if (inLo >= inHi) {
        for (std::size_t j = 0; j < out.size(); ++j)
            out[j] = y(first + static_cast<int>(j));
        return;
    }
    // With 100 checked points, first -2 and 5 values, two are read singly and three in bulk. The
    // inner call lies wholly inside the checked points, so it does not split again.
    if (lo < inLo || hi > inHi) {
        const auto before = static_cast<std::size_t>(inLo - lo), inside = static_cast<std::size_t>(inHi - inLo);
        for (std::size_t j = 0; j < before; ++j)
            out[j] = y(first + static_cast<int>(j));
        yValues(out.subspan(before, inside), static_cast<int>(inLo));
        for (std::size_t j = before + inside; j < out.size(); ++j)
            out[j] = y(first + static_cast<int>(j));
        return;
    }
    const std::size_t n = out.size();
    const double* src = list_->data() + first;
    double* dst = out.data();
    const double cd = cd_, divisor = divisor_;
    switch (pointForm_) {
    case YForm::Identity: std::copy(src, src + n, dst); return;
    case YForm::Fraction:
        if (!keptYValues(out, static_cast<std::size_t>(first)))
            convertAll(src, dst, n, [](double v) { return fractionOf(v); });
        return;
    case YForm::Percent:
        if (!keptYValues(out, static_cast<std::size_t>(first)))
            convertAll(src, dst, n, [](double v) { return 100.0 * fractionOf(v); });
        return;
    case YForm::LogIntensity:
        if (!keptYValues(out, static_cast<std::size_t>(first)))
            convertAll(src, dst, n, [this](double v) { return fromStored(YForm::LogIntensity, v); });
        return;
    case YForm::LogEpsilon:
        // Tested before the store is used, so that no memory is spent on values that are all 0.
        if (cd == 0)
            std::fill(out.begin(), out.end(), 0.0);
        else if (!keptYValues(out, static_cast<std::size_t>(first)))
            convertAll(src, dst, n, [this](double v) { return fromStored(YForm::LogEpsilon, v); });
        return;
    case YForm::Divide:
        // A laser power of 0 in the log makes the divisor 0.
        if (divisor == 0)
            std::fill(out.begin(), out.end(), 0.0);
        else
            convertAll(src, dst, n, [divisor](double v) { return v / divisor; });
        return;
    case YForm::DivideCd:
        if (cd == 0)
            std::fill(out.begin(), out.end(), 0.0);
        else
            convertAll(src, dst, n, [cd](double v) { return v / cd; });
        return;
    default: convertAll(src, dst, n, [this](double v) { return fromStored(pointForm_, v); }); return;
    }
}

// This and the next four functions set up a whole converter for one value, which may include
// searching the log for the laser power. Loops should build one AxisConverter and reuse it.
double GetXWert(const Spek_Type& spek, int i, const Achsdata& achsen)
{
    return AxisConverter(spek, achsen).x(i);
}

double GetYWert(const Spek_Type& spek, int i, const Achsdata& achsen)
{
    return AxisConverter(spek, achsen).y(i);
}

double YWertAtX(const Spek_Type& spek, const Achsdata& achsen, double x)
{
    return AxisConverter(spek, achsen).yAtX(x);
}

double StoreYWert(const Spek_Type& spek, const Achsdata& achsen, double y)
{
    return AxisConverter(spek, achsen).store(y);
}

int IndexOfX(const Spek_Type& spek, const Achsdata& achsen, double x)
{
    return AxisConverter(spek, achsen).indexOfX(x);
}

void SetXAxisFromRange(Spek_Type& result, const Spek_Type& source, const Achsdata& achsen, double xLow,
                       double xHigh)
{
    const AxisConverter conv(source, achsen);
    // The smaller index is the start in either direction: for a record from 200 nm in steps of 1,
    // the range 20000 to 25000 wavenumbers gives indices 300 and 200, so StartX becomes 400. Only
    // StartX is set; the caller copies dX. An empty source would give index -1.
    const int k = std::min(conv.indexOfX(xLow), conv.indexOfX(xHigh));
    result.StartX = source.StartX + k * source.dX;
}

// Finds the x at which the line through two points reaches y: through (1, 10) and (3, 20), y 15
// gives slope 5 and x 2. It also extrapolates beyond the points. A level line has no single answer
// and returns 0.
double InverseInterpolate(double x1, double y1, double x2, double y2, double y)
{
    if (x1 == x2)
        return x1;
    const double m = SafeDiv(y1 - y2, x1 - x2);
    if (m == 0)
        return 0.0;
    return (y - (y1 - x1 * m)) / m;
}

} // namespace ardeno
