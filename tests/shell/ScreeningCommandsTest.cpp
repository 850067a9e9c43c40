/*
 * Drives the screening switch and the screening settings dialog through the shell's actions, as a
 * user would. Choices for file and yes/no prompts are queued in prompts before the click that
 * needs them, and messages are read back from prompts->shown. Results are checked in three places:
 * the dialog's widgets, the written .tqss file and the shared values behind screeningValues(),
 * which change on Apply and not on Save or Close. Those values outlive a test, so the fixture
 * resets them on both sides of it.
 */
#include "shell/Commands.h"

#include "acquisition/AcquisitionFrame.h"
#include "acquisition/Measurement.h"
#include "core/Bytes.h"
#include "core/CoreSettings.h"
#include "core/FileIO.h"
#include "core/Screening.h"
#include "core/Utils.h"
#include "database/ScreeningDia.h"
#include "platform/grid/StringGrid.h"
#include "platform/ribbon/Ribbon.h"

#include "ShellFixture.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>

using namespace ardeno;
using namespace ardeno::test;

namespace {

class ScreeningCommands : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ResetScreeningValues();
    }
    void TearDown() override
    {
        ShellFixture::TearDown();
        ResetScreeningValues();
    }
    bool run(const char* id) { return ActionDataModule1()->execute(id); }
    // Runs the settings command with the dialog handled by steps.
    void withDialog(const std::function<void(TScreeningDia&)>& steps)
    {
        // Stays false when the dialog never opened or the callback gave up early, so the check
        // after run() reports a dialog that was not handled.
        bool ran = false;
        // The zero timer waits for an event loop, and the next one to spin is the dialog's own
        // modal loop inside run(). It must be queued first, because run() comes back after the
        // dialog has closed; that also keeps the locals captured by reference alive.
        QTimer::singleShot(0, [&] {
            auto* dia = qobject_cast<TScreeningDia*>(QApplication::activeModalWidget());
            ASSERT_NE(dia, nullptr);
            steps(*dia);
            // A failed ASSERT inside steps returns from steps alone, so control still gets here
            // and Close is clicked. Otherwise the modal loop would hold the test up.
            ran = true;
            dia->findChild<QPushButton*>("ambClose")->click();
        });
        run("ActionAcqPPScreeningSettings");
        EXPECT_TRUE(ran);
    }
    static void click(TScreeningDia& d, const char* button) { d.findChild<QPushButton*>(button)->click(); }
};

TEST_F(ScreeningCommands, HiddenUnlessScreeningIsOffered)
{
    create();
    EXPECT_FALSE(ActionDataModule1()->action("ActionAcqPPScreening")->isVisible());
    EXPECT_FALSE(ActionDataModule1()->action("ActionAcqPPScreeningSettings")->isVisible());
}

