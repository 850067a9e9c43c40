#pragma once
// Column titles against unit keywords, as the text readers match them. A title is prepared
// (noise characters removed, ASCII letters upper-cased) and then tested two ways: "title
// within" finds the whole title inside a blank-separated keyword text, so it matches whole
// keywords and their parts alike (an empty title never matches); "word" finds a keyword inside
// the title. Tests run in a fixed order and a later match overrides an earlier one.

#include <core/Spectrum.h>

#include <string>
#include <string_view>

namespace ardeno {
// The x axis title of Raman-shift records.
inline constexpr std::string_view RamanShiftTitle = "Raman Shift [1/cm]";
} // namespace ardeno

namespace ardeno::titlekeys {

inline bool contains(std::string_view s, std::string_view word)
{
    return s.find(word) != std::string_view::npos;
}

inline bool titleWithin(std::string_view title, std::string_view keywords)
{
    return !title.empty() && contains(keywords, title);
}

inline std::string withoutChars(std::string_view s, std::string_view drop)
{
    std::string out;
    out.reserve(s.size());
    for (const char c : s)
        if (drop.find(c) == std::string_view::npos)
            out += c;
    return out;
}

// The keyword texts of the x titles shared by the readers.
inline constexpr std::string_view XMicrometreTitles =
    " WAVELENGTH [µM] (µM) WELLENLAENGEN WELLENLÄNGE MIKROMETERS MICROMETRE MICROMETRES MICROMETERS MICRONS";
inline constexpr std::string_view XNanometreTitles =
    " WAVELENGTH [NM] (NM) WELLENLAENGEN WELLENLÄNGE NANOMETERS NANOMETRE";
inline constexpr std::string_view XWavenumberTitles = " WAVENUMBERS 1/CM WELLENZAHLEN CM-1 CM^-1 ";
inline constexpr std::string_view XElectronVoltTitles = " EV ELECTRONVOLT ELEKTRONENVOLT ";
inline constexpr std::string_view XKiloElectronVoltTitles = " KEV KILOELECTRONVOLT KILOELEKTRONENVOLT ";
inline constexpr std::string_view XTeraHertzTitles = " THZ TERAHERTZ TERAHERZ ";

// The "title within" rows that every reader's y table starts with: transmittance, percent
// transmittance, reflectance, percent reflectance, intensity, counts per second, counts,
// arbitrary units, log(1/R), Kubelka-Munk, absorbance. Sets yachse of the last match.
void applyYTitleWithinRows(Spek_Type& spek, std::string_view title);
// The "word" rows that follow them in every reader's y table: absorbance, absorption,
// reflectance (three spellings), arbitrary.
void applyYTitleSharedWords(Spek_Type& spek, std::string_view title);

// The x title rows of the generic text and OLIS readers, in their order (a later match
// wins): micrometre, nanometre, wavenumber and Raman-shift keywords (the last also sets the
// Raman method, and with ramanShiftTitle the Raman-shift axis title in Text3), the eV, keV
// and THz keywords twice, then the words WAVELENGTH, WAVENUMBER, WELLENZAHL, RAMAN (Raman
// shift with counts), EV, KEV and THZ.
void applyXTitle(Spek_Type& spek, std::string_view title, bool ramanShiftTitle);

// The readers that share the y title table of the data point table and OLIS files; each
// leaves out a few of its rows.
enum class YTitleReader { DataPointTable, Olis };
// The whole y title table of those readers: the shared rows, then the reader's own (intensity
// and counts words, Kubelka-Munk and emission in the reader's order, epsilon keywords, "%"
// turning a fraction into percent).
void applyYTitle(Spek_Type& spek, std::string_view title, YTitleReader reader);

} // namespace ardeno::titlekeys
