/*
 * Checks that new spectrum records start with fixed defaults, that copies are independent of their
 * source, and that the stored-form conversion and name lookups cope with input outside their
 * range. NewSpek takes its axis units from the program-wide options at the moment of the call, so
 * the test that changes them has to put them back with initCoreSettings and initOptions. The copy
 * tests work on a filled record from sampleRecord, built anew for each test.
 */
#include "core/CoreSettings.h"
#include "core/Options.h"
#include "core/Spectrum.h"

#include <gtest/gtest.h>

using namespace ardeno;

TEST(NewSpek, HasTheDocumentedDefaults)
{
    const SpekPtr s = NewSpek();
    EXPECT_EQ(s->Text4, "unknown");
    EXPECT_EQ(s->Schichtdicke, 1.0);
    EXPECT_EQ(s->Konzentration, 0.0);
    for (double v : {s->Wellenlaenge, s->Bandbreite, s->ExBandbreite, s->EmBandbreite, s->Temperatur, s->Zeit,
                     s->BelichtungsZeit, s->StartX, s->dX, s->Wl_StartX, s->Wl_dX, s->xPosition, s->yPosition,
                     s->zPosition})
        EXPECT_EQ(v, -1.0);
    EXPECT_EQ(s->yScalefactor, 1.0);
    EXPECT_EQ(s->xOffset, 0.0);
    EXPECT_EQ(s->xachse, 1);
    EXPECT_EQ(s->yachse, 2);
    EXPECT_EQ(s->Methode, -1);
    EXPECT_EQ(s->Typ, -1);
    EXPECT_EQ(s->xtransformtype, -1);
    EXPECT_EQ(s->LinienArt, 0);
    EXPECT_EQ(s->Liniendicke, 1);
    EXPECT_EQ(s->Farbe, 0u);
    EXPECT_TRUE(s->OrdinatenWerte.empty() && s->Peaks.empty() && s->LogText.empty());
}

TEST(NewSpek, TakesItsUnitsFromTheOptions)
{
    // The units are read when NewSpek runs, so the record keeps 2 and 9 even though initOptions
    // has reset the options by the time they are compared.
    options().UnknownXAxesType = 2;
    options().UnknownYAxesType = 9;
    const SpekPtr s = NewSpek();
    initOptions();
    EXPECT_EQ(s->xachse, 2);
    EXPECT_EQ(s->yachse, 9);

    // initCoreSettings runs before initOptions so that the option defaults follow the chosen
    // edition, here 5 and 9. The same pair without an argument at the end returns to the default
    // edition for later tests.
    initCoreSettings(edition::Kwp);
    initOptions();
    EXPECT_EQ(NewSpek()->xachse, 5);
    EXPECT_EQ(NewSpek()->yachse, 9);
    initCoreSettings();
    initOptions();
}

namespace {
SpekPtr sampleRecord()
{
    SpekPtr s = NewSpek();
    s->Text1 = "legend ä";
    s->Schichtdicke = 0.5;
    s->Konzentration = 2e-5;
    s->Bandbreite = 1;
    s->ExBandbreite = 2;
    s->EmBandbreite = 3;
    s->StartX = 400;
    s->dX = 0.5;
    for (int i = 0; i < 1000; ++i)
        s->OrdinatenWerte.push_back(i * 0.001);
    s->PixelWerte = {1, 2, 3};
    s->AnzahlWerte = 1000;
    s->Peaks = {{10, "a"}, {20, "b"}, {30, "c"}};
    s->LogText = {"x = 1", "y = 2"};
    s->Farbe = 0x0000FF;
    return s;
}
} // namespace

TEST(CopySpek, WithoutValuesKeepsTheCountButNoValues)
{
    const SpekPtr src = sampleRecord();
    const SpekPtr c = CopySpek(*src, false);
    // The count stays at 1000 while the value vector is empty, so after such a copy AnzahlWerte
    // must not serve as a bound for indexing.
    EXPECT_EQ(c->AnzahlWerte, 1000);
    EXPECT_TRUE(c->OrdinatenWerte.empty());
    EXPECT_TRUE(c->PixelWerte.empty());
    EXPECT_EQ(c->Peaks, src->Peaks);
    EXPECT_EQ(c->LogText, src->LogText);
    EXPECT_EQ(c->Text1, "legend ä");
}

TEST(CopySpek, WithValuesIsADeepCopyThatKeepsThePathLength)
{
    const SpekPtr src = sampleRecord();
    const SpekPtr c = CopySpek(*src, true);
    ASSERT_EQ(c->OrdinatenWerte.size(), 1000u);
    c->OrdinatenWerte[5] = 99;
    c->Peaks[0].plabel = "changed";
    EXPECT_EQ(src->OrdinatenWerte[5], 0.005);
    EXPECT_EQ(src->Peaks[0].plabel, "a");
    EXPECT_EQ(c->PixelWerte.size(), 3u);
    EXPECT_EQ(c->Schichtdicke, 0.5);
    EXPECT_EQ(c->Bandbreite, 1);
    EXPECT_EQ(c->ExBandbreite, 2);
    EXPECT_EQ(c->EmBandbreite, 3);
    EXPECT_EQ(c->Farbe, 0x0000FFu);
}

TEST(CopySpek, OfAnEmptyLogGivesAnEmptyLog)
{
    const SpekPtr src = NewSpek();
    EXPECT_TRUE(CopySpek(*src, true)->LogText.empty());
}

TEST(FreeSpek, ReleasesAndAcceptsNull)
{
    SpekPtr s = NewSpek();
    FreeSpek(s);
    EXPECT_EQ(s, nullptr);
    FreeSpek(s);
}

TEST(StoredForm, TransmittanceIsStoredAsNegativeLog)
{
    EXPECT_NEAR(storedFromFraction(0.5), 0.30103, 1e-5);
    // The logarithm has no finite value at 0 and none below it, so both inputs give the fixed
    // value 10.
    EXPECT_EQ(storedFromFraction(0), 10.0);
    EXPECT_EQ(storedFromFraction(-0.1), 10.0);
    EXPECT_NEAR(storedFromPercent(50), 0.30103, 1e-5);
}

TEST(AxisNames, AreIndexedFromOne)
{
    EXPECT_EQ(xTypeName(4), "wavelength µm");
    EXPECT_EQ(xUnitName(5), "cm^-1");
    EXPECT_EQ(yTypeName(11), "a. u.");
    EXPECT_EQ(yTypeName(14), "");
    EXPECT_EQ(xTypeName(-1), "");
    EXPECT_EQ(methodName(-1), "--");
}
