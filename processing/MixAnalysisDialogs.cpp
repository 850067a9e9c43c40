/*
 * Fits a spectrum as a weighted sum of known component spectra and turns the weights into
 * percentages, either as a row of table cells or as a text block, and runs the two dialogs that
 * choose components and method. The component list and the settings are program-wide, and
 * LoadPureComponents changes both at once. Showing a dialog runs FormActivate, which loads the
 * remembered file and fills the check list through the virtual componentsChanged. Analyze then
 * stores the method and fits each spectrum of the view. During a running gas analysis the text
 * path first replaces the spectrum by a cleaned Gaussian model.
 */
#include "processing/MixAnalysisDialogs.h"

#include "core/Arithmetic.h"
#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Smoothing.h"
#include "core/Statistics.h"
#include "core/Utils.h"
#include "formats/OpenPipeline.h"
#include "platform/OptionsStore.h"
#include "platform/ribbon/RibbonControls.h"
#include "processing/GaussianDeconvDialog.h"
#include "processing/OperationDialog.h"
#include "view/SpectraFrame.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ardeno {

namespace {

// An Error while writing is shown and goes no further, so the dialog that calls this still closes.
void writeSettingsReported()
{
    try {
        platform::WriteMixAnalysisSettings(mixAnalysis());
    } catch (const Error& e) {
        ShowMessage(e.what());
    }
}

QString fileLabel(const std::string& file)
{
    return "filename: \n" + QFileInfo(QString::fromStdString(file)).fileName();
}

} // namespace

// The fitted pointers are collected in component order and the factors run parallel to them;
// unticked components take no part in the fit and only come back when the cells are written.
std::vector<std::string> MixAnalysisRow(const SpekList& components, const std::vector<bool>& ticked,
                                        const Spek_Type& sample, const Achsdata& achsen, int method,
                                        int percentageType, const TPendrix* pendrix)
{
    const std::size_t k = components.size();
    bool all = true;
    std::vector<SpekPointer> fitted;
    for (std::size_t c = 0; c < k; ++c) {
        // A tick list shorter than the component list counts the remaining components as unticked.
        const bool on = c < ticked.size() && ticked[c];
        all = all && on;
        if (on)
            fitted.push_back(components[c].get());
    }
    if (all) {
        fitted.clear();
        for (const SpekPtr& s : components)
            fitted.push_back(s.get());
    }
    // The zeros stay when the fit below is skipped, so such a sample still gets a full row.
    std::vector<double> factors(fitted.size(), 0.0);
    const int n = static_cast<int>(sample.OrdinatenWerte.size());
    double mean = 0, sd = 0;
    if (n > 0)
        RangeMeanStdDev(sample, achsen, mean, sd, GetXWert(sample, 0, achsen), GetXWert(sample, n - 1, achsen));
    // Only a sample with mean and spread both 0 is skipped, which includes one without points. A
    // constant sample other than 0 has no spread but is fitted.
    if (!fitted.empty() && !(mean == 0 && sd == 0)) {
        // Method 1 is the second entry of the dialogs' regression group, singular value
        // decomposition; another value means normal equations. The count goes in minus one, 2 for
        // three components, so the list must not be empty here.
        MultiComponentFit(std::span<const SpekPointer>(fitted), sample, method == 1,
                          static_cast<int>(fitted.size()) - 1, factors);
        // Back to one factor per fitted component, whatever length the fit left, because the loops
        // below index both lists together.
        factors.resize(fitted.size());
        // With every component ticked, negative factors stay and enter the sum: 0.8 and -0.2 give
        // a sum of 0.6 and relative shares of 133.3 and -33.3 percent. In a partial selection the
        // same factors become 0.8 and 0, thus 100 and 0 percent.
        if (!all)
            for (double& f : factors)
                f = std::max(f, 0.0);
    }
    // The corrections come after the cut at 0 and before the sum, so the relative shares are those
    // of the corrected factors.
    if (pendrix)
        ApplyGasCorrections(factors, fitted, sample, *pendrix, all ? "CO2" : "CO2 ");

    double sum = 0;
    for (double f : factors)
        sum += f;
    // Factors 0.3 and 0.1 give 75 and 25 percent as relative values, 30 and 10 percent as absolute
    // ones. The sum can be 0, after a skipped fit for example, hence SafeDiv.
    const auto cell = [&](double f) {
        const double v = percentageType == 1 ? f * 100 : SafeDiv(f, sum) * 100;
        return formatF(v, 5, 3) + " %";
    };
    std::vector<std::string> cells;
    // This counts fitted components only, while c counts them all: with the first and third of
    // three ticked, the cells take factors[0], the dash text and factors[1].
    std::size_t next = 0;
    for (std::size_t c = 0; c < k; ++c) {
        if (all || (c < ticked.size() && ticked[c]))
            cells.push_back(cell(factors[next++]));
        else
            cells.push_back(mixtext::NotFitted);
    }
    return cells;
}

