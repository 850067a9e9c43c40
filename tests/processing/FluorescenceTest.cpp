/*
 * Checks the corrections and evaluations applied to emission spectra, on small synthetic records
 * whose results can be worked out by hand. Spectra are divided by a lamp or sensitivity curve,
 * given excitation wavelengths, compared with a blank and cut across to give excitation spectra.
 * Options and loaded correction spectra outlive a call, so the tests that depend on them set or
 * free them themselves. Some functions return new spectra, others change what they are given.
 */
#include "processing/Fluorescence.h"

#include "core/CoreSettings.h"
#include "core/CorrectionSpectra.h"
#include "core/Errors.h"
#include "core/Options.h"
#include "formats/TqdFile.h"
#include "support/Records.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

using namespace ardeno;
using namespace ardeno::test;

namespace {

Achsdata axes(int xTyp = xunit::Nanometer, int yTyp = yunit::Intensity)
{
    Achsdata a;
    a.XTyp = static_cast<std::uint8_t>(xTyp);
    a.YTyp = static_cast<std::uint8_t>(yTyp);
    return a;
}

// n spectra excited at 250, 260, ... on 380..420 nm; spectrum k has the value 10 k + j at
// point j (1 nm apart).
SpekList series(int n)
{
    SpekList list;
    for (int k = 0; k < n; ++k) {
        std::vector<double> y;
        for (int j = 0; j <= 40; ++j)
            y.push_back(10.0 * k + j);
        list.push_back(record(xunit::Nanometer, yunit::Intensity, 380, 1, y));
        list.back()->Wellenlaenge = 250 + 10 * k;
        list.back()->Text1 = "s" + std::to_string(k);
    }
    return list;
}

} // namespace

TEST(Fluorescence, ExcitationCorrectionReadsTheLampAtTheExcitationWavelengthInNm)
{
    ScopedPrompts prompts;
    // The lamp on 300..400 nm: intensity x / 100.
    std::vector<double> lampY;
    for (int i = 0; i <= 100; ++i)
        lampY.push_back((300.0 + i) / 100);
    const SpekPtr lamp = record(xunit::Nanometer, yunit::Intensity, 300, 1, lampY);
    // The divisor comes from the excitation at 350 nm, where the lamp is 3.5, so 14 becomes 4.
    // Read at the emission wavelength the lamp would give another value: 4 at 400 nm.
    SpekPtr s = record(xunit::Nanometer, yunit::Intensity, 400, 1, {7, 14});
    s->Text1 = "sample";
    s->Wellenlaenge = 350;
    // In a nanometre and in a wavenumber view alike: divided by 3.5.
    for (int xTyp : {xunit::Nanometer, xunit::Wavenumber}) {
        const SpekPtr r = correctExcitationIntensity(*s, *lamp, axes(xTyp), false);
        EXPECT_DOUBLE_EQ(r->OrdinatenWerte[1], 4) << xTyp;
        EXPECT_EQ(r->Text1.str(), "sample Excitation corrected");
    }
    EXPECT_EQ(correctExcitationIntensity(*s, *lamp, axes(), true)->Text1.str(), "sample");

    // No excitation wavelength, or none the lamp covers: an error naming the spectrum.
    const struct {
        // -1 means no wavelength; 600 lies outside the lamp's 300 to 400 nm.
        double ex;
        std::string text;
    } refused[] = {{-1, noExcitationWavelengthText(*s)}, {600, noLampIntensityText(*s)}};
    // The expected texts were built while the wavelength was still 350, so the messages must not
    // depend on its value.
    for (const auto& c : refused) {
        s->Wellenlaenge = c.ex;
        try {
            correctExcitationIntensity(*s, *lamp, axes(), false);
            ADD_FAILURE() << c.ex;
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), c.text);
            EXPECT_NE(c.text.find("\"sample\""), std::string::npos);
        }
    }
}

