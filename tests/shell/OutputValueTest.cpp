// The analog output value: the dialog on a spectra view of the main window, the board check
// and the voltages written to the simulated DAC board, and the output of live spectra.

#include "ShellFixture.h"

#include "support/SerialPeer.h"

#include "platform/McDaq.h"
#include "platform/chart/Chart.h"
#include "platform/ribbon/StatusBar.h"
#include "shell/RibbonStates.h"
#include "view/OutputValueDialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>

using namespace ardeno;

namespace {

// Each test runs with its own log file and its own simulator switches, held in environment
// variables for as long as the fixture lives. A test acts on the program and then reads the log to
// see which voltages arrived.
class OutputValue : public test::ShellFixture {
protected:
    // Must stay declared before logVariable: members are initialised in the order of declaration,
    // and logVariable takes log.c_str().
    std::string log = path("dac.log");
    test::ScopedEnvironmentVariable logVariable{"ARDENO_SIM_MCDAQ_LOG", log.c_str()};
    test::ScopedEnvironmentVariable switches{"ARDENO_SIM_MCDAQ", ""};
    // The range code of the simulated board. It comes back as the second number of a logged write,
    // as in "vout 0 100 2.5000"; the first number is the channel and the last the voltage.
    test::ScopedEnvironmentVariable range{"ARDENO_SIM_MCDAQ_RANGE", "100"};

    // Reads the log afresh at each call, so back() on the result is the latest write.
    std::vector<std::string> writes() const { return test::fileLines(log); }
    void clearWrites() const { QFile::remove(QString::fromStdString(log)); }
    template <class W>
    static W* in(QWidget& w, const char* name)
    {
        // The object name and the widget type must both match, or findChild returns null.
        return w.findChild<W*>(name);
    }
};

} // namespace

TEST_F(OutputValue, MappingClampingAndBoardCheckThroughTheDialog)
{
    create();
    fill(view(), 1); // peak 9 at 406 nm
    // The handler has to be in place before the command further down opens the dialog. It works
    // the dialog and closes it, and *seen tells afterwards whether it ran.
    const auto seen = onDialog("OutputValueDia", [&](QDialog& d) {
        auto* device = in<QComboBox>(d, "aocbOutputDevice");
        device->setCurrentIndex(0);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the test emits it itself.
        emit device->activated(0);
        EXPECT_TRUE(OutputValueSettings().DeviceReady);
        EXPECT_EQ(in<QLabel>(d, "lDeviceName")->text(), "device name: USB-3101 simulated");
        EXPECT_EQ(in<QComboBox>(d, "aocb_MC_OutputRange")->currentText(), "0 to 10 Volts");
        in<QComboBox>(d, "aocb_ParmType")->setCurrentIndex(2); // max. value
        in<QDoubleSpinBox>(d, "ae_range1")->setValue(400);
        in<QDoubleSpinBox>(d, "ae_range2")->setValue(408);
        in<QDoubleSpinBox>(d, "aeMapping_In1")->setValue(0);
        // Drops what the set-up above has written, so that the first case can only pass with a
        // write of its own.
        clearWrites();
        // The spectrum value is 9 and the output range 0 to 10 V, so the voltage is 9 / in2 * 10.
        // For in2 = 6 that is 15: the label shows the 15 as calculated, while the board gets the
        // clamped 10.
        struct {
            double in2;
            const char* shown;
            const char* written;
        } cases[] = {
            {36, "2.5000", "vout 0 100 2.5000"},   // 9 of 0..36
            {6, "15.0000", "vout 0 100 10.0000"},  // above the range: clamped
            {9, "10.0000", "vout 0 100 10.0000"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.in2);
            in<QDoubleSpinBox>(d, "aeMapping_In2")->setValue(c.in2);
            EXPECT_EQ(in<QLabel>(d, "lOutputValue")->text(), c.shown);
            // Calling back() on an empty vector is undefined, so the test stops here if nothing
            // was logged.
            ASSERT_FALSE(writes().empty());
            EXPECT_EQ(writes().back(), c.written);
        }
        EXPECT_EQ(in<QLabel>(d, "lParamValue")->text(), "9.0000");
        // A bipolar range: the low end is -10 V.
        in<QComboBox>(d, "aocb_MC_OutputRange")->setCurrentIndex(6);
        // aeMapping_In2 still holds 9 from the last case, so the inputs are now entered as 18 and
        // 9. The value 9 is expected to give the low end all the same.
        in<QDoubleSpinBox>(d, "aeMapping_In1")->setValue(18);
        EXPECT_EQ(writes().back(), "vout 0 1 -10.0000");
        in<QComboBox>(d, "aocb_MC_channel")->setCurrentIndex(2);
        in<QPushButton>(d, "ambClose")->click();
    });
    ActionDataModule1()->action("ActionOutputValueOptions")->trigger();
    ASSERT_TRUE(*seen);
    // Only the channel was changed after the previous check, so range code 1 and -10 V are the
    // same and the first number has become 2.
    EXPECT_EQ(writes().back(), "vout 2 1 -10.0000");
}

