/*
 * Turns a prepared column title into a record's unit codes by running it through fixed keyword
 * tables. A match simply writes its code, so the last matching row decides and row order is part
 * of the result. A title without a match, an empty one included, leaves the codes as the caller
 * set them. The y tables run from general rows to reader-specific ones, and the x rows can also
 * set the method, the axis title text and the y unit.
 */
#include "formats/TitleKeywords.h"

#include <array>
#include <utility>

namespace ardeno::titlekeys {

void applyYTitleWithinRows(Spek_Type& spek, std::string_view title)
{
    // The counts rows must keep their order: COUNTS is also part of COUNTSS, so that title first
    // gets CountsPerSecond and then Counts. The ä stays lower case because preparation upper-cases
    // ASCII letters only.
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
    // Keep the array size equal to the row count: a left-over empty keyword would be found in
    // every title and set code 0.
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

void applyXTitle(Spek_Type& spek, std::string_view t, bool ramanShiftTitle)
{
    const auto within = [&](std::string_view keywords, int code) {
        if (titleWithin(t, keywords))
            spek.xachse = code;
    };
    const auto word = [&](std::string_view keyword, int code) {
        if (contains(t, keyword))
            spek.xachse = code;
    };
    // WELLENLÄNGE stands in both wavelength texts: it first gets Micrometer, then Nanometer, so
    // the nanometre row has to come second.
    within(XMicrometreTitles, xunit::Micrometer);
    within(XNanometreTitles, xunit::Nanometer);
    within(XWavenumberTitles, xunit::Wavenumber);
    if (titleWithin(t, " RAMANSHIFT 1/CM RAMAN SHIFT CM^-1")) {
        spek.xachse = xunit::RamanShift;
        if (ramanShiftTitle)
            spek.Text3 = RamanShiftTitle;
        spek.Methode = method::Raman;
    }
    for (int pass = 0; pass < 2; ++pass) {
        within(XElectronVoltTitles, xunit::ElectronVolt);
        within(XKiloElectronVoltTitles, xunit::KiloElectronVolt);
        within(XTeraHertzTitles, xunit::TeraHertz);
    }
    word("WAVELENGTH", xunit::Nanometer);
    word("WAVENUMBER", xunit::Wavenumber);
    word("WELLENZAHL", xunit::Wavenumber);
    // This replaces the y unit too, so a y title applied to the record earlier loses to Counts.
    if (contains(t, "RAMAN")) {
        spek.xachse = xunit::RamanShift;
        spek.yachse = yunit::Counts;
        spek.Methode = method::Raman;
    }
    // EV is also part of KEV, so the keyword rows above leave the title EV at KiloElectronVolt and
    // this word test brings it back to ElectronVolt. The title KEV contains EV as well, so the KEV
    // test must follow.
    word("EV", xunit::ElectronVolt);
    word("KEV", xunit::KiloElectronVolt);
    word("THZ", xunit::TeraHertz);
}

namespace {

// A row of the readers' own part of the y table.
struct YTitleRow {
    enum Test { Within, Word, PercentOf } test;
    std::string_view keywords; // Within: the keyword text; Word: the word; PercentOf: "%"
    int code;
    int from;                  // PercentOf: the code it turns into code
    bool dataPointTable, olis; // which readers test the row
};

// KUBELKA appears twice because its place differs: with KUBELKA EMISSION the data point table ends
// at Intensity, OLIS at KubelkaMunk.
constexpr std::array<YTitleRow, 10> YTitleReaderRows = {{
    {YTitleRow::Word, "INTENSITY", yunit::Intensity, 0, false, true},
    {YTitleRow::Word, "INTENSITäT", yunit::Intensity, 0, false, true},
    {YTitleRow::Word, "COUNTS", yunit::Counts, 0, false, true},
    {YTitleRow::Word, "KUBELKA", yunit::KubelkaMunk, 0, true, false},
    {YTitleRow::Word, "EMISSION", yunit::Intensity, 0, true, true},
    {YTitleRow::Word, "KUBELKA", yunit::KubelkaMunk, 0, false, true},
    {YTitleRow::Within, "EPSILON EPS.", yunit::Epsilon, 0, true, false},
    {YTitleRow::Within, "LOG(EPSILON) LOGEPS LOG(EPS) LOG(EPS.)", yunit::LogEpsilon, 0, true, false},
    {YTitleRow::PercentOf, "%", yunit::TransmittancePercent, yunit::Transmittance, false, true},
    {YTitleRow::PercentOf, "%", yunit::ReflectancePercent, yunit::Reflectance, false, true},
}};

} // namespace

void applyYTitle(Spek_Type& spek, std::string_view t, YTitleReader reader)
{
    applyYTitleWithinRows(spek, t);
    applyYTitleSharedWords(spek, t);
    for (const YTitleRow& row : YTitleReaderRows) {
        // Any reader other than DataPointTable takes the olis flags, so a new enumerator needs its
        // own flag here.
        if (!(reader == YTitleReader::DataPointTable ? row.dataPointTable : row.olis))
            continue;
        bool match = false;
        switch (row.test) {
        case YTitleRow::Within:
            // The log(epsilon) keywords hold "EPSILON" and "EPS." too: only a title that says
            // LOG is a logarithm (else an epsilon of 50 would be stored as 10^50).
            match = titleWithin(t, row.keywords) && (row.code != yunit::LogEpsilon || contains(t, "LOG"));
            break;
        case YTitleRow::Word:
            match = contains(t, row.keywords);
            break;
        // Depends on the unit reached so far: for OLIS, REFLECTANCE % gets Reflectance from the
        // shared words and becomes ReflectancePercent here.
        case YTitleRow::PercentOf:
            match = contains(t, row.keywords) && spek.yachse == row.from;
            break;
        }
        if (match)
            spek.yachse = row.code;
    }
}

} // namespace ardeno::titlekeys
