// The spectrum properties dialog on a view: what it shows, what it writes back and when,
// and how it copes with the view's list changing under it.

#include "view/ColorPaletteDialog.h"
#include "view/SpectraFrame.h"
#include "view/SpectraPropertiesDialog.h"

#include "core/CoreSettings.h"
#include "core/Options.h"
#include "platform/Colors.h"
#include "platform/chart/Chart.h"
#include "support/Records.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace ardeno;

namespace {

bool hasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// rfind with position 0 can only match at the start, so this is a starts-with test that does not
// search the rest of the line.
bool hasLineStarting(const std::vector<std::string>& lines, const std::string& start)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

TEST(SpectrumInformation, LinesFollowTheRecord)
{
    // Five points from 100 in steps of 2.5 end at 100 + 4 x 2.5 = 110, the end wavenumber expected
    // below.
    SpekPtr raman = test::record(xunit::RamanShift, yunit::Counts, 100, 2.5, {1, 2, 3, 4, 5});
    raman->DateiName = "/data/run 1/sample.spc";
    raman->Methode = method::Raman;
    raman->Wellenlaenge = 785;
    raman->Text1 = "sample";
    raman->LogText = {"x = 1", "averages = 16", "last = 2"};
    const std::vector<std::string> l = spectrumInformationLines(*raman);
    EXPECT_EQ(l[0], "filename:\tsample.spc");
    EXPECT_EQ(l[1], "filepath:\t/data/run 1/");
    EXPECT_EQ(l[2], "Date:\t\t--");
    EXPECT_EQ(l[3], "description:\tsample");
    EXPECT_EQ(l[7], "method:\tRaman");
    EXPECT_EQ(l[8], std::string(55, '-'));
    EXPECT_TRUE(hasLine(l, "laser wavelength:\t785.0000 nm"));
    EXPECT_FALSE(hasLineStarting(l, "absorption path length:")) << "no path length for Raman";
    EXPECT_TRUE(hasLine(l, "averages:\t16"));
    EXPECT_TRUE(hasLine(l, "x axis type:\tRaman Shift [1/cm]"));
    EXPECT_TRUE(hasLine(l, "y axis type:\tcounts"));
    EXPECT_TRUE(hasLine(l, "start wavenumber:\t100.00 cm^-1"));
    EXPECT_TRUE(hasLine(l, "end wavenumber:\t110.00 cm^-1"));
    EXPECT_TRUE(hasLine(l, "step width:\t2.5000 cm^-1"));
    EXPECT_EQ(l.back(), "data points\t5");

    SpekPtr uv = test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {1, 2});
    uv->Methode = method::UvVis;
    uv->Wellenlaenge = 532.5;
    uv->Konzentration = 0.25;
    // With a temperature of -1 the line is left out instead of showing the number.
    uv->Temperatur = -1;
    uv->Zeit = 12.345678;
    const std::vector<std::string> m = spectrumInformationLines(*uv);
    EXPECT_TRUE(hasLine(m, "absorption path length:\t1 cm"));
    EXPECT_TRUE(hasLine(m, "wavelength:\t532.50 nm"));
    EXPECT_TRUE(hasLine(m, "concentration:\t0.25 mol/l"));
    EXPECT_TRUE(hasLine(m, "time stamp:\t12.346 seconds"));
    EXPECT_FALSE(hasLineStarting(m, "temperature:"));
    EXPECT_FALSE(hasLineStarting(m, "averages:")) << "two log lines are too few";
}

struct PropertiesDialog : ::testing::Test {
    // Declared before the view, so it is in place before the view exists and is destroyed after
    // it.
    test::ScopedPrompts prompts;
    std::unique_ptr<TFrameSpectra> view;

    void SetUp() override
    {
        initCoreSettings();
        options() = ProgramOptions{};
        view = std::make_unique<TFrameSpectra>();
        view->resize(640, 480);
        view->InitialConfigure();
    }
    // The colour hook is shared by the whole process; left set, it would answer for later tests
    // too.
    void TearDown() override { colorQuery() = nullptr; }
    void fill(int n)
    {
        for (int i = 0; i < n; ++i) {
            view->Spektren.push_back(test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {0, 1, 2}));
            view->Spektren.back()->Text1 = ("s" + std::to_string(i)).c_str();
            view->ChartAddSpectrum(view->Spektren.back().get(), false);
        }
        view->ReCalcPlotSpectra();
    }
    // The reference goes straight to a record held by the list, so it must not be kept across a
    // call that removes that record.
    Spek_Type& spek(int k) { return *view->Spektren[static_cast<std::size_t>(k)]; }
    platform::chart::LineSeries& series(int k) { return *view->SpectraChart->series(k); }
};

