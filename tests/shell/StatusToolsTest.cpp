// The tool bars under the ribbon: peak labels (F4), the spectroscope and flipping through
// spectra, driven as the user does.

#include "ShellFixture.h"

#include "core/Statistics.h"
#include "platform/ribbon/Ribbon.h"
#include "shell/Commands.h"
#include "shell/StatusTools.h"
#include "view/AwSlider.h"
#include "view/PeakLabels.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <fstream>

using namespace ardeno;

namespace {

class StatusTools : public test::ShellFixture {
protected:
    QAction* action(const char* id) { return ActionDataModule1()->action(id); }
    // Asks whether the widget would be visible with the main window shown, so the answer depends
    // on the bars' own state and not on the screen.
    bool shown(QWidget* w) { return w->isVisibleTo(win.get()); }
    // Both ends count from 1 and belong to the window: {1, 5} shows five spectra, s0 to s4.
    std::pair<int, int> window() const { return {win->CurrentSpectraFrame->FlipStart, win->CurrentSpectraFrame->FlipEnd}; }
};

// Switches the labels on and off with the key, then tries the command on a view without spectra.
TEST_F(StatusTools, F4ShowsThePeakLabelsWithTheirBarAndHidesThemAgain)
{
    TMainWin& w = createShown();
    fill(view(), 2);
    key(Qt::Key_F4);
    EXPECT_TRUE(view().PeakLabels_an);
    EXPECT_TRUE(shown(w.aosbPeakLabels));
    EXPECT_TRUE(action("ActionPeakLabels")->isChecked());
    EXPECT_EQ(w.aocbPeakSpectra_List->count(), 2);
    EXPECT_FALSE(view().SpectraChart->series(0)->markTexts.empty()) << "the labelled spectrum shows its peaks";

    // "x only": the tolerance is hidden and the spectrum selector is wide.
    w.aocb_LabelType->setCurrentIndex(1);
    EXPECT_EQ(options().Plot_Peaklabels_Labeltype, 1);
    EXPECT_FALSE(shown(w.asePosTolerance));
    EXPECT_EQ(w.aocbPeakSpectra_List->width(), 240);
    // With all spectra labelled there is nothing to choose, so the selector is disabled and the
    // second curve gets marks as well.
    w.aocb_PeakAllSpectra->setChecked(true);
    EXPECT_FALSE(w.aocbPeakSpectra_List->isEnabled());
    EXPECT_FALSE(view().SpectraChart->series(1)->markTexts.empty());

    key(Qt::Key_F4);
    EXPECT_FALSE(view().PeakLabels_an);
    EXPECT_FALSE(shown(w.aosbPeakLabels));
    EXPECT_TRUE(view().SpectraChart->series(0)->markTexts.empty());
    EXPECT_TRUE(view().Zoomed) << "the next Zoom Reset drops the labels' headroom";

    // A view without spectra: the command does not run, the toggle springs back.
    w.CreateViewPage(ViewKind::Spectra);
    action("ActionPeakLabels")->trigger();
    EXPECT_FALSE(action("ActionPeakLabels")->isChecked());
    EXPECT_FALSE(view().PeakLabels_an);
}

TEST_F(StatusTools, ACustomLabelListIsOfferedAndLoaded)
{
    resetCustomLabelNames();
    {
        // The inner block closes the stream, so the rows are in the file before the window is
        // created and offers the list.
        std::ofstream list(coreSettings().DataFolder + "Lines_labels.csv");
        // The first row is the heading. "656.3,H,alpha" becomes position 656.3 with the label "H -
        // alpha", and "1,abc" is too short to be taken.
        list << "position,label\n656.3,H,alpha\n1,abc\n";
    }
    TMainWin& w = createShown();
    fill(view(), 1);
    key(Qt::Key_F4);
    const int lines = w.aocb_LabelType->findText("Lines");
    // Indices 0 to 2 are the built-in types. findText returns -1 for a missing entry, which fails
    // here too.
    ASSERT_GE(lines, 3) << "after x + y, x only and y only";
    w.aocb_LabelType->setCurrentIndex(lines);
    ASSERT_EQ(customPeakList().size(), 1u) << "a line of 5 characters is skipped";
    EXPECT_EQ(customPeakList()[0].position, 656.3);
    EXPECT_EQ(customPeakList()[0].plabel, "H - alpha");
    EXPECT_TRUE(shown(w.asePosTolerance));
    // The tolerance field is shown for this type, so the selector has its narrow width, against
    // 240 for "x only".
    EXPECT_EQ(w.aocbPeakSpectra_List->width(), 150);
    // The file is removed and the names are reset again, so the list does not stay behind for
    // later tests.
    QFile::remove(QString::fromStdString(coreSettings().DataFolder + "Lines_labels.csv"));
    resetCustomLabelNames();
}

// One button opens and closes the row. The bar grows from 40 to 62 to make room for it, and
// closing also clears the typed text.
TEST_F(StatusTools, TheManualLabelRowOpensUnderTheBar)
{
    TMainWin& w = createShown();
    fill(view(), 1);
    key(Qt::Key_F4);
    w.agbManualPeakLabels->click();
    EXPECT_TRUE(shown(w.atbManualPeakLabels));
    EXPECT_EQ(w.aosbPeakLabels->height(), 62);
    EXPECT_TRUE(view().ManualLabels);
    w.aeManualLabelText->setText("typed");
    w.agbManualPeakLabels->click();
    EXPECT_FALSE(shown(w.atbManualPeakLabels));
    EXPECT_EQ(w.aosbPeakLabels->height(), 40);
    EXPECT_FALSE(view().ManualLabels);
    EXPECT_TRUE(w.aeManualLabelText->text().isEmpty());
}

TEST_F(StatusTools, FlippingJumpsAndItsIntervalField)
{
    TMainWin& w = createShown();
    fill(view(), 20);
    // The interval is set before flipping starts, because the first window is sized from it.
    options().Plot_FlipThrough_Interval = 5;
    action("ActionFlipThroughSpectra")->trigger();
    ASSERT_TRUE(view().Flipping);
    EXPECT_TRUE(shown(w.aosbFlipping));
    EXPECT_TRUE(action("ActionFlipThroughSpectra")->isChecked());
    EXPECT_EQ(window(), std::make_pair(1, 5));
    EXPECT_EQ(view().SpectraChart->seriesCount(), 5);
    EXPECT_EQ(w.aseFlipInterval->value(), 5);

    // Jump left from 1..5 stays at the first spectrum.
    w.agbJumpLeft->click();
    EXPECT_EQ(window(), std::make_pair(1, 5));
    for (int i = 0; i < 2; ++i)
        w.agbJumpRight->click();
    // Two jumps of 5 move the start from 1 to 6 to 11.
    EXPECT_EQ(window(), std::make_pair(11, 15));
    w.agbJumpRight->click();
    EXPECT_EQ(window(), std::make_pair(16, 20));
    w.agbJumpRight->click();
    EXPECT_EQ(window(), std::make_pair(16, 20)) << "the upper thumb stays at the last spectrum";
    // Position 16 counts from 1 and the titles from 0, so the first curve drawn is s15.
    EXPECT_EQ(view().SpectraChart->series(0)->title, "s15");

    // Set from code the interval changes nothing; typed into the field it does.
    w.aseFlipInterval->setValue(3);
    EXPECT_EQ(window(), std::make_pair(16, 20));
    // The field counts as typed into only while it has the focus; processing the events lets the
    // focus change arrive before InFlipInterval is checked.
    w.aseFlipInterval->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(w.InFlipInterval);
    w.aseFlipInterval->setValue(4);
    EXPECT_EQ(options().Plot_FlipThrough_Interval, 4);
    // The start stays and the end follows from the interval: 16 + 4 - 1 = 19.
    EXPECT_EQ(window(), std::make_pair(16, 19));

    // Off: every spectrum is drawn again.
    action("ActionFlipThroughSpectra")->trigger();
    EXPECT_FALSE(view().Flipping);
    EXPECT_FALSE(shown(w.aosbFlipping));
    EXPECT_EQ(view().SpectraChart->seriesCount(), 20);
}

TEST_F(StatusTools, FlippingNeedsMoreSpectraThanTheWindowShows)
{
    createShown();
    fill(view(), 5);
    // As many spectra as the interval is not enough: 5 with an interval of 5 gives the message and
    // no flipping.
    options().Plot_FlipThrough_Interval = 5;
    action("ActionFlipThroughSpectra")->trigger();
    EXPECT_FALSE(view().Flipping);
    EXPECT_FALSE(action("ActionFlipThroughSpectra")->isChecked());
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], FlippingNotPossibleText);
}

