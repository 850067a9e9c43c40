/*
 * Creates the webcam and picture form and opens it for loaded images. The form reaches the main
 * window through a host that forwards its requests to the TMainWin it holds by reference, so the
 * host must not outlive that window.
 */
#include "shell/Webcam.h"

#include "shell/Acquire.h"
#include "shell/MainWin.h"

#include "acquisition/WebcamSnapshot.h"
#include "platform/ribbon/Ribbon.h"
#include "view/SpectraFrame.h"

#include <QLabel>

#include <memory>

namespace ardeno {

namespace {

class MainWinScreenshotHost : public ScreenshotHost {
public:
    explicit MainWinScreenshotHost(TMainWin& win) : win_(win) {}
    TFrameSpectra* currentSpectraFrame() override
    {
        win_.DetectCurrentview();
        return win_.CurrentSpectraFrame;
    }
    void ChangeAxis(int axis, int code) override { win_.ChangeAxis(axis, code); }
    void SetRibbons() override { win_.SetRibbons(); }
    platform::SpinEdit* exposureField() override { return acquireControls(win_).aseAcqExpTime; }
    QLabel* exposureLabel() override { return win_.findChild<QLabel*>("lAcqExpTime"); }

private:
    TMainWin& win_;
};

} // namespace

void installScreenshotForm(TMainWin& win)
{
    // A window of its own that goes with the main window.
    new TfrmScreenshot(std::make_unique<MainWinScreenshotHost>(win), &win);
}

void ActionSpectrumFromImageExecute(TMainWin&)
{
    // Without an installed form the command does nothing.
    TfrmScreenshot* f = frmScreenshot();
    if (!f)
        return;
    // Both flags are set before show(), so the form is already in image mode when it appears.
    f->LiveAcquisition = false;
    f->LoadedImage = true;
    f->show();
    f->raise();
}

} // namespace ardeno