namespace {

// While the gas analysis runs the program's baseline is the adaptive one with coarseness 3
// and offset 0; the user's own choice is back afterwards.
class GasBaselineOptions {
public:
    // The initialiser list saves the user's values before the body overwrites them.
    GasBaselineOptions()
        : type_(options().Process_Baseline_BaselineType), coarseness_(smoothingSettings().AdaptiveCoarseness),
          offset_(smoothingSettings().AdaptiveOffset)
    {
        options().Process_Baseline_BaselineType = baselinekind::Adaptive;
        smoothingSettings().AdaptiveCoarseness = 3;
        smoothingSettings().AdaptiveOffset = 0;
    }
    // Runs on an exception too, so an Error from the baseline or the deconvolution does not leave
    // the gas values in the user's options.
    ~GasBaselineOptions()
    {
        options().Process_Baseline_BaselineType = type_;
        smoothingSettings().AdaptiveCoarseness = coarseness_;
        smoothingSettings().AdaptiveOffset = offset_;
    }
    // A copy would write the saved values back a second time, at the end of its own life.
    GasBaselineOptions(const GasBaselineOptions&) = delete;
    GasBaselineOptions& operator=(const GasBaselineOptions&) = delete;

private:
    int type_;
    double coarseness_, offset_;
};

} // namespace

// The running result is held in current; each pass derives a smoothed record and its baseline from
// it and writes their difference back.
SpekPtr GasAnalysisSpectrum(const Spek_Type& spectrum, const Spek_Type& zero)
{
    // Tested before the spectrum's own length, so a missing zero spectrum is reported even for an
    // empty spectrum.
    if (zero.OrdinatenWerte.empty())
        throw Error(mixtext::NoZeroSpectrum);
    Achsdata own;
    own.XTyp = spectrum.xachse;
    own.YTyp = spectrum.yachse;
    const int n = static_cast<int>(spectrum.OrdinatenWerte.size());
    // Without points there is no first and last x value for the range below.
    if (n == 0)
        return CopySpek(spectrum, true);
    double from = GetXWert(spectrum, 0, own), to = GetXWert(spectrum, n - 1, own);
    SpekPtr current;
    SubtractSpektren(current, spectrum, zero, from, to, own);
    // Lives until the function returns, so the final deconvolution also runs with these options in
    // force.
    const GasBaselineOptions baselineOptions;
    for (int pass = 0; pass < 2; ++pass) {
        SpekPtr smooth = CopySpek(*current, true);
        SmoothSpectrum(*smooth, *current, smoothkind::MovingAverage, 0, 4, own);
        SpekPtr baseline;
        BaselineSpek(baseline, *smooth, own);
        // Fresh copies for each pass, so both passes start from the same range whatever the call
        // does with its arguments.
        double a = from, b = to;
        // The baseline is taken from the smoothed record and subtracted from that same record, so
        // the second pass smooths a curve that is already smoothed and corrected once.
        SubtractSpektren(current, *smooth, *baseline, a, b, own);
    }
    return DeconvolveBySettings(*current, own);
}

