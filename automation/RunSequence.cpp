// Running a processing sequence: validation and ordering, the data input, batches of files,
// the step pass with its blocks, the protocol and the end of a run.

#include "automation/AutomationFrame.h"
#include "automation/AutomationHost.h"
#include "automation/StepCatalogue.h"
#include "automation/StepPanels.h"
#include "automation/StepRun.h"

#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/EventPump.h"
#include "core/FileIO.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/StatusFeedback.h"
#include "core/Text.h"
#include "formats/MRUListing.h"
#include "formats/OpenPipeline.h"
#include "platform/FileDialogFilter.h"
#include "platform/Shell.h"
#include "platform/chart/Chart.h"
#include "view/FlipThrough.h"
#include "view/SpectraFrame.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedWidget>

#include <algorithm>
#include <set>

namespace ardeno {

// ---- the step contract ---------------------------------------------------------------------

StepRun::StepRun(TFrameAutomation& f, TFrameSpectra& v, int index, std::string c, int total)
    : frame(f), view(v), stepIndex(index), caption(std::move(c)), totalCount(total)
{
}

// An unknown control name gives monostate here, which the typed readers below turn into false, 0
// or an empty text instead of failing.
FieldValue StepRun::value(std::string_view control) const
{
    return frame.controlValue(control);
}

bool StepRun::checked(std::string_view control) const
{
    const FieldValue v = value(control);
    return std::holds_alternative<bool>(v) && std::get<bool>(v);
}

// A control holding a double gives 0 here, not a rounded value; number() is the reader that
// accepts both kinds.
int StepRun::integer(std::string_view control) const
{
    const FieldValue v = value(control);
    return std::holds_alternative<std::int32_t>(v) ? std::get<std::int32_t>(v) : 0;
}

double StepRun::number(std::string_view control) const
{
    const FieldValue v = value(control);
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* i = std::get_if<std::int32_t>(&v))
        return *i;
    return 0;
}

std::string StepRun::text(std::string_view control) const
{
    const FieldValue v = value(control);
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
}

// Takes over the new spectrum. With an index outside the list or a null result the old spectrum
// stays, so this call cannot put a null entry into the view.
void StepRun::replace(int i, SpekPtr result)
{
    if (i < 0 || i >= static_cast<int>(view.Spektren.size()) || !result)
        return;
    view.Spektren[static_cast<std::size_t>(i)] = std::move(result);
}

void StepRun::tick(int i)
{
    const int n = static_cast<int>(view.Spektren.size());
    // Rounds n/10 up, so one pass over the spectra gives at most the ten units a step owns on the
    // bar. With 25 spectra every is 3, and i = 0, 3, ... 24 makes nine ticks; the max keeps the
    // modulo valid for an empty list.
    const int every = std::max(1, (n + 9) / 10);
    if (i % every == 0)
        frame.advanceProgress();
}

void StepRun::finish(std::string_view text)
{
    finishWithLine(std::string(text) + std::to_string(totalCount) + " spectra");
}

void StepRun::finishWithLine(std::string_view line)
{
    if (frame.LiveProcessing)
        frame.RefreshSequencePlot();
    frame.appendProtocol(std::string(line));
    // Sets an absolute position, which evens out however many ticks the step made: the step at
    // index 2 ends at 30.
    frame.setProgress((stepIndex + 1) * 10);
}

void StepRun::protocol(std::string_view text)
{
    frame.appendProtocol(std::string(text));
}

void StepRun::openAfterRun(const std::string& fileName)
{
    // A later call replaces the name, so one file at most is opened when the batch ends.
    frame.openAfterRunFile = QString::fromStdString(fileName);
}

// ---- the view's run side -------------------------------------------------------------------

void TFrameAutomation::appendProtocol(const std::string& text)
{
    mRunProtocoll->appendPlainText(QString::fromStdString(protocolTimeStamp() + text));
}

void TFrameAutomation::advanceProgress(int by)
{
    setProgress(ampbRunSequence->value() + by);
}

void TFrameAutomation::setProgress(int position)
{
    // Clamping lets surplus ticks run against the end of the bar. The repaint shows the new
    // position at once, without waiting for the next event pump.
    ampbRunSequence->setValue(std::clamp(position, ampbRunSequence->minimum(), ampbRunSequence->maximum()));
    ampbRunSequence->repaint();
}

void TFrameAutomation::StopSequence()
{
    // Just clears the flag. runOnce tests it before each step, skips the remaining ones and marks
    // the run as interrupted.
    Running = false;
}

