/*
 * Hooks the spectra page kind up to the main window in both directions. The page hooks get plain
 * QWidget pointers and cast them back to TFrameSpectra before touching any state, while the host
 * object passes the views' questions and notices on to the main window if there is one.
 */
#include "shell/ViewFrames.h"

#include "shell/MainWin.h"
#include "platform/ribbon/ViewPager.h"
#include "view/SpectraFrame.h"

namespace ardeno {

namespace {
TFrameSpectra* asSpectra(QWidget* w)
{
    return qobject_cast<TFrameSpectra*>(w);
}

// What the spectra views ask of the main window.
class MainWinSpectraHost : public SpectraViewHost {
public:
    bool identificationPageIsCurrent() override
    {
        const TMainWin* w = MainWin();
        return w && w->CurrentPageType == ViewKind::Identity;
    }
    void stackedChanged(TFrameSpectra&) override
    {
        if (TMainWin* w = MainWin())
            w->SetRibbons();
    }
};
} // namespace

void installViewFrames()
{
    // Static so that the address handed over on the next line stays valid after this function
    // returns.
    static MainWinSpectraHost host;
    setSpectraViewHost(&host);
    installSpectraViewHooks();

    PageFrameHooks& s = pageFrameHooks(ViewKind::Spectra);
    s.create = [](platform::ViewPage& page, const QString& name, int) -> QWidget* {
        auto* f = new TFrameSpectra(&page);
        f->setObjectName(name);
        f->Spektren.clear();
        f->InitialConfigure();
        f->AdaptStyle();
        return f;
    };
    s.release = [](QWidget* w) {
        // Another widget type or null casts to null here and is passed over.
        if (TFrameSpectra* f = asSpectra(w); f && !f->Spektren.empty())
            f->RemoveAllSpectra();
    };
    s.spectraCount = [](QWidget* w) {
        const TFrameSpectra* f = asSpectra(w);
        return f ? int(f->Spektren.size()) : 0;
    };
    s.isDraggingSpectrum = [](QWidget* w) {
        const TFrameSpectra* f = asSpectra(w);
        return f && f->SpectrumDragging;
    };
}

TFrameSpectra* CurrentSpectraView()
{
    const TMainWin* w = MainWin();
    return w ? asSpectra(w->CurrentSpectraFrame.data()) : nullptr;
}

} // namespace ardeno
