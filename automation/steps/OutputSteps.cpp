// The display and Data Output steps of a sequence: the EEM of the run view, showing the final
// spectra, saving them into the program's own list file or the batch export's formats, and
// saving plots of them all or of each.

#include "automation/steps/Steps.h"

#include "automation/AutomationFrame.h"
#include "automation/AutomationHost.h"

#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/OperationSettings.h"
#include "core/Options.h"
#include "core/Utils.h"
#include "core/Prompts.h"
#include "formats/BatchExport.h"
#include "formats/SaveDispatcher.h"
#include "platform/SaveFileName.h"
#include "platform/chart/Chart.h"
#include "view/FlipThrough.h"
#include "view/SpectraFrame.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <array>

namespace ardeno {

namespace {

bool tamsorin() { return coreSettings().EditionVariant == edition::Tamsorin; }
std::string ownExtension() { return tamsorin() ? ".qel" : ".tqd"; }

// Exchanges only the last extension: "a/b.c.txt" with ".tqd" becomes "a/b.c.tqd", while "a/b"
// simply gets it appended.
std::string withExtension(const std::string& fileName, const std::string& extension)
{
    const QFileInfo info(QString::fromStdString(fileName));
    if (info.suffix().isEmpty())
        return fileName + extension;
    return (info.path() + "/" + info.completeBaseName()).toStdString() + extension;
}

// A bare file name without a slash yields ".", not an empty text, so callers that must know
// whether a folder was given cannot rely on an empty result.
std::string folderOf(const std::string& fileName)
{
    return QFileInfo(QString::fromStdString(fileName)).path().toStdString();
}

bool isFolder(const std::string& folder) { return !folder.empty() && QFileInfo(QString::fromStdString(folder)).isDir(); }

// The name itself when it is free, else the first free "name(k).ext", k from 1.
std::string nextFreeName(const std::string& fileName)
{
    // The name is only looked up, not reserved, so the file should be written before the next name
    // is asked for. If "plot.png" and "plot(1).png" exist in a folder, the result there is
    // "plot(2).png".
    if (!QFileInfo::exists(QString::fromStdString(fileName)))
        return fileName;
    const QFileInfo info(QString::fromStdString(fileName));
    const QString stem = info.path() + "/" + info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    for (int k = 1;; ++k) {
        const QString candidate = stem + "(" + QString::number(k) + ")" + suffix;
        if (!QFileInfo::exists(candidate))
            return candidate.toStdString();
    }
}

// Serves the list file and the combined plot alike. The target merely points at the run view's own
// chart, axes and spectra, so the view must outlive the call; the name is passed on as it is,
// without an extension being added.
void save(StepRun& s, const std::string& fileName)
{
    const SaveView target{s.view.SpectraChart, &s.view.Achsen, &s.view.Spektren};
    SaveSpectrumListToFile(s.view.Spektren, fileName, target, nullptr);
}

// The plot type from the panel indexes this array and PlotFilters below, so both must keep the
// same order and length.
constexpr std::array<const char*, 7> PlotExtensions = {".bmp", ".emf", ".eps", ".pdf", ".png", ".svg", ".wmf"};
constexpr std::array<const char*, 7> PlotFilters = {
    " Windows Bitmap  (*.bmp)",          "Windows Enhanced Metafile (*.emf)", "Encapsulated Postscript  (*.eps)",
    "Portable Document Format  (*.pdf)", "Portable Network Graphics  (*.png)", "Scalable vector graphics  (*.svg)",
    "Windows Metafile  (*.wmf)"};

// The titles of an individual plot's axes by the spectrum's own axis codes (null: unchanged).
const char* bottomTitle(int xachse)
{
    switch (xachse) {
    case 1: return "Wavelength [nm]";
    case 2: return "Wavenumbers [1/cm]";
    case 3: return "Electron Volts [eV]";
    // The two escaped bytes are the UTF-8 form of the micro sign, which is why the caller converts
    // titles with fromUtf8(). The escape ends at the "m" because that is not a hexadecimal digit.
    case 4: return "Wavelength [\xC2\xB5m]";
    case 6: return "kilo-ElectronVolts [keV]";
    case 7: return "Frequency [THz]";
    case 8: return "Pixel";
    default: return nullptr;
    }
}

const char* leftTitle(int yachse)
{
    static constexpr std::array<const char*, 13> Titles = {
        "Transmittance", "Absorbance", "Molar Absorption Coefficient [l/(mol*cm)]", "Log(Epsilon)", "Intensity",
        "Reflectance", "log(1/R)", "Kubelka-Munk units (K/S)", "Counts", "Counts/sec", "arbitr. units",
        "Transmittance [%]", "Reflectance [%]"};
    // Axis codes count from 1: code 1 gives "Transmittance" and 13 gives "Reflectance [%]", while
    // 0 or 14 gives null and the chart keeps the title it has.
    return yachse >= 1 && yachse <= int(Titles.size()) ? Titles[std::size_t(yachse - 1)] : nullptr;
}

// A plot type read from a damaged sequence file: the step writes nothing and says so.
bool knownPlotType(StepRun& s, int type, const char* method)
{
    // The type becomes an array index in the callers, so they must ask here first; with seven
    // entries, 0 to 6 pass.
    if (type >= 0 && type < int(PlotExtensions.size()))
        return true;
    s.protocol(": \"" + std::string(method) + "\" not executed! Unknown plot file type.");
    // The callers return at once when they get false, so the progress is moved on here. Each step
    // is worth ten units: step index 2 sets 30.
    s.frame.setProgress((s.stepIndex + 1) * 10);
    return false;
}

StepOutcome showEEMStep(StepRun& s, const char* method, int plotType)
{
    automationHost().showEEM(s.view, plotType);
    s.finishWithLine(executedFor(method) + std::to_string(s.totalCount) + " spectra. New EEM view created.");
    return StepOutcome::Done;
}

} // namespace

StepOutcome show2DEEMStep(StepRun& s) { return showEEMStep(s, "Show 2D-EEM", 2); }
StepOutcome show3DEEMStep(StepRun& s) { return showEEMStep(s, "Show 3D-EEM", 1); }

StepOutcome showFinalSpectraStep(StepRun& s)
{
    // Shows the spectra as the earlier steps left them; the step itself changes none of them.
    s.frame.RefreshSequencePlot();
    s.frame.setProgress((s.stepIndex + 1) * 10);
    s.protocol(executedFor("Show Final Spectra") + std::to_string(s.totalCount) +
               " spectra. Resulting spectra now visible.");
    return StepOutcome::Done;
}

StepOutcome saveSingleFileStep(StepRun& s)
{
    std::string fileName;
    // The value 1 asks for the name on each run; any other value takes the fixed name from the
    // panel.
    if (s.integer("aorgAut_DataOut_FilenameDef") == 1) {
        // Kept between calls, so the next dialog proposes the base name of the last accepted file;
        // it starts empty and is lost when the program ends.
        static std::string previous;
        FileDialogQuery q;
        q.objectName = "SaveSpec";
        q.caption = "Save As";
        q.folder = options().Spektrenordner;
        q.fileName = QFileInfo(QString::fromStdString(previous)).completeBaseName().toStdString();
        q.filter = tamsorin() ? "Tamsorin binary file  (*.tqd *.qel)"
                              : editionConstants().ProductName + "  binary file  (*.tqd);;Morlix32  binary file  (*.spv)";
        // The own list file whatever entry was chosen; a different final name that exists
        // is asked about before it is replaced.
        const std::string chosen = askSaveFileName(q, {ownExtension(), ownExtension()});
        // An empty answer or a folder that does not exist saves nothing. The file name then stays
        // empty, and the protocol line ends without a path.
        if (!chosen.empty() && isFolder(folderOf(chosen))) {
            previous = chosen;
            s.frame.setControlValue("aeAut_DataOut_SingleFilename", chosen);
            fileName = chosen;
            save(s, chosen);
        }
    } else {
        const std::string fixed = s.text("aeAut_DataOut_SingleFilename");
        if (isFolder(folderOf(fixed)) && !fixed.empty()) {
            fileName = fixed;
            // When the files come in batches, each batch needs its own file, or a later one would
            // be saved under the same name. "out/run.tqd" becomes "out/run_3.tqd" for batch 3.
            if (s.batches.used) {
                const QFileInfo info(QString::fromStdString(fixed));
                fileName = (info.path() + "/" + info.completeBaseName()).toStdString() + "_" +
                           std::to_string(s.batches.number) + (info.suffix().isEmpty() ? "" : "." + info.suffix().toStdString());
            }
            // Whatever extension was typed into the panel, the file gets the one of the program's
            // own list format, ".qel" or ".tqd" by edition.
            save(s, withExtension(fileName, ownExtension()));
        }
    }
    s.finishWithLine(executedFor("Save Data (single file)") + std::to_string(s.totalCount) + " spectra. Filepath: " +
                     fileName);
    return StepOutcome::Done;
}

StepOutcome saveCombinedPlotStep(StepRun& s)
{
    const int type = s.integer("aocobPlotType");
    // The type is checked before anything else, because the next line and the dialog filter use it
    // as an index.
    if (!knownPlotType(s, type, "Save Combined Plot"))
        return StepOutcome::Done;
    const std::string extension = PlotExtensions[std::size_t(type)];
    std::string folder = s.text("aebAut_DataOut_CombinedPlotFoldername");
    std::string fileName;
    if (s.integer("aorgAut_DataOut_CombinedPlot") == 1) {
        static std::string previous;
        FileDialogQuery q;
        q.objectName = "SaveSpec";
        q.caption = "Save As";
        // The dialog opens in the panel's folder while that exists, otherwise in the general
        // spectra folder.
        q.folder = isFolder(folder) ? folder : options().Spektrenordner;
        q.fileName = QFileInfo(QString::fromStdString(previous)).completeBaseName().toStdString();
        q.filter = PlotFilters[std::size_t(type)];
        const std::string chosen = askSaveFileName(q, {extension});
        if (!chosen.empty() && isFolder(folderOf(chosen))) {
            previous = chosen;
            // Only the folder goes back into the panel, with a closing slash; the chosen name is
            // remembered in the static variable alone.
            s.frame.setControlValue("aebAut_DataOut_CombinedPlotFoldername", folderOf(chosen) + "/");
            fileName = chosen;
        }
    } else if (folder.empty()) {
        ShowMessage("Plot cannot be saved: no filepath/ folder name defined!");
    } else if (isFolder(folder)) {
        // Named to the second: a later batch in the same second takes the next free name.
        const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
        fileName = nextFreeName(QDir(QString::fromStdString(folder)).filePath("CombinedPlot_" + stamp).toStdString() +
                                extension);
    }
    // An empty name means that no file was settled on, and nothing is written. The plot is
    // refreshed before the save because save() hands over that chart as part of its target.
    if (!fileName.empty()) {
        s.frame.RefreshSequencePlot();
        save(s, fileName);
    }
    s.finishWithLine(executedFor("Save Combined Plot") + std::to_string(s.view.Spektren.size()) +
                     " spectra. Filename: " + fileName);
    return StepOutcome::Done;
}

StepOutcome saveIndividualPlotsStep(StepRun& s)
{
    const int type = s.integer("aocobPlotType_SinglePlots");
    if (!knownPlotType(s, type, "Save Individual Plots"))
        return StepOutcome::Done;
    const std::string extension = PlotExtensions[std::size_t(type)];
    const bool original = s.checked("aocbAut_OriginalFolder");
    // The folder is asked for only when the plots do not go to the spectra's own folders and the
    // panel names none.
    if (!original && s.text("aebAut_DataOut_SinglePlotsFolder").empty())
        s.frame.chooseFolderInto("aebAut_DataOut_SinglePlotsFolder");
    // Read again after the dialog, which puts its choice into this control. If it is still empty,
    // the step ends before the chart is touched.
    const std::string chosen = s.text("aebAut_DataOut_SinglePlotsFolder");
    if (!original && chosen.empty()) {
        // Without a folder the plots would land wherever the program was started.
        s.protocol(": \"Save Individual Plots\" not executed! No folder for the plots.");
        s.frame.setProgress((s.stepIndex + 1) * 10);
        return StepOutcome::Done;
    }
    const bool byLegend = s.integer("aorgAut_DataOut_SinglePlot") == 1;
    TFrameSpectra& v = s.view;
    platform::chart::Chart& chart = *v.SpectraChart;
    // From here on the chart carries one spectrum at a time: each pass adds its series, saves the
    // plot and clears the series again. Whatever was plotted before is gone after this step.
    chart.clearSeries();
    v.AutomaticPeaks.clear();
    const int n = static_cast<int>(v.Spektren.size());
    for (int i = 0; i < n; ++i) {
        Spek_Type& spek = *v.Spektren[std::size_t(i)];
        followSpectrumAxes(v, spek);
        v.ChartAddSpectrum(&spek, false);
        v.CalcPlotKurve(i);
        v.UpdateChartLegende(i);
        if (const char* title = bottomTitle(spek.xachse)) {
            chart.bottomAxis().title = QString::fromUtf8(title);
            // Only wavenumbers, code 2, run from high to low. The flag is set together with each
            // known title, so a wavelength plot that follows a wavenumber plot is turned back.
            chart.bottomAxis().inverted = spek.xachse == 2;
        }
        if (const char* title = leftTitle(spek.yachse))
            chart.leftAxis().title = QString::fromUtf8(title);
        chart.changed();
        const std::string folder = withSlash(original ? folderOf(spek.DateiName.str()) : chosen);
        // A legend has no file extension of its own, so one is added for withoutExtension() to
        // strip below; a source file name already brings its own.
        const std::string base = byLegend ? MakeValidFileName(spek.Text1.str()) + extension
                                          : MakeValidFileName(filePart(spek.DateiName.str()));
        // A plot never replaces a file: the next free "(k)" name, k from i + 1.
        const std::string fileName = folder + freeBatchName(folder, withoutExtension(base), extension, i + 1);
        const SaveView target{&chart, &v.Achsen, &v.Spektren};
        SaveSpectrumListToFile(v.Spektren, fileName, target, nullptr);
        // Without this the next plot would also show the curve just saved.
        chart.clearSeries();
        s.tick(i);
    }
    s.protocol(executedFor("Save Individual Plots") + std::to_string(s.totalCount) + " spectra");
    s.frame.setProgress((s.stepIndex + 1) * 10);
    return StepOutcome::Done;
}

StepOutcome saveDataBatchStep(StepRun& s)
{
    TMultiSave& m = multiSaveSettings();
    m.SaveType = s.integer("SaveType");
    m.SaveOutput = s.integer("SaveOutput");
    m.SaveLocation = s.integer("SaveLocation");
    m.NewFilename = s.checked("CheckBoxSpekName");
    m.SaveFilename = s.text("ESpekname");
    m.UseLegends = s.checked("CheckBoxLegends");
    options().Speicherordner = s.text("EFileLocation");
    // An export type without an extension is refused before any name is built, though the panel
    // values are already in the shared settings by then.
    const std::string extension = batchExportExtension(m.SaveType);
    if (extension.empty()) {
        s.protocol(": \"Save Data (Batch)\" not executed! Unknown export file type.");
        s.frame.setProgress((s.stepIndex + 1) * 10);
        return StepOutcome::Done;
    }
    if (m.SaveFilename.empty()) {
        m.SaveFilename = BatchDefaultName;
        s.frame.setControlValue("ESpekname", m.SaveFilename);
    }
    // Works on a copy, so the batch number does not get into the stored name and pile up from
    // batch to batch.
    std::string base = m.SaveFilename;
    // The number is padded to the digits of the expected batch count, which lets the files sort in
    // order: 240 files in batches of 20 make 12, so batch 3 ends in "_03". The max avoids a
    // division by zero.
    if (s.batches.used)
        base += "_" + zeroPadded(s.batches.number,
                                 decimalDigits(s.batches.fileCount / std::max(s.batches.firstBatchSize, 1)));
    const std::string location = options().Speicherordner;
    TFrameSpectra& v = s.view;
    std::string last;
    // Takes the name by value, so the caller's text stays as it is; "a;b" becomes "ab".
    const auto noSemicolons = [](std::string name) {
        std::erase(name, ';');
        return name;
    };
    // The value 1 writes all spectra into one file, with the flag true and -1 in place of an
    // index. Otherwise each spectrum gets a file of its own, with the flag false and its position.
    if (m.SaveOutput == 1) {
        if (!location.empty()) {
            const std::string folder = withSlash(location);
            last = folder + freeBatchName(folder, MakeValidFileName(noSemicolons(base)), extension, 1);
            SaveSpectraBatch(v.Spektren, last, true, -1, v.Achsen, nullptr);
        }
    } else {
        const int n = static_cast<int>(v.Spektren.size());
        for (int i = 0; i < n; ++i) {
            const Spek_Type& spek = *v.Spektren[std::size_t(i)];
            // A spectrum without a folder of its own, or no folder given, is not written: the
            // file would land wherever the program was started.
            const std::string source = m.SaveLocation == 0 ? folderOf(spek.DateiName.str()) : location;
            // folderOf() answers "." for a bare file name, so the test for an empty source does
            // not catch it; the search for a slash does.
            if (source.empty() || (m.SaveLocation == 0 && spek.DateiName.str().find('/') == std::string::npos))
                continue;
            const std::string folder = withSlash(source);
            std::string name = noSemicolons(batchSingleName(spek, i + 1, n, m.NewFilename, m.UseLegends, base));
            // A name made of semicolons alone is empty by now and would leave just the extension,
            // so the default name with the spectrum's number, counted from 1, takes its place.
            if (name.empty())
                name = std::string(BatchDefaultName) + "_" + std::to_string(i + 1);
            last = folder + freeBatchName(folder, MakeValidFileName(name), extension, i + 1);
            SaveSpectraBatch(v.Spektren, last, false, i, v.Achsen, nullptr);
        }
    }
    // The plot is refreshed only during live processing.
    if (s.frame.LiveProcessing)
        s.frame.RefreshSequencePlot();
    s.protocol(executedFor("Save Data (Batch)") + std::to_string(s.totalCount) + " spectra. Last file: " + last);
    return StepOutcome::Done;
}

} // namespace ardeno
