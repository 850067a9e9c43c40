#pragma once
// The main window as the program creates it, on a fresh settings file, with scripted
// prompts, and small helpers to put spectra into its views and to drive it by keys.

#include "shell/Acquire.h"
#include "shell/Commands.h"
#include "shell/FileOpen.h"
#include "shell/MainWin.h"

#include "acquisition/AcquisitionFrame.h"
#include "acquisition/Measurement.h"
#include "platform/ribbon/Ribbon.h"
#include "core/CoreSettings.h"
#include "core/EventPump.h"
#include "core/Options.h"
#include "formats/TqdFile.h"
#include "platform/chart/Chart.h"
#include "support/Records.h"
#include "support/TestEnvironment.h"
#include "view/SpectraFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

namespace ardeno::test {

// An acquisition that is running in the given mode with one connected device.
inline void startAcquiring(TMeasurement& m, int mode)
{
    auto s = std::make_unique<TSpectrometer>();
    s->Connected = true;
    m.SelectedDevices.push_back(std::move(s));
    for (SpekList* list : {&m.RawSpecList, &m.LiveSpecList, &m.DarkSpecList, &m.RefSpecList, &m.BlankSpecList})
        list->push_back(NewSpek());
    m.SelectDevice(0);
    m.Acquiring = true;
    m.AcquisitionMode = mode;
}

// The simulated ASEQ spectrometer chosen and connected from the Acquire tab as the user does
// it, with a short exposure typed into the exposure field. The acquisition view, null when
// the connect failed.
inline TFrameAcquisition* connectAseq(TMainWin& w, int exposureMs = 5)
{
    ActionDataModule1()->action("ActionAcqASEQ")->trigger();
    ActionDataModule1()->action("ActionAcqConnect")->trigger();
    TFrameAcquisition* frame = w.CurrentAcquisitionFrame;
    if (!frame || !frame->Measurement->Spectrometer->Connected)
        return nullptr;
    acquireControls(w).aseAcqExpTime->setValue(exposureMs);
    return frame;
}

class ShellFixture : public ::testing::Test {
protected:
    ScopedPrompts prompts;
    ScopedSettingsRoot settingsRoot;
    QTemporaryDir tmp;
    std::unique_ptr<TMainWin> win;

    void SetUp() override
    {
        initCoreSettings();
        initOptions();
        coreSettings().ShortcutsEnabled = false;
    }
    void TearDown() override
    {
        win.reset();
        coreSettings().ShortcutsEnabled = false;
    }
    TMainWin& create(const QStringList& args = {})
    {
        win = std::make_unique<TMainWin>(parseCommandLine(args));
        // The command line's files, which the shown window opens from its message loop.
        win->OpenStartFiles();
        return *win;
    }
    // Shown and active, so that its keys work.
    TMainWin& createShown()
    {
        create();
        win->show();
        QApplication::setActiveWindow(win.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(win.get()));
        return *win;
    }
    TFrameSpectra& view() { return *win->CurrentSpectraFrame; }
    std::string path(const std::string& name) const { return tmp.path().toStdString() + "/" + name; }

    // n spectra with their series in a view ("s0", "s1", ...): a peak in the middle.
    static void fill(TFrameSpectra& v, int n)
    {
        for (int i = 0; i < n; ++i) {
            v.Spektren.push_back(record(xunit::Nanometer, yunit::Absorbance, 400, 1, {0, 1, 5, 1, 0, 2, 9, 2, 0}));
            v.Spektren.back()->Text1 = ("s" + std::to_string(i)).c_str();
            v.ChartAddSpectrum(v.Spektren.back().get(), false);
        }
        v.ReCalcPlotSpectra();
    }
    // An own list file of n spectra.
    std::string writeTqd(const std::string& name, int n) const
    {
        SpekList list;
        for (int i = 0; i < n; ++i) {
            list.push_back(record(xunit::Nanometer, yunit::Absorbance, 400, 1, {0.1, 0.2, 0.3}));
            list.back()->Text1 = (name + " " + std::to_string(i)).c_str();
        }
        SaveTqdListFile(list, path(name));
        return path(name);
    }
    // Acts on the dialog named `name` as soon as it is shown (the modal loop runs the timer).
    // Returns a flag that tells whether it was ever found.
    std::shared_ptr<bool> onDialog(const char* name, std::function<void(QDialog&)> act)
    {
        auto found = std::make_shared<bool>(false);
        auto* timer = new QTimer(win.get());
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, name, act, found] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == name && d->isVisible()) {
                    timer->stop();
                    timer->deleteLater();
                    *found = true;
                    act(*d);
                    return;
                }
        });
        timer->start();
        return found;
    }

    // The mouse over the chart opens the command keys, as it does for the user.
    static void hover(TFrameSpectra& v)
    {
        QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
        QApplication::sendEvent(v.SpectraChart, &enter);
    }
    static void leave(TFrameSpectra& v)
    {
        QEvent leaveEvent(QEvent::Leave);
        QApplication::sendEvent(v.SpectraChart, &leaveEvent);
    }
    // Runs a command whose modal dialog of type Dialog `work` then operates; whether the
    // dialog was shown.
    template <class Dialog>
    bool runDialog(const char* id, const std::function<void(Dialog&)>& work)
    {
        bool seen = false;
        // The timer goes with this call when the command shows no dialog.
        QObject scope;
        QTimer::singleShot(0, &scope, [&] {
            auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!d)
                return;
            seen = true;
            work(*d);
        });
        ActionDataModule1()->execute(QString::fromLatin1(id));
        return seen;
    }
    // A key typed where the user's pointer is: over the chart of the current view.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        hover(view());
        QTest::keyClick(view().SpectraChart, k, m);
    }
};

// The main window with the program's waits keeping it alive, as main() installs them (for
// tests that acquire or wait on devices).
class LiveShellFixture : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        eventPump().delay = [](int ms) { QTest::qWait(ms); };
        eventPump().processEvents = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); };
    }
    void TearDown() override
    {
        ShellFixture::TearDown();
        eventPump() = {};
    }
    static QAction* action(const char* id) { return ActionDataModule1()->action(QString::fromLatin1(id)); }

    // The current acquisition view's controls, measurement and live curves.
    AcquireControls controls() const { return acquireControls(*win); }
    TMeasurement& measurement() const { return *win->CurrentAcquisitionFrame->Measurement; }
    SpekList& live() const { return win->CurrentAcquisitionFrame->acqu_frame->Spektren; }
    // The acquisition mode chosen in its box, as the user chooses it.
    void chooseMode(int mode) const
    {
        QComboBox* box = controls().aocbAcquisitionmode;
        box->setCurrentIndex(mode);
        emit box->activated(mode);
    }
    static void acquire() { action("ActionAcqAcquire")->trigger(); }
    void singleShot() const
    {
        chooseMode(0);
        acquire();
    }
};

// Live tests of the vendor device kinds: they are offered in the base edition (the Brimwell
// edition offers only its own).
class VendorShellFixture : public LiveShellFixture {
protected:
    void SetUp() override
    {
        LiveShellFixture::SetUp();
        initCoreSettings(edition::None);
        initOptions();
    }
    void TearDown() override
    {
        LiveShellFixture::TearDown();
        initCoreSettings();
        initOptions();
    }
};

} // namespace ardeno::test