TEST_F(ScreeningCommands, SettingsAreSavedLoadedAndAppliedFromTheAcquireTab)
{
    coreSettings().ScreeningAvailable = true;
    create();
    QAction* screening = ActionDataModule1()->action("ActionAcqPPScreening");
    ASSERT_TRUE(screening->isVisible());
    ASSERT_TRUE(win->ribbonPage("atpAcquire")->findChild<QToolButton*>("agbAcqPPScreen"));
    ASSERT_NE(connectAseq(*win), nullptr);

    // Three criteria typed in and saved: the file holds ten rows. Close applies nothing.
    withDialog([&](TScreeningDia& d) {
        EXPECT_EQ(d.asePeakSchwelle->value(), 1.0);
        EXPECT_EQ(d.aeUndesiredName->text(), "artificial");
        platform::StringGrid& g = *d.asgScreeningPeaks;
        const char* rows[3][8] = {{"450", "2", "1", "9", "", "present", "green", "first"},
                                  {"520", "3", "1", "9", "5", "absent", "red", "second"},
                                  {"600", "1", "0.5", "4", "", "", "green", ""}};
        // Cells are addressed column first, and the criteria begin at grid row 2. Column 0 is the
        // position, 1 the tolerance, 2 the smallest width, 4 the individual threshold, 5 the peak
        // type and 6 the colour that decides Desired.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 8; ++c)
                g.setCell(c, 2 + r, rows[r][c]);
        d.aseNoiseFloor->setValue(250);
        d.aeDesiredName->setText("genuine");
        prompts->fileAnswers.push_back({{path("criteria")}, 0});
        click(d, "ambSaveSettings");
    });
    // The dialog had 250 as noise floor and three criteria, yet the shared values still hold the
    // empty list and 100.
    EXPECT_TRUE(screeningValues().ScreeningPeakList.empty());
    EXPECT_EQ(screeningValues().ScreeningNoiseFloor, 100);
    const std::vector<std::uint8_t> bytes = readWholeFile(path("criteria.tqss"));
    {
        ByteReader in(bytes);
        ScreeningFile f;
        ASSERT_TRUE(ReadScreeningSettings(in, f));
        ASSERT_EQ(f.rows.size(), 10u);
        EXPECT_EQ(std::count_if(f.rows.begin(), f.rows.end(), [](const auto& k) { return k.Position > 0; }), 3);
    }

    // Loaded into a new dialog and applied: exactly the three rows, in their order.
    withDialog([&](TScreeningDia& d) {
        prompts->fileAnswers.push_back({{path("criteria.tqss")}, 0});
        click(d, "ambLoadSettings");
        EXPECT_EQ(d.aseNoiseFloor->value(), 250);
        EXPECT_EQ(d.asgScreeningPeaks->cell(7, 3), "second");
        // The three criteria fill rows 2 to 4, so row 5 is the first of the blank rows that came
        // back from the file.
        EXPECT_TRUE(d.asgScreeningPeaks->cell(0, 5).isEmpty());
        click(d, "ambApply");
    });
    const auto& list = screeningValues().ScreeningPeakList;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].peaktype, peaktype::Present);
    EXPECT_TRUE(list[0].Desired);
    // An empty threshold cell is stored as -1, while the second row's 5 is taken as typed.
    EXPECT_EQ(list[0].indiv_threshold, -1.0);
    EXPECT_EQ(list[1].indiv_threshold, 5.0);
    EXPECT_FALSE(list[1].Desired);
    EXPECT_EQ(list[2].peaktype, peaktype::Plain);
    EXPECT_EQ(list[2].FHHM_min, 0.5);
    EXPECT_EQ(screeningValues().ScreeningDesiredName, "genuine");

    // A cell that is not a number is named and nothing changes; a row without a position is
    // skipped.
    withDialog([&](TScreeningDia& d) {
        EXPECT_EQ(d.asgScreeningPeaks->cell(0, 4), "600");
        d.asgScreeningPeaks->setCell(0, 4, "");
        // Grid row 2 is the first criterion, hence "Criterion 1" in the message. Row 4 loses its
        // position in the same go, but the list keeps its three entries until Apply succeeds.
        d.asgScreeningPeaks->setCell(1, 2, "two");
        prompts->shown.clear();
        click(d, "ambApply");
        ASSERT_EQ(prompts->shown.size(), 1u);
        EXPECT_EQ(prompts->shown[0], "Criterion 1, ± tol.: \"two\" is not a number");
        EXPECT_EQ(screeningValues().ScreeningPeakList.size(), 3u);
        d.asgScreeningPeaks->setCell(1, 2, "2");
        click(d, "ambApply");
    });
    EXPECT_EQ(screeningValues().ScreeningPeakList.size(), 2u);

    // The switch turns screening on and off for the acquisition view.
    TMeasurement& m = *win->CurrentAcquisitionFrame->Measurement;
    ASSERT_TRUE(run("ActionAcqPPScreening"));
    EXPECT_TRUE(m.pp_Screening);
    EXPECT_TRUE(screening->isChecked());
    run("ActionAcqPPScreening");
    EXPECT_FALSE(m.pp_Screening);
}

TEST_F(ScreeningCommands, SavingAsksBeforeReplacingTheForcedName)
{
    coreSettings().ScreeningAvailable = true;
    create();
    ASSERT_NE(connectAseq(*win), nullptr);
    // The name chosen below is old.txt, but the extension is forced to .tqss, so the file at risk
    // is one the user did not type.
    writeFileAtomically(path("old.tqss"), std::string_view("keep"));
    withDialog([&](TScreeningDia& d) {
        prompts->fileAnswers.push_back({{path("old.txt")}, 0});
        prompts->yesNoAnswers = {false};
        click(d, "ambSaveSettings");
    });
    EXPECT_EQ(readWholeFile(path("old.tqss")), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
    // A damaged file names itself and keeps what was read before.
    ByteWriter w;
    // The file ends after the magic and two numbers. The second, 7.5, has already reached the peak
    // threshold box when reading fails.
    WriteUtf8String16(w, ScreeningMagic);
    w.f64le(80);
    w.f64le(7.5);
    writeFileAtomically(path("cut.tqss"), w.buffer());
    withDialog([&](TScreeningDia& d) {
        prompts->fileAnswers.push_back({{path("cut.tqss")}, 0});
        prompts->shown.clear();
        click(d, "ambLoadSettings");
        ASSERT_EQ(prompts->shown.size(), 1u);
        EXPECT_NE(prompts->shown[0].find("cut.tqss"), std::string::npos);
        EXPECT_EQ(d.asePeakSchwelle->value(), 7.5);
    });
}

} // namespace
