/*
 * Fills the hook table of the Acquisition view kind, so that code holding a plain QWidget can
 * create, release and query such a page. The hooks that take a frame cast it back first; a null or
 * foreign widget gives null or does nothing.
 */
#include "shell/AcquisitionPages.h"

#include "acquisition/AcquisitionFrame.h"
#include "shell/MainWin.h"
#include "shell/ViewKinds.h"
#include "view/SpectraFrame.h"

#include "platform/ribbon/ViewPager.h"

namespace ardeno {

void installAcquisitionPageHooks()
{
    PageFrameHooks& h = pageFrameHooks(ViewKind::Acquisition);
    h.create = [](platform::ViewPage& page, const QString& frameName, int n) -> QWidget* {
        auto* frame = new TFrameAcquisition(&page);
        frame->setObjectName(frameName);
        frame->InitialConfigure(n);
        return frame;
    };
    h.release = [](QWidget* frame) {
        if (auto* f = qobject_cast<TFrameAcquisition*>(frame))
            f->Release();
    };
    h.measurement = [](QWidget* frame) -> TMeasurement* {
        auto* f = qobject_cast<TFrameAcquisition*>(frame);
        return f ? f->Measurement.get() : nullptr;
    };
    // The number passed in is ignored: the answer is acqu_frame whatever it says.
    h.currentNestedSpectra = [](QWidget* frame, int) -> QWidget* {
        auto* f = qobject_cast<TFrameAcquisition*>(frame);
        return f ? f->acqu_frame : nullptr;
    };
}

} // namespace ardeno
