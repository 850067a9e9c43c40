/*
 * Brings the ribbon, its actions and the status bar into line with the current spectra view and
 * measurement. Deriving and applying are kept apart: plain functions turn a view or a measurement
 * into lists of ItemState entries (a name, a kind of state, a bool), and the Applier then finds
 * each named action or widget and sets it. SetRibbonStates is the entry point and fixes the order,
 * since later steps build on earlier ones: flipping is settled before the spectrum selector works
 * out its series, and bars get their visibility before they are filled. It also writes to the
 * view, clearing its flip flag and setting a pen width.
 */
#include "shell/RibbonStates.h"

#include "shell/Acquire.h"
#include "shell/Commands.h"
#include "shell/CommandsAutomate.h"
#include "shell/MainWin.h"

#include "acquisition/AcquisitionFrame.h"
#include "acquisition/Measurement.h"
#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/Numbers.h"
#include "platform/McDaq.h"
#include "platform/Shell.h"
#include "platform/ribbon/ColorSelector.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/RibbonControls.h"
#include "platform/ribbon/StatusBar.h"
#include "platform/ribbon/ViewPager.h"
#include "platform/chart/Chart.h"
#include "view/SpectraFrame.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

#include <cmath>

namespace ardeno {

// The output value record's switches, as the ribbon and the commands name them.
bool& OutputValueOn = OutputValueSettings().OutputOn;
// Both names are references into the settings record, so writing through them changes the record
// itself. They are bound while this file's statics are initialised, so static initialisers in
// other files must not rely on them.
bool& OutputDeviceReady = OutputValueSettings().DeviceReady;

// Copies what the ribbon needs out of the view and its chart, so that the functions deriving item
// states work on plain values. The copy does not follow the view: after a step that changes the
// view it has to be read again, as SetRibbonStates does after UpdateFlipping. The view's
// SpectraChart must exist.
SpectraViewState readSpectraViewState(const TFrameSpectra& f)
{
    SpectraViewState s;
    const platform::chart::Chart& chart = *f.SpectraChart;
    s.legendVisible = chart.legend().visible;
    // Stored as the opposite of floating; spectraViewItemStates negates it once more to get the
    // state of the movable-legend items.
    s.legendResizesChart = !chart.legend().floating;
    s.legendTransparent = chart.legend().transparent;
    s.legendCheckBoxes = chart.legend().checkBoxes;
    s.leftGridVisible = chart.leftAxis().grid.visible;
    s.PlotGridType = f.PlotGridType;
    s.backgroundColor = chart.backgroundColor;
    // The bottom axis title stands for the axes here: a different font on another axis does not
    // show in the font boxes.
    s.axesFontName = chart.bottomAxis().titleFont.family();
    s.axesFontSize = chart.bottomAxis().titleFont.pointSize();
    s.legendFontName = chart.legend().font.family();
    s.legendFontSize = chart.legend().font.pointSize();
    s.XandereBeschriftung = f.Achsen.XandereBeschriftung;
    s.Locked = f.Achsen.Locked;
    s.XAchse_userinverted = f.Achsen.XAchse_userinverted;
    s.Stacked = f.Stacked;
    s.Shifted = f.Shifted;
    s.ShiftMode = f.ShiftMode;
    s.SpreadMode = f.SpreadMode;
    s.PeakLabels_an = f.PeakLabels_an;
    s.ManualLabels = f.ManualLabels;
    s.SpectroscopeView_an = f.SpectroscopeView_an;
    s.CursorTool_an = f.CursorTool_an;
    s.Flipping = f.Flipping;
    s.FlipStart = f.FlipStart;
    s.FlipEnd = f.FlipEnd;
    s.ColorizeByProperties = f.ColorizeByProperties;
    s.XTyp = f.Achsen.XTyp;
    s.YTyp = f.Achsen.YTyp;
    s.spectraCount = static_cast<int>(f.Spektren.size());
    s.GlobalLineWidth = f.GlobalLineWidth;
    s.Frame_SpekNummer = f.Frame_SpekNummer;
    const int n = f.Frame_SpekNummer;
    // The selection may lie outside the list, for example -1, or 3 with three spectra. The width
    // is then 1, which is neutral in the sum made by fillSpectrumSelector (1 + GlobalLineWidth -
    // 1).
    s.selectedLineWidth = n >= 0 && n < s.spectraCount ? f.Spektren[static_cast<std::size_t>(n)]->Liniendicke : 1;
    return s;
}

// Flipping needs at least two spectra: a view with the flag set and one spectrum left counts as
// not flipping. The button states, the series lookup and the stop in SetRibbonStates share this
// test so that they agree.
bool flippingAfter(const SpectraViewState& s) { return s.Flipping && s.spectraCount >= 2; }

// One feature often has several entries, a button's Down, an action's Checked and a bar's Visible,
// all fed from the same field so that they cannot disagree. An item without an entry keeps its
// state: with peak labels off, for instance, nothing is said about the manual-label toolbar. Down
// belongs to widgets; for an Action name the Applier ignores it, so actions use Checked.
std::vector<ItemState> spectraViewItemStates(const SpectraViewState& s)
{
    using K = ItemState::Kind;
    const bool movable = !s.legendResizesChart;
    const bool flipping = flippingAfter(s);
    std::vector<ItemState> v = {
        {"agbShowLegend", K::Enabled, true},
        {"agbShowLegend", K::Down, s.legendVisible},
        {"ActionShowLegend", K::Checked, s.legendVisible},
        {"agbMovableLegend", K::Enabled, true},
        {"ActionMovableLegend", K::Enabled, true},
        {"agbMovableLegend", K::Down, movable},
        {"ActionMovableLegend", K::Checked, movable},
        {"agbTransparentLegend", K::Enabled, true},
        {"ActionTransparentLegend", K::Enabled, true},
        {"agbTransparentLegend", K::Down, s.legendTransparent},
        {"ActionTransparentLegend", K::Checked, s.legendTransparent},
        {"agbHideSelection", K::Down, s.legendCheckBoxes},
        {"agbShowGrid", K::Down, s.leftGridVisible},
        {"ActionShowGrid", K::Checked, s.leftGridVisible},
        {"agbCustomAxisTitles", K::Down, s.XandereBeschriftung},
        {"ActionCustomAxisTitles", K::Checked, s.XandereBeschriftung},
        {"agbCustomBoundaries", K::Down, s.Locked},
        {"ActionCustomBoundaries", K::Checked, s.Locked},
        {"agbFlipAxis", K::Down, s.XAchse_userinverted},
        {"ActionAxesXFlip", K::Checked, s.XAchse_userinverted},
        {"agbStackedSpectra", K::Down, s.Stacked},
        {"ActionStackedSpectra", K::Checked, s.Stacked},
        {"agbScaleShift", K::Down, s.Shifted},
        {"ActionScaleShiftSpectrum", K::Checked, s.Shifted},
        {"ActionScaleShiftXYOffset", K::Checked, s.ShiftMode == 0},
        {"ActionScaleShiftXOffset", K::Checked, s.ShiftMode == 1},
        {"ActionScaleShiftYOffset", K::Checked, s.ShiftMode == 2},
        {"ActionScaleShiftSpread", K::Checked, s.SpreadMode},
        {"ActionScaleShiftSpectrumMarev", K::Checked, s.Shifted},
        {"agbPeakLabels", K::Enabled, true},
        {"agbPeakLabels", K::Down, s.PeakLabels_an},
        {"aosbPeakLabels", K::Visible, s.PeakLabels_an},
        {"ActionPeakLabels", K::Checked, s.PeakLabels_an},
        {"agbManualPeakLabels", K::Down, s.ManualLabels},
        {"agbSpectroscopeView", K::Enabled, true},
        {"agbSpectroscopeView", K::Down, s.SpectroscopeView_an},
        {"SpectroscopeBar", K::Visible, s.SpectroscopeView_an && coreSettings().EditionVariant != edition::Marev},
        {"SpectroscopeImageBar", K::Visible, s.SpectroscopeView_an},
        {"agbMultiCursor", K::Enabled, true},
        {"ActionMultiCursor", K::Enabled, true},
        {"agbMultiCursor", K::Down, s.CursorTool_an},
        {"ActionMultiCursor", K::Checked, s.CursorTool_an},
        {"MultiCursorPanel", K::Visible, s.CursorTool_an},
        {"agbFlipping", K::Down, flipping},
        {"ActionFlipThroughSpectra", K::Checked, flipping},
        {"aosbFlipping", K::Visible, flipping},
    };
    // Grid style: other values leave both items as they are.
    if (s.PlotGridType == 0 || s.PlotGridType == 1) {
        // The pair is written together, so choosing one style also clears the check of the other.
        v.push_back({"ActionGridSolid", K::Checked, s.PlotGridType == 0});
        v.push_back({"ActionGridDotted", K::Checked, s.PlotGridType == 1});
    }
    // With peak labels on, the manual-label toolbar follows its button.
    if (s.PeakLabels_an)
        v.push_back({"atbManualPeakLabels", K::Visible, s.ManualLabels});
    return v;
}

// Several unit numbers can share one command, as 2 and 5 do. An unknown number gives a null
// pointer, which callers must test before comparing. The texts must match the list in
// axisUnitItemStates letter for letter, or the item is never checked.
const char* xAxisCommand(int xTyp)
{
    switch (xTyp) {
    case 1: return "ActionAxistypeX_Wavel_nm";
    case 2: case 5: return "ActionAxistypeX_Wavenumbers";
    case 3: return "ActionAxistypeX_EVolt";
    case 4: return "ActionAxistypeX_Wavel_µm";
    case 6: return "ActionAxistypeX_keV";
    case 7: return "ActionAxistypeX_THz";
    case 8: return "ActionAxistypeX_Pixels";
    default: return nullptr;
    }
}

// Works like xAxisCommand: 1 and 6, 2 and 5, and 12 and 13 share a command, and unknown numbers
// give null.
const char* yAxisCommand(int yTyp)
{
    switch (yTyp) {
    case 1: case 6: return "ActionAxistypeY_Trans_Refl";
    case 2: case 5: return "ActionAxistypeY_Abs_Int";
    case 3: return "ActionAxistypeY_Epsilon";
    case 4: return "ActionAxistypeY_logeps";
    case 10: return "ActionAxistypeY_Counts_Sec";
    case 12: case 13: return "ActionAxistypeY_Trans_Refl_Proz";
    case 14: return "ActionAxistypeY_Counts_Sec_mW";
    default: return nullptr;
    }
}

// Gives an entry for every listed unit item, not just the chosen one, so that the check of the
// previous unit is cleared. With xTyp 5 the wavenumber item gets true and the other six x items
// false; a yTyp without a command, such as 7, clears all seven y items.
std::vector<ItemState> axisUnitItemStates(int xTyp, int yTyp)
{
    static const char* const xs[] = {"ActionAxistypeX_Pixels",      "ActionAxistypeX_Wavel_nm",
                                     "ActionAxistypeX_Wavel_µm",    "ActionAxistypeX_Wavenumbers",
                                     "ActionAxistypeX_EVolt",       "ActionAxistypeX_keV",
                                     "ActionAxistypeX_THz"};
    static const char* const ys[] = {"ActionAxistypeY_Trans_Refl",   "ActionAxistypeY_Trans_Refl_Proz",
                                     "ActionAxistypeY_Abs_Int",      "ActionAxistypeY_Counts_Sec",
                                     "ActionAxistypeY_Counts_Sec_mW", "ActionAxistypeY_Epsilon",
                                     "ActionAxistypeY_logeps"};
    const char* x = xAxisCommand(xTyp);
    const char* y = yAxisCommand(yTyp);
    std::vector<ItemState> v;
    // The comparison is by text, since equal string literals need not share an address. The null
    // test comes first because a string_view must not be built from a null pointer.
    for (const char* n : xs)
        v.push_back({n, ItemState::Checked, x && std::string_view(n) == x});
    for (const char* n : ys)
        v.push_back({n, ItemState::Checked, y && std::string_view(n) == y});
    return v;
}

namespace {

// The device-type label of the ribbon states: the device command's label, but for the Pyxo
// and ZELTA-Mora systems; kinds without a text here keep the label as it is.
QString deviceTypeText(int type)
{
    switch (type) {
    case 5: return "Pyxo system";
    case 4: return coreSettings().EditionVariant == edition::Strovane ? "Brennix ZELTA-Mora" : "Andor cam";
    case 6: case 11: case 12: return {};
    default: return deviceKindLabel(type);
    }
}

} // namespace

// Derives the acquisition ribbon from a measurement without touching any control. The measurement
// may have no spectrometer: the items that depend on one are then disabled or released, while the
// rest still follow the measurement's own flags.
AcquisitionStates acquisitionStates(const TMeasurement& m)
{
    using K = ItemState::Kind;
    AcquisitionStates a;
    const TSpectrometer* sp = m.Spectrometer;
    const bool connected = sp && sp->Connected;
    // A kind is selected once its device command ran (the device identifier follows only
    // at connect, and the device list must survive until then).
    const bool typeSelected = sp && sp->DeviceType >= 0;
    a.deviceTypeText = typeSelected ? deviceTypeText(sp->DeviceType) : QString("no device type selected");
    // These image numbers serve as markers: applyAcquisitionStates compares them with 124 and 188
    // to pick the theme icons, so a change here must be made there too.
    a.connectImage = connected ? 124 : 123;
    a.acquireImage = m.Acquiring ? 188 : 187;
    // A negative mode is shown as the first entry, because the drop-down would show no selection
    // for -1.
    a.modeSelection = m.AcquisitionMode < 0 ? 0 : m.AcquisitionMode;
    // The group's order differs from the mode numbers: items 0 to 3 stand for modes 5, 1, 6 and 2.
    // Other modes leave the field at its initial value, and applyAcquisitionStates moves the group
    // only for values from 0 up.
    switch (m.MeasMode) {
    case 1: a.measurementModeItem = 1; break;
    case 2: a.measurementModeItem = 3; break;
    case 5: a.measurementModeItem = 0; break;
    case 6: a.measurementModeItem = 2; break;
    default: break;
    }
    a.averageNumber = m.AverageNumber;
    // A laser made available by the settings still needs a spectrometer object, though not a
    // connected one. A laser of the device's own, below, counts only while connected.
    const bool laser = sp && (sp->kwpLaser() || coreSettings().OxxiusLaserAvailable);
    // A connected spectrometer with a laser of its own is switched from the laser button and
    // drop-down; it has no shutter.
    const bool ownLaser = connected && sp->DeviceType == devicetype::Wasatch && sp->Wasatch_Laser;
    // The loop time can be edited in modes 3 and 4 only.
    const bool loop = m.AcquisitionMode == 3 || m.AcquisitionMode == 4;
    // For dark, reference and blank two things are shown separately: whether the correction is
    // switched on, and whether a spectrum is stored. The view and remove commands follow the
    // stored spectrum, so they stay usable while the correction is off.
    a.items = {
        {"agbAcqConnect", K::Down, connected},
        {"ActionAcqConnect", K::Checked, connected},
        {"ActionAcqConnectBrimwell", K::Checked, connected},
        {"agbAcqPPScreen", K::Down, m.pp_Screening},
        {"agbAcqAcquire", K::Down, m.Acquiring},
        {"ActionAcqAcquire", K::Checked, m.Acquiring},
        {"aseAcqLooptime", K::Enabled, loop},
        {"agbAcqLaser", K::Enabled, laser || ownLaser},
        {"agbAcqShutter", K::Enabled, laser},
        {"acddLaserControl", K::Enabled, laser || ownLaser},
        {"agbAcqDark", K::Down, m.DarkSubtract},
        {"ActionAcqDarkspectrum", K::Checked, m.DarkSubtract},
        {"ActionAcqSetUseDark", K::Checked, m.DarkSubtract},
        {"ActionAcqSetUseDarkVelquor", K::Checked, m.DarkSubtract},
        {"ActionAcqViewDark", K::Enabled, hasSpectrum(m.DarkSpec)},
        {"ActionAcqRemoveDark", K::Enabled, hasSpectrum(m.DarkSpec)},
        {"agbAcqReference", K::Down, m.RefDivide},
        {"ActionAcqViewReference", K::Enabled, hasSpectrum(m.RefSpec)},
        {"ActionAcqRemoveReference", K::Enabled, hasSpectrum(m.RefSpec)},
        {"agbAcqBlank", K::Down, m.Blanksubtract},
        {"ActionAcqBlankSpectrum", K::Checked, m.Blanksubtract},
        {"ActionAcqViewBlank", K::Enabled, hasSpectrum(m.BlankSpec)},
        {"ActionAcqRemoveBlank", K::Enabled, hasSpectrum(m.BlankSpec)},
        {"aocbAcqAveraging", K::Checked, m.Averaging},
        {"ActionAcqMMIntensity", K::Checked, m.MeasMode == 5},
        {"ActionAcqMMTransmittance", K::Checked, m.MeasMode == 1},
        {"ActionAcqMMReflectance", K::Checked, m.MeasMode == 6},
        {"ActionAcqMMAbsorbance", K::Checked, m.MeasMode == 2},
        {"agbAcqPPSensitivity", K::Down, m.pp_Sensitivity},
        {"agbAcqPPCutoff", K::Down, m.pp_CutOff},
        {"agbAcqPPSpikes", K::Down, m.pp_SpikeRem},
        {"agbAcqPPSmooth", K::Down, m.pp_AdvSmooth},
        {"agbAcqPPBaseline", K::Down, m.pp_AdvBasel},
        {"agbAcqPPRaman", K::Down, m.pp_RamanShift},
        {"agbAcqPPDeriv", K::Down, m.pp_Derivative},
        {"agbAcqPPOutput", K::Down, m.pp_OutputValue},
        {"agbAcqPPMixAnalysis", K::Down, m.pp_MixAnalysis},
        {"apMixAnalysis", K::Visible, m.pp_MixAnalysis},
        {"ActionAcqUseCalibration", K::Checked, m.UseCalibration},
        {"ActionAcqCalibrate", K::Checked, m.UseCalibration},
    };
    return a;
}

// Gives the size in units of 1024 bytes, with the separators from the number settings. With a
// comma and a point, 123456789 bytes make 1205633 tenths and so "120,563.3 K"; 1536 bytes give
// "1.5 K".
QString memoryUseText(long long bytes)
{
    // Thousands separators and at most one decimal ("#,##0.#").
    const double k = double(bytes) / 1024.0;
    // Rounding happens once, on the tenths, before whole part and fraction are split, so a carry
    // reaches the whole part: 2047 bytes are 19.99 tenths, rounded to 20, and show as "2 K" rather
    // than as 1 with a fraction of ten.
    const long long tenths = std::llround(k * 10.0);
    const long long whole = tenths / 10;
    const int frac = int(tenths % 10);
    QString digits = QString::number(whole);
    QString grouped;
    const QChar sep = QChar::fromLatin1(numberSettings().ThousandSeparator);
    // A separator goes before a digit when the number of digits still to come, that digit
    // included, is a multiple of three. For 1234567 that is at i = 1 and i = 4. The test i > 0
    // keeps 123456 from starting with a separator.
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += sep;
        grouped += digits[i];
    }
    if (frac != 0)
        grouped += QChar::fromLatin1(numberSettings().DecimalSeparator) + QString::number(frac);
    return "   memory use: " + grouped + " K";
}

