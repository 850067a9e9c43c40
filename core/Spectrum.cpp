/*
 * Makes and copies spectrum records, turns unit and method codes into names, and gives fractions
 * their stored form. The list copies run in parallel, and each index writes just its own slot, so
 * no locking is needed. Copying into a spare record must end in the same state as a fresh copy, so
 * a change to what CopySpek copies has to be made in copySpekInto too.
 */
#include "core/Spectrum.h"

#include "core/CoreSettings.h"
#include "core/Options.h"
#include "core/Parallel.h"

#include <array>
#include <cmath>

namespace ardeno {

SpekPtr NewSpek()
{
    auto p = std::make_unique<Spek_Type>();
    p->xachse = options().UnknownXAxesType;
    p->yachse = options().UnknownYAxesType;
    return p;
}

SpekPtr CopySpek(const Spek_Type& source, bool withValues)
{
    auto p = std::make_unique<Spek_Type>();
    static_cast<SpekHeader&>(*p) = source;
    if (withValues) {
        p->OrdinatenWerte = source.OrdinatenWerte;
        p->PixelWerte = source.PixelWerte;
        p->WlWerte = source.WlWerte;
        // Counted from the copied list, so the count is right even if the source's AnzahlWerte did
        // not match its list.
        p->AnzahlWerte = static_cast<std::int32_t>(p->OrdinatenWerte.size());
    }
    return p;
}

SpekList CopySpekList(const SpekList& list, bool withValues)
{
    // The records are copied on the thread pool: a list of thousands of spectra (an undo
    // snapshot) is mostly values copied into fresh memory. Each copy is made whole by one
    // thread, so the list is the same whatever the number of threads.
    SpekList out(list.size());
    parallelFor(list.size(), 64, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k)
            out[k] = CopySpek(*list[k], withValues);
    });
    return out;
}

namespace {

// from's values in to, which keeps its memory unless that is more than twice what they need.
void copyValues(std::vector<double>& to, const std::vector<double>& from)
{
    // With room for 1000 values, a source of 499 gets a new block of its own size, while 500
    // values go into the old one.
    if (to.capacity() / 2 > from.size())
        to = std::vector<double>(from);
    else
        to = from;
}

// CopySpek into a record that exists: afterwards it is what CopySpek(source, withValues) gives.
void copySpekInto(Spek_Type& to, const Spek_Type& source, bool withValues)
{
    static_cast<SpekHeader&>(to) = source;
    to.shownValues.clear();
    if (withValues) {
        copyValues(to.OrdinatenWerte, source.OrdinatenWerte);
        copyValues(to.PixelWerte, source.PixelWerte);
        copyValues(to.WlWerte, source.WlWerte);
        to.AnzahlWerte = static_cast<std::int32_t>(to.OrdinatenWerte.size());
    } else {
        // A new vector gives the old memory back, which clear() would keep.
        to.OrdinatenWerte = std::vector<double>();
        to.PixelWerte = std::vector<double>();
        to.WlWerte = std::vector<double>();
    }
}

} // namespace

SpekList CopySpekList(const SpekList& list, bool withValues, SpekList spare)
{
    SpekList out(list.size());
    // With 5 spectra and 3 spare records, slots 0 to 2 are overwritten in place, and slots 3 and 4
    // get new copies. A null spare counts as a missing one.
    for (std::size_t k = 0; k < out.size() && k < spare.size(); ++k)
        out[k] = std::move(spare[k]);
    parallelFor(list.size(), 64, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            if (out[k])
                copySpekInto(*out[k], *list[k], withValues);
            else
                out[k] = CopySpek(*list[k], withValues);
        }
    });
    return out;
}

namespace {
const std::string& pick(const auto& table, int code)
{
    static const std::string empty;
    // The sign is tested before the cast, since -1 as an unsigned index would be huge. A code
    // outside the table gives the empty string.
    return code >= 0 && static_cast<std::size_t>(code) < table.size() ? table[static_cast<std::size_t>(code)] : empty;
}
} // namespace

const std::string& xTypeName(int code)
{
    static const std::array<std::string, 9> names = {"", "wavelength nm", "wavenumber", "electron volt",
        "wavelength µm", "Raman shift", "kilo-electronvolt", "TeraHertz", "Pixels"};
    return pick(names, code);
}

const std::string& xUnitName(int code)
{
    static const std::array<std::string, 9> names = {"", "nm", "cm^-1", "eV", "µm", "cm^-1", "keV", "THz", "pixel"};
    return pick(names, code);
}

const std::string& yTypeName(int code)
{
    static const std::array<std::string, 14> names = {"", "transmittance", "absorbance", "extinction coefficient",
        "log(ext. coeff.)", "relative intensity", "reflectance", "log(1/R)", "Kubelka-Munk", "counts", "counts/s",
        "a. u.", "transmittance %", "reflectance %"};
    return pick(names, code);
}

const std::string& methodName(int code)
{
    static const std::array<std::string, 12> names = {"--", "UV-VIS", "NIR", "FTIR", "Raman", "fluorescence", "LIBS",
        "CD", "irradiance", "scope", "XRF", "terahertz"};
    // Methode starts at -1, so -1 reads "--" and 3 reads "Raman".
    return pick(names, code + 1);
}

double storedFromFraction(double fraction)
{
    // The test keeps infinity and NaN out of the stored values. 0.01 gives 2; the 10 is no upper
    // limit, as 1e-12 gives 12.
    return fraction <= 0 ? 10.0 : -std::log10(fraction);
}

double storedFromPercent(double percent)
{
    return storedFromFraction(percent / 100.0);
}

bool isFractionUnit(int yachse) { return yachse == yunit::Transmittance || yachse == yunit::Reflectance; }
bool isPercentUnit(int yachse)
{
    return yachse == yunit::TransmittancePercent || yachse == yunit::ReflectancePercent;
}

} // namespace ardeno
