// Live saving, this edition's connect, live screening, the live settings commands and the
// transfer of spectra to other views, driven through the main window as the program creates
// it, on the simulated ASEQ spectrometer.

#include "ShellFixture.h"

#include "automation/AutomationFrame.h"
#include "core/Screening.h"
#include "core/Spectrum.h"
#include "database/IdentityFrame.h"
#include "database/SpectralDataBase.h"
#include "formats/OpenPipeline.h"
#include "platform/ribbon/ViewPager.h"
#include "platform/ribbon/RibbonControls.h"
#include "processing/CorrectionDialogs.h"
#include "view/CutOffDialog.h"
#include "view/ScreeningDisplay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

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
    template <typename T>
    T* named(const char* name) const
    {
        return win->findChild<T*>(QString::fromLatin1(name));
    }
    // Brings the page holding frame to the front, as a click on its tab does.
    void activate(QWidget* frame)
    {
        for (QWidget* w = frame; w; w = w->parentWidget())
            if (auto* page = qobject_cast<platform::ViewPage*>(w)) {
                win->AdvOfficePager1->setActivePage(page);
                break;
            }
        win->DetectCurrentview();
    }
    // n spectra in the live view (additive mode).
    TFrameSpectra& liveSpectra(TFrameAcquisition& frame, int n)
    {
        chooseMode(2);
        for (int i = 0; i < n; ++i)
            action("ActionAcqAcquire")->trigger();
        EXPECT_EQ(frame.acqu_frame->Spektren.size(), static_cast<std::size_t>(n));
        return *frame.acqu_frame;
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

// The cut-off window opens beside the live view with the live values forced; its range then
// cuts every new live spectrum when the live switch is on.
TEST_F(LiveShell, CutOffSettingsCutTheLiveSpectrumInPlaceAndSetTheLiveRange)
{
    TFrameAcquisition& frame = connected();
    action("ActionAcqPPCutoffSettings")->trigger();
    EXPECT_EQ(prompts->shown, std::vector<std::string>{"No settings available: please collect data first!"});
    EXPECT_EQ(win->findChild<TCutOffDia*>(), nullptr);

    TFrameSpectra& live = liveSpectra(frame, 2);
    options().Process_Cutoff_treatall = true;
    options().Process_Cutoff_RemoveOriginal = false;
    options().Process_Cutoff_KeepLegend = false;
    action("ActionAcqPPCutoffSettings")->trigger();
    auto* dia = win->findChild<TCutOffDia*>();
    ASSERT_NE(dia, nullptr);
    EXPECT_TRUE(dia->isVisible());
    EXPECT_FALSE(dia->isModal());
    EXPECT_FALSE(dia->aocb_AlleRechnen->isEnabled());
    EXPECT_FALSE(dia->aocb_OrgLoeschen->isEnabled());
    EXPECT_FALSE(dia->aocb_AlleRechnen->isChecked());
    EXPECT_TRUE(dia->aocb_OrgLoeschen->isChecked());
    EXPECT_TRUE(dia->aocb_KeepLegend->isChecked());
    EXPECT_EQ(dia->aocbSpectra_List->currentIndex(), 1);

    // Apply replaces the last live spectrum by its part in the range.
    const Spek_Type& last = *live.Spektren.back();
    const int points = static_cast<int>(last.OrdinatenWerte.size());
    const double from = std::round(GetXWert(last, points / 4, live.Achsen));
    const double to = std::round(GetXWert(last, points / 2, live.Achsen));
    dia->aeFrom->setValue(from);
    dia->aeTo->setValue(to);
    dia->ApplyButton->click();
    ASSERT_EQ(live.Spektren.size(), 2u);
    const int cut = static_cast<int>(live.Spektren.back()->OrdinatenWerte.size());
    EXPECT_LT(cut, points / 2);
    EXPECT_GT(cut, points / 8);
    EXPECT_EQ(live.Spektren.front()->OrdinatenWerte.size(), static_cast<std::size_t>(points));
    EXPECT_EQ(options().Process_Cutoff_XAnf, from);
    EXPECT_EQ(options().Process_Cutoff_XEnd, to);

    // The live switch cuts the spectra acquired from now on to that range.
    action("ActionAcqPPCutoff")->trigger();
    EXPECT_TRUE(frame.Measurement->pp_CutOff);
    const std::size_t before = live.Spektren.size();
    action("ActionAcqAcquire")->trigger();
    ASSERT_EQ(live.Spektren.size(), before + 1);
    EXPECT_NEAR(static_cast<double>(live.Spektren.back()->OrdinatenWerte.size()), cut, 1);

    // The interactive command takes the same window over with every box free.
    action("ActionCutOffSpectrum")->trigger();
    EXPECT_EQ(win->findChildren<TCutOffDia*>().size(), 1);
    EXPECT_TRUE(dia->aocb_AlleRechnen->isEnabled());
    EXPECT_TRUE(dia->aocb_OrgLoeschen->isEnabled());
}

// Transfer hands the spectra of the current view to the automation view (created when there
// is none); the Spectra tab's and the Acquire tab's boxes choose the target.
TEST_F(LiveShell, TransferCopiesEverySpectrumIntoTheAutomationView)
{
    create();
    TFrameSpectra& source = view();
    fill(source, 3);
    for (const SpekPtr& s : source.Spektren)
        s->Datum = "2021-12-17 10:00";
    source.Achsen.XTyp = xunit::Wavenumber;
    win->showRibbonTab("atpSpectra");
    auto* button = named<QToolButton>("agbSpectraTransfer");
    ASSERT_NE(button, nullptr);
    button->click();

    TFrameAutomation* automation = win->CurrentAutomationFrame;
    ASSERT_NE(automation, nullptr);
    EXPECT_EQ(win->CurrentPageType, ViewKind::Automation);
    TFrameSpectra& dest = *automation->plotFrame;
    EXPECT_EQ(win->CurrentSpectraFrame, &dest);
    ASSERT_EQ(dest.Spektren.size(), 3u);
    EXPECT_EQ(dest.Achsen.XTyp, xunit::Wavenumber);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dest.Spektren[i]->DateiName.str(), "acquired_2021-12-17 10_00" + std::to_string(i) + ".csv");
        EXPECT_EQ(dest.Spektren[i]->OrdinatenWerte, source.Spektren[i]->OrdinatenWerte);
        EXPECT_NE(dest.Spektren[i].get(), source.Spektren[i].get());
    }
    EXPECT_EQ(source.Spektren.size(), 3u);
    EXPECT_EQ(dest.SpectraChart->seriesCount(), 3);

    // From the live view through the Acquire tab: into the same automation view.
    TFrameAcquisition& frame = *test::connectAseq(*win, 5);
    TFrameSpectra& live = liveSpectra(frame, 2);
    named<QComboBox>("aocbAcquireTransferTarget")->setCurrentIndex(0);
    named<QToolButton>("agbAcquireTransfer")->click();
    EXPECT_EQ(win->CurrentAutomationFrame, automation);
    ASSERT_EQ(dest.Spektren.size(), 5u);
    EXPECT_EQ(dest.Spektren[4]->OrdinatenWerte, live.Spektren[1]->OrdinatenWerte);
}

