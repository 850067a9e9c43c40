// The live screening panel of the Acquire tab: the verdict on the live spectrum in a green
// (desired) and a red (undesired) part, or a text when there is none; the screening timer
// that screens the selected live spectrum during a continuous run; the screening switch.

#include "shell/Acquire.h"

#include "shell/MainWin.h"

#include "acquisition/AcquisitionFrame.h"
#include "acquisition/Blinker.h"
#include "acquisition/Measurement.h"
#include "core/EventPump.h"
#include "core/Screening.h"
#include "database/ScreeningDia.h"
#include "platform/Colors.h"
#include "platform/ribbon/Ribbon.h"
#include "view/ScreeningDisplay.h"
#include "view/SpectraFrame.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ardeno {

namespace {

// Builds a ribbon group that shows a screening verdict, updates it and runs the periodic
// screening. The widgets are created once by buildScreeningPanel and are found again by object
// name whenever they are needed, so no pointers to them are kept, and a renamed widget must be
// renamed in each lookup. The names of the two verdicts come from the shared screeningValues(),
// which showScreeningPanel can first refresh from a settings file. PanelDisplay switches between
// the green part, the red part, both, or a plain text. The timer method hands a spectrum to the
// current view and stops the measurement when the view reports false.
constexpr TColor DesiredColour = 8454016;   // light green
// Red is in the lowest byte: 8421631 is 0x8080FF, so red is 255 and green and blue are 128.
constexpr TColor UndesiredColour = 8421631; // light red

// Searches all descendants of the main window; the result is null when no object has both this
// name and type T.
template <typename T>
T* part(const TMainWin& win, const char* name)
{
    return win.findChild<T*>(QString::fromLatin1(name));
}

// Creates one verdict part, hidden until a verdict needs it. caption and values are the object
// names of its two labels, not texts; the texts are set when the panel is shown or a result
// arrives. The background must be filled automatically, or the colour set by paint() would not
// appear.
QFrame* resultPart(QWidget* parent, const char* name, const char* caption, const char* values)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(0);
    auto* title = new QLabel(frame);
    title->setObjectName(caption);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* text = new QLabel(frame);
    text->setObjectName(values);
    text->setWordWrap(true);
    layout->addWidget(text);
    frame->hide();
    return frame;
}

void paint(QWidget* w, TColor colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, platform::toQColor(colour));
    w->setPalette(p);
}

// Labels break lines at "\n" alone, so the carriage returns of the "\r\n" pairs are dropped.
QString crlf(const std::string& s)
{
    return QString::fromStdString(s).replace("\r\n", "\n");
}

class PanelDisplay : public ScreeningDisplay {
public:
    explicit PanelDisplay(TMainWin& win) : win_(win) {}
    // Returns before changing anything when one of the four main widgets is missing. The caption
    // and value labels are then used without a check, since resultPart creates them together with
    // their frames.
    void showScreeningResult(const TScreeningResult& result, const std::string& text1) override
    {
        QWidget* area = part<QWidget>(win_, "apScreening");
        QFrame* good = part<QFrame>(win_, "apScreeningGut");
        QFrame* bad = part<QFrame>(win_, "apScreeningSchlecht");
        QLabel* none = part<QLabel>(win_, "lScreeningNoResult");
        if (!area || !good || !bad || !none)
            return;
        const ScreeningValues& v = screeningValues();
        // The status light of the acquisition page shows the verdict as well.
        if (TFrameAcquisition* frame = win_.CurrentAcquisitionFrame; frame && frame->BlinkStick)
            frame->BlinkStick->showVerdict(result.Result, v.DriveStatusLight);
        paint(good, DesiredColour);
        paint(bad, UndesiredColour);
        if (QLabel* l = part<QLabel>(win_, "lScreeningSpectrum"))
            l->setText("spectrum name:\n" + QString::fromStdString(text1));
        part<QLabel>(win_, "lScreeninggut")->setText(QString::fromStdString(v.ScreeningDesiredName));
        part<QLabel>(win_, "lScreeningSchlecht")->setText(QString::fromStdString(v.ScreeningUndesiredName));
        part<QLabel>(win_, "lScreeninggutValues")->setText(crlf(result.DesiredValues));
        part<QLabel>(win_, "lScreeningSchlechtValues")->setText(crlf(result.UndesiredValues));
        // 50 pixels of the height are kept back for the rows outside the two parts. A height of
        // 200 leaves 150, so 75 for each part; at 50 or less the result is 0 and setHalfHeights
        // changes nothing.
        const int full = std::max(area->height() - 50, 0);
        switch (result.Result) {
        case screeningresult::Desired:
            // Lifts the upper limit that an earlier Both verdict set through setFixedHeight, so a
            // part shown alone may grow beyond half.
            good->setMaximumHeight(QWIDGETSIZE_MAX);
            good->show();
            bad->hide();
            none->hide();
            break;
        case screeningresult::Undesired:
            bad->setMaximumHeight(QWIDGETSIZE_MAX);
            bad->show();
            good->hide();
            none->hide();
            break;
        case screeningresult::Both:
            setHalfHeights(win_, full);
            good->show();
            bad->show();
            none->hide();
            break;
        // Noise and every result not handled above show the text in place of the two parts; only
        // noise has its own wording.
        default:
            good->hide();
            bad->hide();
            none->setText(crlf(result.Result == screeningresult::Noise ? ScreeningNoiseText : ScreeningNoResultText));
            none->show();
            break;
        }
    }

private:
    TMainWin& win_;
};

} // namespace

