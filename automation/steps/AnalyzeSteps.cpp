// The Analyze steps of a sequence: Gaussian deconvolution replaces every spectrum of the run
// view by its model of Gaussian bands; Analyze mixture, Peaks/ FWHM and Extract Data write the
// composition, the peak table or chosen properties of every spectrum to the clipboard and into
// a CSV file.

#include "automation/steps/Steps.h"

#include "automation/AutomationFrame.h"
#include "automation/StepFields.h"

#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Gauss.h"
#include "core/MultiFit.h"
#include "core/Numbers.h"
#include "core/OperationSettings.h"
#include "core/Options.h"
#include "core/Text.h"
#include "core/Utils.h"
#include "formats/BatchExport.h"
#include "platform/Shell.h"
#include "formats/TextExports.h"
#include "processing/MixAnalysisDialogs.h"
#include "processing/OperationDialog.h"
#include "processing/PeakTable.h"
#include "view/ExtractDataDialog.h"
#include "view/SpectraFrame.h"

#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <optional>
#include <utility>

namespace ardeno {

// The folder comes from the step's own control and falls back to the Speicherordner option when
// that is empty. The name depends on the local time and on which files exist, so a caller fetches
// it once and keeps it: a second call for the same table can give a different name.
std::string resultTableFileName(StepRun& s, const char* folderControl, const char* prefix)
{
    std::string folder = s.text(folderControl);
    if (folder.empty())
        folder = options().Speicherordner;
    const std::string stem =
        withSlash(folder) + prefix + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss").toStdString();
    // Named to the second: a later table within the same second takes the next free name.
    return nextFreeFileName(stem + ".csv");
}

// Cells stay separated by tabs here, which lets a spreadsheet split a pasted table into columns.
// The file version of the same lines swaps the tabs in resultTableFileBytes(). Whatever the
// clipboard held before is replaced.
void copyResultTable(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

std::string resultTableFileBytes(const std::vector<std::string>& lines)
{
    const char separator = csvSeparator();
    std::string text;
    // The line is taken by value because its tabs are overwritten; the caller's lines keep theirs.
    // With a semicolon as separator, "a\tb\t" becomes "a;b;" plus CR LF.
    for (std::string line : lines) {
        std::replace(line.begin(), line.end(), '\t', separator);
        text += line + "\r\n";
    }
    // Conversion to the Windows code page comes last, after the lines are joined as UTF-8. The
    // result is raw bytes for a binary write and must not go through a UTF-8 conversion again.
    return utf8ToCp1252(text);
}

namespace {

// A step's result file opened as soon as it is written (every batch's own file).
void openResultFile(const std::string& fileName)
{
    // A file that no longer exists is skipped silently, so the step still ends normally.
    if (fileExists(fileName))
        platform::ShellOpen(QString::fromStdString(fileName));
}

} // namespace

StepOutcome analyzeMixtureStep(StepRun& s)
{
    const SpekList& components = PureComponentSpectra();
    // The header starts with the sample column and adds one column per pure component, in list
    // order. MixAnalysisRow() receives the same list, so keep both on one source: two components A
    // and B give "sample\tA\tB".
    std::string header = "sample";
    for (const SpekPtr& c : components)
        header += "\t" + c->Text1.str();
    std::vector<std::string> lines{header};
    // This is a reference to the shared mixture settings, so the two choices read from the panel
    // stay in force after the step has ended.
    TMixAnalysis& m = mixAnalysis();
    m.regressionmethod = s.integer("aorg_RegressionMethod");
    m.PercentageType = s.integer("aorgPercentageType");
    // The ticks are read once before the loop, so the samples of a run are all analysed with the
    // same choice of components.
    const std::vector<bool> ticked = s.frame.knownSpectraTicked();
    // The gas-analyser corrections of the current acquisition view, as the dialog applies them.
    const TPendrix* pendrix =
        coreSettings().PendrixAvailable && s.frame.pendrixSource ? s.frame.pendrixSource() : nullptr;
    const int n = static_cast<int>(s.view.Spektren.size());
    for (int i = 0; i < n; ++i) {
        // The sample is only read. Unlike the deconvolution step, this one leaves the spectra of
        // the run view untouched and produces nothing but the table.
        const Spek_Type& sample = *s.view.Spektren[std::size_t(i)];
        std::string line = sample.Text1.str() + "\t";
        for (const std::string& cell :
             MixAnalysisRow(components, ticked, sample, s.view.Achsen, m.regressionmethod, m.PercentageType, pendrix))
            line += cell + "\t";
        lines.push_back(std::move(line));
        s.tick(i);
    }
    // The clipboard is filled before the file is written, so the results are still at hand if
    // writing the file throws.
    copyResultTable(lines);
    const std::string fileName = resultTableFileName(s, "ade_Filepath_AM", "AnalyzeMixture");
    writeFileAtomically(fileName, resultTableFileBytes(lines));
    if (s.checked("aocb_AM_CsvOpen"))
        openResultFile(fileName);
    // The line is put together here because the file name follows the count, whereas finish()
    // would put the count and " spectra" at the very end.
    s.finishWithLine(executedFor("Mixture analysis") + std::to_string(s.totalCount) +
                     " spectra. Results copied to clipboard and saved to: " + fileName);
    return StepOutcome::Done;
}

StepOutcome gaussianDeconvolutionStep(StepRun& s)
{
    GaussDeconvSettings& g = gaussDeconvSettings();
    g.KeepLegend = s.checked("aocb_KeepLegend_Gaussian");
    g.Method = s.integer("aorg_PeakFindingMethod");
    g.NoiseStart = s.number("aeStart");
    g.NoiseEnd = s.number("aeEnd");
    // One control, asePercMult, serves two settings: method 1 takes its number as the multiplier,
    // the other methods as the percentage. Only the field in use is overwritten; the other keeps
    // its earlier shared value.
    if (g.Method == 1)
        g.Multiplicator = s.integer("asePercMult");
    else
        g.Percentage = s.integer("asePercMult");
    // The source is const and the model is built in a separate record, which is returned to
    // eachSpectrum(). The source can therefore be read until the model is complete.
    eachSpectrum(s, [&](const Spek_Type& source) {
        SpekPtr result;
        // Only method 1 works with the noise range, so NoiseStart and NoiseEnd are passed in this
        // branch alone, although both are read from the panel for any method.
        if (g.Method == 1)
            GaussDeconvolution(result, source, g.KeepLegend, 1, g.Multiplicator, g.NoiseStart, g.NoiseEnd, s.view.Achsen);
        else
            GaussDeconvolution(result, source, g.KeepLegend, g.Method, g.Percentage, 0, g.Prominence, s.view.Achsen);
        return result;
    });
    s.finish(executedFor("Gaussian deconvolution"));
    return StepOutcome::Done;
}

StepOutcome peaksFWHMStep(StepRun& s)
{
    ProgramOptions& o = options();
    o.Process_Peakfind_inverted = s.checked("aocb_InvertedPeaks");
    o.Process_Peakfind_threshold = s.number("ase_LowerPeakThreshold");
    double low = 0, high = 0;
    // The limits are taken from the view once, before the loop, so the peak tables of a run cover
    // the same x range.
    visibleXRange(s.view, low, high);
    const bool textLabels = s.checked("aocbTextLabels");
    // The panel holds a percentage and the table routine gets a fraction: 5 becomes 0.05.
    const double tolerance = s.number("asePosTolerance") / 100;
    std::vector<std::string> lines;
    const int n = static_cast<int>(s.view.Spektren.size());
    for (int i = 0; i < n; ++i) {
        std::string text = CreatePeakTableText(*s.view.Spektren[std::size_t(i)], s.frame.IntervalSize,
                                               o.Process_Peakfind_inverted, low, high, o.Process_Peakfind_threshold,
                                               textLabels, tolerance, s.view.Achsen);
        // The label and the spectrum's name become two cells: "Spectrum: A" turns into
        // "Spectrum:\tA". Double tabs are reduced afterwards, so a tab added here next to an
        // existing one does not leave an empty column.
        replaceAll(text, "Spectrum: ", "Spectrum:\t");
        replaceAll(text, "\t\t", "\t");
        // A spectrum can contribute several lines, so the tables simply follow one another and a
        // line's index says nothing about its spectrum.
        for (const std::string& line : SplitTextLines(text))
            lines.push_back(line);
        s.tick(i);
    }
    copyResultTable(lines);
    const std::string fileName = resultTableFileName(s, "ade_Filepath_PF", "PeaksFWHM_");
    writeFileAtomically(fileName, resultTableFileBytes(lines));
    if (s.checked("aocb_PF_CsvOpen"))
        openResultFile(fileName);
    s.finishWithLine(executedFor("Peaks/ FWHM") + std::to_string(s.totalCount) +
                     " spectra. Results copied to clipboard and saved to: " + fileName);
    return StepOutcome::Done;
}

namespace {

// A missing value gives an empty text, not a zero. The caller adds the tab all the same, so the
// later cells stay in their columns. Positions on an axis with steps below 0.1 get 6 instead of 5
// as the first format number.
std::string measuredText(const std::string& caption, const std::optional<double>& v, const Spek_Type& s)
{
    if (!v)
        return {};
    const bool fine = s.dX < 0.1;
    if (caption == "peak position" || caption == "center of gravity")
        return fine ? formatG(*v, 6, 2) : formatG(*v, 5, 2);
    return formatG(*v, 5, 1);
}

// Appends lines to an existing result file.
void appendResultLines(const std::string& fileName, const std::vector<std::string>& lines)
{
    QFile file(QString::fromStdString(fileName));
    // The file is opened without the Text flag, because Qt would otherwise turn the LF of each CR
    // LF into another CR LF on Windows.
    if (!file.open(QIODevice::Append))
        throw FileCreateError(fileName, file.errorString().toStdString());
    const std::string bytes = resultTableFileBytes(lines);
    // A short write counts as a failure too, hence the comparison with the full size and not just
    // with -1.
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        throw FileCreateError(fileName, file.errorString().toStdString());
}

} // namespace

StepOutcome extractDataStep(StepRun& s)
{
    struct Range {
        std::string name;
        double x1 = 0, x2 = 0;
    };
    std::vector<Range> ranges;
    const bool useRanges = s.checked("aocb_SpectralRange_ED");
    const FieldValue rangeGrid = s.value("asgRangeGrid"), valueGrid = s.value("asgValuesGrid");
    // A grid value of another type leaves the list empty. The limits are put in ascending order
    // here, so a range entered as 700 to 400 is evaluated with x1 = 400 and x2 = 700.
    if (const auto* columns = std::get_if<RangeColumns>(&rangeGrid))
        for (const RangeColumn& c : *columns)
            ranges.push_back({c.name, std::min(c.left, c.right), std::max(c.left, c.right)});
    std::vector<double> valuesAt;
    if (s.checked("aocb_valueat_ED"))
        if (const auto* rows = std::get_if<ValueRows>(&valueGrid))
            valuesAt = *rows;
    const bool individual = s.integer("aorg_IntegrationType_ED") == 1;
    std::vector<const char*> stored, measured;
    // The columns follow the order of the table, not the order of ticking. Stored properties come
    // first, then the measured ones, then the values at fixed positions.
    for (const auto& [box, caption] : ExtractDataStoredColumns)
        if (s.checked(box))
            stored.push_back(caption);
    for (const auto& [box, caption] : ExtractDataMeasuredColumns)
        if (s.checked(box))
            measured.push_back(caption);

    TFrameSpectra& v = s.view;
    const int n = static_cast<int>(v.Spektren.size());
    // Lines 0 and 1 name the ranges and the value positions, line 2 the columns; every cell
    // ends with a tab.
    std::vector<std::string> lines(std::size_t(n) + 3);
    // Spectrum i writes to line i + 3, behind the three header lines. The opening cells here stand
    // above the running number, so the header lines and the data lines start in the same column.
    lines[0] = "\t";
    lines[1] = "\t";
    lines[2] = "#\t";
    // Numbering continues across batches. It counts with the first batch's size, not the present
    // one: in batch 3 with a first size of 50, before is 100 and the first row gets number 101.
    const int before = s.batches.used ? (s.batches.number - 1) * s.batches.firstBatchSize : 0;
    for (int i = 0; i < n; ++i) {
        const Spek_Type& spek = *v.Spektren[std::size_t(i)];
        std::string& line = lines[std::size_t(i) + 3];
        line = std::to_string(before + i + 1) + "\t";
        const bool first = i == 0;
        // The header grows along with the first spectrum's row, cell by cell, so the captions
        // cannot drift from the data. Each call adds one cell to all three lines, empty or not, to
        // keep them aligned. With no spectra only the opening cells remain.
        const auto header = [&](const std::string& l0, const std::string& l1, const std::string& caption) {
            if (!first)
                return;
            lines[0] += l0 + "\t";
            lines[1] += l1 + "\t";
            lines[2] += caption + "\t";
        };
        for (const char* caption : stored) {
            header("", "", caption);
            line += extractStoredText(caption, spek) + "\t";
        }
        std::vector<Range> passes = ranges;
        // Without ranges there is a single unnamed pass over the spectrum's own extent, worked out
        // anew for each spectrum. A negative dX makes the last point the lower limit: StartX 700,
        // 301 values and dX -1 give 400 to 700.
        if (!useRanges)
            passes = {{"", std::min(spek.StartX, spek.StartX + (spek.AnzahlWerte - 1) * spek.dX),
                       std::max(spek.StartX, spek.StartX + (spek.AnzahlWerte - 1) * spek.dX)}};
        for (const Range& r : passes) {
            bool named = false;
            for (const char* caption : measured) {
                // The range's name and limits stand only above its first measured column; the
                // further columns of that range get empty cells there.
                if (useRanges && !named)
                    header(r.name, formatG(r.x1, 15) + " - " + formatG(r.x2, 15), caption);
                else
                    header("", "", caption);
                named = true;
                line += measuredText(caption, extractMeasuredValue(caption, spek, v.Achsen, r.x1, r.x2, individual),
                                     spek) +
                        "\t";
            }
        }
        for (double x : valuesAt) {
            // The caption line gets no cell here. These columns are the last ones, so the shorter
            // line shifts nothing.
            if (first) {
                lines[0] += "value at\t";
                lines[1] += formatG(x, 15) + "\t";
            }
            line += formatG(YWertAtX(spek, v.Achsen, x), 5, 1) + "\t";
        }
        s.tick(i);
    }
    if (s.checked("aocb_ExtractData_CsvOpen") && !s.frame.extractDataFile.empty())
        s.openAfterRun(s.frame.extractDataFile);
    copyResultTable(lines);
    // This is a reference to the frame's field, so the name assigned for a new file is remembered
    // there and the next batch finds the file to append to.
    std::string& fileName = s.frame.extractDataFile;
    if (s.batches.used && !fileName.empty() && QFileInfo::exists(QString::fromStdString(fileName))) {
        // The three header lines are left out, as the file already has them. The clipboard, in
        // contrast, holds only this batch, with its header.
        appendResultLines(fileName, std::vector<std::string>(lines.begin() + 3, lines.end()));
    } else {
        // A first batch, a run without batches, or an earlier batch's file that is gone: a
        // new file with the header lines.
        fileName = resultTableFileName(s, "ade_Filepath_ED", "ExtractData_");
        writeFileAtomically(fileName, resultTableFileBytes(lines));
        if (s.checked("aocb_ExtractData_CsvOpen"))
            s.openAfterRun(fileName);
    }
    s.finishWithLine(executedFor("Extract Data") + std::to_string(s.totalCount) +
                     " spectra. Results copied to clipboard and saved to: " + fileName);
    return StepOutcome::Done;
}

} // namespace ardeno
