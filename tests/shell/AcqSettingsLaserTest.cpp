// The laser page of the acquisition settings dialog on the main window as the program creates
// it: shown only where the edition drives a serial laser, and a laser chosen there connected
// on Apply against simulated lasers on pseudo-terminal pairs.

#include "ShellFixture.h"

#include "acquisition/AcqSettingsDialog.h"
#include "acquisition/SerialLasers.h"
#include "core/Edition.h"
#include "platform/SerialPort.h"
#include "support/SerialPeer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

using namespace ardeno;

namespace {

class LaserPage : public test::LiveShellFixture {
protected:
    TSpectrometer* connected()
    {
        create();
        action("ActionCreateAcquisitionPage")->trigger();
        TFrameAcquisition* frame = test::connectAseq(*win);
        return frame ? frame->Measurement->Spectrometer : nullptr;
    }
    // Runs the settings command; `use` works the modal dialog while it is open.
    void withSettingsDialog(const std::function<void(TAcqSettingsDia&)>& use)
    {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* dia = win->findChild<TAcqSettingsDia*>("AcqSettingsDia");
            ASSERT_NE(dia, nullptr);
            opened = true;
            use(*dia);
            dia->findChild<QPushButton*>("ambClose")->click();
        });
        action("ActionAcqSettings")->trigger();
        EXPECT_TRUE(opened);
    }
    template <class T> static T& in(QWidget& w, const char* name)
    {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        if (!c)
            throw std::runtime_error(std::string("no control ") + name);
        return *c;
    }
    static void choosePort(TAcqSettingsDia& dia, const char* list, const std::string& port)
    {
        auto& box = in<QComboBox>(dia, list);
        const int k = box.findText(QString::fromStdString(port));
        ASSERT_GE(k, 0) << port;
        box.setCurrentIndex(k);
    }
};

} // namespace

TEST_F(LaserPage, ShownWithItsCaptionOnlyInTheLaserEdition)
{
    const struct {
        int edition;
        bool shown;
    } cases[] = {{builtEdition(), false}, {edition::Kwp, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edition);
        coreSettings().EditionVariant = c.edition;
        ASSERT_NE(connected(), nullptr);
        withSettingsDialog([&](TAcqSettingsDia& dia) {
            auto& pages = in<QTabWidget>(dia, "aopAcquisitionSettings");
            const int tab = pages.indexOf(&in<QWidget>(dia, "apVelquorLaser"));
            ASSERT_GE(tab, 0);
            EXPECT_EQ(pages.isTabVisible(tab), c.shown);
            if (!c.shown)
                return;
            EXPECT_EQ(pages.tabText(tab), "Velquor/Coherent laser");
            auto& velquor = in<QCheckBox>(dia, "aocbUseVelquorLaser");
            auto& coherent = in<QCheckBox>(dia, "aocbUseCoherentLaser");
            EXPECT_EQ(velquor.text(), "use & control Velquor laser");
            EXPECT_EQ(coherent.text(), "use & control Coherent Sapphire laser");
            // One laser at a time.
            velquor.click();
            coherent.click();
            EXPECT_FALSE(velquor.isChecked());
            velquor.click();
            EXPECT_FALSE(coherent.isChecked());
        });
        win.reset();
    }
}

// A port that does not answer fails the connect and leaves the laser off; the port then chosen
// connects it.
TEST_F(LaserPage, CoherentLaserConnectedOnApply)
{
    coreSettings().EditionVariant = edition::Kwp;
    test::SerialPeer laser("coherent"), silent("coherent", {"silent"});
    ASSERT_TRUE(laser.ready() && silent.ready());
    test::ScopedSerialPorts ports({laser.port(), silent.port()});
    TSpectrometer* d = connected();
    ASSERT_NE(d, nullptr);
    d->Coherent_Laser->FaultPolls = 1; // a silent laser fails within a second

    withSettingsDialog([&](TAcqSettingsDia& dia) {
        auto& coherent = in<QCheckBox>(dia, "aocbUseCoherentLaser");
        EXPECT_EQ(in<QComboBox>(dia, "aocbSapphireComPort").count(), 2);
        coherent.click();
        choosePort(dia, "aocbSapphireComPort", silent.port());
        in<QPushButton>(dia, "ambApply").click();
        ASSERT_FALSE(prompts->shown.empty());
        EXPECT_EQ(prompts->shown.back(), "Coherent Laser: connection failed");
        EXPECT_FALSE(coherent.isChecked());
        EXPECT_FALSE(d->Use_Laser);
        EXPECT_FALSE(d->Coherent_Laser->Connected);

        coherent.click();
        choosePort(dia, "aocbSapphireComPort", laser.port());
        in<QPushButton>(dia, "ambApply").click();
        EXPECT_TRUE(coherent.isChecked());
    });
    EXPECT_TRUE(d->Use_Laser);
    EXPECT_EQ(d->Laser_Type, 2);
    EXPECT_EQ(d->Parameters.ComPort, laser.port());
    EXPECT_TRUE(d->Coherent_Laser->Connected);

    // Opened again, the page shows the laser in use on its port.
    withSettingsDialog([&](TAcqSettingsDia& dia) {
        EXPECT_TRUE(in<QCheckBox>(dia, "aocbUseCoherentLaser").isChecked());
        EXPECT_EQ(in<QComboBox>(dia, "aocbSapphireComPort").currentText().toStdString(), laser.port());
    });
}
