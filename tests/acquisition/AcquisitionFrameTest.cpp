#include "acquisition/AcquisitionFrame.h"

#include "view/SpectraFrame.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace ardeno;

TEST(AcquisitionFrame, ConnectsTheSimulatedSpectrometerAndShowsARawSpectrum)
{
    TFrameAcquisition frame;
    frame.InitialConfigure(3);
    ASSERT_NE(frame.acqu_frame, nullptr);
    EXPECT_EQ(frame.acqu_frame->objectName(), "FrameLiveSpectra3");
    ASSERT_EQ(frame.ChooseDeviceType(devicetype::Aseq), 1);
    EXPECT_EQ(frame.cleAcqDevices.items[0], "LR1  s/n: 7315");
    EXPECT_TRUE(frame.cleAcqDevices.checked[0]);
    ASSERT_TRUE(frame.ConnectDevices());
    frame.Measurement->Spectrometer->Parameters.exp_time = 5;
    aseqDriver().AseqSetExposure(0, 5);
    ASSERT_TRUE(frame.AcquireOnce());
    ASSERT_EQ(frame.acqu_frame->Spektren.size(), 1u);
    const Spek_Type& live = *frame.acqu_frame->Spektren[0];
    EXPECT_EQ(live.Typ, typ::AcqLive);
    EXPECT_EQ(live.Text2, "deviceindex=0");
    EXPECT_EQ(live.AnzahlWerte, 3647);
    // A second read replaces the live curve instead of adding one.
    ASSERT_TRUE(frame.AcquireOnce());
    EXPECT_EQ(frame.acqu_frame->Spektren.size(), 1u);
    EXPECT_TRUE(frame.DisconnectDevices());
    EXPECT_TRUE(frame.Measurement->SelectedDevices.empty());
}

TEST(AcquisitionFrame, AKindWithoutItsLibraryReportsItAndListsNothing)
{
    test::ScopedPrompts prompts;
    TFrameAcquisition frame;
    frame.InitialConfigure(1);
    EXPECT_EQ(frame.ChooseDeviceType(devicetype::Ibsen), 0);
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], "The driver library \"FTD2XX.DLL\" is not available.");
    EXPECT_FALSE(frame.ConnectDevices());
}

TEST(AcquisitionFrame, RefusesToCloseWhileAcquiringContinuously)
{
    TFrameAcquisition frame;
    frame.InitialConfigure(1);
    frame.Measurement->Acquiring = true;
    frame.Measurement->AcquisitionMode = 1;
    EXPECT_FALSE(frame.CanClose());
    frame.Measurement->AcquisitionMode = 0;
    EXPECT_TRUE(frame.CanClose());
}