TEST(Fluorescence, EmissionCorrectionKeepsTheLaserLineInTheKwpEdition)
{
    ScopedPrompts prompts;
    initOptions();
    // 780..790 nm in steps of 0.1 nm, all 6; the correction 2 everywhere.
    const SpekPtr s = record(xunit::Nanometer, yunit::Intensity, 780, 0.1, std::vector<double>(101, 6.0));
    const SpekPtr corr = record(xunit::Nanometer, yunit::Intensity, 700, 1, std::vector<double>(200, 2.0));
    bool undefined = true;
    SpekPtr r = correctEmissionSensitivity(*s, *corr, axes(), false, false, undefined);
    EXPECT_FALSE(undefined);
    EXPECT_DOUBLE_EQ(r->OrdinatenWerte[50], 3);
    EXPECT_EQ(r->Text1.str(), s->Text1.str() + " corrected");

    // Laser at 785 nm, 8 cm^-1: about 784.507 to 785.493 nm keep their values.
    options().Process_Raman_LaserWavelength = 785;
    r = correctEmissionSensitivity(*s, *corr, axes(), true, true, undefined);
    EXPECT_FALSE(undefined);
    // One point just outside and one just inside each limit, and the laser line itself; 6 / 2 = 3
    // marks a corrected value, 6 an untouched one.
    const struct {
        double nm;
        double value;
    } cases[] = {{784.4, 3}, {784.6, 6}, {785.0, 6}, {785.4, 6}, {785.6, 3}};
    // The quotient's grid starts a point inside the common range: points by position.
    const auto at = [&r](double nm) { return r->OrdinatenWerte[static_cast<std::size_t>(IndexOfX(*r, axes(), nm))]; };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(at(c.nm), c.value) << c.nm;

    // A descending axis is walked as well (no endless loop on a negative step).
    const SpekPtr down = record(xunit::Nanometer, yunit::Intensity, 790, -0.1, std::vector<double>(101, 6.0));
    r = correctEmissionSensitivity(*down, *corr, axes(), true, true, undefined);
    EXPECT_DOUBLE_EQ(at(785), 6);
    EXPECT_DOUBLE_EQ(at(789), 3);

    // Without a laser wavelength: all corrected, and said so.
    options().Process_Raman_LaserWavelength = 0;
    r = correctEmissionSensitivity(*s, *corr, axes(), true, true, undefined);
    EXPECT_TRUE(undefined);
    EXPECT_DOUBLE_EQ(at(785), 3);
}

TEST(Fluorescence, ExcitationWavelengthsAreAssignedOverTheChosenRange)
{
    SpekList list = series(11);
    for (auto& s : list)
        s->Wellenlaenge = -1;
    // 2 and 10 are positions in the list, both included: nine spectra for the nine wavelengths
    // 250, 260, ... 330. The flag at the end also writes the wavelength into Text1.
    ASSERT_TRUE(assignExcitationWavelengths(list, 2, 10, 250, 330, 10, true));
    EXPECT_EQ(list[1]->Wellenlaenge, -1);
    EXPECT_EQ(list[2]->Wellenlaenge, 250);
    EXPECT_EQ(list[10]->Wellenlaenge, 330);
    EXPECT_EQ(list[3]->Text1.str(), "260");
    EXPECT_EQ(list[0]->Text1.str(), "s0");
    // A zero or negative start, a zero end and a zero step are refused; list[0], which lies
    // outside the range assigned above, still has its -1 afterwards.
    const struct {
        int first, last, step;
    } refused[] = {{0, 330, 10}, {250, 0, 10}, {250, 330, 0}, {-5, 330, 10}};
    for (const auto& c : refused) {
        EXPECT_FALSE(assignExcitationWavelengths(list, 0, 10, c.first, c.last, c.step, false));
        EXPECT_EQ(list[0]->Wellenlaenge, -1);
    }
}

