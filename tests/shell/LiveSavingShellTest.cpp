// Live saving, this edition's connect, live screening and the live settings commands, driven
// through the main window as the program creates it, on the simulated ASEQ spectrometer.

#include "ShellFixture.h"

#include "core/Screening.h"
#include "formats/OpenPipeline.h"
#include "platform/ribbon/RibbonControls.h"
#include "processing/CorrectionDialogs.h"
#include "view/ScreeningDisplay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>

using namespace ardeno;

namespace {

class Scene : public test::ScopedEnvironmentVariable {
public:
    Scene(const char* variable, const char* value) : ScopedEnvironmentVariable(variable, value) {}
};

class LiveShell : public test::LiveShellFixture {
protected:
    void TearDown() override
    {
        ResetScreeningValues();
        test::LiveShellFixture::TearDown();
    }
    TFrameAcquisition& connected()
    {
        create();
        action("ActionCreateAcquisitionPage")->trigger();
        TFrameAcquisition* frame = test::connectAseq(*win, 5);
        EXPECT_NE(frame, nullptr);
        return *frame;
    }
    void chooseMode(int mode)
    {
        QComboBox* box = acquireControls(*win).aocbAcquisitionmode;
        box->setCurrentIndex(mode);
        emit box->activated(mode);
    }
    template <typename T>
    T* named(const char* name) const
    {
        return win->findChild<T*>(QString::fromLatin1(name));
    }
};

TEST_F(LiveShell, TheEditionConnectConnectsTheTickedDevicesInOrderAndGoesOnAfterARefusal)
{
    Scene two("ARDENO_SIM_ASEQ_DEVICES", "2");
    create();
    action("ActionCreateAcquisitionPage")->trigger();
    action("ActionAcqASEQ")->trigger();
    platform::CheckListEdit* devices = acquireControls(*win).cleAcqDevices;
    ASSERT_EQ(devices->itemCount(), 2);
    devices->setChecked(1, true);
    // The Connect button of this edition runs the edition's command.
    auto* button = named<QToolButton>("agbAcqConnect");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->defaultAction(), action("ActionAcqConnectBrimwell"));
    {
        // Every device refuses: each says so, the loop goes on, the button stays up.
        Scene refusing("ARDENO_SIM_ASEQ", "refuse-connect");
        button->click();
        EXPECT_EQ(prompts->shown, (std::vector<std::string>{NoConnectionText, NoConnectionText}));
        EXPECT_FALSE(action("ActionAcqConnectBrimwell")->isChecked());
        EXPECT_FALSE(button->isChecked());
    }
    prompts->shown.clear();
    button->click();
    TMeasurement& m = *win->CurrentAcquisitionFrame->Measurement;
    ASSERT_EQ(m.SelectedDevices.size(), 2u);
    EXPECT_EQ(m.SelectedDevices[0]->DeviceIndex, 0);
    EXPECT_EQ(m.SelectedDevices[1]->DeviceIndex, 1);
    EXPECT_TRUE(m.SelectedDevices[0]->Connected);
    EXPECT_TRUE(m.SelectedDevices[1]->Connected);
    EXPECT_TRUE(prompts->shown.empty());
    EXPECT_TRUE(action("ActionAcqConnectBrimwell")->isChecked());
    EXPECT_TRUE(action("ActionAcqConnect")->isChecked());
    // The second press disconnects.
    button->click();
    EXPECT_TRUE(m.SelectedDevices.empty());
    EXPECT_FALSE(action("ActionAcqConnectBrimwell")->isChecked());
}