std::string MixAnalysisResultText(const SpekList& components, const Spek_Type& spectrum, int method,
                                  TPendrix* pendrix, int percentageType)
{
    // Returning before the gas preparation means that no zero spectrum is needed when there is
    // nothing to fit.
    if (components.empty())
        return {};
    // Gas data without a running analysis still bring the corrections below, but neither the
    // preparation of the spectrum nor the storing of results.
    const bool gas = pendrix && pendrix->AnalysisRunning;
    // ZeroSpec must be set while an analysis runs, as it is dereferenced here.
    const SpekPtr copy = gas ? GasAnalysisSpectrum(spectrum, *pendrix->ZeroSpec) : CopySpek(spectrum, true);
    Achsdata own;
    own.XTyp = copy->xachse;
    own.YTyp = copy->yachse;
    std::vector<SpekPointer> fitted;
    for (const SpekPtr& c : components)
        fitted.push_back(c.get());
    std::vector<double> factors(fitted.size(), 0.0);
    const int n = static_cast<int>(copy->OrdinatenWerte.size());
    double mean = 0, sd = 0;
    if (n > 0)
        RangeMeanStdDev(*copy, own, mean, sd, GetXWert(*copy, 0, own), GetXWert(*copy, n - 1, own));
    if (!(mean == 0 && sd == 0)) {
        MultiComponentFit(std::span<const SpekPointer>(fitted), *copy, method == 1,
                          static_cast<int>(fitted.size()) - 1, factors);
        factors.resize(fitted.size());
        // Negative factors become 0 although all components take part. MixAnalysisRow keeps them
        // in that case, so table and text can differ for the same sample.
        for (double& f : factors)
            f = std::max(f, 0.0);
    }
    // The corrections get the spectrum as passed in, not the Gaussian model that was fitted.
    if (pendrix)
        ApplyGasCorrections(factors, fitted, spectrum, *pendrix, "CO2 ");
    double sum = 0;
    for (double f : factors)
        sum += f;
    std::string text = "relative | absolute\r\n\r\n";
    // Both forms are written for each component: factors 0.3 and 0.1 give 75.00 and 30.00 percent
    // for the first, 25.00 and 10.00 for the second.
    for (std::size_t k = 0; k < fitted.size(); ++k)
        text += fitted[k]->Text1.str() + "\r\n" + formatF(SafeDiv(factors[k], sum) * 100, 5, 2) + " % | " +
                formatF(factors[k] * 100, 5, 2) + " %\r\n\r\n";
    // Stored last, so the results hold the corrected factors. The percentage type matters only
    // here, since the text shows both forms.
    if (gas)
        StoreGasResults(*pendrix, fitted, factors, percentageType == 1);
    return text;
}

// ---- shared ------------------------------------------------------------------------------

TMixAnalysisBase::TMixAnalysisBase(std::string openFilter, QWidget* parent)
    : QDialog(parent), openFilter_(std::move(openFilter))
{
    setWindowTitle(mixtext::Caption);
    setModal(true);
    lPureComponentsFilename = new QLabel("filename:", this);
    lPureComponentsFilename->setObjectName("lPureComponentsFilename");
    clbKnownSpectra = new QListWidget(this);
    clbKnownSpectra->setObjectName("clbKnownSpectra");
    ambLoadComponents = new QPushButton("Load components", this);
    ambLoadComponents->setObjectName("ambLoadComponents");
    // The order of the captions is the meaning of the stored number: the fits take index 1 as
    // singular value decomposition.
    aorg_RegressionMethod = new platform::RadioGroup(
        "aorg_RegressionMethod", "regression method",
        {"normal equations (Gauss-Jordan)", "singular value decomposition"}, 1, this);
    // Here too the index is the stored value, 0 relative and 1 absolute.
    aorgPercentageType =
        new platform::RadioGroup("aorgPercentageType", "Percentage values", {"relative", "absolute"}, 1, this);
    connect(ambLoadComponents, &QPushButton::clicked, this, &TMixAnalysisBase::chooseFile);
}

