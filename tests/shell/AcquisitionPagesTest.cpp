/*
 * Drives an acquisition page through the main window: a simulated spectrometer is connected, one
 * shot is taken and the device is released. Both tests begin with create() and CreateViewPage,
 * because the frame of that page holds the live view and the measurement that the later steps use.
 * One test releases the device by closing the page, the other by the connect action, and the
 * second one also reads the recorded prompts, which it clears between phases so that each
 * comparison sees one phase.
 */
#include "ShellFixture.h"

#include "acquisition/AseqDriver.h"
#include "shell/ViewKinds.h"

#include <algorithm>

using namespace ardeno;

using AcquisitionPages = test::ShellFixture;

TEST_F(AcquisitionPages, APageConnectsTheSimulatedSpectrometerShowsASpectrumAndReleasesOnClose)
{
    TMainWin& w = create();
    ASSERT_NE(w.CreateViewPage(ViewKind::Acquisition), nullptr);
    w.DetectCurrentview();
    TFrameAcquisition* frame = w.CurrentAcquisitionFrame;
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->objectName().startsWith("FrameAcquisition"));
    ASSERT_NE(frame->acqu_frame, nullptr);
    EXPECT_TRUE(frame->acqu_frame->objectName().startsWith("FrameLiveSpectra"));
    EXPECT_EQ(w.CurrentSpectraFrame.data(), frame->acqu_frame) << "commands address the live view";

    ASSERT_EQ(test::connectAseq(w), frame);
    ASSERT_TRUE(AcquireSingleShot(w));
    EXPECT_EQ(frame->acqu_frame->Spektren.size(), 1u);

    EXPECT_TRUE(w.CloseActivePage());
    EXPECT_FALSE(aseqDriver().ParamsDone); // the device was disconnected
}

// The diagnostic trail of connect, an acquisition pass and disconnect, where the measurement's "show
// messages" is on (a settings file switches it on).
TEST_F(AcquisitionPages, ShowMessagesTracesConnectPassAndDisconnect)
{
    TMainWin& w = create();
    ASSERT_NE(w.CreateViewPage(ViewKind::Acquisition), nullptr);
    TMeasurement& m = *w.CurrentAcquisitionFrame->Measurement;
    m.ShowMessages = true;
    ASSERT_NE(test::connectAseq(w), nullptr);
    const std::vector<std::string>& shown = prompts->shown;
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.front(), "SelectedDevices.Count vor FillSelectedDevicesList: 0");
    const auto start = std::find(shown.begin(), shown.end(), "start connect");
    // The order of the two checks matters: start + 1 may be formed only when start is not the end,
    // and start[1] may be read only when start + 1 is not the end either.
    ASSERT_NE(start, shown.end());
    ASSERT_NE(start + 1, shown.end());
    EXPECT_EQ(start[1], "spectrometer.connect: DeviceID= " + m.Spectrometer->DeviceID);
    EXPECT_EQ(shown.back(), "connect result: True");

    // A pass of one device.
    prompts->shown.clear();
    ASSERT_TRUE(AcquireSingleShot(w));
    EXPECT_EQ(prompts->shown,
              (std::vector<std::string>{"acquire status: True", "blobb2 before GetRawSpec\r\nSelectedDevices.Count: 1",
                                        " start processing raw spectra", " process raw spectra",
                                        " processed raw spectra", " post-process live spectra",
                                        " post-processed live spectra", "begin live => plot",
                                        "PlotUpdateLiveSpec finished"}));

    // The connect action works as a toggle: triggered while the device is connected, it
    // disconnects.
    prompts->shown.clear();
    ActionDataModule1()->action("ActionAcqConnect")->trigger();
    EXPECT_FALSE(m.Spectrometer->Connected);
    EXPECT_EQ(prompts->shown, (std::vector<std::string>{"disconnect 01", "disconnect 02", "disconnect 03",
                                                         "disconnect 04", "disconnect 05"}));
}