namespace {

// Applies derived states to the catalogue's actions and the window's named widgets.
class Applier {
public:
    explicit Applier(TMainWin& win) : win_(win), module_(ActionDataModule1()) {}

    // Entries are applied in list order, so of two entries with the same name and kind the later
    // one wins.
    void apply(const std::vector<ItemState>& states)
    {
        for (const ItemState& s : states)
            apply(s);
    }

    // The prefix "Action" decides where a name is looked up: in the action module, otherwise among
    // the window's child widgets. A name that is not found is skipped silently, so one list can
    // serve windows lacking some controls, but a misspelt name goes unnoticed. Signals are not
    // blocked here: setChecked emits toggled when the state changes, though not triggered, so a
    // toggled handler runs during a refresh.
    void apply(const ItemState& s)
    {
        // Decoded as UTF-8 because one axis command has a µ in its name; read as Latin-1 it would
        // become two characters and the action would not be found.
        const QString name = QString::fromUtf8(s.name);
        if (name.startsWith("Action")) {
            QAction* a = module_ ? module_->action(name) : nullptr;
            if (!a)
                return;
            switch (s.kind) {
            case ItemState::Checked: a->setChecked(s.value); break;
            case ItemState::Enabled: a->setEnabled(s.value); break;
            case ItemState::Visible: a->setVisible(s.value); break;
            case ItemState::Down: break;
            }
            return;
        }
        QWidget* w = win_.findChild<QWidget*>(name);
        if (!w)
            return;
        switch (s.kind) {
        case ItemState::Down:
            if (auto* g = qobject_cast<platform::GlowButton*>(w)) {
                g->setDown(s.value);
            } else if (auto* t = qobject_cast<QToolButton*>(w)) {
                // A command's button is pressed while its command is checked.
                if (QAction* a = t->defaultAction(); a && a->isCheckable())
                    a->setChecked(s.value);
            }
            break;
        case ItemState::Checked:
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                b->setChecked(s.value);
            break;
        case ItemState::Enabled: w->setEnabled(s.value); break;
        case ItemState::Visible: w->setVisible(s.value); break;
        }
    }

