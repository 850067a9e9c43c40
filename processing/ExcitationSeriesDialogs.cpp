/*
 * Runs two dialogs that work on the excitation series of a spectra view, one subtracting a loaded
 * blank set and one deriving excitation spectra. Each constructor builds the controls and then
 * calls FormActivate, which fills them. Apply and Cancel both end in done(), which runs the
 * private apply() only for an accepted dialog and closes it afterwards. The view is held by a
 * QPointer and can vanish while a dialog is open, so it is tested before use. The blank dialog
 * checks its data at load time, whereas the excitation dialog checks its numbers on applying.
 */
#include "processing/ExcitationSeriesDialogs.h"

#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Undo.h"
#include "formats/OpenPipeline.h"
#include "platform/FileDialogFilter.h"
#include "view/SpectraFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace ardeno {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QLabel* namedLabel(const char* name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Cancel and Apply at the bottom right.
void addButtons(QDialog& d, QVBoxLayout& column, QPushButton*& cancel, QPushButton*& apply)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    cancel = new QPushButton(QStringLiteral("Cancel"), &d);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    apply = new QPushButton(QStringLiteral("Apply"), &d);
    apply->setObjectName(QStringLiteral("OKBtn"));
    apply->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(apply);
    column.addLayout(row);
    // QDialog::reject and QDialog::accept both call the virtual done(), with Rejected or Accepted.
    // That is how the buttons reach the overrides in the two dialogs, without a handler of their
    // own.
    QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    QObject::connect(apply, &QPushButton::clicked, &d, &QDialog::accept);
}

} // namespace

// ---------------------------------------------------------------- blank EEM

TSubtractEEMDia::TSubtractEEMDia(TFrameSpectra& view, QWidget* parent) : QDialog(parent), view_(&view)
{
    setObjectName(QStringLiteral("SubtractEEMDia"));
    setWindowTitle(QStringLiteral("subtract blank EEM datafile"));
    auto* column = new QVBoxLayout(this);
    auto* current = new QGroupBox(QStringLiteral("current EEM dataset"), this);
    auto* grid = new QGridLayout(current);
    grid->addWidget(new QLabel(QStringLiteral("Start:"), current), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("End:"), current), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("step width:"), current), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("EX:"), current), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("EM:"), current), 2, 0);
    LEXStart = namedLabel("LEXStart", current);
    LEXEnd = namedLabel("LEXEnd", current);
    LEXStep = namedLabel("LEXStep", current);
    LEMStart = namedLabel("LEMStart", current);
    LEMEnd = namedLabel("LEMEnd", current);
    LEMStep = namedLabel("LEMStep", current);
    Lspecnumber = namedLabel("Lspecnumber", current);
    grid->addWidget(LEXStart, 1, 1);
    grid->addWidget(LEXEnd, 1, 2);
    grid->addWidget(LEXStep, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("nm"), current), 1, 4);
    grid->addWidget(LEMStart, 2, 1);
    grid->addWidget(LEMEnd, 2, 2);
    grid->addWidget(LEMStep, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("nm"), current), 2, 4);
    grid->addWidget(new QLabel(QStringLiteral("number of spectra:"), current), 3, 0, 1, 2);
    grid->addWidget(Lspecnumber, 3, 2);
    column->addWidget(current);

    auto* blankBox = new QGroupBox(QStringLiteral("Blank EEM"), this);
    auto* blankColumn = new QVBoxLayout(blankBox);
    LoadMessage = namedLabel("LoadMessage", blankBox);
    OKLabel = namedLabel("OKLabel", blankBox);
    OKLabel->hide();
    LoadButton = new QPushButton(QStringLiteral("Load Blank dataset..."), blankBox);
    LoadButton->setObjectName(QStringLiteral("LoadButton"));
    blankColumn->addWidget(LoadMessage);
    blankColumn->addWidget(OKLabel);
    blankColumn->addWidget(LoadButton);
    column->addWidget(blankBox);
    addButtons(*this, *column, CancelBtn, OKBtn);
    connect(LoadButton, &QPushButton::clicked, this, [this] { LoadButtonClick(); });
    FormActivate();
}

