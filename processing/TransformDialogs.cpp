/*
 * Dialogs that each turn a source spectrum into one new spectrum through a core routine. Settings
 * travel in a loop: readSettings fills the controls from the stored options, writeSettings puts
 * the controls back, and compute reads the stored options, not the controls, so the settings have
 * to be written before anything is computed. A null result from compute means that the source gave
 * no new spectrum. The MSC and Raman dialogs also override applyOnClose, the first to settle its
 * reference beforehand, the second to divert to the live spectrum; both otherwise end in
 * applyPattern.
 */
#include "processing/TransformDialogs.h"

#include "core/AxisTransforms.h"
#include "core/Averaging.h"
#include "core/Corrections.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/OperationSettings.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Smoothing.h"
#include "core/Statistics.h"
#include "formats/OpenPipeline.h"
#include "processing/DialogControls.h"
#include "processing/OperationRecords.h"
#include "view/SpectraFrame.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace ardeno {

namespace {

QCheckBox* checkBox(QWidget* parent, const char* name, const char* caption)
{
    // The object name lets the control be looked up with Qt's findChild; the caption is only what
    // the user sees.
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(name);
    return b;
}

// The unit of the view's x axis with a leading space, ready to follow a number in a spin box;
// empty without a view.
QString unitSuffix(const TFrameSpectra* view)
{
    return view ? " " + QString::fromStdString(xUnitName(view->Achsen.XTyp)) : QString();
}

} // namespace

// ---- transforms without parameters -----------------------------------------------------------

TPlainTransformDia::TPlainTransformDia(TFrameSpectra* view, OperationHost host, const Kind& kind, CommonFlags flags,
                                       QWidget* parent)
    : TOperationDialog(view, std::move(host), flags, Shape{}, parent), kind_(kind)
{
    // The title and object name come from kind, which callers may pass as a temporary: kind_ holds
    // a copy, and its text pointers must outlive the dialog, as string literals do.
    setObjectName(kind.objectName);
    setWindowTitle(kind.caption);
}

SpekPtr TPlainTransformDia::compute(const Spek_Type& source, const Achsdata& achsen)
{
    // The routine answers through its first argument. The pointer starts out null, so a routine
    // that sets nothing yields no spectrum.
    SpekPtr result;
    kind_.routine(result, source, achsen);
    return result;
}

namespace {
// Hands out addresses, not values: the dialog works on the stored flags themselves, so both the
// record and keepLegend must outlive it. The order is treat all, remove sources, keep legend.
CommonFlags transformFlags(TransformFlags& f, bool& keepLegend) { return {&f.treatAll, &f.removeSources, &keepLegend}; }
} // namespace

// This and the next two classes only supply names, a core routine and the flags that are stored
// for that transform; the work is done in TPlainTransformDia::compute.
TSNVDia::TSNVDia(TFrameSpectra* view, OperationHost host, QWidget* parent)
    : TPlainTransformDia(view, std::move(host),
                         {"SNVDia", "calculate standard normal variates (SNV)", "SNV", &SNVSpek},
                         transformFlags(operationRecords().SNV, correctionSettings().SnvKeepLegend), parent)
{
}

TKubelkaMunkDia::TKubelkaMunkDia(TFrameSpectra* view, OperationHost host, QWidget* parent)
    : TPlainTransformDia(view, std::move(host),
                         {"KubelkaMunkDia", "Kubelka-Munk transformation", "Kubelka-Munk", &KubelkaMunkSpek},
                         transformFlags(operationRecords().KubelkaMunk, correctionSettings().KubelkaMunkKeepLegend),
                         parent)
{
}

TLog1RDia::TLog1RDia(TFrameSpectra* view, OperationHost host, QWidget* parent)
    : TPlainTransformDia(view, std::move(host), {"Log1RDia", "log(1/R) transformation", "log(1/R)", &Log1RSpek},
                         transformFlags(operationRecords().Log1R, correctionSettings().Log1RKeepLegend), parent)
{
}

// ---- derivative ------------------------------------------------------------------------------

TDerivativeDia::TDerivativeDia(TFrameSpectra* view, OperationHost host, QWidget* parent)
    : TOperationDialog(view, std::move(host),
                       {&options().Process_Derivative_treatall, &options().Process_Derivative_RemoveOriginal,
                        &options().Process_Derivative_KeepLegend},
                       Shape{}, parent)
{
    setObjectName("DerivativeDia");
    setWindowTitle("calculate 1st - 4th order derivatives");
    aocb_SmoothBefore = checkBox(this, "aocb_SmoothBefore", "smooth before derivation");
    aorg_DerivationOrder = new TRadioGroup("aorg_DerivationOrder", "order of derivation", {"1.", "2.", "3.", "4."}, 4, this);
    body()->addWidget(aocb_SmoothBefore);
    body()->addWidget(aorg_DerivationOrder);
}