    // Finds a child widget by name and type; null when there is none or it has another type, so
    // each caller tests the result. Names must be plain Latin-1 here, unlike in apply.
    template <class T> T* widget(const char* name) { return win_.findChild<T*>(QString::fromLatin1(name)); }

private:
    TMainWin& win_;
    // May be null; apply then skips the action entries and still sets the widgets.
    TActionDataModule1* module_;
};

// Applies the item list first, then the controls that need more than a bool: icons, label,
// selections, device lists and exposure. Each control is tested before use, so a window without
// some of them is still served.
void applyAcquisitionStates(TMainWin& win, Applier& ap, TMeasurement& m)
{
    const AcquisitionStates a = acquisitionStates(m);
    ap.apply(a.items);
    if (TActionDataModule1* module = ActionDataModule1()) {
        if (QAction* connect = module->action("ActionAcqConnect"))
            connect->setIcon(QIcon::fromTheme(a.connectImage == 124 ? "network-connect" : "network-disconnect"));
        if (QAction* acquire = module->action("ActionAcqAcquire"))
            acquire->setIcon(QIcon::fromTheme(a.acquireImage == 188 ? "media-playback-stop" : "media-record"));
    }
    const AcquireControls c = acquireControls(win);
    if (c.lAcqSelectedDeviceType && !a.deviceTypeText.isEmpty())
        c.lAcqSelectedDeviceType->setText(a.deviceTypeText);
    if (c.aocbAcquisitionmode) {
        // Blocked so that showing the measurement's mode is not taken for a choice made by the
        // user; the averaging number and the exposure are set the same way.
        const QSignalBlocker block(c.aocbAcquisitionmode);
        c.aocbAcquisitionmode->setCurrentIndex(a.modeSelection);
    }
    if (c.aorgMeasurementMode && a.measurementModeItem >= 0)
        c.aorgMeasurementMode->setItemIndex(a.measurementModeItem);
    if (c.aseAcqAveragingNumber) {
        const QSignalBlocker block(c.aseAcqAveragingNumber);
        c.aseAcqAveragingNumber->setValue(a.averageNumber);
    }

    // The device lists: refilled from a connected spectrometer, emptied without a kind.
    TSpectrometer* s = m.Spectrometer;
    const bool typeSelected = s && s->DeviceType >= 0;
    if (c.cleAcqDevices && c.aocbAcqDeviceIndex) {
        // There are three cases. A connected spectrometer with a device list refills both
        // controls; no selected kind empties them; a kind that is selected but not connected
        // leaves them alone, so the entries already listed stay.
        if (typeSelected && s->Connected && !s->DeviceList.empty()) {
            const QStringList entries =
                shownDeviceEntries(s->DeviceType, s->DeviceList, s->DeviceType == devicetype::Andor);
            c.aocbAcqDeviceIndex->clear();
            c.aocbAcqDeviceIndex->addItems(entries);
            c.cleAcqDevices->clearItems();
            // Entries are added unticked, and the loop below ticks those of the selected devices.
            for (const QString& e : entries)
                c.cleAcqDevices->addCheckItem(e, false);
            // This has to follow the filling, because clearing and adding entries resets the
            // current index.
            c.aocbAcqDeviceIndex->setCurrentIndex(s->DeviceIndex);
            // The device index is read through m.Spectrometer after each SelectDevice, not through
            // s, which was taken before the loop. For the same reason s is fetched again before
            // the exposure is read.
            for (std::size_t k = 0; k < m.SelectedDevices.size(); ++k) {
                m.SelectDevice(k);
                c.cleAcqDevices->setChecked(m.Spectrometer->DeviceIndex, true);
            }
        } else if (!typeSelected) {
            c.cleAcqDevices->clearItems();
            c.aocbAcqDeviceIndex->clear();
        }
    }
    // The exposure of a connected device.
    s = m.Spectrometer;
    if (c.aseAcqExpTime && s && s->Connected) {
        // The edit's own mode decides which exposure is read, the fractional or the plain one.
        const double exposure =
            c.aseAcqExpTime->isFloatMode() ? s->Parameters.FloatExposureTime() : s->Parameters.ExposureTime();
        // An edit that already shows the value is left untouched, so a refresh does not disturb it
        // needlessly.
        if (c.aseAcqExpTime->value() != exposure) {
            const QSignalBlocker block(c.aseAcqExpTime);
            c.aseAcqExpTime->setValue(exposure);
        }
    }
    // Comes after the exposure edit has received its value, and runs without a connected device
    // too.
    mirrorMarevExposure(c);
}

// Refills the list of spectra, then widens the curve of the selected one. The snapshot must match
// the view as it is now, because the selection and the flip range are taken from it.
void fillSpectrumSelector(TMainWin& win, Applier& ap, TFrameSpectra& view, const SpectraViewState& s)
{
    if (auto* box = ap.widget<QComboBox>("aocbSpectraList")) {
        QStringList list;
        list.reserve(qsizetype(view.Spektren.size()));
        for (const SpekPtr& spek : view.Spektren)
            list.append(QString::fromStdString(spek->Text1.str()));
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(list);
        // Needed after refilling, as a combo box selects its first entry by itself when entries
        // are added to an empty one. An index of -1 shows no selection.
        box->setCurrentIndex(s.Frame_SpekNummer);
    }
    // The selected spectrum's curve is drawn wider while the Spectra tab shows.
    platform::RibbonPage* spectraTab = win.ribbonPage("atpSpectra");
    // Leaving here changes no pen width. The test of spectraTab also keeps a missing page from
    // being equal to a missing active page.
    if (s.Frame_SpekNummer < 0 || s.spectraCount == 0 || !spectraTab ||
        win.AdvToolBarPager1->activePage() != spectraTab)
        return;
    // FlipStart and FlipEnd count spectra from 1, the selection from 0.
    const int selected1 = s.Frame_SpekNummer + 1;
    // Both widths count from 1, hence the -1: a spectrum of width 2 with a global width of 3 is
    // drawn with 4.
    const int width = s.selectedLineWidth + s.GlobalLineWidth - 1;
    // Without flipping, series and spectra share their index. While flipping, series 0 belongs to
    // spectrum FlipStart: with a range of 4 to 6 and selection 4, selected1 is 5 and the series is
    // 1. A selection outside the range keeps -1 and nothing is widened.
    int series = -1;
    if (!flippingAfter(s))
        series = s.Frame_SpekNummer;
    else if (selected1 >= s.FlipStart && selected1 <= s.FlipEnd)
        series = selected1 - s.FlipStart;
    if (platform::chart::LineSeries* line = series >= 0 ? view.SpectraChart->series(series) : nullptr) {
        line->penWidth = width;
        view.SpectraChart->changed();
    }
}

} // namespace