TEST_F(LiveShell, TheLoopSavesBatchesIntoTheChosenFolder)
{
    TFrameAcquisition& frame = connected();
    TMeasurement& m = *frame.Measurement;
    m.LiveSaving = true;
    m.FileSafe.Filepath = tmp.path().toStdString();
    m.FileSafe.batchsize = 2;
    m.FileSafe.AutoIncrement = true;
    chooseMode(2);
    for (int i = 0; i < 3; ++i)
        action("ActionAcqAcquire")->trigger();
    const QStringList files = QDir(tmp.path()).entryList({"*.tqd"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith("_000.tqd")) << files[0].toStdString();
    const SpekList back = LoadSpectrumListFromFile(tmp.filePath(files[0]).toStdString());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->OrdinatenWerte, frame.acqu_frame->Spektren[0]->OrdinatenWerte);
    EXPECT_EQ(back[1]->OrdinatenWerte, frame.acqu_frame->Spektren[1]->OrdinatenWerte);
    EXPECT_EQ(m.FileSafe.waiting(), 1u);

    // A folder that cannot take the file ends the run with a message naming it; the spectra wait.
    const QString blocked = tmp.filePath("blocked");
    QFile f(blocked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    m.FileSafe.Filepath = blocked.toStdString();
    prompts->shown.clear();
    action("ActionAcqAcquire")->trigger();
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_NE(prompts->shown[0].find(blocked.toStdString()), std::string::npos) << prompts->shown[0];
    EXPECT_EQ(m.FileSafe.waiting(), 2u);
    EXPECT_FALSE(m.Acquiring);
    EXPECT_FALSE(action("ActionAcqAcquire")->isChecked());
}

TEST_F(LiveShell, ScreeningShowsItsPanelAndTheVerdictOfTheLiveSpectrum)
{
    TFrameAcquisition& frame = connected();
    TMeasurement& m = *frame.Measurement;
    auto* panel = named<QWidget>("apScreening");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisibleTo(win.get()));

    // Without criteria the live pass says so and the panel waits for a result.
    action("ActionAcqPPScreening")->trigger();
    EXPECT_TRUE(m.pp_Screening);
    EXPECT_TRUE(panel->isVisibleTo(win.get()));
    EXPECT_EQ(named<QLabel>("lScreeningNoResult")->text(), "currently\n\nno result\n\navailable");
    EXPECT_FALSE(named<QWidget>("apScreeningGut")->isVisibleTo(win.get()));
    EXPECT_EQ(named<QLabel>("lScreeninggut")->text(), "natural");
    EXPECT_EQ(named<QLabel>("lScreeningSchlecht")->text(), "artificial");
    EXPECT_EQ(named<QWidget>("apScreeningGut")->palette().color(QPalette::Window), QColor(0x80, 0xFF, 0x80));
    EXPECT_EQ(named<QWidget>("apScreeningSchlecht")->palette().color(QPalette::Window), QColor(0xFF, 0x80, 0x80));

    prompts->shown.clear();
    action("ActionAcqAcquire")->trigger();
    EXPECT_EQ(prompts->shown, std::vector<std::string>{NoScreeningPeaksText});

    // A criterion on the lamp's 546 nm line: the desired part shows it.
    TScreeningPeak line;
    line.Position = 546.1;
    line.Tolerance = 3;
    line.FHHM_min = 0;
    line.FWHM_max = 50;
    line.Desired = true;
    line.Text = "mercury";
    screeningValues().ScreeningPeakList = {line};
    screeningValues().ScreeningNoiseFloor = 0;
    prompts->shown.clear();
    action("ActionAcqAcquire")->trigger();
    EXPECT_TRUE(prompts->shown.empty());
    EXPECT_TRUE(named<QWidget>("apScreeningGut")->isVisibleTo(win.get()));
    EXPECT_FALSE(named<QWidget>("apScreeningSchlecht")->isVisibleTo(win.get()));
    EXPECT_NE(named<QLabel>("lScreeninggutValues")->text().indexOf("mercury"), -1);

    // A continuous run shorter than the timer's interval is screened by the timer, which
    // stops with the run.
    chooseMode(1);
    bool timerRan = false;
    QTimer::singleShot(700, [&] {
        timerRan = win->ScreeningTimer->isActive();
        action("ActionAcqAcquire")->trigger();
    });
    action("ActionAcqAcquire")->trigger();
    EXPECT_TRUE(timerRan);
    EXPECT_FALSE(win->ScreeningTimer->isActive());

    action("ActionAcqPPScreening")->trigger();
    EXPECT_FALSE(panel->isVisibleTo(win.get()));
}

TEST_F(LiveShell, LiveSettingsReplaceTheLiveSpectrumInPlace)
{
    connected();
    action("ActionAcqPPAdvSmoothSettings")->trigger();
    EXPECT_EQ(prompts->shown, std::vector<std::string>{"No settings available: please collect data first!"});

    action("ActionAcqAcquire")->trigger();
    action("ActionAcqAcquire")->trigger();
    chooseMode(2);
    action("ActionAcqAcquire")->trigger();
    options().Process_EmCorr_treatall = true;
    options().Process_EmCorr_RemoveOriginal = false;
    bool locked = false, last = false, forAcquisition = false;
    QTimer::singleShot(50, [&] {
        auto* d = qobject_cast<TEmKorrDia*>(QApplication::activeModalWidget());
        if (!d)
            return;
        locked = !d->aocb_AlleRechnen->isEnabled() && !d->aocb_OrgLoeschen->isEnabled();
        last = d->aocbSpectra_List->currentIndex() == d->aocbSpectra_List->count() - 1;
        forAcquisition = d->ForAcquisition;
        d->reject();
    });
    action("ActionAcqPPCorrectSensitivitySettings")->trigger();
    EXPECT_TRUE(locked);
    EXPECT_TRUE(last);
    EXPECT_TRUE(forAcquisition);
    EXPECT_TRUE(options().Process_EmCorr_KeepLegend);
    EXPECT_FALSE(options().Process_EmCorr_treatall);
    EXPECT_TRUE(options().Process_EmCorr_RemoveOriginal);
}

} // namespace
