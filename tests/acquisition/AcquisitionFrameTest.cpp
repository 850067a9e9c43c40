/*
 * Checks that configuring an acquisition frame ties its measurement to the live view, and that the
 * close decision follows the measurement's running state and mode.
 */
#include "acquisition/AcquisitionFrame.h"

#include "view/SpectraFrame.h"

#include <gtest/gtest.h>

using namespace ardeno;

TEST(AcquisitionFrame, BuildsItsLiveViewAndMeasurement)
{
    TFrameAcquisition frame;
    frame.InitialConfigure(3);
    ASSERT_NE(frame.acqu_frame, nullptr);
    EXPECT_EQ(frame.acqu_frame->objectName(), "FrameLiveSpectra3");
    ASSERT_NE(frame.Measurement, nullptr);
    EXPECT_EQ(frame.Measurement->liveView.data(), frame.acqu_frame) << "the measurement draws into the live view";
}

TEST(AcquisitionFrame, RefusesToCloseWhileAcquiringContinuouslyOrWhileAnUpdateWaits)
{
    TFrameAcquisition frame;
    frame.InitialConfigure(1);
    frame.Measurement->Acquiring = true;
    frame.Measurement->AcquisitionMode = 1;
    EXPECT_FALSE(frame.CanClose());
    // Acquiring stays true here, so the change of mode from 1 to 0 is what permits closing.
    frame.Measurement->AcquisitionMode = 0;
    EXPECT_TRUE(frame.CanClose());
    frame.Measurement->PassRunning = true;
    EXPECT_FALSE(frame.CanClose()) << "a single shot still reading its device";
}