TEST_F(OutputValue, BoardFailures)
{
    create();
    fill(view(), 1);
    struct Case {
        const char* sw;
        const char* range;
        bool ready;
        // Null where the message is not checked.
        const char* message; // the last message shown
        // Null where no board is accepted; the device box must then fall back to no selection,
        // index -1.
        const char* rangeText;
    } cases[] = {
        {"no-board", "100", false, NoOutputBoardText, nullptr},
        {"config-error", "100", false, NoOutputBoardText, nullptr},
        {"led-error", "101", true, "flashing LED not possible. Error code= 313", "0 to 5 Volts"},
        {"", "77", true, nullptr, "0 to 10 Volts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sw);
        switches.set(c.sw);
        range.set(c.range);
        prompts->shown.clear();
        // Puts the settings back to their defaults, so that a DeviceReady left by the case before
        // cannot pass for a result of this one.
        OutputValueSettings() = {};
        TOutputValueDia dia(view(), win.get());
        dia.show();
        auto* device = in<QComboBox>(dia, "aocbOutputDevice");
        device->setCurrentIndex(0);
        emit device->activated(0);
        EXPECT_EQ(OutputValueSettings().DeviceReady, c.ready);
        if (c.message) {
            ASSERT_FALSE(prompts->shown.empty());
            EXPECT_EQ(prompts->shown.back(), c.message);
        }
        if (c.rangeText)
            EXPECT_EQ(in<QComboBox>(dia, "aocb_MC_OutputRange")->currentText(), c.rangeText);
        else
            EXPECT_EQ(device->currentIndex(), -1);
    }
    EXPECT_EQ(McDaqSettings().RangeCode, 100); // a code no item has: the first item's

    // A rejected write is marked as not sent.
    switches.set("reject");
    // The last case above ended with the board ready, so what fails here is the write and not the
    // search for a board.
    OutputValueSettings().SpectrumValue = 1;
    EXPECT_FALSE(McDaqOutputValue());
    EXPECT_NE(McDaqResult(), 0);
}

TEST_F(OutputValue, SwitchesForLiveSpectra)
{
    create();
    win->CreateViewPage(ViewKind::Acquisition);
    // No device has been set up yet. The output is switched on in spite of that, and the user is
    // told that a device is lacking.
    ActionDataModule1()->action("ActionAcqPPCreateOutput")->trigger();
    EXPECT_TRUE(OutputValueOn);
    EXPECT_TRUE(win->CurrentAcquisitionFrame->Measurement->pp_OutputValue);
    EXPECT_EQ(prompts->shown.back(), NoOutputDeviceText);
    // The same command works as a toggle.
    ActionDataModule1()->action("ActionAcqPPCreateOutput")->trigger();
    EXPECT_FALSE(OutputValueOn);

    // With a ready board, each live spectrum sends its value.
    OutputValueSettings().DeviceReady = true;
    OutputValueSettings().OutputOn = true;
    // The same kind as in the next test, the highest value. Between 400 and 402 nm that is 9,
    // which is half of the input range 0 to 18 and so gives half of 0 to 10 V, 5 V.
    OutputValueSettings().ParamKind = 17;
    OutputValueSettings().RangeX1 = 400;
    OutputValueSettings().RangeX2 = 402;
    OutputValueSettings().MapIn1 = 0;
    OutputValueSettings().MapIn2 = 18;
    OutputValueSettings().OutLow = 0;
    OutputValueSettings().OutHigh = 10;
    SpekPtr s = test::record(xunit::Nanometer, yunit::Intensity, 400, 1, {0, 9, 0});
    SendOutputValue(*s, Achsdata{});
    ASSERT_FALSE(writes().empty());
    EXPECT_EQ(writes().back(), "vout 0 100 5.0000");
}

// While the output is on, every change of the selected spectrum of a view sends that
// spectrum's value: a click on its curve, on its legend entry, the ribbon's selector, and
// switching the output on. Off, nothing is sent and the status panel is emptied.
TEST_F(OutputValue, TheSelectedSpectrumOfAViewIsSent)
{
    create();
    TFrameSpectra& v = view();
    // Three different heights, so that each voltage tells which spectrum was sent: with 0 to 18
    // mapped to 0 to 10 V, they give 5, 10 and 2.5 V.
    for (double height : {9.0, 18.0, 4.5}) {
        v.Spektren.push_back(test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {0, height, 0}));
        v.ChartAddSpectrum(v.Spektren.back().get(), false);
    }
    v.ReCalcPlotSpectra();
    // Selects the first spectrum, whose 5 V is expected as soon as the output is switched on.
    v.Frame_SpekNummer = 0;
    TOutputValueSettings& s = OutputValueSettings();
    s.DeviceReady = true;
    s.ParamKind = 17; // max. value
    s.RangeX1 = 400;
    s.RangeX2 = 402;
    s.MapIn1 = 0;
    s.MapIn2 = 18;
    s.OutLow = 0;
    s.OutHigh = 10;
    QAction* output = ActionDataModule1()->action("ActionOutputValue");
    output->trigger();
    ASSERT_TRUE(OutputValueSettings().OutputOn);
    ASSERT_FALSE(writes().empty());
    EXPECT_EQ(writes().back(), "vout 0 100 5.0000");

    v.ChartSeriesClick(1, Qt::LeftButton, Qt::NoModifier, QPointF(10, 10));
    EXPECT_EQ(writes().back(), "vout 0 100 10.0000");
    EXPECT_EQ(win->AdvOfficeStatusBar1->panelText(3), "spectrum value: 18.000   output value: 10.000");
    v.SpectraChart->grab(); // lays the legend's entries out
    v.ChartLegendClick(2, Qt::LeftButton, Qt::NoModifier, QPointF(10, 10));
    EXPECT_EQ(writes().back(), "vout 0 100 2.5000");
    win->aocbSpectraList->setCurrentIndex(0);
    emit win->aocbSpectraList->activated(0);
    EXPECT_EQ(writes().back(), "vout 0 100 5.0000");

    output->trigger();
    EXPECT_FALSE(OutputValueSettings().OutputOn);
    EXPECT_EQ(win->AdvOfficeStatusBar1->panelText(3), "");
    // Spectrum 0 is selected at this point, so the click on curve 1 is a real change that would
    // add a line if the output were still on.
    const std::size_t sent = writes().size();
    v.ChartSeriesClick(1, Qt::LeftButton, Qt::NoModifier, QPointF(10, 10));
    EXPECT_EQ(writes().size(), sent);
}

// The dark application styles darken the dialog; the light ones leave it light.
TEST_F(OutputValue, DialogTakesTheDarkLookOfTheDarkStyles)
{
    create();
    fill(view(), 1);
    // The light style comes last, so a dark look carried over from the dialogs before it would
    // show.
    for (const int style : {9, 12, 11}) {
        SCOPED_TRACE(style);
        options().AppStyle = style;
        TOutputValueDia dia(view(), win.get());
        dia.show();
        const bool dark = style != 11;
        // Comparing the match with dark tests both ways: a dark style must have exactly this
        // colour, and the light one must not have it.
        EXPECT_EQ(dia.palette().color(QPalette::Window) == QColor(0x22, 0x22, 0x22), dark);
        EXPECT_EQ(dia.palette().color(QPalette::WindowText) == QColor(0xC0, 0xC0, 0xC0), dark);
    }
}