TEST_F(LiveShell, TransferToIdentificationNeedsADatabaseWithReferences)
{
    TFrameAcquisition& frame = connected();
    QToolButton* button = named<QToolButton>("agbAcquireTransfer");
    ASSERT_NE(button, nullptr);
    // Without spectra there is nothing to hand over.
    EXPECT_FALSE(ActionDataModule1()->execute("ActionAcqTransfer"));

    TFrameSpectra& live = liveSpectra(frame, 2);
    named<QComboBox>("aocbAcquireTransferTarget")->setCurrentIndex(1);
    button->click();
    EXPECT_EQ(prompts->shown, std::vector<std::string>{NoTransferTargetText});

    action("ActionCreateIdentityPage")->trigger();
    TFrameIdentity& identity = *win->CurrentIdentityFrame;
    activate(&frame);
    prompts->shown.clear();
    button->click();
    EXPECT_EQ(prompts->shown, std::vector<std::string>{NoTransferReferencesText});
    EXPECT_EQ(win->CurrentPageType, ViewKind::Acquisition);

    identity.SpecDB->AddRefEntry(CopySpek(*live.Spektren[0], true));
    prompts->shown.clear();
    live.Frame_SpekNummer = -1;
    button->click();
    // The grid of a database without searches says so; the sample is there all the same.
    EXPECT_EQ(prompts->shown, std::vector<std::string>{NoSearchDefinedText});
    EXPECT_EQ(win->CurrentPageType, ViewKind::Identity);
    ASSERT_EQ(identity.SpecDB->SamplesCount(), 1);
    const TSampleEntry& sample = *identity.SpecDB->Sample(0);
    ASSERT_EQ(sample.SpecResultsList.size(), 1u);
    EXPECT_EQ(sample.SpecResultsList[0]->Spektrum->OrdinatenWerte, live.Spektren[1]->OrdinatenWerte)
        << "without a current spectrum the last one goes";
}

} // namespace