void TDerivativeDia::readSettings()
{
    TOperationDialog::readSettings();
    aocb_SmoothBefore->setChecked(options().Process_Derivative_Smooth);
    // The stored order counts from 1 and the items from 0, so order 2 selects the second item,
    // index 1.
    aorg_DerivationOrder->setItemIndex(options().Process_Derivative_Order - 1);
}

void TDerivativeDia::writeSettings()
{
    TOperationDialog::writeSettings();
    options().Process_Derivative_Smooth = aocb_SmoothBefore->isChecked();
    // The reverse of readSettings, held to the four orders offered: an index of -1 would give 0
    // and is raised to 1.
    options().Process_Derivative_Order = std::clamp(aorg_DerivationOrder->itemIndex() + 1, 1, 4);
}

SpekPtr TDerivativeDia::compute(const Spek_Type& source, const Achsdata& achsen)
{
    SpekPtr result;
    DerivativeSpek(result, source, options().Process_Derivative_Order, achsen, options().Process_Derivative_Smooth);
    return result;
}

// ---- detrending ------------------------------------------------------------------------------

TDetrendingDia::TDetrendingDia(TFrameSpectra* view, OperationHost host, QWidget* parent)
    : TOperationDialog(view, std::move(host),
                       transformFlags(operationRecords().Detrend, smoothingSettings().DetrendKeepLegend), Shape{},
                       parent)
{
    setObjectName("DetrendingDia");
    setWindowTitle("detrending (NIR) data");
    aorg_DerivationOrder = new TRadioGroup("aorg_DerivationOrder", "order of polynom fit", {"2.", "3.", "4."}, 3, this);
    body()->addWidget(aorg_DerivationOrder);
}

void TDetrendingDia::readSettings()
{
    TOperationDialog::readSettings();
    // The lowest order offered is 2, so the offset is 2 here, not 1 as for the derivative: order 3
    // selects index 1.
    aorg_DerivationOrder->setItemIndex(smoothingSettings().DetrendOrder - 2);
}

void TDetrendingDia::writeSettings()
{
    TOperationDialog::writeSettings();
    // Index 0 to 2 becomes order 2 to 4. With an index of -1 the sum is 1, which the clamp raises
    // to 2.
    smoothingSettings().DetrendOrder = std::clamp(aorg_DerivationOrder->itemIndex() + 2, 2, 4);
}

SpekPtr TDetrendingDia::compute(const Spek_Type& source, const Achsdata& achsen)
{
    SpekPtr result;
    DetrendSpek(result, source, smoothingSettings().DetrendOrder, achsen);
    return result;
}

// ---- MSC -------------------------------------------------------------------------------------

TMSCDia::TMSCDia(TFrameSpectra* view, OperationHost host, std::string openFilter, QWidget* parent)
    : TOperationDialog(view, std::move(host),
                       transformFlags(operationRecords().MSC, correctionSettings().MscKeepLegend), Shape{}, parent),
      openFilter_(std::move(openFilter))
{
    setObjectName("MSCDia");
    setWindowTitle("multiplicative scatter correction (MSC)");
    LoadButton = new QPushButton("Load reference", this);
    LoadButton->setObjectName("LoadButton");
    // Push buttons in a Qt dialog are auto-default; switched off here so that Enter does not open
    // the file dialog.
    LoadButton->setAutoDefault(false);
    aocb_reffromdata = checkBox(this, "aocb_reffromdata", "data set average as reference");
    LoadMessage = new QLabel(this);
    LoadMessage->setObjectName("LoadMessage");
    body()->addWidget(LoadButton);
    body()->addWidget(aocb_reffromdata);
    body()->addWidget(LoadMessage);
    // Qt emits clicked for the user's action, not for setChecked. The coupling of the two boxes
    // below therefore stays quiet while saved values are being put into them.
    connect(LoadButton, &QPushButton::clicked, this, &TMSCDia::LoadButtonClick);
    // Treating all spectra removes them with it.
    connect(aocb_AlleRechnen, &QCheckBox::clicked, this,
            [this](bool on) { aocb_OrgLoeschen->setChecked(on); });
}