// May be called without a current spectra view or acquisition frame; the parts that need one are
// then skipped. With no page open the ribbon is left as it is, but the memory panel is still
// updated.
void SetRibbonStates(TMainWin& win)
{
    Applier ap(win);
    TFrameSpectra* view = win.CurrentSpectraFrame;
    SpectraViewState s;
    if (view)
        s = readSpectraViewState(*view);

    if (win.AdvOfficePager1 && win.AdvOfficePager1->pageCount() > 0) {
        const bool spectraCurrent =
            win.CurrentPageType == ViewKind::Spectra || win.CurrentFrameType == ViewKind::Spectra;
        if (spectraCurrent && view) {
            // A view with fewer than two spectra stops flipping.
            if (s.Flipping && !flippingAfter(s)) {
                // The flag is cleared in the view for UpdateFlipping, which gets the view itself,
                // and in the snapshot for the steps below.
                view->Flipping = false;
                s.Flipping = false;
            }
            ap.apply(spectraViewItemStates(s));
            // The Marev edition shows the peak-label bar only by its own button.
            if (coreSettings().EditionVariant == edition::Marev) {
                const TActionDataModule1* module = ActionDataModule1();
                const QAction* marevLabels = module ? module->action("ActionPeaklabelSettingsMarev") : nullptr;
                // Has to come after the general view states, because it replaces their entry for
                // the same bar. A missing action hides the bar.
                ap.apply(ItemState{"aosbPeakLabels", ItemState::Visible, marevLabels && marevLabels->isChecked()});
            }
            if (auto* c = ap.widget<platform::ColorSelector>("aocsBackgroundColor"))
                c->setColor(s.backgroundColor);
            if (auto* f = ap.widget<QComboBox>("aofsAxesFont"))
                f->setCurrentText(s.axesFontName);
            // In a box that cannot be edited, setCurrentText changes nothing when the text is not
            // among the entries, so a size missing from the list leaves the earlier one showing.
            if (auto* f = ap.widget<QComboBox>("aofssAxesFontsize"))
                f->setCurrentText(QString::number(s.axesFontSize));
            if (auto* f = ap.widget<QComboBox>("aofsLegendFont"))
                f->setCurrentText(s.legendFontName);
            if (auto* f = ap.widget<QComboBox>("aofssLegendFontsize"))
                f->setCurrentText(QString::number(s.legendFontSize));
            win.UpdateFlipping(*view);
            // Read again so that the flip range and selection used below are those after
            // UpdateFlipping; fillSpectrumSelector would otherwise work out its series from the
            // old range.
            if (view->Flipping)
                s = readSpectraViewState(*view);
        }
        if (view) {
            // This block needs a view but not that the spectra page is the current one, so the
            // units and the selector keep following the last view while another page shows.
            ap.apply(axisUnitItemStates(s.XTyp, s.YTyp));
            // The y units that the view's spectra can be shown in.
            for (const auto& [name, state] : view->actionStates())
                if (name.rfind("ActionAxistype", 0) == 0)
                    ap.apply(ItemState{name.c_str(), ItemState::Visible, state.visible});
            // The status-bar tools that show follow the view.
            if (win.aosbPeakLabels && win.aosbPeakLabels->isVisible())
                win.FillPeaklabelStatusBar();
            // The test relies on the visibility set by the view states above. A bar inside a
            // hidden parent also counts as not visible and is not filled.
            if (win.SpectroscopeBar && win.SpectroscopeBar->isVisible()) {
                win.FillSpectroscopeStatusBar();
                win.SpectroscopeViewChange();
            }
            fillSpectrumSelector(win, ap, *view, s);
            ap.apply(ItemState{"agbColorizeLines", ItemState::Down, s.ColorizeByProperties});
            ap.apply(ItemState{"ActionColorizeLines", ItemState::Checked, s.ColorizeByProperties});
            ap.apply(ItemState{"agbOutputValue", ItemState::Down, OutputValueOn});
            ap.apply(ItemState{"ActionOutputValue", ItemState::Checked, OutputValueOn});
        }
        const bool acquisitionCurrent =
            win.CurrentPageType == ViewKind::Acquisition || win.CurrentFrameType == ViewKind::Acquisition;
        // Null when no acquisition page is current, so its controls keep their last states while
        // other pages show.
        TMeasurement* m = acquisitionCurrent ? TMainWin::measurementOf(win.CurrentAcquisitionFrame) : nullptr;
        if (m)
            applyAcquisitionStates(win, ap, *m);
        ap.apply(automationItemStates(win));
    }

    // Status bar: memory use and the spectra count of the last spectra view.
    if (platform::PanelStatusBar* bar = win.AdvOfficeStatusBar1) {
        if (bar->panelCount() > 4) {
            try {
                bar->setPanelText(4, memoryUseText(platform::GetProcessMemoryUsage()));
            } catch (const std::exception&) {
                // Counters unreadable: the panel keeps its last text.
            }
        }
        // Without a view the panel keeps its last count instead of showing zero.
        if (view && bar->panelCount() > 0)
            bar->setPanelText(0, QString::number(s.spectraCount) + " Spectra");
    }
}

} // namespace ardeno
