#include "ShellFixture.h"

#include "acquisition/AseqDriver.h"
#include "shell/ViewKinds.h"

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