// Describes the shared reference as it stands now. Both the flag and the pointer are tested,
// because cancelling the file dialog clears the flag but leaves the pointer set.
void TMSCDia::showReference()
{
    const MSCReferenceState& r = mscReference();
    if (!r.MSCReferenceLoaded || !r.MSCReference) {
        LoadMessage->setText(transformdialogtext::NoReferenceLoaded);
        return;
    }
    const QString file = QString::fromStdString(r.MSCReference->DateiName.str());
    LoadMessage->setText(aocb_reffromdata->isChecked()
                             ? QString(transformdialogtext::AverageAsReference) + "\n" + file
                             : QString(transformdialogtext::UsedAsReference) + "\n" + file);
}

void TMSCDia::readSettings()
{
    TOperationDialog::readSettings();
    // Has to come before showReference, which reads this box to choose between the average and the
    // file wording.
    aocb_reffromdata->setChecked(operationRecords().MSCReferenceFromData);
    showReference();
}

void TMSCDia::writeSettings()
{
    TOperationDialog::writeSettings();
    operationRecords().MSCReferenceFromData = aocb_reffromdata->isChecked();
}

// Changes the shared reference at once, not when the dialog is closed: cancelling the dialog
// afterwards does not bring the former one back. Every way out also sets aocb_reffromdata, since
// applyOnClose decides by that box where the reference comes from.
void TMSCDia::LoadButtonClick()
{
    MSCReferenceState& r = mscReference();
    FileDialogQuery query;
    query.objectName = "LoadKorr";
    query.caption = "Load reference";
    const std::string& folder = options().KorrSpekOrdner;
    // The stored folder is passed on only while it still exists; otherwise the query keeps its
    // default folder.
    if (!folder.empty() && QDir(QString::fromStdString(folder)).exists())
        query.folder = folder;
    query.filter = openFilter_;
    const FileDialogAnswer answer = prompts().askOpenFileNames(query);
    // No file chosen: any earlier reference no longer counts as loaded, and the choice falls back
    // to the data set average.
    if (answer.fileNames.empty()) {
        r.MSCReferenceLoaded = false;
        aocb_reffromdata->setChecked(true);
        LoadMessage->setText(transformdialogtext::NoReferenceLoaded);
        return;
    }
    // One reference is enough, so further names in the answer are ignored.
    const std::string& file = answer.fileNames.front();
    // The former reference goes first: a file that cannot be read leaves none.
    r.MSCReference.reset();
    r.MSCReferenceLoaded = false;
    // Only the program's own Error is reported here; other exceptions pass through. In both cases
    // the reference has already been cleared, so no half-replaced state remains.
    try {
        r.MSCReference = LoadSingleSpectrumFromFile(file);
    } catch (const Error& e) {
        ShowMessage(file + ":\r\n" + e.what());
        aocb_reffromdata->setChecked(true);
        LoadMessage->setText(transformdialogtext::NoReferenceLoaded);
        return;
    }
    r.MSCReferenceLoaded = r.MSCReference != nullptr;
    // With the box still ticked, applyOnClose would replace the file's spectrum by the mean of the
    // view.
    aocb_reffromdata->setChecked(false);
    LoadMessage->setText(QString(transformdialogtext::UsedAsReference) + "\n" + QString::fromStdString(file));
}

// Settles the reference once before any spectrum is corrected, so that all sources of one run are
// measured against the same one. Without a chosen spectrum or a view nothing happens, and the
// settings are not written either.
void TMSCDia::applyOnClose()
{
    TFrameSpectra* v = view();
    if (chosenIndex() < 0 || !v)
        return;
    // Needed first: the branch below reads MSCReferenceFromData from the records, not from the
    // check box.
    writeSettings();
    MSCReferenceState& r = mscReference();
    if (operationRecords().MSCReferenceFromData) {
        // The mean is taken over all spectra of the view, even if only the chosen one is
        // corrected. It is formed before applyPattern can add corrected copies or remove sources,
        // which would shift it. The list only borrows the pointers.
        std::vector<SpekPointer> all;
        for (const SpekPtr& s : v->Spektren)
            all.push_back(s.get());
        // Averaged into a local first, so an Error leaves the former reference as it was and
        // nothing is applied.
        SpekPtr mean;
        try {
            AverageSpektren(mean, all, averagekind::Mean, v->Achsen);
        } catch (const Error& e) {
            ShowMessage(e.what());
            return;
        }
        // The mean replaces a reference loaded from a file and stays in the shared state after the
        // dialog has closed.
        r.MSCReference = std::move(mean);
        r.MSCReferenceLoaded = r.MSCReference != nullptr;
    }
    // Reached with the average switched off and no file loaded, or when averaging gave no
    // spectrum.
    if (!r.MSCReferenceLoaded || !r.MSCReference) {
        ShowMessage(transformdialogtext::NoReference);
        return;
    }
    applyPattern();
}

