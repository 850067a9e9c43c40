// The selected spectrum of the current spectra view as the Spectra tab shows it: the
// spectrum selector, the wider line of the selected curve, the line property selectors and
// the information drop-down; the quick-access toolbar and the option buttons of ribbon
// groups.

#include "shell/SpectrumSelection.h"

#include "shell/CommandIcons.h"
#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "acquisition/AcqSettingsDialog.h"
#include "acquisition/AcquisitionFrame.h"
#include "acquisition/Measurement.h"
#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/MultiFit.h"
#include "core/StatusFeedback.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "formats/OpenPipeline.h"
#include "platform/Colors.h"
#include "platform/chart/Chart.h"
#include "platform/ribbon/ColorSelector.h"
#include "platform/ribbon/Ribbon.h"
#include "processing/MixAnalysisDialogs.h"
#include "view/SpectraFrame.h"
#include "view/SpectraPropertiesDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>

namespace ardeno {

namespace {

// The length goes along with the pointer, so a view that is not zero-terminated converts
// correctly.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
QString num(double v) { return qs(FloatToStr(v)); }
QString fixed(double v, int decimals) { return qs(formatF(v, 15, decimals)); }

// The text after "= " of the first line before the last that contains key.
std::optional<QString> logValue(const std::vector<std::string>& log, std::string_view key)
{
    // A log of one or two lines counts as holding no entries; the empty optional makes the caller
    // leave its line out.
    if (log.size() <= 2)
        return std::nullopt;
    // The bound i + 1 < size keeps the last line out of the search. It cannot wrap around for an
    // empty log, as i - 1 style bounds on an unsigned size would.
    for (std::size_t i = 0; i + 1 < log.size(); ++i) {
        const std::string& line = log[i];
        if (line.find(key) == std::string::npos)
            continue;
        // The search for "= " starts at the beginning of the line, not behind the key. In
        // "averages = 10" it is found at 9 and the text from 11 on, "10", is returned. A line with
        // the key but without "= " gives an empty string, which still counts as found; both keys
        // used below contain "= " themselves.
        const std::size_t eq = line.find("= ");
        return eq == std::string::npos ? QString() : qs(std::string_view(line).substr(eq + 2));
    }
    return std::nullopt;
}

} // namespace

// Builds the lines from the record alone, in a fixed order. A missing value is handled in one of
// two ways: the basic entries show "--", while measuring conditions, positions and axis details
// leave their line out, so the number of lines differs between records.
QStringList SpectrumInformationLines(const Spek_Type& s, int editionVariant)
{
    QStringList l;
    const QString file = qs(s.DateiName.str());
    // Both kinds of separator are accepted, whichever comes last. For "C:\data\a.spc" slash is 7,
    // so the name is "a.spc" and the path "C:\data\". Without a separator slash is -1, the whole
    // string becomes the name and the path stays empty.
    const qsizetype slash = std::max(file.lastIndexOf('/'), file.lastIndexOf('\\'));
    l << "filename:\t" + file.mid(slash + 1);
    l << "filepath:\t" + file.left(slash + 1);
    l << (s.Datum.str().empty() ? QString("Date:\t\t--") : "date:\t\t" + qs(s.Datum.str()));
    l << "description:\t" + qs(s.Text1.str());
    l << (s.Text2.str().empty() ? QString("Comment1:\t--") : "comment1:\t" + qs(s.Text2.str()));
    l << (s.Text3.str().empty() ? QString("Comment2:\t--") : "comment2:\t" + qs(s.Text3.str()));
    l << "spectrum type:\t" + (s.Text4.str().empty() ? QString("--") : qs(s.Text4.str()));
    static const char* const Methods[] = {"UV-VIS", "NIR",        "FTIR",  "Raman", "Fluorescence", "LIBS",
                                          "CD",     "Irradiance", "Scope", "XRF",   "Terahertz"};
    // The value -1 is shown as "--" and 0 to 10 index the table above. A value outside this range
    // adds no line, which also keeps the table access within its 11 entries.
    if (s.Methode == -1)
        l << "Method\t--";
    else if (s.Methode >= 0 && s.Methode <= 10)
        l << QString("method:\t") + Methods[s.Methode];
    l << QString(55, '-');
    if (!s.Loesungsmittel.str().empty())
        l << "solvent:\t\t" + qs(s.Loesungsmittel.str());
    // By the table above these are Raman, LIBS, Scope and XRF, for which no path length is listed.
    if (s.Methode != 3 && s.Methode != 5 && s.Methode != 8 && s.Methode != 9)
        l << "absorption path length:\t" + num(s.Schichtdicke) + " cm";
    // Zero and negative values count as not given here; the wavelength and the temperature are
    // treated the same way.
    if (s.Konzentration > 0)
        l << "concentration:\t" + num(s.Konzentration) + " mol/l";
    if (s.Wellenlaenge > 0) {
        if (s.Methode == 3)
            l << "laser wavelength:\t" + fixed(s.Wellenlaenge, 4) + " nm";
        else
            l << "wavelength:\t" + fixed(s.Wellenlaenge, 2) + " nm";
    }
    if (s.Temperatur > 0)
        l << "temperature:\t" + num(s.Temperatur) + " K";
    // Zero is a real time and is shown; only values of -1 and below leave the line out. The
    // exposure time follows the same rule.
    if (s.Zeit > -1)
        l << "time stamp:\t" + qs(formatG(s.Zeit, 5)) + " seconds";
    if (s.BelichtungsZeit > -1)
        l << "exposure time:\t" + qs(formatG(s.BelichtungsZeit, 5)) + " msec";
    if (std::optional<QString> v = logValue(s.LogText, "averages = "))
        l << "averages:\t" + *v;
    // The log is searched for the laser power only in this edition variant.
    if (editionVariant == edition::Kwp)
        if (std::optional<QString> v = logValue(s.LogText, "laser optical power [mW] = "))
            l << "laser power [mW]:\t" + *v;
    // Only exactly -1 means that no position is stored, so 0 and other negative coordinates are
    // shown. Each axis is decided on its own.
    if (s.xPosition != -1)
        l << "x position:\t" + num(s.xPosition);
    if (s.yPosition != -1)
        l << "y position:\t" + num(s.yPosition);
    if (s.zPosition != -1)
        l << "z position:\t" + num(s.zPosition);
    static const char* const XTypes[] = {"wavelength [nm]",  "wavenumbers [1/cm]", "Electron Volts",
                                         "wavelength [µm]",  "Raman Shift [1/cm]", "kilo-ElectronVolts",
                                         "Frequency [THz]",  "Pixel"};
    // The codes start at 1 and the table at 0, so code 1 reads entry 0 and code 8 entry 7. A new
    // code needs a table entry, a wider bound here and a case in the switch below.
    if (s.xachse >= 1 && s.xachse <= 8)
        l << "x axis type:\t" + QString::fromUtf8(XTypes[s.xachse - 1]);
    static const char* const YTypes[] = {"transmittance",
                                         "absorbance",
                                         "extiction coefficient(epsilon)",
                                         "log(extiction coefficient)",
                                         "intensity/ counts/ a. u.",
                                         "reflectance",
                                         "log(1/R)",
                                         "Kubelka-Munk units (K/S)",
                                         "counts",
                                         "counts/sec",
                                         "arbitr. units",
                                         "transmittance (%)",
                                         "reflectance (%)"};
    // The same shift by one applies: code 13 reads entry 12, the last one.
    if (s.yachse >= 1 && s.yachse <= 13)
        l << "y axis type:\t" + QString::fromUtf8(YTypes[s.yachse - 1]);
    // The x range in the record's own unit.
    const double start = s.StartX;
    // The points are evenly spaced and n points have n - 1 steps between them. With StartX 400, dX
    // 0.5 and 601 values the end is 400 + 600 * 0.5 = 700. A negative dX gives an end below the
    // start.
    const double end = s.StartX + (s.AnzahlWerte - 1) * s.dX;
    // Appends the three range lines in one unit; the switch below supplies only captions and unit,
    // so the number formats stay alike for all axis types.
    const auto range = [&](const QString& startCaption, const QString& endCaption, const QString& unit) {
        l << startCaption + fixed(start, 2) + unit;
        l << endCaption + fixed(end, 2) + unit;
        l << "step width:\t" + fixed(s.dX, 4) + unit;
    };
    // An unknown axis code adds no range lines, because the unit of the numbers would be unclear;
    // the number of data points follows in any case.
    switch (s.xachse) {
    case 8: range("start pixel:\t", "end pixel:\t", ""); break;
    case 1: range("start wavelength:\t", "end wavelength:\t", " nm"); break;
    case 4: range("start wavelength:\t", "end wavelength:\t", " µm"); break;
    case 2: case 5: range("start wavenumber:\t", "end wavenumber:\t", " cm^-1"); break;
    case 3: range("start value:\t", "end value:\t", " eV"); break;
    case 6: range("start value:\t", "end value:\t", " keV"); break;
    case 7: range("start value:\t", "end value:\t", " THz"); break;
    default: break;
    }
    l << "data points\t" + QString::number(s.AnzahlWerte);
    return l;
}

// ---- the selection -----------------------------------------------------------------------------

namespace {

// The curve of spectrum n (null when it has none, as outside the flip window).
platform::chart::LineSeries* curveOf(TFrameSpectra& view, int n)
{
    if (n < 0 || n >= static_cast<int>(view.Spektren.size()))
        return nullptr;
    // The view translates the spectrum's index into that of its series. The two need not agree, so
    // callers pass spectrum indices only and test the result for null.
    return view.SpectraChart->series(view.seriesOfSpectrum(n));
}

void refillSelector(QComboBox& box, const TFrameSpectra& view, int selected)
{
    // Clearing and filling the box changes its current index. With the signals blocked, no
    // connected slot runs while the list is only partly filled.
    const QSignalBlocker block(&box);
    box.clear();
    for (const SpekPtr& s : view.Spektren)
        box.addItem(QString::fromStdString(s->Text1.str()));
    // An index of -1 leaves the box without a selection.
    box.setCurrentIndex(selected);
}

} // namespace

// Brings curves, selectors, output value and information text in line with the selector's choice.
// The order matters: the previous spectrum is finished first, while Frame_SpekNummer and the line
// selectors still belong to it; then the selection moves, and only after that are the selectors
// loaded from the new spectrum. A view without spectra or with selection -1 is left alone.
void TMainWin::SpectraListChange()
{
    TFrameSpectra* view = CurrentSpectraFrame;
    if (!view || view->Spektren.empty() || view->Frame_SpekNummer == -1)
        return;
    const int count = static_cast<int>(view->Spektren.size());
    // The previous selection may name a spectrum that was removed meanwhile.
    const int previous = view->Frame_SpekNummer;
    const bool previousValid = previous >= 0 && previous < count;
    platform::chart::Chart& chart = *view->SpectraChart;

    // 1.-2. The previous spectrum keeps what the selectors show and gets its normal width.
    if (aocbSpectraList->currentIndex() != previous && previousValid) {
        // Both handlers run before step 3 moves Frame_SpekNummer and before step 5 reloads the
        // selectors. Called later, they would find the new spectrum selected and no longer the
        // previous one.
        aosSpectrumLinewidthChange();
        aosSpectrumLineTypeChange();
    }
    // curveOf returns null for an index outside the list, so the body reads Spektren only with a
    // valid previous index.
    if (platform::chart::LineSeries* curve = curveOf(*view, previous))
        curve->penWidth = view->normalPenWidth(*view->Spektren[static_cast<std::size_t>(previous)]);

    // 3. The selector's choice, or the view's selection when the selector has none (or
    // lists spectra the view no longer holds).
    const int chosen = aocbSpectraList->currentIndex();
    // If the counts differ, the box's index may stand for another spectrum, so the list is
    // refilled and the view's own selection wins. With 3 spectra left, 5 entries in the box and 4
    // as the previous index, the selection becomes 2, the last spectrum.
    if (chosen < 0 || chosen >= count || aocbSpectraList->count() != count) {
        view->Frame_SpekNummer = previousValid ? previous : count - 1;
        refillSelector(*aocbSpectraList, *view, view->Frame_SpekNummer);
    } else {
        view->Frame_SpekNummer = chosen;
    }
    const int n = view->Frame_SpekNummer;
    Spek_Type& spek = *view->Spektren[static_cast<std::size_t>(n)];

    // 4. The selected curve is drawn wider.
    if (platform::chart::LineSeries* curve = curveOf(*view, n))
        curve->penWidth = spek.Liniendicke + view->GlobalLineWidth + 1;
    // The pen widths are assigned directly to the series; this one call after both assignments
    // reports the two changes to the chart.
    chart.changed();

    // 5. The line property selectors show the spectrum's.
    aocsLineColor->setColor(platform::toQColor(spek.Farbe));
    // Width 1 is entry 0. A width the selector does not offer leaves its entry as it was.
    if (spek.Liniendicke - 1 >= 0 && spek.Liniendicke - 1 < aosSpectrumLinewidth->count())
        aosSpectrumLinewidth->setCurrentIndex(spek.Liniendicke - 1);
    // The selector offers three pen styles; any other style leaves the shown entry unchanged.
    switch (static_cast<PenStyle>(spek.LinienArt)) {
    case PenStyle::Solid: aosSpectrumLineType->setCurrentIndex(0); break;
    case PenStyle::Dash: aosSpectrumLineType->setCurrentIndex(1); break;
    case PenStyle::Dot: aosSpectrumLineType->setCurrentIndex(2); break;
    default: break;
    }

    // 6. The output value of the spectrum now selected.
    view->SendOutputValue();

    // 7. The information drop-down.
    amSpecInformation->clear();
    amSpecInformation->setFont(QFont("Tahoma", 8));
    amSpecInformation->setPlainText(SpectrumInformationLines(spek, coreSettings().EditionVariant).join('\n'));
    amSpecInformation->moveCursor(QTextCursor::Start);
}

// Selects spectrum n from outside the selector. It restores the state SpectraListChange expects,
// with the view on the old selection and the selector on the new one, and then lets that method do
// the work. An index outside the view's list is ignored.
void TMainWin::ChangeSpectrumSelection(int n)
{
    TFrameSpectra* view = CurrentSpectraFrame;
    if (!view || view->Spektren.empty() || n < 0 || n >= static_cast<int>(view->Spektren.size()))
        return;
    // A click in the view selects the spectrum there before it tells the main window; the
    // previous selection is the one the selector still shows.
    const int count = static_cast<int>(view->Spektren.size());
    const int shown = aocbSpectraList->currentIndex();
    // If the selector shows 0 and a click has already set the view to 2, the view goes back to 0
    // here. SpectraListChange then finds 0 as the previous spectrum and gives its curve the normal
    // width; otherwise it would take 2 for the previous one and curve 0 would stay wide.
    if (aocbSpectraList->count() == count && shown >= 0 && shown < count && view->Frame_SpekNummer == n)
        view->Frame_SpekNummer = shown;
    // The refill has to come before the selection, since n may lie beyond the entries of the
    // outdated list.
    if (aocbSpectraList->count() != count)
        refillSelector(*aocbSpectraList, *view, view->Frame_SpekNummer);
    aocbSpectraList->setCurrentIndex(n);
    // Setting an index that is already current emits no signal, so the update is called directly.
    SpectraListChange();
    // The open spectrum-properties window shows the spectrum chosen.
    if (TSpectraProperties* properties = TSpectraProperties::openInstance(); properties && properties->view() == view)
        properties->SelectSpectrum(n);
    // The live mixture analysis reports the composition of the chosen spectrum.
    if (TMeasurement* m = measurementOf(CurrentAcquisitionFrame); m && m->pp_MixAnalysis)
        UpdateMixAnalysisResult(*view->Spektren[static_cast<std::size_t>(n)]);
}

namespace {

// The zero spectrum of the gas analysis: the stored one is read once the measurement holds
// none. False, with a message naming the file, when the analysis runs without one.
bool zeroSpectrumReady(TPendrix& p)
{
    // ZeroSpec must point to a spectrum here, with empty ordinates meaning not loaded yet. Once
    // read it stays in the measurement, so later calls end here without touching the disk.
    if (!p.ZeroSpec->OrdinatenWerte.empty())
        return true;
    const std::string file = AcqSettingsFolder() + ZeroSpectrumFile;
    if (!fileExists(file)) {
        ShowMessage(mixtext::NoZeroSpectrumFile + file);
        return false;
    }
    // Only Error is turned into a message; other exceptions pass on to the caller. On failure the
    // assignment does not take place and ZeroSpec stays empty, so the next call tries again.
    try {
        p.ZeroSpec = LoadSingleSpectrumFromFile(file);
    } catch (const Error& e) {
        ShowMessage(mixtext::ZeroSpectrumUnreadable + file + ":\r\n" + e.what());
        return false;
    }
    // A file that loads but holds no values is reported like a missing one.
    if (p.ZeroSpec->OrdinatenWerte.empty()) {
        ShowMessage(mixtext::NoZeroSpectrumFile + file);
        return false;
    }
    return true;
}

} // namespace

// Returns false only when the running gas analysis lacks its zero spectrum. Having nothing to
// show, or an evaluation that ends with an Error, still returns true.
bool TMainWin::UpdateMixAnalysisResult(const Spek_Type& spectrum)
{
    if (!lMixResult || PureComponentSpectra().empty())
        return true;
    // Emptied before the checks below, so that after a failure the label does not go on showing
    // the composition of another spectrum.
    lMixResult->clear();
    TMeasurement* m = measurementOf(CurrentAcquisitionFrame);
    TPendrix* pendrix = m ? &m->PendrixData : nullptr;
    // The stored zero spectrum is needed only by the gas analysis.
    if (pendrix && pendrix->AnalysisRunning && !zeroSpectrumReady(*pendrix))
        return false;
    const TMixAnalysis& settings = mixAnalysis();
    try {
        lMixResult->setText(QString::fromStdString(MixAnalysisResultText(
            PureComponentSpectra(), spectrum, settings.regressionmethod, pendrix, settings.PercentageType)));
    } catch (const Error& e) {
        // The message goes to the status panel and not into a dialog, so an evaluation repeated
        // during a measurement is not held up by it.
        SetStatusPanel(1, e.what());
    }
    return true;
}

// Refreshes the Spectra tab's selectors and information through SpectraListChange, then takes the
// wider line back, so that entering the ribbon leaves the selected curve at its normal width.
void TMainWin::AdvToolBarPager1Enter()
{
    TFrameSpectra* view = CurrentSpectraFrame;
    const bool spectraTab = AdvToolBarPager1->activePage() == ribbonPage("atpSpectra");
    // Either the current page itself is a spectra view, or the frame is one and the ribbon shows
    // the Spectra tab.
    const bool current = CurrentPageType == ViewKind::Spectra || (CurrentFrameType == ViewKind::Spectra && spectraTab);
    if (!view || !current || view->SpectraChart->seriesCount() == 0)
        return;
    SpectraListChange();
    // Read after the refresh, which may have moved the selection. If it is still -1, curveOf gives
    // null and nothing is redrawn.
    const int n = view->Frame_SpekNummer;
    if (platform::chart::LineSeries* curve = curveOf(*view, n)) {
        curve->penWidth = view->normalPenWidth(*view->Spektren[static_cast<std::size_t>(n)]);
        view->SpectraChart->changed();
    }
}

void TMainWin::AdvMetroButton1Click()
{
    // Turns a text such as "500 - 0.12" into "500 0.12". Only a hyphen with spaces on both sides
    // is replaced, so the sign in "500 - -0.12" survives.
    QGuiApplication::clipboard()->setText(MultiCursorLabel->text().replace(" - ", " "));
}

// ---- quick access and group options ----------------------------------------------------------

void wireQuickAccessAndGroupOptions(TMainWin& win)
{
    // The module may be null; then all quick-access buttons are disabled stand-alone actions and
    // no group gets an option button.
    TActionDataModule1* module = ActionDataModule1();
    platform::QuickAccessToolBar* bar = win.AdvToolBarPager1->quickAccessToolBar();
    // In Qt captions a single & marks a shortcut letter, so a visible one is written as &&.
    static constexpr std::pair<const char*, const char*> QuickAccess[] = {
        {"Create new spectra view", "ActionCreateSpectraPage"},
        {"Open spectral file", "ActionFileOpen"},
        {"Paste Data from Clipboard", "ActionPasteData"},
        {"Save Data as", "ActionSaveDataAs"},
        {"Batch Export", "ActionBatchExport"},
        {"Save Plot as", "ActionSavePlot"},
        {"Copy Data to Clipboard", "ActionCopyDataClipboard"},
        {"Copy Plot to Clipboard", "ActionCopyPlotToClipboard"},
        {"Standard Lines && Colours", "ActionStandardLines"},
        {"Floating Legend", "ActionMovableLegend"},
        {"Remove all spectra", "ActionRemoveAllSpectra"},
        {"Remove last spectrum", "ActionRemoveLastSpectrum"},
        {"Select spectra for removal", "ActionRemoveSpectraSelection"},
    };
    for (const auto& [caption, id] : QuickAccess) {
        const QString commandId = QString::fromLatin1(id);
        QAction* action = module ? module->action(commandId) : nullptr;
        if (!action) {
            // Not offered yet: the button is there, disabled.
            action = new QAction(QString::fromUtf8(caption).replace("&&", "&"), bar);
            // The placeholder carries the command's id as its name but is connected to nothing
            // here; its parent, the bar, deletes it.
            action->setObjectName(commandId);
            action->setIcon(commandIcon(commandId));
            action->setEnabled(false);
        }
        bar->addAction(action, "qat" + commandId, QString::fromUtf8(caption));
    }

    // Option buttons of ribbon groups, found by the group's caption.
    struct GroupOption {
        const char* caption;
        const char* command;
        int databasePage; // -1: none
    };
    static constexpr GroupOption Options[] = {
        {"Axes", "ActionAxesFont", -1},
        {"Legend", "ActionLegendeFont", -1},
        {"Remove Spectra", "ActionRemoveSpectraSelection", -1},
        {"Display Properties & Data Properties", "ActionSpectraProperties", -1},
        {"Sort", "ActionSpectraSortCustom", -1},
        {"Baseline", "ActionBaselineOptions", -1},
        {"Smooth", "ActionSmoothingOptions", -1},
        {"Database", "ActionDatabaseOptions", 0},
        {"Search", "ActionDatabaseOptions", 1},
        {"Reports", "ActionDatabaseOptions", 2},
    };
    // Makes captions comparable: "Display Properties && Data Properties" and the same text with
    // one & both become "displayproperties&dataproperties". The caption is taken by value because
    // replace and remove change it in place.
    const auto key = [](QString caption) { return caption.replace("&&", "&").remove(' ').toLower(); };
    for (platform::RibbonPage* page : win.AdvToolBarPager1->pages()) {
        for (platform::RibbonGroup* group : page->groups()) {
            for (const GroupOption& o : Options) {
                if (key(group->caption()) != key(QString::fromUtf8(o.caption)))
                    continue;
                QAction* command = module ? module->action(QString::fromLatin1(o.command)) : nullptr;
                if (!command)
                    continue;
                // A separate action, parented to the group, copies text, tool tip and icon as they
                // are now; later changes to the command's own do not reach it.
                auto* launcher = new QAction(command->text(), group);
                launcher->setObjectName(group->objectName() + "OptionAction");
                launcher->setToolTip(command->toolTip());
                launcher->setIcon(command->icon().isNull() ? QIcon::fromTheme("configure") : command->icon());
                const int databasePage = o.databasePage;
                const QString id = QString::fromLatin1(o.command);
                // The lambda outlives the loop and therefore holds copies. It looks the module up
                // again when triggered, and the connection ends with the group.
                QObject::connect(launcher, &QAction::triggered, group, [databasePage, id] {
                    // Database, Search and Reports share one command and differ only in this page
                    // number, so it has to be stored before the command runs. Search stores 1; the
                    // groups with -1 leave the setting alone.
                    if (databasePage >= 0)
                        options().IdentifySettings.Tabtype = databasePage;
                    if (TActionDataModule1* m = ActionDataModule1())
                        m->execute(id);
                });
                group->setOptionAction(launcher);
            }
        }
    }
}

} // namespace ardeno