TEST_F(PropertiesDialog, ViewingDoesNotChangeTheRecordAndEditsAreWrittenBack)
{
    fill(2);
    // The field shows this value rounded to 0.12346, which makes an unwanted write-back visible as
    // lost digits.
    spek(0).Konzentration = 0.123456789;
    spek(0).Temperatur = -1;
    spek(0).Wellenlaenge = 0;
    {
        TSpectraProperties dia(*view);
        EXPECT_EQ(dia.aocbSpectra_List->count(), 2);
        EXPECT_EQ(dia.aeSpectrum_Conc->text(), "0.12346");
        EXPECT_EQ(dia.aeSpectrum_Temp->text(), "");
        EXPECT_EQ(dia.aeSpectrum_Wavelength->text(), "");
        EXPECT_EQ(series(0).penWidth, view->GlobalLineWidth + 2) << "highlighted";
        // Changing the entry writes the old one back. The concentration keeps its last digit
        // because only an edited field is stored. The temperature is taken from its field even
        // without an edit, so the empty field turns -1 into 0.
        dia.SelectEntry(1);
        EXPECT_EQ(series(0).penWidth, view->normalPenWidth(spek(0)));
        EXPECT_EQ(spek(0).Konzentration, 0.123456789) << "only an edited concentration is stored";
        EXPECT_EQ(spek(0).Temperatur, 0) << "an empty field reads 0";

        dia.aeSpectrum_Conc->clear();
        // Typed through key events because QLineEdit treats setText as a change by the program: it
        // clears the modified flag and sends no textEdited.
        QTest::keyClicks(dia.aeSpectrum_Conc, "0.5");
        dia.aeSpectrumLegende->setText("renamed");
        dia.aosSpectrum_LineWidth->setCurrentIndex(2);
        // setCurrentIndex does not send activated, which Qt reserves for a choice by the user, so
        // the test sends it. Index 2 stands for width 3.
        emit dia.aosSpectrum_LineWidth->activated(2);
        dia.btnClose->click();
    }
    EXPECT_EQ(spek(1).Konzentration, 0.5);
    EXPECT_EQ(spek(1).Text1.str(), "renamed");
    EXPECT_EQ(series(1).title, "renamed");
    EXPECT_EQ(spek(1).Liniendicke, 3);
    EXPECT_EQ(series(1).penWidth, view->GlobalLineWidth + 2);
}

TEST_F(PropertiesDialog, CalculateGivesMolPerLitreOnlyFromThreePositiveValues)
{
    fill(1);
    TSpectraProperties dia(*view);
    struct Case {
        const char *molWeight, *sampleMg, *volumeMl, *shown;
    };
    // The result is mg / (weight x ml), since the two factors of 1000 cancel: 10 / (100 x 100) =
    // 0.001 and 584.4 / (58.44 x 1000) = 0.01. A zero or empty field leaves the concentration as
    // it was. The cases share one dialog, so their order matters.
    const Case cases[] = {
        {"100", "10", "100", "0.001"},
        {"0", "10", "100", "0.001"}, // unchanged from the case before
        {"250", "5", "", "0.001"},
        {"250", "5", "20", "0.001"},
        {"58.44", "584.4", "1000", "0.01"},
    };
    for (const Case& c : cases) {
        dia.aeMolWeight->setText(c.molWeight);
        dia.aeSampleWeight->setText(c.sampleMg);
        dia.aeSolventVolume->setText(c.volumeMl);
        dia.btnCalculate->click();
        EXPECT_EQ(dia.aeSpectrum_Conc->text(), c.shown) << c.molWeight << " " << c.sampleMg << " " << c.volumeMl;
    }
    // Closing must store the calculated value although nobody typed it into the field.
    dia.done(QDialog::Accepted);
    EXPECT_NEAR(spek(0).Konzentration, 0.01, 1e-12);
}

