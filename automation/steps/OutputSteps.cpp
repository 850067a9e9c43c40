// The display and Data Output steps of a sequence: the EEM of the run view, showing the final
// spectra, saving them into the program's own list file and saving the plot of them all.

#include "automation/steps/Steps.h"

#include "automation/AutomationFrame.h"
#include "automation/AutomationHost.h"

#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "formats/SaveDispatcher.h"
#include "platform/SaveFileName.h"
#include "view/SpectraFrame.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <array>

namespace ardeno {

namespace {

bool tamsorin() { return coreSettings().EditionVariant == edition::Tamsorin; }
std::string ownExtension() { return tamsorin() ? ".qel" : ".tqd"; }

std::string withExtension(const std::string& fileName, const std::string& extension)
{
    const QFileInfo info(QString::fromStdString(fileName));
    if (info.suffix().isEmpty())
        return fileName + extension;
    return (info.path() + "/" + info.completeBaseName()).toStdString() + extension;
}

std::string folderOf(const std::string& fileName)
{
    return QFileInfo(QString::fromStdString(fileName)).path().toStdString();
}

bool isFolder(const std::string& folder) { return !folder.empty() && QFileInfo(QString::fromStdString(folder)).isDir(); }

// The name itself when it is free, else the first free "name(k).ext", k from 1.
std::string nextFreeName(const std::string& fileName)
{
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

void save(StepRun& s, const std::string& fileName)
{
    const SaveView target{s.view.SpectraChart, &s.view.Achsen, &s.view.Spektren};
    SaveSpectrumListToFile(s.view.Spektren, fileName, target, nullptr);
}

constexpr std::array<const char*, 7> PlotExtensions = {".bmp", ".emf", ".eps", ".pdf", ".png", ".svg", ".wmf"};
constexpr std::array<const char*, 7> PlotFilters = {
    " Windows Bitmap  (*.bmp)",          "Windows Enhanced Metafile (*.emf)", "Encapsulated Postscript  (*.eps)",
    "Portable Document Format  (*.pdf)", "Portable Network Graphics  (*.png)", "Scalable vector graphics  (*.svg)",
    "Windows Metafile  (*.wmf)"};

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
    s.frame.RefreshSequencePlot();
    s.frame.setProgress((s.stepIndex + 1) * 10);
    s.protocol(executedFor("Show Final Spectra") + std::to_string(s.totalCount) +
               " spectra. Resulting spectra now visible.");
    return StepOutcome::Done;
}

StepOutcome saveSingleFileStep(StepRun& s)
{
    std::string fileName;
    if (s.integer("aorgAut_DataOut_FilenameDef") == 1) {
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
            if (s.batches.used) {
                const QFileInfo info(QString::fromStdString(fixed));
                fileName = (info.path() + "/" + info.completeBaseName()).toStdString() + "_" +
                           std::to_string(s.batches.number) + (info.suffix().isEmpty() ? "" : "." + info.suffix().toStdString());
            }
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
    if (type < 0 || type >= int(PlotExtensions.size())) {
        s.protocol(": \"Save Combined Plot\" not executed! Unknown plot file type.");
        s.frame.setProgress((s.stepIndex + 1) * 10);
        return StepOutcome::Done;
    }
    const std::string extension = PlotExtensions[std::size_t(type)];
    std::string folder = s.text("aebAut_DataOut_CombinedPlotFoldername");
    std::string fileName;
    if (s.integer("aorgAut_DataOut_CombinedPlot") == 1) {
        static std::string previous;
        FileDialogQuery q;
        q.objectName = "SaveSpec";
        q.caption = "Save As";
        q.folder = isFolder(folder) ? folder : options().Spektrenordner;
        q.fileName = QFileInfo(QString::fromStdString(previous)).completeBaseName().toStdString();
        q.filter = PlotFilters[std::size_t(type)];
        const std::string chosen = askSaveFileName(q, {extension});
        if (!chosen.empty() && isFolder(folderOf(chosen))) {
            previous = chosen;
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
    if (!fileName.empty()) {
        s.frame.RefreshSequencePlot();
        save(s, fileName);
    }
    s.finishWithLine(executedFor("Save Combined Plot") + std::to_string(s.view.Spektren.size()) +
                     " spectra. Filename: " + fileName);
    return StepOutcome::Done;
}

} // namespace ardeno