TSubtractEEMDia::~TSubtractEEMDia() = default;

// Drops any blank set and reads the grid of the view's spectra anew. That grid is kept in series,
// and LoadButtonClick compares each blank with it, so this has to run before a load. When the view
// is gone, a default EEMGridInfo stands in for it.
void TSubtractEEMDia::FormActivate()
{
    blank_geladen = blank_ok = false;
    blank_.clear();
    OKBtn->setEnabled(true);
    series = view_ ? eemGridInfo(view_->Spektren) : EEMGridInfo{};
    LEXStart->setText(QString::number(series.exStart));
    LEXEnd->setText(QString::number(series.exEnd));
    LEXStep->setText(QString::number(series.exStep));
    Lspecnumber->setText(QString::number(series.count));
    LEMStart->setText(qs(formatG(series.emStart, 4)));
    LEMEnd->setText(qs(formatG(series.emEnd, 4)));
    LEMStep->setText(qs(formatF(series.emStep, 15, 2)));
    // A series that is no EEM grid turns Apply off at once. As the constructor calls this method,
    // the message can appear before the dialog itself is shown.
    if (!isEEMData(series)) {
        OKBtn->setEnabled(false);
        ShowMessage(NotEEMDataText);
    }
}

// Builds the filter as alternating captions and patterns separated by "|"; LoadButtonClick passes
// it through pipeFilterToQt before use. The product name is inserted at run time, which is why the
// string is assembled in pieces.
std::string TSubtractEEMDia::openFilter(int edition)
{
    std::string f =
        "all spectral multi file types (*.*)|*.CSV; *.NGS; *.DX; *.JDX; *.SP; *.SPE; *.SPC; *.DAT; *.SPV;|Excel-like "
        "comma-separated values (*.csv)|*.CSV|Horiba Labspec Raman spectra (*.ngs)|*.NGS|JCAMP-DX 4.24/5.01 optical "
        "spectra (*.dx; *.jdx)|*.DX;*.JDX|PerkinElmer, all files (*.sp)|*.SP|Roper Scientific/Princeton Instruments "
        "WinSpec (*.spe)|*.SPE|SHIMADZU LabSolutions (*.spc)|*.SPC|";
    f += editionConstants().ProductName;
    f += " binary files  (*.tqd)|*.TQD|Morlix32 ASCII files  (*.dat)|*.DAT|Morlix32 binary files  (*.spv)|*.SPV|THERMO "
         "GRAMS (*.spc)|*.SPC";
    // The 13 is the length of the searched text, "(*.tqd)|*.TQD". The replacement does not contain
    // that text, so each find moves on to a later match and the loop ends.
    if (edition == edition::Tamsorin)
        for (std::size_t p = f.find("(*.tqd)|*.TQD"); p != std::string::npos; p = f.find("(*.tqd)|*.TQD", p))
            f.replace(p, 13, "(*.qel)|*.QEL");
    return f;
}