TEST_F(PropertiesDialog, ColoursAndLineTypesReachSeriesAndRecords)
{
    fill(3);
    TSpectraProperties dia(*view);
    // Answers in place of a colour choice by the user, and has to be set before the click that
    // asks for it.
    colorQuery() = [](TColor) -> std::optional<TColor> { return 0x123456; };
    dia.aocsSpectrum_Color->click();
    EXPECT_EQ(spek(0).Farbe, 0x123456u);
    EXPECT_EQ(platform::fromQColor(series(0).color), 0x123456u);
    dia.btnSetAll->click();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(spek(k).Farbe, 0x123456u) << k;
    dia.aosSpectrum_LineType->setCurrentIndex(1);
    emit dia.aosSpectrum_LineType->activated(1);
    EXPECT_EQ(spek(0).LinienArt, static_cast<std::uint8_t>(PenStyle::Dash));
    EXPECT_EQ(series(0).penStyle, Qt::DashLine);
    EXPECT_TRUE(series(0).drawAllPoints);
}

TEST_F(PropertiesDialog, WhileFlippingTheSelectorListsTheWindow)
{
    fill(30);
    // Spectra 11..25 shown: the series of the window, as the view draws it.
    view->SpectraChart->clearSeries();
    view->AutomaticPeaks.clear();
    view->Flipping = true;
    // The numbers 11 to 25 count from 1 and include both ends, so they cover indexes 10 to 24: 15
    // entries, the first being s10.
    view->FlipStart = 11;
    view->FlipEnd = 25;
    for (int k = 10; k < 25; ++k)
        view->ChartAddSpectrum(view->Spektren[static_cast<std::size_t>(k)].get(), true);
    TSpectraProperties dia(*view);
    EXPECT_EQ(dia.windowTitle(), "spectrum properties (only current spectra)");
    EXPECT_EQ(dia.aocbSpectra_List->count(), 15);
    EXPECT_EQ(dia.aeSpectrumLegende->text(), "s10");
    // SelectSpectrum takes an index into the whole list. The window starts at index 10, so the
    // selector entry is 20 - 10 = 10.
    dia.SelectSpectrum(20);
    EXPECT_EQ(dia.aocbSpectra_List->currentIndex(), 10);
    EXPECT_EQ(dia.Spektrum, &spek(20));
    dia.done(QDialog::Accepted);
}

TEST_F(PropertiesDialog, ARemovedRecordIsNeverWrittenAndTheSelectorFollowsTheList)
{
    fill(3);
    TSpectraProperties dia(*view);
    dia.SelectEntry(2);
    dia.aeSpectrumLegende->setText("edited after removal");
    dia.amSpec_LogText->setPlainText("new log");
    // The shown record goes (Remove Last) while the window is open.
    view->RemoveSpectrum(2);
    // checkList has to notice that the shown record is gone and drop the pending edits without
    // writing them. The last record left, s1, is shown instead, with its own legend.
    dia.checkList();
    EXPECT_EQ(dia.aocbSpectra_List->count(), 2);
    ASSERT_NE(dia.Spektrum, nullptr);
    EXPECT_EQ(dia.Spektrum, &spek(1));
    EXPECT_EQ(dia.aeSpectrumLegende->text(), "s1");
    // Another order: the record shown keeps being shown at its new entry.
    std::swap(view->Spektren[0], view->Spektren[1]);
    // The shown record is followed by identity, not by entry number: s1 was entry 1 and is now
    // entry 0.
    dia.checkList();
    EXPECT_EQ(dia.aocbSpectra_List->currentIndex(), 0);
    EXPECT_EQ(dia.aocbSpectra_List->itemText(0), "s1");
    // Every record goes, then the view.
    view->RemoveAllSpectra();
    dia.checkList();
    EXPECT_EQ(dia.aocbSpectra_List->count(), 0);
    EXPECT_EQ(dia.Spektrum, nullptr);
    // The dialog outlives the view here. With no record shown, done must neither write the legend
    // nor touch the view.
    view.reset();
    dia.aeSpectrumLegende->setText("nothing to write to");
    dia.done(QDialog::Accepted);
}

} // namespace
