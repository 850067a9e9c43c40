// The Modbus server of the main window where the edition offers it, end to end: the ModBus
// page of the acquisition settings dialog defines the items and the connection, and real
// masters on a socat line drive the simulated ASEQ spectrometer through the ribbon.

#include "ShellFixture.h"

#include "acquisition/AcqSettingsDialog.h"
#include "acquisition/ModBusInterface.h"
#include "acquisition/ModbusDialogs.h"
#include "platform/ModbusServer.h"
#include "platform/SerialPort.h"
#include "platform/ribbon/RibbonControls.h"
#include "support/SerialPeers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

using namespace ardeno;

namespace {

// Takes one acquisition through a real serial line: the items and the port are set on the ModBus
// page, then outside masters write and read them while the simulated spectrometer runs. The
// fixture points the settings folder at a temporary directory and switches the Modbus option on;
// both outlive a single test, so it puts them back. addItem works through the page's own menu and
// editor and therefore needs an open settings dialog. The order in the test counts: port names are
// set before the window exists, the spectrometer connects before the server opens, and the page
// change comes last.
class ModbusServer_ : public test::LiveShellFixture {
protected:
    // Initialised when the fixture is constructed, thus before SetUp redirects the folder; read
    // any later it would hold the temporary path.
    std::string savedFolder = AcqSettingsFolder();

    void SetUp() override
    {
        LiveShellFixture::SetUp();
        coreSettings().ModbusAvailable = true;
        AcqSettingsFolder() = tmp.path().toStdString() + "/";
    }
    void TearDown() override
    {
        // The window goes down while the settings it was created with still stand; the port names,
        // folder and option are reset after it.
        LiveShellFixture::TearDown();
        platform::setSerialPortNames(std::nullopt);
        AcqSettingsFolder() = savedFolder;
        coreSettings().ModbusAvailable = false;
    }
    // Adds an item through the page's kind menu and the item editor.
    void addItem(ModbusPage& page, TItemKind kind, int address, const char* function, int min = 0, int max = 65535)
    {
        // The handler is armed before the menu action is triggered, since the editor may block
        // inside that trigger. It runs during this call, and the flag it sets is checked at the
        // end.
        auto seen = onDialog("ServerItemEditorForm", [=](QDialog& d) {
            auto& form = static_cast<TServerItemEditorForm&>(d);
            form.AddressEdit->setText(QString::number(address));
            // Bit items skip the range and value edits, so min and max have no effect for coils
            // and discrete inputs.
            if (!isBitKind(kind)) {
                form.MinValueEdit->setText(QString::number(min));
                form.MaxValueEdit->setText(QString::number(max));
                form.ValueEdit->setText(QString::number(min));
            }
            form.SWFunctionComboBox->setCurrentText(function);
            form.OKButton->click();
        });
        auto* menu = page.findChild<QMenu*>("ServerItemKindMenu");
        ASSERT_NE(menu, nullptr);
        // The enum value serves as the index into the menu, so the menu's actions must stand in
        // the order of TItemKind.
        menu->actions().at(kind)->trigger();
        EXPECT_TRUE(*seen);
    }
};

} // namespace