// Loads a blank set and accepts it only if its grid fits the one in series. The old set is dropped
// before the outcome is known, so cancelling or choosing a bad file leaves no blank behind. Only
// the first chosen file is read.
void TSubtractEEMDia::LoadButtonClick()
{
    FileDialogQuery q;
    q.objectName = "OpenSpek";
    q.caption = "Load Blank dataset";
    q.folder = options().Spektrenordner;
    q.filter = pipeFilterToQt(openFilter(coreSettings().EditionVariant)).toStdString();
    q.filterIndex = 0;
    const FileDialogAnswer answer = prompts().askOpenFileNames(q);
    // A new load replaces the set held before.
    blank_.clear();
    blank_ok = false;
    if (answer.fileNames.empty()) {
        blank_geladen = false;
        LoadMessage->setText(QStringLiteral("Filename:  no blank dataset loaded"));
        OKLabel->hide();
        return;
    }
    const std::string& file = answer.fileNames.front();
    try {
        blank_ = LoadSpectrumListFromFile(file);
    } catch (const std::exception& e) {
        prompts().showError(e.what()); // a file that yields nothing is a set that does not match
        blank_.clear();
    }
    // Says that a file was chosen, not that it could be read or fits; blank_ok alone tells whether
    // the set can be subtracted.
    blank_geladen = true;
    LoadMessage->setText(qs("Filename: " + file));
    blank = eemGridInfo(blank_);
    // A match needs at least three spectra as well as a fitting grid. After a failed load blank_
    // is empty, so its size of 0 leads to the mismatch branch without separate handling.
    if (blank_.size() > 2 && blankMatches(series, blank)) {
        blank_ok = true;
        OKBtn->setEnabled(true);
        OKLabel->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0)"));
        OKLabel->setText(QStringLiteral("Blank data: match!"));
        OKLabel->show();
        return;
    }
    OKBtn->setEnabled(false);
    ShowMessage(BlankMismatchText);
    OKLabel->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0)"));
    OKLabel->setText(QStringLiteral("Blank data: mismatch!"));
    OKLabel->show();
    // The spectra are released, but the grid info in blank keeps the values of the rejected file.
    blank_.clear();
}

// Subtracts the blank from the view's spectra pair by pair, in list order: spectrum 0 of the blank
// from spectrum 0 of the view, and so on. Without a matching blank no spectrum is touched.
void TSubtractEEMDia::apply()
{
    TFrameSpectra* v = view_;
    if (!v)
        return;
    // The undo item must be added before the loop, because the subtraction works on the view's own
    // spectra and their earlier values would be lost.
    if (v->UndoContainer)
        v->UndoContainer->AddUndoItem(v->Spektren, v->Achsen, "subtract Blank EEM");
    if (!blank_ok)
        return;
    // The view can change after the blank was compared with it; the smaller of the two sizes keeps
    // the index valid in both lists.
    const std::size_t n = std::min(blank_.size(), v->Spektren.size());
    for (std::size_t i = 0; i < n; ++i) {
        subtractBlank(*v->Spektren[i], *blank_[i]);
        // The plotted curve and the legend entry are refreshed for each spectrum right after its
        // values change.
        v->CalcPlotKurve(static_cast<int>(i));
        v->UpdateChartLegende(static_cast<int>(i));
    }
}

// Exceptions from apply() are caught here because done() is reached from a button's signal, and Qt
// does not support exceptions thrown out of a slot. The dialog closes even after an error, and the
// blank set is released whether it was applied or not.
void TSubtractEEMDia::done(int result)
{
    if (result == QDialog::Accepted) {
        try {
            apply();
        } catch (const std::exception& e) {
            prompts().showError(e.what());
        }
    }
    blank_.clear();
    QDialog::done(result);
}

// ---------------------------------------------------------------- excitation spectra

TCalcExDia::TCalcExDia(TFrameSpectra& view, QWidget* parent) : QDialog(parent), view_(&view)
{
    setObjectName(QStringLiteral("CalcExDia"));
    setWindowTitle(QStringLiteral("calculate excitation spectra (from fl. series)"));
    auto* column = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("detection wavelengths"), this);
    auto* grid = new QGridLayout(box);
    // Adds one row of label, edit and unit to the grid and returns the edit, so that the three
    // inputs differ only in name, label and row.
    const auto edit = [&](const char* name, const char* label, int row) {
        auto* e = new QLineEdit(box);
        e->setObjectName(QString::fromLatin1(name));
        grid->addWidget(new QLabel(QString::fromUtf8(label), box), row, 0);
        grid->addWidget(e, row, 1);
        grid->addWidget(new QLabel(QStringLiteral(" nm"), box), row, 2);
        return e;
    };
    aeFromX = edit("aeFromX", "from: ", 0);
    aeToX = edit("aeToX", "to:", 1);
    aeStepWidth = edit("aeStepWidth", "step width:", 2);
    aocb_OrgLoeschen = new QCheckBox(QStringLiteral("remove original(s)"), box);
    aocb_OrgLoeschen->setObjectName(QStringLiteral("aocb_OrgLoeschen"));
    grid->addWidget(aocb_OrgLoeschen, 3, 0, 1, 3);
    column->addWidget(box);
    addButtons(*this, *column, CancelBtn, OKBtn);
    FormActivate();
}