QVBoxLayout* TMixAnalysisBase::sharedLayout()
{
    // Constructing it with the dialog as parent installs it as the dialog's layout. A widget takes
    // only one, so each derived constructor calls this once.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("(spectra file with pure components)", this));
    layout->addWidget(lPureComponentsFilename);
    auto* top = new QHBoxLayout;
    top->addWidget(clbKnownSpectra, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(ambLoadComponents);
    right->addWidget(aorg_RegressionMethod);
    right->addWidget(aorgPercentageType);
    top->addLayout(right);
    layout->addLayout(top);
    return layout;
}

void TMixAnalysisBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; loading again then would set all ticks back.
    if (!event->spontaneous())
        FormActivate();
}

void TMixAnalysisBase::FormActivate()
{
    applyDialogStyle(*this);
    TMixAnalysis& m = mixAnalysis();
    // The stored settings are read only while no component file is known, so choices made since
    // the program started are not overwritten.
    if (m.PureComponents.empty())
        platform::ReadMixAnalysisSettings(m);
    lPureComponentsFilename->setText("filename: ");
    // A successful load has already called componentsChanged. The other branch calls it so that
    // the list shows the components still held when the file is gone or gave nothing.
    if (!m.PureComponents.empty() && QFileInfo::exists(QString::fromStdString(m.PureComponents)) &&
        LoadKnownSpectra(m.PureComponents))
        lPureComponentsFilename->setText(fileLabel(m.PureComponents));
    else
        componentsChanged();
    aorg_RegressionMethod->setItemIndex(m.regressionmethod);
    aorgPercentageType->setItemIndex(m.PercentageType);
}

bool LoadPureComponents(const std::string& file)
{
    // Read into a list of its own: the components held so far stay until the file gave some.
    SpekList read;
    std::string error;
    try {
        read = LoadSpectrumListFromFile(file);
    } catch (const Error& e) {
        error = e.what();
    }
    // A thrown Error and a file without spectra meet here, and the message has a reason only in
    // the first case.
    if (read.empty()) {
        // The error names the file already.
        if (error.starts_with(file + ":\n"))
            error.erase(0, file.size() + 2);
        ShowMessage(mixtext::NoComponentsIn + file + (error.empty() ? std::string() : ":\r\n" + error));
        return false;
    }
    // The earlier component records are let go here, so raw pointers to them must not be kept
    // across a load.
    PureComponentSpectra() = std::move(read);
    mixAnalysis().PureComponents = file;
    return true;
}

bool TMixAnalysisBase::LoadKnownSpectra(const std::string& file)
{
    if (!LoadPureComponents(file))
        return false;
    componentsChanged();
    return true;
}