TEST_F(ModbusServer_, MastersDriveTheAcquisitionThroughTheRibbon)
{
    if (!test::modbusMastersAvailable())
        GTEST_SKIP() << "socat, mbpoll or python3 missing";
    test::PtyPair line;
    ASSERT_TRUE(line.ready());
    // Offers the near end of the line as the sole port name, which is why the connection editor
    // must list it at index 0.
    platform::setSerialPortNames(std::vector<std::string>{line.nearEnd().toStdString()});

    create();
    auto* connection = win->findChild<platform::modbus::TModbusConnection*>("ModbusConnection1");
    ASSERT_NE(connection, nullptr);
    ASSERT_NE(win->findChild<platform::modbus::TModbusServer*>("ModbusServer1"), nullptr);
    action("ActionCreateAcquisitionPage")->trigger();
    TFrameAcquisition* frame = test::connectAseq(*win, 5);
    ASSERT_NE(frame, nullptr);
    TMeasurement& m = *frame->Measurement;
    ASSERT_NE(m.ModBusInterface, nullptr);
    EXPECT_FALSE(m.ModBusInterface->Active()); // "COM9" does not exist here
    // Index 1 is the continuous mode. The change handler is called explicitly as well, so the mode
    // is taken over whether or not the control reports a change made by code.
    acquireControls(*win).aocbAcquisitionmode->setCurrentIndex(1);
    aocbAcquisitionmodeChange(*win, 1);

    bool opened = false;
    // Queued before the command is triggered, so the steps run from the event loop once the dialog
    // exists. A failing ASSERT only leaves this lambda, hence the opened flag that the test body
    // checks afterwards.
    QTimer::singleShot(0, [&] {
        auto* dia = win->findChild<TAcqSettingsDia*>("AcqSettingsDia");
        ASSERT_NE(dia, nullptr);
        opened = true;
        ModbusPage* page = dia->modbusPage();
        ASSERT_NE(page, nullptr);
        auto* tabs = dia->findChild<QTabWidget*>("aopAcquisitionSettings");
        EXPECT_EQ(tabs->tabText(tabs->indexOf(page)), "ModBus");
        // The port is chosen in the connection editor.
        auto seen = onDialog("ModbusConnectionEditDia", [&](QDialog& d) {
            auto& editor = static_cast<TModbusConnectionEditDia&>(d);
            EXPECT_EQ(editor.windowTitle(), "Modbus Connection Settings");
            EXPECT_EQ(editor.PortComboBox->findText(line.nearEnd()), 0);
            editor.PortComboBox->setCurrentIndex(0);
            editor.ParitySchemeRadioGroup->setItemIndex(0); // pseudo-terminals refuse parity
            editor.ApplyButton->click();
        });
        page->ambModBusComSettings->click();
        EXPECT_TRUE(*seen);
        addItem(*page, ikHoldingRegister, 100, "set exposure time", 10, 1000);
        addItem(*page, ikInputRegister, 200, "get exposure time");
        addItem(*page, ikCoil, 0, "start acquisition");
        addItem(*page, ikDiscreteInput, 0, "acquisition running");
        EXPECT_EQ(page->ServerItemsListView->topLevelItemCount(), 4);
        // Added third, the coil is nevertheless the first row: the list does not keep the order of
        // entry.
        EXPECT_EQ(page->ServerItemsListView->topLevelItem(0)->text(6), "start acquisition");
        page->aorgActAsModbusServer->setChecked(true);
        dia->findChild<QPushButton*>("ambApply")->click();
        dia->findChild<QPushButton*>("ambClose")->click();
    });
    // The dialog is modeless here: the command returns with it open.
    action("ActionAcqSettings")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened; }, 60000));
    ASSERT_TRUE(m.ModBusInterface->Active());
    // Closed, it is kept, and the command shows the same one again, at its size.
    const QList<TAcqSettingsDia*> kept = win->findChildren<TAcqSettingsDia*>("AcqSettingsDia");
    ASSERT_EQ(kept.size(), 1);
    EXPECT_FALSE(kept[0]->isVisible());
    action("ActionAcqSettings")->trigger();
    EXPECT_TRUE(kept[0]->isVisible());
    EXPECT_FALSE(kept[0]->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(kept[0]->height(), 630);
    EXPECT_GE(kept[0]->width(), 600); // wider where its pages need it
    // The same single pointer is found again, so showing the dialog a second time built no new
    // one.
    EXPECT_EQ(win->findChildren<TAcqSettingsDia*>("AcqSettingsDia"), kept);
    kept[0]->findChild<QPushButton*>("ambClose")->click();
    EXPECT_FALSE(kept[0]->isVisible());
    EXPECT_EQ(connection->settings.Port, line.nearEnd().toStdString());
    EXPECT_TRUE(QFileInfo::exists(tmp.path() + "/ModBusServerRegisters.dat"));
    EXPECT_TRUE(QFileInfo::exists(tmp.path() + "/ModBusSettings.dat"));

    const QString port = line.farEnd();
    // 250 lies inside the 10 to 1000 given for holding register 100, so the write is accepted.
    EXPECT_EQ(test::modbusMaster(port, "rtu", 1, {"write-register", "100", "250"}), "ok");
    // The action runs after the reply.
    EXPECT_TRUE(QTest::qWaitFor([&] { return acquireControls(*win).aseAcqExpTime->value() == 250; }, 60000));
    EXPECT_EQ(m.Spectrometer->Parameters.ExposureTime(), 250);
    EXPECT_EQ(test::modbusMaster(port, "rtu", 1, {"read-input", "200", "1"}), "ok 250");
    // 5 is under the item's minimum of 10 and gives Modbus exception 3, illegal data value;
    // address 101 has no item and gives exception 2, illegal data address.
    EXPECT_EQ(test::modbusMaster(port, "rtu", 1, {"write-register", "100", "5"}), "exception 3");
    EXPECT_EQ(test::modbusMaster(port, "rtu", 1, {"read-holding", "101", "1"}), "exception 2");
    // A second, independent master reads the same register: type 3 selects input registers, -0
    // makes the address zero-based and -1 polls once.
    const std::string polled = test::runPeer("mbpoll", {"-m", "rtu", "-a", "1", "-P", "none", "-t", "3", "-0", "-r", "200", "-1",
                                                         "-o", "2", port});
    EXPECT_NE(polled.find("[200]: \t250"), std::string::npos) << polled;

    // The coil starts a continuous run and stops it; meanwhile the run is reported.
    EXPECT_EQ(test::modbusMaster(port, "rtu", 1,
                                 {"write-coil", "0", "1", ",", "sleep", "1000", ",", "read-discrete", "0", "1", ",",
                                  "write-coil", "0", "0"}),
              "ok\nok 1\nok");
    EXPECT_FALSE(m.Acquiring);
    EXPECT_FALSE(action("ActionAcqAcquire")->isChecked());
    // More than one pass within the second between the two coil writes shows that the run repeated
    // rather than taking a single spectrum.
    EXPECT_GT(m.FreshPasses, 1);

    // Another page current: every address is refused.
    action("ActionCreateSpectraPage")->trigger();
    EXPECT_EQ(test::modbusMaster(port, "rtu", 1, {"read-input", "200", "1"}), "exception 2");
}