void TFrameAutomation::RefreshSequencePlot()
{
    // The run's own view: the page the user looks at may have changed meanwhile.
    TFrameSpectra* view = runView_ ? runView_.data() : plotFrame;
    if (!view)
        return;
    const int n = static_cast<int>(view->Spektren.size());
    // Chart series and spectra belong together by index. When a step has changed the number of
    // spectra, the series are built anew; with an equal count the existing ones are merely
    // recalculated below.
    if (view->SpectraChart->seriesCount() != n) {
        view->SpectraChart->clearSeries();
        view->AutomaticPeaks.clear();
        for (const SpekPtr& s : view->Spektren)
            view->ChartAddSpectrum(s.get(), false);
    }
    for (int i = 0; i < n; ++i) {
        view->CalcPlotKurve(i);
        view->UpdateChartLegende(i);
    }
    SetStatusPanel(0, " " + std::to_string(n) + " Spectra");
    SetStatusPanel(1, " ");
    view->Setachsen();
    automationHost().setRibbons();
    view->SpectraChart->repaint();
}

void TFrameAutomation::setRunning(bool running)
{
    Running = running;
    // The step list stays as it is while the run reads it by position.
    avplAutomationSteps->setEnabled(!running);
    atcbAutomationSteps->setEnabled(!running);
}