void setHalfHeights(TMainWin& win, int available)
{
    // Each part gets half of what the panel leaves, halves rounded to even; a panel lower
    // than its caption rows leaves the parts their natural height.
    if (available <= 0)
        return;
    // Under the default rounding mode, 151 gives 75.5 and so 76, while 149 gives 74.5 and so 74.
    const int half = static_cast<int>(std::nearbyint(available / 2.0));
    for (const char* name : {"apScreeningGut", "apScreeningSchlecht"})
        if (QFrame* f = part<QFrame>(win, name))
            f->setFixedHeight(half);
}

// Creates the widgets under the names the other functions look up. The group starts hidden until
// showScreeningPanel turns it on, and both verdict parts start hidden, so the "no result" text is
// what appears first.
void buildScreeningPanel(TMainWin& win, platform::RibbonPage& page)
{
    platform::RibbonGroup* group = page.addGroup("apScreening", "Screening");
    auto* area = new QWidget(group);
    area->setObjectName("apScreeningArea");
    area->setMinimumWidth(150);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    auto* name = new QLabel(area);
    name->setObjectName("lScreeningSpectrum");
    layout->addWidget(name);
    layout->addWidget(resultPart(area, "apScreeningGut", "lScreeninggut", "lScreeninggutValues"));
    layout->addWidget(resultPart(area, "apScreeningSchlecht", "lScreeningSchlecht", "lScreeningSchlechtValues"));
    auto* none = new QLabel(crlf(ScreeningNoResultText), area);
    none->setObjectName("lScreeningNoResult");
    none->setAlignment(Qt::AlignCenter);
    layout->addWidget(none);
    // The stretch takes up spare height below, which keeps the parts at the top.
    layout->addStretch(1);
    group->addWidget(area, true);
    group->hide();
    Q_UNUSED(win);
}

// The caller owns the display, which keeps a reference to win and so must not outlive it.
std::unique_ptr<ScreeningDisplay> makeScreeningDisplay(TMainWin& win)
{
    return std::make_unique<PanelDisplay>(win);
}

// Shows or hides the panel; switching it on also resets it to "no result". An empty or nonexistent
// settings file skips the loading, and the present screening values are used.
void showScreeningPanel(TMainWin& win, bool on, const std::string& settingsFile)
{
    QWidget* panel = part<QWidget>(win, "apScreening");
    if (!panel)
        return;
    panel->setVisible(on);
    if (!on)
        return;
    // The screening settings of the acquisition settings are loaded and applied first.
    if (!settingsFile.empty() && QFileInfo(QString::fromStdString(settingsFile)).isFile()) {
        // QPointer becomes null if the dialog is destroyed during the delay, which is why it is
        // tested again before ApplySettings; deleting a null pointer does nothing.
        QPointer<TScreeningDia> dialog = new TScreeningDia(screeningValues(), &win);
        dialog->resize(450, 650);
        dialog->show();
        try {
            dialog->LoadSettingsFromFile(settingsFile);
            dialog->repaint();
            Delay(500);
            if (dialog)
                dialog->ApplySettings();
        } catch (...) {
            // The dialog is removed before the error goes on to the caller, so a file that fails
            // to load leaves no window behind.
            delete dialog.data();
            throw;
        }
        delete dialog.data();
    }
    QFrame* good = part<QFrame>(win, "apScreeningGut");
    QFrame* bad = part<QFrame>(win, "apScreeningSchlecht");
    paint(good, DesiredColour);
    paint(bad, UndesiredColour);
    // The height can be below 50 here; setHalfHeights ignores a negative value.
    setHalfHeights(win, panel->height() - 50);
    // Read only after the dialog has applied its settings, so the captions can show names that
    // were just loaded.
    const ScreeningValues& v = screeningValues();
    part<QLabel>(win, "lScreeninggut")->setText(QString::fromStdString(v.ScreeningDesiredName));
    part<QLabel>(win, "lScreeningSchlecht")->setText(QString::fromStdString(v.ScreeningUndesiredName));
    good->hide();
    bad->hide();
    QLabel* none = part<QLabel>(win, "lScreeningNoResult");
    none->setText(crlf(ScreeningNoResultText));
    none->show();
}

// Does nothing unless the page or the frame type is Acquisition, a measurement with screening
// switched on exists, and the view holds spectra.
void TMainWin::ScreeningTimerTimer()
{
    // The selected spectrum of the live view, screened twice a second while a continuous
    // run is faster than that.
    if (CurrentPageType != ViewKind::Acquisition && CurrentFrameType != ViewKind::Acquisition)
        return;
    TFrameAcquisition* frame = CurrentAcquisitionFrame;
    TMeasurement* m = frame ? frame->Measurement.get() : nullptr;
    TFrameSpectra* view = CurrentSpectraFrame;
    if (!m || !m->pp_Screening || !view)
        return;
    if (view->Spektren.empty())
        return;
    // Without a selection the newest spectrum is screened.
    int i = view->Frame_SpekNummer;
    // The number is 0-based. With five spectra, both -1 and 5 select index 4; the check for an
    // empty list above keeps this from becoming -1.
    if (i < 0 || static_cast<std::size_t>(i) >= view->Spektren.size())
        i = static_cast<int>(view->Spektren.size()) - 1;
    // A false return clears Acquiring, so the screening itself can end the run.
    if (!view->UpdateScreeningResult(view->Spektren[static_cast<std::size_t>(i)].get(), m->screeningMinMax()))
        m->Acquiring = false;
}

} // namespace ardeno