SpekPtr TMSCDia::compute(const Spek_Type& source, const Achsdata& achsen)
{
    const MSCReferenceState& r = mscReference();
    // applyOnClose checks this as well; the test here keeps the dereference below valid for any
    // other caller.
    if (!r.MSCReference)
        return nullptr;
    SpekPtr result;
    MSCSpek(result, source, *r.MSCReference, achsen);
    // The legend is set here in both cases, whatever MSCSpek wrote: "leaf" stays "leaf" or becomes
    // "leaf - MSC corrected".
    if (result)
        result->Text1 = correctionSettings().MscKeepLegend ? source.Text1.str()
                                                           : source.Text1 + transformdialogtext::MscSuffix;
    return result;
}

// ---- Raman shift -----------------------------------------------------------------------------

bool ramanConvertible(const Spek_Type& s)
{
    const int y = s.yachse;
    return s.AnzahlWerte > 2 && s.xachse == xunit::Nanometer &&
           (y == yunit::Absorbance || y == yunit::Intensity || y == yunit::Counts || y == yunit::CountsPerSecond ||
            y == yunit::ArbitraryUnits);
}

TRamanShiftDia::TRamanShiftDia(TFrameSpectra* view, OperationHost host, QWidget* parent)
    : TOperationDialog(view, std::move(host),
                       {&options().Process_Raman_treatall, &options().Process_Raman_RemoveOriginal,
                        &options().Process_Raman_KeepLegend},
                       Shape{}, parent)
{
    setObjectName("RamanShiftDia");
    setWindowTitle("create Raman spectrum");
    ae_LaserWavelength = floatEdit(this, "ae_LaserWavelength", 6);
    ae_RamanStart = new QSpinBox(this);
    ae_RamanStart->setObjectName("ae_RamanStart");
    // A QSpinBox runs from 0 to 99 by default and would cut larger or negative shifts to that
    // range.
    ae_RamanStart->setRange(-1000000, 1000000);
    ae_RamanStart->setButtonSymbols(QAbstractSpinBox::NoButtons);
    aocbJacobian = checkBox(this, "aocbJacobian", "use normalized Jacobian conversion");
    aocbJacobian->setToolTip("area-preserving transformation");
    aorgFullRangeCutoff = new TRadioGroup("aorgFullRangeCutoff", "Raman cut off",
                                          {"use full spectrum range", "cut off Rayleigh peak area"}, 1, this);
    auto* form = new QFormLayout;
    form->addRow("laser wavelength: ", ae_LaserWavelength);
    form->addRow("begin Raman spectrum at:", ae_RamanStart);
    body()->addLayout(form);
    body()->addWidget(aocbJacobian);
    body()->addWidget(aorgFullRangeCutoff);
    // The start shift counts only when the Rayleigh area is cut off.
    connect(aorgFullRangeCutoff, &TRadioGroup::clicked, this, [this](int i) { ae_RamanStart->setEnabled(i == 1); });
}

void TRamanShiftDia::readSettings()
{
    TOperationDialog::readSettings();
    const ProgramOptions& o = options();
    aocbJacobian->setChecked(o.Process_Raman_Jacobian);
    // The flag reads the other way round from its name: true stands for item 0, the full spectrum
    // range, and false for item 1, the cut-off. writeSettings uses the same mapping.
    aorgFullRangeCutoff->setItemIndex(o.Process_Raman_FullRangeCutoff ? 0 : 1);
    // Set here too, so the start field matches the stored choice before the user has clicked
    // anything.
    ae_RamanStart->setEnabled(!o.Process_Raman_FullRangeCutoff);
    ae_RamanStart->setValue(o.Process_Raman_RamanStart);
    ae_LaserWavelength->setValue(o.Process_Raman_LaserWavelength);
}

void TRamanShiftDia::writeSettings()
{
    TOperationDialog::writeSettings();
    ProgramOptions& o = options();
    o.Process_Raman_LaserWavelength = ae_LaserWavelength->value();
    o.Process_Raman_RamanStart = ae_RamanStart->value();
    o.Process_Raman_FullRangeCutoff = aorgFullRangeCutoff->itemIndex() == 0;
    o.Process_Raman_Jacobian = aocbJacobian->isChecked();
}