namespace {

constexpr const char* FromFilesNothingText = ": \"From Files\" executed, no spectra found. Processing stopped!";

// What one run keeps between its parts.
struct RunState {
    // Set by a "From Files" step. Without it the batch loop loads nothing and passes once over the
    // spectra already in the view.
    bool fromFiles = false;
    bool useBatches = false;
    // Files to load in the current batch; cut down to the remainder when fewer are left.
    int batchSize = 0;
    // The batch size before any such cut, at least 1 because the protocol line divides by it.
    int firstBatchSize = 0;
    int fromFilesStep = 0;
    std::vector<std::string> files;
    // Position in files of the first file not loaded yet.
    std::size_t batchStart = 0;
    int batchNumber = 1;
    int total = 0;
};

// Sorts without regard to case and settles ties by the exact text, so identical names become
// neighbours, as std::unique needs. "b.spc", "a.spc", "A.spc", "a.spc" becomes "A.spc", "a.spc",
// "b.spc": names differing just in case both stay.
std::vector<std::string> sortedUnique(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string ua = asciiUpper(a), ub = asciiUpper(b);
        return ua != ub ? ua < ub : a < b;
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace

void TFrameAutomation::RunSequence()
{
    // A run pumps messages: a second Run Sequence or a command-line start arrives meanwhile.
    if (Running) {
        ShowMessage(AlreadyRunningText);
        return;
    }
    if (stepCount() == 0) {
        ShowMessage(NothingToExecuteText);
        automationHost().setRibbons();
        return;
    }
    // Data Input steps to the front, Data Output steps to the end.
    {
        std::vector<std::string> captions;
        for (int i = 0; i < stepCount(); ++i)
            captions.push_back(stepCaption(i));
        const std::vector<int> order = orderedStepPositions(captions);
        std::vector<QListWidgetItem*> items;
        // Emptying and refilling the list would otherwise send current-row signals while rows are
        // missing.
        const QSignalBlocker block(avplAutomationSteps);
        // The item pointer outlives the move, so the current step can be found again at its new
        // row. With Item_Index at -1 it is null and the index stays -1.
        QListWidgetItem* current = avplAutomationSteps->item(Item_Index);
        // takeItem hands the items over to this function and addItem gives them back to the list,
        // so order must name every old position exactly once.
        while (avplAutomationSteps->count() > 0)
            items.push_back(avplAutomationSteps->takeItem(0));
        for (int k : order)
            avplAutomationSteps->addItem(items[std::size_t(k)]);
        if (current)
            Item_Index = avplAutomationSteps->row(current);
        avplAutomationSteps->setCurrentRow(Item_Index);
    }
    // After the ordering, any Data Input step stands in front, so testing the first row is enough.
    if (!captionContains(stepCaption(0), DataInputText)) {
        ShowMessage(DataInputMissingText);
        automationHost().setRibbons();
        return;
    }
    runView_ = automationHost().currentSpectraFrame();
    if (!runView_)
        return;

    // Every way out clears Running, lets the list be edited again and derives the ribbon.
    struct End {
        TFrameAutomation& frame;
        ~End()
        {
            frame.setRunning(false);
            frame.runView_ = nullptr;
            // automationHost() throws when no host is installed, and an exception leaving a
            // destructor would end the program.
            try {
                automationHost().setRibbons();
            } catch (const std::logic_error&) {
                // The main window is going away.
            }
        }
    } end{*this};
    // The guard above must exist before this call, so that each return or exception from here on
    // is undone by it.
    setRunning(true);
    Interrupted = false;
    openAfterRunFile.clear();
    // A name left from an earlier run would make this run's Extract Data results go to the old
    // file.
    extractDataFile.clear();
    runOnce();
}

// Runs in two stages: a pass over the data input steps collects the files or counts the loaded
// spectra, then each batch is loaded and sent through the whole step list. Returns false when the
// run ended early; an interrupted run that reaches its closing line returns true.
bool TFrameAutomation::runOnce()
{
    // Becomes null when the view is destroyed. Pumping messages can let that happen, so the
    // pointer is tested again after each pump and after each step block.
    QPointer<TFrameSpectra> view = runView_;
    const int steps = stepCount();
    apAutomationParameters->setCurrentWidget(apAut_EmptyPanel);
    ShowProtocoll();
    ProcessEvents();
    // Each step owns ten units: four steps make a bar of 40. The maximum has to be set before any
    // position, because setProgress clamps to it.
    ampbRunSequence->setMaximum(steps * 10);
    setProgress(0);
    mRunProtocoll->clear();
    mRunProtocoll->setFont(QFont("Tahoma", 8));
    appendProtocol(": Starting processing sequence");
    automationHost().setRibbons();

    RunState run;
    // The data input pass.
    for (int i = 0; i < steps; ++i) {
        ProcessEvents();
        if (!view)
            return false;
        if (!Running) {
            Interrupted = true;
            // Goes on instead of returning, so a stopped run still gets its closing protocol line.
            continue;
        }
        const std::string caption = stepCaption(i);
        if (captionContains(caption, "Use Loaded Spectra")) {
            if (view->Spektren.empty()) {
                ShowMessage(NoSpectraLoadedText);
                return false;
            }
            setProgress((i + 1) * 10);
            run.total = static_cast<int>(view->Spektren.size());
            run.files.clear();
            run.batchStart = 0;
        }
        if (captionContains(caption, "From Files")) {
            // The view is emptied first, so that the first batch consists of spectra from the
            // chosen files alone.
            if (!view->Spektren.empty()) {
                appendProtocol(": Removing previous content: " + std::to_string(view->Spektren.size()) + " spectra.");
                view->RemoveAllSpectra();
            }
            run.fromFiles = true;
            run.fromFilesStep = i;
            run.useBatches = std::get<bool>(controlValue("aocbAut_DataIn_useChunks"));
            // A batch size of 0 would never move batchStart forward. std::get throws if a control
            // holds another type, so these controls must keep their kinds.
            run.batchSize = std::max(1, int(std::get<std::int32_t>(controlValue("aeAut_DataIn_Chunks"))));
            run.files.clear();
            // Choice 0 asks for single files; any other choice reads a whole folder.
            if (std::get<std::int32_t>(controlValue("aorgAut_Datain_FromFiles")) == 0) {
                FileDialogQuery q;
                q.objectName = "OpenSpek";
                q.caption = "Open";
                if (QFileInfo(QString::fromStdString(options().Spektrenordner)).isDir())
                    q.folder = options().Spektrenordner;
                q.filter = spectrumOpenFilter().toStdString();
                run.files = sortedUnique(prompts().askOpenFileNames(q).fileNames);
            } else {
                std::string folder = std::get<std::string>(controlValue("aebAut_DataIn_FromFiles"));
                if (folder.empty() || !QFileInfo(QString::fromStdString(folder)).isDir()) {
                    ShowMessage(SelectFolderFirstText);
                    chooseFolderInto("aebAut_DataIn_FromFiles");
                    // The chooser writes its result into the edit, so the edit is read again. If
                    // it still names no folder, files stays empty and the run ends with the "no
                    // spectra found" line.
                    folder = std::get<std::string>(controlValue("aebAut_DataIn_FromFiles"));
                }
                if (!folder.empty() && QFileInfo(QString::fromStdString(folder)).isDir())
                    run.files = sequenceInputFiles(folder);
            }
        }
    }

    // Batches.
    const int fileCount = static_cast<int>(run.files.size());
    run.batchStart = 0;
    // With 25 files and a batch size of 10 the loop below loads 10, 10 and 5 files; without
    // batches all files form a single one.
    if (run.useBatches)
        run.batchSize = std::min(run.batchSize, fileCount);
    else if (run.fromFiles)
        run.batchSize = fileCount;
    else
        run.batchSize = static_cast<int>(view->Spektren.size());
    run.firstBatchSize = std::max(run.batchSize, 1);

    // One turn for each batch. For loaded spectra fileCount is 0, so the loop leaves after its
    // first turn.
    for (;;) {
        if (run.fromFiles) {
            BusyCursor busy;
            // Shortens the last batch: at batchStart 20 of 25 files 5 remain, fewer than 10, so
            // batchSize becomes 5 and the index stays inside files.
            if (!run.files.empty() && fileCount - int(run.batchStart) < run.batchSize)
                run.batchSize = fileCount - int(run.batchStart);
            // Counted over all files, not per batch, as k runs through the whole list.
            const int every = std::max(1, (fileCount + 9) / 10);
            for (int k = int(run.batchStart); k < int(run.batchStart) + run.batchSize; ++k) {
                const std::string& file = run.files[std::size_t(k)];
                // Remembered so that the next file dialog starts in this folder.
                options().Spektrenordner = folderOf(file);
                // Each file is read into a list of its own, so a file that fails halfway adds none
                // of its spectra to the view.
                SpekList list;
                try {
                    LoadSpectrumListInto(list, file);
                } catch (const Error& e) {
                    // A damaged file ends the run; what was read before stays in the view.
                    busy.done();
                    const std::string problem = fileReadProblem(file, e);
                    std::string line = problem;
                    // Keeps the protocol entry on one line; the message box gets the text with its
                    // breaks.
                    std::replace(line.begin(), line.end(), '\n', ' ');
                    appendProtocol(": \"From Files\" stopped: " + line);
                    prompts().showError(problem);
                    return false;
                }
                if (!view)
                    return false;
                for (SpekPtr& s : list) {
                    if (!s)
                        continue;
                    s->LinienArt = 0; // solid
                    view->Spektren.push_back(std::move(s));
                }
                if (k % every == 0)
                    advanceProgress();
            }
            run.total += static_cast<int>(view->Spektren.size());
            // Moved on before the steps run, so the test at the end of the batch sees what is
            // still to be loaded.
            run.batchStart += std::size_t(run.batchSize);
            if (view->Spektren.empty()) {
                appendProtocol(FromFilesNothingText);
                return false;
            }
            // The last spectrum loaded sets the axes and becomes the current one.
            followSpectrumAxes(*view, *view->Spektren.back());
            view->Frame_SpekNummer = static_cast<int>(view->Spektren.size()) - 1;
            view->Setachsen();
            busy.done();
            if (LiveProcessing)
                RefreshSequencePlot();
            appendProtocol(": \"From Files\" executed, resulting in " + std::to_string(view->Spektren.size()) +
                           " spectra.");
            setProgress((run.fromFilesStep + 1) * 10);
        }

        // The step pass.
        for (int i = 0; i < steps; ++i) {
            // This pump is what lets a Stop command arrive between two steps.
            ProcessEvents();
            if (!view)
                return false;
            if (!Running) {
                Interrupted = true;
                continue;
            }
            const std::string caption = stepCaption(i);
            // There is no break after a match: a caption that matches several methods runs each of
            // them, in the order of runOrder().
            for (const char* method : runOrder()) {
                if (!runMatches(caption, method))
                    continue;
                StepRun step(*this, *view, i, caption, run.total);
                // Hands on the uncut batch size, so the figures stay the same in a shorter last
                // batch.
                step.batches = {run.useBatches, run.batchNumber, fileCount, run.firstBatchSize};
                if (StepBlock block = stepBlock(method)) {
                    // Starts as EndRun so that a caught Error, which leaves it unassigned, ends
                    // the run below.
                    StepOutcome outcome = StepOutcome::EndRun;
                    try {
                        outcome = block(step);
                    } catch (const Error& e) {
                        // A routine or a file the step reads failed: the run ends here, what
                        // earlier steps did stays.
                        appendProtocol(": \"" + std::string(method) + "\" stopped: " + e.what());
                        prompts().showError(e.what());
                    }
                    if (outcome == StepOutcome::EndRun)
                        return false;
                } else {
                    // A method without a block is noted in the protocol and counts as done; the
                    // run continues with the next one.
                    step.protocol(stepNotAvailableText(method));
                    setProgress((i + 1) * 10);
                }
                if (!view)
                    return false;
            }
        }

        // The end of a batch.
        if (!openAfterRunFile.isEmpty() && QFileInfo::exists(openAfterRunFile))
            platform::ShellOpen(openAfterRunFile);
        const bool filesLeft = int(run.batchStart) < fileCount;
        // Interruption is tested first, so a stopped run is not reported as a final batch even
        // when no files are left.
        if (Interrupted)
            appendProtocol(": Processing finished. Incomplete due to user interruption. Results not shown.");
        else if (run.useBatches && !filesLeft)
            appendProtocol(": Processing finished: final batch");
        else if (run.useBatches)
            appendProtocol(": Processing finished: batch " + std::to_string(run.batchNumber) + " of " +
                           std::to_string(fileCount / run.firstBatchSize));
        else
            appendProtocol(": Processing finished");
        setProgress(ampbRunSequence->maximum());
        // Without live drawing, spectra that were not put into the chart are dropped here, and the
        // next batch starts with an empty view. Spectra already shown as series stay.
        if (!LiveProcessing && !view->Spektren.empty() && view->SpectraChart->seriesCount() == 0)
            view->RemoveAllSpectra();
        // Running stays false after a stop, so further batches would load files without processing
        // them.
        if (!filesLeft || Interrupted)
            break;
        ++run.batchNumber;
    }
    return true;
}

} // namespace ardeno