TEST(Fluorescence, ABlankMatchesOnlyTheSameGrid)
{
    const SpekList s = series(5);
    const EEMGridInfo g = eemGridInfo(s);
    EXPECT_EQ(g.count, 5);
    EXPECT_EQ(g.exStart, 250);
    EXPECT_EQ(g.exEnd, 290);
    EXPECT_EQ(g.exStep, 10);
    EXPECT_DOUBLE_EQ(g.emEnd, 420);
    EXPECT_TRUE(isEEMData(g));
    // Two spectra are too few to make a matrix, although their grid is regular.
    EXPECT_FALSE(isEEMData(eemGridInfo(std::span(s).first(2))));

    // Each change works on a fresh series, so the cases do not add up. A shift of 0.00001 nm
    // passes as rounding, one of 0.5 nm does not.
    const struct {
        const char* what;
        void (*change)(SpekList&);
        bool match;
    } cases[] = {
        {"the same grid", [](SpekList&) {}, true},
        {"emission start 0.5 nm off", [](SpekList& b) { for (auto& x : b) x->StartX += 0.5; }, false},
        {"one spectrum fewer", [](SpekList& b) { b.pop_back(); }, false},
        {"another excitation step", [](SpekList& b) { b[1]->Wellenlaenge += 2; }, false},
        {"emission within the tolerance", [](SpekList& b) { for (auto& x : b) x->StartX += 0.00001; }, true},
    };
    for (const auto& c : cases) {
        SpekList blank = series(5);
        c.change(blank);
        EXPECT_EQ(blankMatches(g, eemGridInfo(blank)), c.match) << c.what;
    }
    // Too few spectra never match, even each other.
    const SpekList two = series(2);
    EXPECT_FALSE(blankMatches(eemGridInfo(two), eemGridInfo(two)));

    SpekPtr a = record(xunit::Nanometer, yunit::Intensity, 380, 1, {5, 6, 7});
    a->Text1 = "a";
    subtractBlank(*a, *record(xunit::Nanometer, yunit::Intensity, 380, 1, {1, 2}));
    // The blank is two points long: 5 - 1 = 4 and 6 - 2 = 4, while the third value has no partner
    // and stays 7. The spectrum is changed in place.
    EXPECT_EQ(a->OrdinatenWerte, (std::vector<double>{4, 4, 7}));
    EXPECT_EQ(a->Text1.str(), "a, blank subtracted");
}

TEST(Fluorescence, ExcitationSpectraAreTakenAcrossTheSeries)
{
    SpekList s = series(10);
    // Detection at 400 nm: one spectrum of 10 points on 250..340 nm.
    SpekList e = calculateExcitationSpectra(s, axes(), 400, 400, 5);
    // One point per excitation wavelength, 250 to 340 nm in steps of 10. At 400 nm the emission is
    // at point 20, so spectrum 3 gives 10 * 3 + 20 = 50. Text2 holds 295, the middle of 250 and
    // 340.
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->AnzahlWerte, 10);
    EXPECT_DOUBLE_EQ(e[0]->StartX, 250);
    EXPECT_DOUBLE_EQ(e[0]->dX, 10);
    EXPECT_DOUBLE_EQ(e[0]->OrdinatenWerte[3], 50); // spectrum 3 at point 20
    EXPECT_EQ(e[0]->Text1.str(), "excitation spectrum, detection wavelength: 400nm");
    EXPECT_EQ(e[0]->Text3.str(), "400");
    EXPECT_EQ(e[0]->Text2.str(), "295");
    EXPECT_EQ(e[0]->Wellenlaenge, 400);

    // From and to swapped.
    EXPECT_EQ(calculateExcitationSpectra(s, axes(), 420, 380, 5).front()->Text3.str(), "380");
    // 500 points from 300 to 799 nm cover the detection range. With 750 and 500 put in order, (750
    // - 500) / 5 + 1 = 51 spectra result. AnzahlWerte has to be set along with the resized values.
    SpekList wide = series(3);
    for (auto& x : wide) {
        x->StartX = 300;
        x->OrdinatenWerte.resize(500, 1);
        x->AnzahlWerte = 500;
    }
    const SpekList many = calculateExcitationSpectra(wide, axes(), 750, 500, 5);
    EXPECT_EQ(many.size(), 51u);
    EXPECT_EQ(many.front()->Text3.str(), "500");

    // The emission is read at the nm position in a wavenumber view too.
    EXPECT_DOUBLE_EQ(calculateExcitationSpectra(s, axes(xunit::Wavenumber), 400, 400, 5)[0]->OrdinatenWerte[3], 50);

    // Refused without changing anything.
    SpekList one = series(1);
    // The four refusals share one message: detection from 100 to 2101 nm, a step of 0, a negative
    // step and a series of a single spectrum.
    const struct {
        SpekList* list;
        int from, to, step;
    } refused[] = {{&s, 100, 2101, 5}, {&s, 400, 420, 0}, {&s, 400, 420, -5}, {&one, 400, 420, 5}};
    for (const auto& c : refused) {
        try {
            calculateExcitationSpectra(*c.list, axes(), c.from, c.to, c.step);
            ADD_FAILURE() << c.from << " " << c.to << " " << c.step;
        } catch (const Error& err) {
            EXPECT_STREQ(err.what(), NumbersWrongText);
        }
    }

    // A tagged camera series: the tags follow, the first legend loses its wavelength text.
    SpekList cam = series(3);
    // The call changes its input: cam[0] loses the trailing 250nm, which repeats its Text3. The
    // result has ccdey in place of ccdfy in both texts, 400nm at the end of its legend and type 17
    // where the source has 16.
    cam[0]->Text4 = "ccdfy";
    cam[0]->Text3 = "250";
    cam[0]->Text1 = "ccdfy probe 250nm";
    cam[0]->Typ = 16;
    const SpekList ce = calculateExcitationSpectra(cam, axes(), 400, 400, 1);
    EXPECT_EQ(cam[0]->Text1.str(), "ccdfy probe");
    EXPECT_EQ(ce[0]->Text4.str(), "ccdey");
    EXPECT_EQ(ce[0]->Text1.str(), "ccdey probe 400nm");
    EXPECT_EQ(ce[0]->Typ, 17);
}

