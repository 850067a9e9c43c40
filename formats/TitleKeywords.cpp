#include "formats/TitleKeywords.h"

#include <array>
#include <utility>

namespace ardeno::titlekeys {

void applyYTitleWithinRows(Spek_Type& spek, std::string_view title)
{
    static constexpr std::array<std::pair<std::string_view, int>, 11> rows = {{
        {" TRANSMISSION TRANSMITTANCE TRANS.", yunit::Transmittance},
        {" %T T% %TR TR% ", yunit::TransmittancePercent},
        {" REFLEKTION REFLECTION REFLECTANCE REFL.", yunit::Reflectance},
        {" %R R% ", yunit::ReflectancePercent},
        {" INT. REL. INT. RELATIVE INTENSITAET INTENSITäT RELATIVE INTENSITY ", yunit::Intensity},
        {" COUNTSS COUNTSSEC COUNTSECOND COUNTSSECOND ", yunit::CountsPerSecond},
        {" COUNTS ", yunit::Counts},
        {" AU A.U. A. U. ARBITRARY UNITS ", yunit::ArbitraryUnits},
        {" LOG(1R) ", yunit::Log1R},
        {" KM KUBELKA MUNK KUBELKAMUNK ", yunit::KubelkaMunk},
        {" A ABS ABS. ABSORBANCE EXTINKTION EXT. ", yunit::Absorbance},
    }};
    for (const auto& [keywords, code] : rows)
        if (titleWithin(title, keywords))
            spek.yachse = code;
}

void applyYTitleSharedWords(Spek_Type& spek, std::string_view title)
{
    static constexpr std::array<std::pair<std::string_view, int>, 6> words = {{
        {"ABSORBANCE", yunit::Absorbance},
        {"ABSORPTION", yunit::Absorbance},
        {"REFLECTANCE", yunit::Reflectance},
        {"REFLEKTION", yunit::Reflectance},
        {"REFLECTION", yunit::Reflectance},
        {"ARBITRARY", yunit::ArbitraryUnits},
    }};
    for (const auto& [keyword, code] : words)
        if (contains(title, keyword))
            spek.yachse = code;
}

} // namespace ardeno::titlekeys
