#include "acquisition/AcquisitionFrame.h"
#include "core/CoreSettings.h"
#include "core/Options.h"
#include "shell/MainWin.h"
#include "shell/Startup.h"
#include "shell/ViewKinds.h"
#include "view/SpectraFrame.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace ardeno;

TEST(AcquisitionPages, APageConnectsTheSimulatedSpectrometerShowsASpectrumAndReleasesOnClose)
{
    test::ScopedPrompts prompts;
    test::ScopedSettingsRoot settingsRoot;
    initCoreSettings();
    initOptions();
    {
        TMainWin win(parseCommandLine({}));
        ASSERT_NE(win.CreateViewPage(ViewKind::Acquisition), nullptr);
        win.DetectCurrentview();
        auto* frame = qobject_cast<TFrameAcquisition*>(win.CurrentAcquisitionFrame.data());
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->objectName().startsWith("FrameAcquisition"));
        ASSERT_NE(frame->acqu_frame, nullptr);
        EXPECT_TRUE(frame->acqu_frame->objectName().startsWith("FrameLiveSpectra"));
        EXPECT_EQ(win.CurrentSpectraFrame.data(), frame->acqu_frame) << "commands address the live view";

        ASSERT_EQ(frame->ChooseDeviceType(9), 1);
        ASSERT_TRUE(frame->ConnectDevices());
        aseqDriver().AseqSetExposure(0, 5);
        ASSERT_TRUE(frame->AcquireOnce());
        EXPECT_EQ(frame->acqu_frame->Spektren.size(), 1u);

        EXPECT_TRUE(win.CloseActivePage());
        EXPECT_FALSE(aseqDriver().ParamsDone); // the device was disconnected
    }
}