TEST(Fluorescence, CorrectionSpectraAndSolventsComeFromFiles)
{
    ScopedPrompts prompts;
    initOptions();
    QTemporaryDir dir;
    const std::string good = dir.path().toStdString() + "/lamp.tqd";
    SpekList list;
    list.push_back(record(xunit::Nanometer, yunit::Intensity, 300, 1, {1, 2, 3}));
    SaveTqdListFile(list, good);
    const std::string bad = dir.path().toStdString() + "/unreadable.tqd";
    QFile f(QString::fromStdString(bad));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a list file");
    f.close();
    options().KorrSpekFilename = bad;
    options().LampSpekFilename = good;
    // A failure here ends up in the shown messages rather than as an exception, and the lamp is
    // loaded although the emission file is unreadable. Loading one spectrum directly, as further
    // down, throws instead.
    loadCorrectionSpectraAtStart(true, true);
    EXPECT_EQ(correctionSpectrum(Correction::Emission), nullptr);
    ASSERT_NE(correctionSpectrum(Correction::Lamp), nullptr);
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_NE(prompts->shown[0].find("unreadable.tqd"), std::string::npos);
    EXPECT_EQ(correctionLoadMessage(Correction::Emission), NoCorrectionCurveText);
    EXPECT_EQ(correctionLoadMessage(Correction::Lamp).rfind("correction by: \r\n", 0), 0u);
    // A failed load clears the mark of one loaded before.
    EXPECT_THROW(loadCorrectionSpectrum(Correction::Lamp, bad), Error);
    EXPECT_EQ(correctionSpectrum(Correction::Lamp), nullptr);
    // The loaded spectra are kept between calls, so they are released before another test runs.
    FreeCorrectionSpectra();

    // Without a semicolon the line gives no name at all; with a number that cannot be read the
    // name is kept and the shift stays empty.
    const struct {
        const char* line;
        const char* name;
        std::optional<int> shift;
    } solvents[] = {{"Water;3378", "Water", 3378}, {"Ethanol;2928", "Ethanol", 2928}, {"nothing", "", std::nullopt},
                    {"bad;x", "bad", std::nullopt}};
    for (const auto& c : solvents) {
        const RamanSolvent r = parseRamanSolvent(c.line);
        EXPECT_EQ(r.name, c.name);
        EXPECT_EQ(r.shift, c.shift);
    }
    // The shipped table offers water with 3378 cm^-1.
    bool water = false;
    for (const std::string& line : ramanBandLines())
        water = water || line == "Water;3378";
    EXPECT_TRUE(water);
}