// Shows the values held by CalcExSettings(), the same object that apply() writes to, so the dialog
// opens with the numbers entered last.
void TCalcExDia::FormActivate()
{
    const TCalcExSettings& s = CalcExSettings();
    aeFromX->setText(QString::number(s.from));
    aeToX->setText(QString::number(s.to));
    aeStepWidth->setText(QString::number(s.step));
    aocb_OrgLoeschen->setChecked(s.remove);
}

// Stores the inputs, checks them, and then appends the calculated spectra to the view. The
// settings are written before the check, so refused numbers are still there when the dialog is
// next opened.
void TCalcExDia::apply()
{
    TCalcExSettings& s = CalcExSettings();
    s.remove = aocb_OrgLoeschen->isChecked();
    // The fields are converted one after the other straight into the shared settings. If one
    // conversion throws, the values before it are already stored, the view is untouched, and
    // done() shows the error.
    s.from = StrToInt(aeFromX->text().toStdString());
    s.to = StrToInt(aeToX->text().toStdString());
    s.step = StrToInt(aeStepWidth->text().toStdString());
    // Limits entered the wrong way round are accepted: 500 to 300 becomes 300 to 500, and is also
    // stored that way.
    if (s.from > s.to)
        std::swap(s.from, s.to);
    TFrameSpectra* v = view_;
    if (!v)
        return;
    // The number of original spectra, taken before results are added; the removal at the end
    // depends on it.
    const int n = static_cast<int>(v->Spektren.size());
    // Refused before anything changes: the loop would never end, or have no second
    // excitation wavelength for its step.
    if (!excitationSpectraPossible(n, s.from, s.to, s.step)) {
        ShowMessage(NumbersWrongText);
        return;
    }
    if (v->UndoContainer)
        v->UndoContainer->AddUndoItem(v->Spektren, v->Achsen, "calc. excitation spectra");
    // All results are calculated before the first one is appended, so the calculation sees the
    // original series only.
    SpekList results = calculateExcitationSpectra(v->Spektren, v->Achsen, s.from, s.to, s.step);
    v->UpdateChartLegende(0);
    for (SpekPtr& e : results) {
        // The spectrum goes into the list first, then into the chart, and its curve is calculated
        // last, using the index it has just received at the end of the list.
        v->Spektren.push_back(std::move(e));
        v->ChartAddSpectrum(v->Spektren.back().get(), false);
        v->CalcPlotKurve(static_cast<int>(v->Spektren.size()) - 1);
    }
    // Results lie behind the originals, so the indexes n - 1 down to 0 are exactly the sources.
    // Going downwards keeps the indexes still to be removed valid. With 4 sources and 3 results,
    // the results move from 4 to 6 down to 0 to 2.
    if (s.remove)
        for (int k = n - 1; k >= 0; --k)
            v->RemoveSpectrum(k);
}

// As in the blank dialog, errors are shown here and the dialog closes all the same; input that
// failed has to be corrected by opening it again.
void TCalcExDia::done(int result)
{
    if (result == QDialog::Accepted) {
        try {
            apply();
        } catch (const std::exception& e) {
            prompts().showError(e.what());
        }
    }
    QDialog::done(result);
}

} // namespace ardeno