TEST_F(StatusTools, TheSpectroscopePictureFollowsTheViewAndCanBeCopiedAndSaved)
{
    TMainWin& w = createShown();
    fill(view(), 2);
    // The flag is set directly, and SetRibbons then brings the bars and the picture in line with
    // it.
    view().SpectroscopeView_an = true;
    w.SetRibbons();
    ASSERT_TRUE(shown(w.SpectroscopeBar));
    ASSERT_TRUE(shown(w.SpectroscopeImageBar));
    EXPECT_EQ(w.aocbSpectraListSV->count(), 2);
    ASSERT_FALSE(w.SpectroscopeBitmap.isNull());
    const QImage plain = w.SpectroscopeBitmap;
    // The picture takes nine tenths of the bar, rounded to a whole pixel: a bar of 801 gives
    // 720.9, so 721.
    EXPECT_EQ(plain.width(), int(std::nearbyint(0.9 * w.SpectroscopeImageBar->width())));

    // Aligned to a plot whose x axis runs from red to violet: drawn reversed.
    view().SpectraChart->bottomAxis().setMinMax(300, 800);
    view().Achsen.XAchse_userinverted = true;
    view().Setachsen();
    view().SpectraChart->updateCache();
    w.acb_Alignment->setCurrentIndex(1);
    const QImage aligned = w.SpectroscopeBitmap;
    // Both samples lie two pixels in from their edge; in a picture 100 wide they are columns 2 and
    // 97.
    const QColor left = aligned.pixelColor(2, aligned.height() / 2);
    const QColor right = aligned.pixelColor(aligned.width() - 3, aligned.height() / 2);
    EXPECT_GT(left.red(), left.blue()) << "red at the left";
    EXPECT_GT(right.blue(), right.green()) << "violet at the right";

    w.RainbowCopyButton->click();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), aligned.size());
    // The name is given without an extension, yet the file is read back as strip.bmp, so saving
    // has to add it.
    prompts->fileAnswers = {{{path("strip")}, 0}};
    w.RainbowSaveButton->click();
    ASSERT_EQ(prompts->fileDialogs.size(), 1u);
    EXPECT_EQ(prompts->fileDialogs[0].filter, "Windows Bitmap  (*.bmp)");
    EXPECT_EQ(QImage(QString::fromStdString(path("strip.bmp"))).size(), aligned.size());
}

// Starts from 500 nm each time: type 2 gives 1e7 / 500 = 20000, type 3 about 2.4797 and type 4
// gives 500 / 1000 = 0.5. Types 5 and 8 have no conversion and return an empty optional.
TEST(StatusToolsUnits, AWavelengthInEachDisplayUnit)
{
    const struct {
        int xTyp;
        std::optional<double> value;
    } cases[] = {{1, 500.0}, {2, 20000.0}, {3, 1e7 / (500 * 8065.5409)}, {4, 0.5}, {5, std::nullopt},
                 {7, 599.584916}, {8, std::nullopt}};
    for (const auto& c : cases) {
        const std::optional<double> v = nmInDisplayUnit(500, c.xTyp);
        // Once both sides agree on having a value, testing v alone is enough before both are read.
        ASSERT_EQ(v.has_value(), c.value.has_value()) << c.xTyp;
        if (v) {
            EXPECT_NEAR(*v, *c.value, 1e-6) << c.xTyp;
        }
    }
}

} // namespace
