// The excitation-series dialogs as the user meets them: opened by their commands from the
// Fluorescence/EEM tab, filled in and applied on the current spectra view.

#include "ShellFixture.h"

#include "core/Undo.h"
#include "platform/FileDialogFilter.h"
#include "processing/ExcitationSeriesDialogs.h"
#include "shell/Commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace ardeno;
using ardeno::test::record;

namespace {

// The numbers are chosen so that each value tells its spectrum and point, and a mix-up of either
// gives a different result. The dialogs are driven by a callback, which runs while the dialog is
// open and has to close it.
class ExcitationSeriesDialogs : public test::ShellFixture {
protected:
    // n spectra excited at 250, 260, ... on 380..420 nm; spectrum k is 10 k + j at point j.
    void fillSeries(int n, double emissionStart = 380)
    {
        TFrameSpectra& v = view();
        for (int k = 0; k < n; ++k) {
            std::vector<double> y;
            // The end is included, so there are 41 points: 380 to 420 with step 1. The blanks
            // below have 41 as well and match point by point.
            for (int j = 0; j <= 40; ++j)
                y.push_back(10.0 * k + j);
            v.Spektren.push_back(record(xunit::Nanometer, yunit::Intensity, emissionStart, 1, y));
            v.Spektren.back()->Wellenlaenge = 250 + 10 * k;
            v.Spektren.back()->Text1 = "s" + std::to_string(k);
            // The view's list holds the record and the chart gets a plain pointer to it, so the
            // record goes into the list first.
            v.ChartAddSpectrum(v.Spektren.back().get(), false);
        }
        // Once for the whole series, after the last curve has been added.
        v.ReCalcPlotSpectra();
    }
    std::string blankFile(int n, double emissionStart)
    {
        SpekList list;
        for (int k = 0; k < n; ++k) {
            // Blank k is flat at 1 + k, so subtracting the blank of a neighbouring spectrum would
            // be off by 1.
            list.push_back(record(xunit::Nanometer, yunit::Intensity, emissionStart, 1, std::vector<double>(41, 1.0 + k)));
            list.back()->Wellenlaenge = 250 + 10 * k;
        }
        // The start goes into the name times ten, which keeps half steps apart: 380 gives
        // blank4_3800.tqd and 380.5 gives blank4_3805.tqd. One test can use both without
        // overwriting the first.
        const std::string name = path("blank" + std::to_string(n) + "_" + std::to_string(static_cast<int>(emissionStart * 10)) + ".tqd");
        SaveTqdListFile(list, name);
        return name;
    }
    // Queues the answer for a file dialog, so it has to be called before the button that opens it
    // is clicked.
    void answerFile(const std::string& name) { prompts->fileAnswers.push_back(FileDialogAnswer{{name}, 0}); }
};

TEST_F(ExcitationSeriesDialogs, ExcitationSpectraReplaceTheSeries)
{
    create();
    fillSeries(10);
    const bool opened = runDialog<TCalcExDia>("ActionCalcExSpectra", [](TCalcExDia& d) {
        EXPECT_EQ(d.aeFromX->text(), "500");
        // The limits are entered the wrong way round on purpose. They are put in order: the first
        // new spectrum is for 400, and the remembered start is 400 too.
        d.aeFromX->setText("405");
        d.aeToX->setText("400");
        d.aeStepWidth->setText("5");
        // With this box checked the ten originals go, so only the two new spectra for 400 and 405
        // are left.
        d.aocb_OrgLoeschen->setChecked(true);
        d.OKBtn->click();
    });
    ASSERT_TRUE(opened);
    TFrameSpectra& v = view();
    ASSERT_EQ(v.Spektren.size(), 2u);
    EXPECT_EQ(v.SpectraChart->seriesCount(), 2);
    EXPECT_EQ(v.Spektren[0]->Text3.str(), "400");
    // Each new spectrum has one point per excitation wavelength: 10 points, starting at 250.
    EXPECT_EQ(v.Spektren[0]->AnzahlWerte, 10);
    EXPECT_DOUBLE_EQ(v.Spektren[0]->StartX, 250);
    // Point 2 is the excitation at 270 nm. Emission at 405 nm is point 405 - 380 = 25 of that
    // spectrum, so the value is 10 * 2 + 25 = 45.
    EXPECT_DOUBLE_EQ(v.Spektren[1]->OrdinatenWerte[2], 45); // spectrum 2 at 405 nm
    EXPECT_EQ(CalcExSettings().from, 400);
    ASSERT_FALSE(v.UndoContainer->Items().empty());
    EXPECT_EQ(v.UndoContainer->Items().back().name, "calc. excitation spectra");
}

TEST_F(ExcitationSeriesDialogs, ExcitationSpectraRefuseWhatCannotBeComputed)
{
    create();
    fillSeries(3);
    const struct {
        const char* from;
        const char* to;
        // Two kinds of bad input: numbers that can be read but not used, such as a step of 0,
        // which would never reach the end, and text that is no number, which has a message of its
        // own.
        const char* step;
        std::string message;
    } cases[] = {{"100", "2101", "5", NumbersWrongText},
                 {"400", "410", "0", NumbersWrongText},
                 {"400", "410", "x", "'x' is not a valid integer value"}};
    for (const auto& c : cases) {
        // Exactly one message is expected per case, so those of the case before are removed.
        prompts->shown.clear();
        runDialog<TCalcExDia>("ActionCalcExSpectra", [&c](TCalcExDia& d) {
            d.aeFromX->setText(c.from);
            d.aeToX->setText(c.to);
            d.aeStepWidth->setText(c.step);
            d.OKBtn->click();
        });
        EXPECT_EQ(view().Spektren.size(), 3u) << c.step;
        ASSERT_EQ(prompts->shown.size(), 1u) << c.step;
        EXPECT_EQ(prompts->shown[0], c.message);
        // A refused input must not leave an undo step either, as it would take back nothing.
        EXPECT_TRUE(view().UndoContainer->Items().empty());
    }
    // A spectrum without excitation wavelength: only the message, no dialog.
    view().Spektren[1]->Wellenlaenge = -1;
    prompts->shown.clear();
    // The callback is not expected to run. It rejects the dialog so that a failing test ends
    // instead of waiting for input.
    EXPECT_FALSE(runDialog<TCalcExDia>("ActionCalcExSpectra", [](TCalcExDia& d) { d.reject(); }));
    EXPECT_EQ(prompts->shown, std::vector<std::string>{ExWavelengthsFirstText});
}

TEST_F(ExcitationSeriesDialogs, AMatchingBlankIsSubtractedSpectrumBySpectrum)
{
    create();
    fillSeries(4);
    // Queued before the dialog opens, because Load asks for the file while the callback is
    // running.
    answerFile(blankFile(4, 380));
    ASSERT_TRUE(runDialog<TSubtractEEMDia>("ActionBlankEEMSubtract", [](TSubtractEEMDia& d) {
        // The labels are worked out from the four spectra: excitation from 250 to 250 + 3 * 10 =
        // 280, emission in steps of 1.
        EXPECT_EQ(d.LEXStart->text(), "250");
        EXPECT_EQ(d.LEXEnd->text(), "280");
        EXPECT_EQ(d.LEXStep->text(), "10");
        EXPECT_EQ(d.LEMStep->text(), "1.00");
        EXPECT_EQ(d.Lspecnumber->text(), "4");
        d.LoadButton->click();
        EXPECT_TRUE(d.blank_ok);
        EXPECT_EQ(d.OKLabel->text(), "Blank data: match!");
        d.OKBtn->click();
    }));
    TFrameSpectra& v = view();
    ASSERT_EQ(v.Spektren.size(), 4u);
    EXPECT_EQ(v.SpectraChart->seriesCount(), 4);
    // Spectrum 2 has 10 * 2 + 5 = 25 at point 5 and its blank is 1 + 2 = 3, which leaves 22.
    EXPECT_DOUBLE_EQ(v.Spektren[2]->OrdinatenWerte[5], 20 + 5 - 3);
    EXPECT_EQ(v.Spektren[2]->Text1.str(), "s2, blank subtracted");
    EXPECT_EQ(v.UndoContainer->Items().back().name, "subtract Blank EEM");
}

TEST_F(ExcitationSeriesDialogs, AMismatchingOrCancelledBlankLeavesTheViewAsItWas)
{
    create();
    fillSeries(4);
    // A copy, taken from the last spectrum, to compare with after both dialogs have been
    // cancelled.
    const std::vector<double> before = view().Spektren[3]->OrdinatenWerte;
    // Emission start 0.5 nm off: rejected, Apply disabled.
    answerFile(blankFile(4, 380.5));
    runDialog<TSubtractEEMDia>("ActionBlankEEMSubtract", [](TSubtractEEMDia& d) {
        d.LoadButton->click();
        EXPECT_FALSE(d.blank_ok);
        EXPECT_FALSE(d.OKBtn->isEnabled());
        EXPECT_EQ(d.OKLabel->text(), "Blank data: mismatch!");
        // A rejected blank is dropped at once, so it can't be applied later.
        EXPECT_TRUE(d.blankSpectra().empty());
        d.CancelBtn->click();
    });
    // The list has not been cleared in this test, so this also shows that opening and cancelling
    // the dialog say nothing more.
    EXPECT_EQ(prompts->shown, std::vector<std::string>{BlankMismatchText});
    // A match, then Cancel: nothing changes.
    answerFile(blankFile(4, 380));
    runDialog<TSubtractEEMDia>("ActionBlankEEMSubtract", [](TSubtractEEMDia& d) {
        d.LoadButton->click();
        EXPECT_TRUE(d.blank_ok);
        d.CancelBtn->click();
    });
    EXPECT_EQ(view().Spektren.size(), 4u);
    EXPECT_EQ(view().Spektren[3]->OrdinatenWerte, before);
    // Loading a matching blank is not yet a change: no snapshot may exist until it is applied.
    EXPECT_TRUE(view().UndoContainer->Items().empty());

    // Two spectra are not an EEM: Apply stays disabled and says so.
    view().RemoveSpectrum(3);
    // Removed from the back, so index 2 still means the third spectrum after the fourth has gone.
    view().RemoveSpectrum(2);
    prompts->shown.clear();
    runDialog<TSubtractEEMDia>("ActionBlankEEMSubtract", [](TSubtractEEMDia& d) {
        // The dialog opens even for unsuitable data, unlike the one for excitation spectra, so the
        // callback does run and has to close it.
        EXPECT_FALSE(d.OKBtn->isEnabled());
        d.reject();
    });
    EXPECT_EQ(prompts->shown, std::vector<std::string>{NotEEMDataText});
}

TEST_F(ExcitationSeriesDialogs, TheOpenFilterNamesTheEditionsOwnFiles)
{
    // The filter depends only on the edition passed in, so no window is made in this test.
    EXPECT_NE(TSubtractEEMDia::openFilter(edition::None).find("(*.tqd)|*.TQD"), std::string::npos);
    const std::string tamsorin = TSubtractEEMDia::openFilter(edition::Tamsorin);
    // Checked both ways: the other edition lists its own file type and must not offer the .tqd
    // entry.
    EXPECT_EQ(tamsorin.find("(*.tqd)|*.TQD"), std::string::npos);
    EXPECT_NE(tamsorin.find("(*.qel)|*.QEL"), std::string::npos);
    // The file dialog gets it in its own form, one entry per description.
    const QStringList entries = pipeFilterToQt(TSubtractEEMDia::openFilter(edition::None)).split(";;");
    // The pipe form alternates descriptions and patterns, while Qt separates whole entries by two
    // semicolons. The count is asserted first because entries 0 and 7 are read by index.
    ASSERT_EQ(entries.size(), 11);
    EXPECT_TRUE(entries[0].startsWith("all spectral multi file types (*.*) (*.csv *.ngs")) << entries[0].toStdString();
    // The description already ends in (*.tqd), and the converted entry must end with that pattern
    // in lower case.
    EXPECT_TRUE(entries[7].endsWith("binary files  (*.tqd)")) << entries[7].toStdString();
}

} // namespace