void TMixAnalysisBase::componentsChanged()
{
    clbKnownSpectra->clear();
    for (const SpekPtr& s : PureComponentSpectra()) {
        // Constructing the item with the list as parent appends it, so row i belongs to component
        // i. tickedComponents relies on that order.
        auto* item = new QListWidgetItem(QString::fromStdString(s->Text1.str()), clbKnownSpectra);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
}

std::vector<bool> TMixAnalysisBase::tickedComponents() const
{
    // Starts with all ticked: a component without a row in the check list takes part in the fit.
    std::vector<bool> ticked(PureComponentSpectra().size(), true);
    for (int i = 0; i < clbKnownSpectra->count() && i < static_cast<int>(ticked.size()); ++i)
        ticked[static_cast<std::size_t>(i)] = clbKnownSpectra->item(i)->checkState() == Qt::Checked;
    return ticked;
}

void TMixAnalysisBase::chooseFile()
{
    const std::string current = mixAnalysis().PureComponents;
    FileDialogQuery q;
    q.objectName = "OpenComponents";
    q.filter = openFilter_;
    if (!current.empty() && QFileInfo::exists(QString::fromStdString(current)))
        q.folder = QFileInfo(QString::fromStdString(current)).absolutePath().toStdString();
    const FileDialogAnswer answer = prompts().askOpenFileNames(q);
    // A cancelled file dialog gives no names; file, list and label then stay as they are.
    if (answer.fileNames.empty())
        return;
    const std::string& file = answer.fileNames.front();
    if (LoadKnownSpectra(file))
        lPureComponentsFilename->setText(fileLabel(file));
}

// ---- analysis dialog ---------------------------------------------------------------------

TMixAnalysisDia::TMixAnalysisDia(TFrameSpectra* view, std::string openFilter, PendrixSource pendrix,
                                 QWidget* parent)
    : TMixAnalysisBase(std::move(openFilter), parent), view_(view), pendrix_(std::move(pendrix))
{
    setObjectName("MixAnalysisDia");
    QVBoxLayout* layout = sharedLayout();
    layout->addWidget(new QLabel("values given in percent (%)", this));
    sgAnalysisResults = new QTableWidget(this);
    sgAnalysisResults->setObjectName("sgAnalysisResults");
    sgAnalysisResults->horizontalHeader()->hide();
    sgAnalysisResults->verticalHeader()->hide();
    sgAnalysisResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(sgAnalysisResults, 1);
    auto* buttons = new QHBoxLayout;
    AnalyzeButton = new QPushButton("Analyze", this);
    AnalyzeButton->setObjectName("AnalyzeButton");
    AdvMetroButton3 = new QPushButton("Copy Results", this);
    AdvMetroButton3->setObjectName("AdvMetroButton3");
    auto* close = new QPushButton("Close", this);
    close->setObjectName("CloseButton");
    buttons->addWidget(AnalyzeButton);
    buttons->addWidget(AdvMetroButton3);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(AnalyzeButton, &QPushButton::clicked, this, &TMixAnalysisDia::AnalyzeClick);
    connect(AdvMetroButton3, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(QString::fromStdString(resultsText())); });
    // Closing by accept ends in done, which writes the settings.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// Column 0 is kept for the sample names, so component c has its heading and its values in column c
// + 1.
void TMixAnalysisDia::componentsChanged()
{
    TMixAnalysisBase::componentsChanged();
    const SpekList& comps = PureComponentSpectra();
    sgAnalysisResults->setColumnCount(static_cast<int>(comps.size()) + 1);
    // Row 0 of the grid serves as the heading, as the built-in headers are hidden; it must exist
    // before items are set in it.
    if (sgAnalysisResults->rowCount() < 1)
        sgAnalysisResults->setRowCount(1);
    for (int c = 0; c < static_cast<int>(comps.size()); ++c) {
        sgAnalysisResults->setItem(0, c + 1,
                                   new QTableWidgetItem(QString::fromStdString(comps[static_cast<std::size_t>(c)]->Text1.str())));
        sgAnalysisResults->setColumnWidth(c + 1, 65);
    }
    sgAnalysisResults->setColumnWidth(0, 80);
}

void TMixAnalysisDia::FormActivate()
{
    const int spectra = view_ ? static_cast<int>(view_->Spektren.size()) : 0;
    // Sized before the base call, which reaches componentsChanged and writes the headings into row
    // 0.
    sgAnalysisResults->setRowCount(spectra + 1);
    TMixAnalysisBase::FormActivate();
    // Set after the base call, because componentsChanged gives this column a width of 80.
    sgAnalysisResults->setColumnWidth(0, 100);
    sgAnalysisResults->setItem(0, 0, new QTableWidgetItem(mixtext::Samples));
    for (int r = 0; r < spectra; ++r)
        sgAnalysisResults->setItem(
            r + 1, 0, new QTableWidgetItem(QString::fromStdString(view_->Spektren[static_cast<std::size_t>(r)]->Text1.str())));
}

void TMixAnalysisDia::AnalyzeClick()
{
    TMixAnalysis& m = mixAnalysis();
    // A group without a selection, index -1, is stored as 0. The choices are kept even when there
    // is no view to analyse.
    m.regressionmethod = std::max(aorg_RegressionMethod->itemIndex(), 0);
    m.PercentageType = std::max(aorgPercentageType->itemIndex(), 0);
    if (!view_ || view_->Spektren.empty())
        return;
    const std::vector<bool> ticked = tickedComponents();
    // The source may be an empty function, and calling that would throw, so it is tested first.
    const TPendrix* pendrix = coreSettings().PendrixAvailable && pendrix_ ? pendrix_() : nullptr;
    const int spectra = static_cast<int>(view_->Spektren.size());
    // The view may have gained spectra since the dialog was opened.
    if (sgAnalysisResults->rowCount() < spectra + 1)
        sgAnalysisResults->setRowCount(spectra + 1);
    // One handler covers all rows: an Error at a sample ends the run, the rows above it keep their
    // new values and those from it on stay unchanged.
    try {
        for (int r = 0; r < spectra; ++r) {
            const std::vector<std::string> cells =
                MixAnalysisRow(PureComponentSpectra(), ticked, *view_->Spektren[static_cast<std::size_t>(r)],
                               view_->Achsen, m.regressionmethod, m.PercentageType, pendrix);
            for (int c = 0; c < static_cast<int>(cells.size()); ++c)
                sgAnalysisResults->setItem(r + 1, c + 1,
                                           new QTableWidgetItem(QString::fromStdString(cells[static_cast<std::size_t>(c)])));
        }
    } catch (const Error& e) {
        ShowMessage(e.what());
    }
}

std::string TMixAnalysisDia::resultsText() const
{
    std::string text;
    for (int r = 0; r < sgAnalysisResults->rowCount(); ++r) {
        for (int c = 0; c < sgAnalysisResults->columnCount(); ++c) {
            if (const QTableWidgetItem* item = sgAnalysisResults->item(r, c))
                text += item->text().toStdString();
            // Written after every cell, also the last one and cells without an item, so the
            // columns stay aligned: a row of a and b becomes a, tab, b, tab, CR LF.
            text += '\t';
        }
        text += "\r\n";
    }
    return text;
}

void TMixAnalysisDia::done(int result)
{
    // Reached by accept and reject alike, so the settings are written however the dialog is
    // closed.
    writeSettingsReported();
    QDialog::done(result);
}

// ---- settings dialog ---------------------------------------------------------------------

TMixAnalysisSettingsDia::TMixAnalysisSettingsDia(std::string openFilter, QWidget* parent)
    : TMixAnalysisBase(std::move(openFilter), parent)
{
    setObjectName("MixAnalysisSettingsDia");
    QVBoxLayout* layout = sharedLayout();
    auto* buttons = new QHBoxLayout;
    ambApply = new QPushButton("Apply", this);
    ambApply->setObjectName("ambApply");
    auto* close = new QPushButton("Close", this);
    close->setObjectName("CloseButton");
    buttons->addStretch(1);
    buttons->addWidget(ambApply);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Only Apply takes over the method and the percentage type. A component file loaded meanwhile
    // is in force at once, even if the dialog is then closed with Close.
    connect(ambApply, &QPushButton::clicked, this, [this] {
        TMixAnalysis& m = mixAnalysis();
        m.regressionmethod = std::max(aorg_RegressionMethod->itemIndex(), 0);
        m.PercentageType = std::max(aorgPercentageType->itemIndex(), 0);
        writeSettingsReported();
        accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace ardeno