SpekPtr TRamanShiftDia::compute(const Spek_Type& source, const Achsdata& achsen)
{
    // Tested per source, so in a run over several spectra each unsuitable one brings up the
    // message and gives no result, while the others are still converted.
    if (!ramanConvertible(source)) {
        ShowMessage(transformdialogtext::NotRamanConvertible);
        return nullptr;
    }
    const ProgramOptions& o = options();
    SpekPtr result;
    RamanShiftSpek(result, source, o.Process_Raman_RamanStart, o.Process_Raman_LaserWavelength,
                   o.Process_Raman_FullRangeCutoff, achsen);
    return result;
}

// Takes one of two ways: with a live acquisition the host renews the live spectrum and
// applyPattern is not called, otherwise the view's spectra are converted.
void TRamanShiftDia::applyOnClose()
{
    // On a page acquiring with a connected spectrometer the live spectrum is converted: it
    // is acquired and post-processed once with the new settings, and no spectrum of the
    // view is converted or removed.
    if (host().liveAcquisition && host().liveAcquisition()) {
        // A live acquisition without the update callback is a mistake of the code that opened the
        // dialog, not of the user, hence an exception and no message. It is thrown before settings
        // or undo are touched.
        if (!host().updateLiveSpectrum)
            throw std::logic_error("Raman dialog opened without the live spectrum update");
        // The order matters: the settings must be stored before the live spectrum is made with
        // them, and the undo step must be pushed before that spectrum changes.
        writeSettings();
        pushUndo(undoText());
        host().updateLiveSpectrum();
        if (view())
            view()->Setachsen();
        return;
    }
    // Treat all removes only the sources that were converted: a spectrum that gave no
    // result stays.
    applyPattern();
    if (view())
        view()->Setachsen();
}

// ---- remove a peak ---------------------------------------------------------------------------

TRemovePeakDia::TRemovePeakDia(TFrameSpectra* view, OperationHost host, QWidget* parent)
    : TOperationDialog(view, std::move(host),
                       {&removePeakSettings().TreatAll, &removePeakSettings().RemoveOriginal, &removePeakSettings().KeepLegend},
                       Shape{}, parent)
{
    setObjectName("RemovePeakDia");
    setWindowTitle("Remove a peak");
    auto* group = new QGroupBox("remove the peak", this);
    auto* form = new QFormLayout(group);
    aePeakPos = floatEdit(group, "aePeakPos", 2);
    aePeakWidth = floatEdit(group, "aePeakWidth", 2);
    // A negative half width would swap the two ends of the range that compute forms.
    aePeakWidth->setMinimum(0);
    form->addRow("at: ", aePeakPos);
    form->addRow(QString::fromUtf8("±"), aePeakWidth);
    body()->addWidget(group);
}

void TRemovePeakDia::readSettings()
{
    TOperationDialog::readSettings();
    const RemovePeakSettings& r = removePeakSettings();
    // Position and half width are both lengths on the x axis, so they share its unit. It is read
    // each time the settings are, because it depends on the view's current axis.
    for (QDoubleSpinBox* e : {aePeakPos, aePeakWidth})
        e->setSuffix(unitSuffix(view()));
    aePeakPos->setValue(r.PeakPosition);
    aePeakWidth->setValue(r.PeakHalfWidth);
}

void TRemovePeakDia::writeSettings()
{
    TOperationDialog::writeSettings();
    RemovePeakSettings& r = removePeakSettings();
    r.PeakPosition = aePeakPos->value();
    r.PeakHalfWidth = aePeakWidth->value();
}

// Works on a copy, so the source keeps its peak. The edited range is the position plus and minus
// the half width: 1450 with 20 bridges 1430 to 1470, twice the entered width in all.
SpekPtr TRemovePeakDia::compute(const Spek_Type& source, const Achsdata& achsen)
{
    const RemovePeakSettings& r = removePeakSettings();
    SpekPtr result = CopySpek(source, true);
    BridgeRange(*result, source, achsen, r.PeakPosition - r.PeakHalfWidth, r.PeakPosition + r.PeakHalfWidth);
    // Only the position goes into the legend, not the half width. With KeepLegend set, the legend
    // stays as CopySpek left it.
    if (!r.KeepLegend)
        result->Text1 = source.Text1 + transformdialogtext::PeakRemovedAt + FloatToStr(r.PeakPosition);
    return result;
}

} // namespace ardeno
