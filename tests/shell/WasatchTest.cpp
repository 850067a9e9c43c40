// Wasatch spectrometers on the main window as the program creates it, driven through the
// simulated server library as a user does it: choose the kind, connect, switch the laser,
// acquire, set the device up in the settings dialog, release.

#include "ShellFixture.h"

#include "acquisition/AcqSettingsDialog.h"
#include "acquisition/WasatchDriver.h"
#include "platform/ribbon/RibbonControls.h"
#include "platform/ribbon/StatusBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <regex>

using namespace ardeno;

namespace {

// Runs the main window against two simulated spectrometers, the first with a laser and cooling,
// the second without a laser. Each test begins with connect(), which also creates the window that
// widget() searches, takes its shots with singleShot() and reads the curve through live() or at().
// disconnect() triggers the same action as connect(), so it belongs after a successful connection.
// Messages gather in prompts, which the tests compare or clear before they release the device.
class WasatchShell : public test::VendorShellFixture {
protected:
    template <class T = QWidget> T* widget(const char* name) const
    {
        // A name that is not found is reported with EXPECT_NE, because ASSERT_ macros cannot be
        // used in a function that returns a value; the null pointer is still returned.
        T* w = win->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // An acquisition page with the Wasatch kind chosen and spectrometer `index` alone checked,
    // connected.
    void connect(int index)
    {
        create();
        action("ActionCreateAcquisitionPage")->trigger();
        ASSERT_TRUE(action("ActionAcqWasatch")->isVisible());
        action("ActionAcqWasatch")->trigger();
        platform::CheckListEdit* devices = controls().cleAcqDevices;
        ASSERT_EQ(devices->itemCount(), 2);
        // Both entries are set explicitly, so the result does not depend on what the list had
        // checked before.
        for (int i = 0; i < 2; ++i)
            devices->setChecked(i, i == index);
        action("ActionAcqConnect")->trigger();
        ASSERT_TRUE(measurement().Spectrometer->Connected);
    }
    // Counts of the live curve at an x of its axis.
    double at(double x)
    {
        const Spek_Type& s = *live().at(0);
        // The nearest point is taken. On a falling axis x - StartX and dX are both negative, so
        // the index still comes out positive: with StartX 3000 and dX -2, x = 1001 gives 999.5
        // and, rounded, index 1000. An x outside the curve makes at() throw.
        return s.OrdinatenWerte.at(static_cast<std::size_t>(std::lround((x - s.StartX) / s.dX)));
    }
    void disconnect()
    {
        action("ActionAcqConnect")->trigger();
        EXPECT_FALSE(measurement().Spectrometer->Connected);
    }
};

} // namespace

TEST_F(WasatchShell, TheRamanModelGivesBandsOnADescendingRamanShiftAxisOnlyWithItsLaserOn)
{
    connect(0);
    EXPECT_EQ(controls().cleAcqDevices->itemText(0), "WP-785 simulated  s/n: SIM-00517");
    // Kept until after the release, so that the same exposure field shows the device's limits, 10
    // to 20000, and then the general ones, 1 to 60000.
    const AcquireControls c = controls();
    EXPECT_EQ(c.aseAcqExpTime->minimum(), 10);
    EXPECT_EQ(c.aseAcqExpTime->maximum(), 20000);
    // Its laser is switched from the ribbon; the measurement modes give way.
    EXPECT_TRUE(widget("agbAcqLaser")->isEnabled());
    EXPECT_TRUE(widget("acddLaserControl")->isEnabled());
    EXPECT_FALSE(widget("agbAcqShutter")->isEnabled());
    // isHidden() asks whether the widget itself was hidden, whatever the state of its parents;
    // isVisible() would also be false on a window that is not shown.
    EXPECT_TRUE(widget("atbAcqMeasurementMode")->isHidden());
    EXPECT_FALSE(widget("agbAcqReference")->isEnabled());
    for (const char* mode : MeasurementModeCommands)
        EXPECT_FALSE(action(mode)->isVisible()) << mode << ": its menu entry gives way to the laser";
    EXPECT_EQ(widget<QToolButton>("acddLaserControl")->text(), "30% power");
    // Called directly, so that the temperature panel is filled without waiting for a timer to
    // fire.
    win->StatusTimerTimer();
    const std::string tec = win->AdvOfficeStatusBar1->panelText(1).toStdString();
    // regex_match has to cover the whole text. Point and comma both pass as decimal separator,
    // followed by exactly one digit.
    EXPECT_TRUE(std::regex_match(tec, std::regex("TEC temp\\.: -?[0-9]+[.,][0-9]°C"))) << tec;

    c.aseAcqExpTime->setValue(50);
    singleShot();
    ASSERT_EQ(live().size(), 1u);
    {
        // The block ends this reference before the next shot; later checks fetch the curve from
        // live() again.
        const Spek_Type& s = *live()[0];
        EXPECT_EQ(s.AnzahlWerte, 1024);
        EXPECT_EQ(s.Text4, "wasatch_acquired");
        EXPECT_EQ(s.xachse, xunit::RamanShift);
        EXPECT_EQ(s.Methode, method::Raman);
        EXPECT_EQ(s.Wellenlaenge, 785);
        EXPECT_EQ(s.BelichtungsZeit, 50);
        EXPECT_LT(s.dX, 0) << "Raman shift falls from left to right";
        EXPECT_GT(s.StartX, 2500);
        EXPECT_LT(*std::max_element(s.OrdinatenWerte.begin(), s.OrdinatenWerte.end()), 1000)
            << "laser off: dark level and noise, the hot bad pixels corrected";
        // With dX negative the last point is the low end of the axis, and that is where pixel 0 is
        // looked for.
        EXPECT_EQ(s.OrdinatenWerte.back(), 0) << "bad pixel 0 reads 0";
    }

    // The power bar, then the laser button.
    widget<QSlider>("atbLaserPower")->setValue(60);
    EXPECT_EQ(widget<QToolButton>("acddLaserControl")->text(), "60% power");
    // The action toggles: this trigger switches the laser on, the next one off. The button's state
    // and the device's parameters are checked separately, as either could change without the
    // other.
    action("ActionAcqLaser")->trigger();
    EXPECT_TRUE(action("ActionAcqLaser")->isChecked());
    EXPECT_TRUE(measurement().Spectrometer->Parameters.LaserOn());
    EXPECT_EQ(measurement().Spectrometer->Parameters.LaserPower(), 60);
    singleShot();
    ASSERT_EQ(live().size(), 1u);
    // The band is measured against a point beside it, so a baseline raised as a whole could not
    // pass for a band.
    EXPECT_GT(at(1001) - at(1200), 3000) << "the polystyrene band at 1001 1/cm";
    action("ActionAcqLaser")->trigger();
    EXPECT_FALSE(action("ActionAcqLaser")->isChecked());
    singleShot();
    EXPECT_LT(at(1001), 1000);
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();

    disconnect();
    EXPECT_EQ(c.aseAcqExpTime->minimum(), 1);
    EXPECT_EQ(c.aseAcqExpTime->maximum(), 60000);
    EXPECT_FALSE(widget("atbAcqMeasurementMode")->isHidden());
    for (const char* mode : MeasurementModeCommands)
        EXPECT_TRUE(action(mode)->isVisible()) << mode;
    EXPECT_TRUE(widget("agbAcqReference")->isEnabled());
    EXPECT_FALSE(widget("agbAcqLaser")->isEnabled());
}

TEST_F(WasatchShell, AModelWithoutLaserGivesAscendingWavelengths)
{
    connect(1);
    EXPECT_FALSE(widget("agbAcqLaser")->isEnabled());
    EXPECT_EQ(win->AdvOfficeStatusBar1->panelText(1), "") << "no cooling";
    singleShot();
    ASSERT_EQ(live().size(), 1u);
    const Spek_Type& s = *live()[0];
    EXPECT_EQ(s.AnzahlWerte, 1024);
    EXPECT_EQ(s.Text4, "wasatch_acquired");
    EXPECT_EQ(s.xachse, xunit::Nanometer);
    EXPECT_NE(s.Methode, method::Raman);
    EXPECT_GT(s.dX, 0);
    EXPECT_NEAR(s.StartX, 400, 1e-9);
    // 546.1 need not fall on a point of the axis; at() reads the nearest one.
    EXPECT_GT(at(546.1), 5000) << "a lamp line";
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
    disconnect();
}

// The settings dialog shows the driver's cooling and laser and applies them to the device and
// the ribbon.
TEST_F(WasatchShell, TheSettingsPanelSwitchesCoolingAndLaser)
{
    connect(0);
    // The handler is registered before the action is triggered, so it is in place when the dialog
    // opens. It closes the dialog itself, and *opened tells afterwards that it ran.
    const auto opened = onDialog("AcqSettingsDia", [](QDialog& d) {
        auto* dia = qobject_cast<TAcqSettingsDia*>(&d);
        ASSERT_NE(dia, nullptr);
        ASSERT_NE(dia->findChild<QWidget*>("apWasatch"), nullptr);
        auto* setPoint = dia->findChild<platform::SpinEdit*>("aseTECValueWP");
        auto* tec = dia->findChild<QCheckBox*>("aocb_TEC_Cooling_WP");
        auto* laser = dia->findChild<QCheckBox*>("aocb_LaserRunning");
        auto* power = dia->findChild<QSlider*>("atbLaserPower");
        EXPECT_EQ(setPoint->minimum(), -15);
        EXPECT_EQ(setPoint->maximum(), 10);
        EXPECT_EQ(setPoint->value(), -15);
        EXPECT_TRUE(tec->isChecked() && tec->isEnabled());
        EXPECT_TRUE(laser->isEnabled());
        EXPECT_FALSE(laser->isChecked());
        EXPECT_EQ(power->value(), 30);
        EXPECT_TRUE(dia->findChild<QCheckBox*>("aocbBadPixels")->isChecked());
        // The new values differ from those just read (-15, laser off, 30), so the later checks can
        // pass only if Apply carried them over. 5 lies within -15 to 10 and is not clamped.
        setPoint->setValue(5);
        laser->setChecked(true);
        power->setValue(70);
        dia->findChild<QPushButton*>("ambApply")->click();
        dia->findChild<QPushButton*>("ambClose")->click();
    });
    action("ActionAcqSettings")->trigger();
    ASSERT_TRUE(*opened);
    EXPECT_EQ(wasatchDriver().WasatchTecTarget, 5);
    EXPECT_TRUE(wasatchDriver().WasatchGetLaserOn());
    EXPECT_EQ(wasatchDriver().WasatchLaserPower, 70);
    EXPECT_TRUE(action("ActionAcqLaser")->isChecked());
    EXPECT_EQ(widget<QToolButton>("acddLaserControl")->text(), "70% power");
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
    disconnect();
    EXPECT_FALSE(wasatchDriver().WasatchGetLaserOn()) << "released with the laser off";
}

// A laser power the device refuses, set through the Acquire tab's power field (as a Modbus
// write of the power does), is said; nothing escapes the field's handler.
TEST_F(WasatchShell, ARefusedLaserPowerIsSaid)
{
    // Set before connect(), so the fault is already chosen when the simulated library is first
    // used.
    test::ScopedEnvironmentVariable fault("ARDENO_SIM_WASATCH", "failing-laser-power");
    connect(0);
    // Drops whatever connecting may have said, so that the count of one below belongs to the power
    // change alone.
    prompts->shown.clear();
    aseAcqLaserPowerChange(*win, 40);
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_NE(prompts->shown[0].find("setLaserPowerPercentage failed"), std::string::npos) << prompts->shown[0];
    prompts->shown.clear();
    disconnect();
}

TEST_F(WasatchShell, FaultsOfTheServerEndTheShotWithTheirMessage)
{
    const struct {
        const char* switches;
        const char* message; // empty: the shot succeeds
    } cases[] = {
        {"failing-call", "Wasatch.NET: GetSpectrum failed (HRESULT 0x80004005)"},
        {"length-mismatch", "Invalid spectrum received"},
        {"bad-pixel-beyond", ""},
    };
    // Each case gets a window of its own: connect() creates it under that case's fault, and the
    // end of the pass destroys it.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.switches);
        test::ScopedEnvironmentVariable fault("ARDENO_SIM_WASATCH", k.switches);
        connect(0);
        singleShot();
        if (*k.message) {
            ASSERT_FALSE(prompts->shown.empty());
            // The text must equal one whole entry, but other messages may stand beside it.
            EXPECT_NE(std::find(prompts->shown.begin(), prompts->shown.end(), k.message), prompts->shown.end())
                << prompts->shown.front();
            EXPECT_TRUE(live().empty());
        } else {
            EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
            ASSERT_EQ(live().size(), 1u);
            EXPECT_EQ(live()[0]->AnzahlWerte, 1024);
        }
        // Holds for both outcomes: a failed shot must also end the acquisition, not leave it
        // running.
        EXPECT_FALSE(measurement().Acquiring);
        prompts->shown.clear();
        disconnect();
        win.reset();
    }
}
