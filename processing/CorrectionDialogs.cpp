/*
 * Loads an emission or lamp correction spectrum and applies it to spectra of the view when the
 * dialog closes. Both dialogs fetch the correction through correctionSpectrum, so what
 * chooseCorrectionFile loaded last is what a later compute or applyOnClose works with. The
 * emission dialog supplies compute for a single spectrum and leaves the rest to applyPattern,
 * while the excitation dialog runs its own loop over a range from first to last. Where a
 * correction is to be applied, the settings are written first, and only then does
 * correctionPossible decide whether to go on.
 */
#include "processing/CorrectionDialogs.h"

#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "formats/MRUListing.h"
#include "platform/FileDialogFilter.h"
#include "view/SpectraFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <filesystem>

namespace ardeno {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The load button and the load message of a correction spectrum, in a column.
void addLoadControls(QWidget* parent, QVBoxLayout* column, QPushButton*& button, QLabel*& message)
{
    button = new QPushButton(correctiontext::LoadCurve, parent);
    button->setObjectName("LoadButton");
    // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter could
    // open the file dialog instead of closing with the default button.
    button->setAutoDefault(false);
    message = new QLabel(parent);
    message->setObjectName("LoadMessage");
    message->setWordWrap(true);
    column->addWidget(button);
    column->addWidget(message);
}

// The three checks before a correction is applied, each message shown when its condition
// holds. Whether the correction can go on.
bool correctionPossible(Correction which, const QComboBox* list)
{
    // All three conditions are worked out before the first message, and none cuts the others
    // short. With a loaded curve but an empty list, currentIndex() is -1 and count() is 0, so the
    // user sees both NoSpectrum and NoSpectra.
    const bool loaded = correctionSpectrum(which) != nullptr;
    const bool chosen = list && list->currentIndex() >= 0;
    const bool any = list && list->count() > 0;
    if (!loaded)
        ShowMessage(correctiontext::NoCurve);
    if (!chosen)
        ShowMessage(correctiontext::NoSpectrum);
    if (!any)
        ShowMessage(correctiontext::NoSpectra);
    return loaded && chosen && any;
}

} // namespace

// Cancelling is not neutral: an empty answer unloads the spectrum that was held before. Only the
// first of the chosen files is used. An exception from the load is shown here and turned into
// false, so a caller may dereference correctionSpectrum(which) unchecked only after true, as
// LampSpekLaden does.
bool chooseCorrectionFile(Correction which, const char* dialogName, const std::string& folder)
{
    FileDialogQuery q;
    q.objectName = dialogName;
    q.caption = correctiontext::LoadCurve;
    q.folder = folder;
    q.filter = spectrumOpenFilter().toStdString();
    const FileDialogAnswer answer = prompts().askOpenFileNames(q);
    if (answer.fileNames.empty()) {
        unloadCorrectionSpectrum(which);
        return false;
    }
    try {
        loadCorrectionSpectrum(which, answer.fileNames.front());
    } catch (const std::exception& e) {
        prompts().showError(e.what());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- emission sensitivity

TEmKorrDia::TEmKorrDia(TFrameSpectra* view, OperationHost host, QWidget* parent)
    : TOperationDialog(view, std::move(host),
                       {&options().Process_EmCorr_treatall, &options().Process_EmCorr_RemoveOriginal,
                        &options().Process_EmCorr_KeepLegend},
                       Shape{}, parent)
{
    setObjectName("EmKorrDia");
    setWindowTitle(correctiontext::EmCaption);
    addLoadControls(this, body(), LoadButton, LoadMessage);
    connect(LoadButton, &QPushButton::clicked, this, [this] { LoadButtonClick(); });
    // Treating all spectra replaces them: "remove original(s)" follows "treat all spectra".
    connect(aocb_AlleRechnen, &QCheckBox::toggled, this, [this](bool on) { aocb_OrgLoeschen->setChecked(on); });
}

// The message is set again after the base has read its settings, because the correction spectrum
// is shared and may have been loaded or unloaded since this dialog was built.
void TEmKorrDia::readSettings()
{
    TOperationDialog::readSettings();
    LoadMessage->setText(qs(correctionLoadMessage(Correction::Emission)));
}

void TEmKorrDia::LoadButtonClick()
{
    const std::string& folder = options().KorrSpekOrdner;
    std::error_code ec;
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    // In that case the file dialog is given an empty folder rather than a path that does not
    // exist.
    const bool exists = !folder.empty() && std::filesystem::is_directory(folder, ec);
    chooseCorrectionFile(Correction::Emission, "LoadKorr", exists ? folder : std::string());
    LoadMessage->setText(qs(correctionLoadMessage(Correction::Emission)));
}

// Corrects one source spectrum and returns the result as a new object; the source is const and
// stays as it is. Null means that no correction curve is loaded. The laser message is shown after
// the calculation and does not discard the result, and it can appear once for each source treated.
SpekPtr TEmKorrDia::compute(const Spek_Type& source, const Achsdata& achsen)
{
    const Spek_Type* correction = correctionSpectrum(Correction::Emission);
    if (!correction)
        return nullptr;
    bool laserUndefined = false;
    SpekPtr result =
        correctEmissionSensitivity(source, *correction, achsen, options().Process_EmCorr_KeepLegend,
                                   coreSettings().EditionVariant == edition::Kwp, laserUndefined);
    if (laserUndefined)
        ShowMessage(LaserUndefinedText);
    return result;
}

// The acquisition check must stay ahead of writeSettings, otherwise closing the set-up dialog
// would store its choices. In the normal case the settings are kept even when correctionPossible
// then refuses the correction.
void TEmKorrDia::applyOnClose()
{
    if (ForAcquisition)
        return;
    writeSettings();
    if (!correctionPossible(Correction::Emission, aocbSpectra_List))
        return;
    applyPattern();
}

// ---------------------------------------------------------------- excitation intensity

TExCorrDia::TExCorrDia(TFrameSpectra* view, OperationHost host, QWidget* parent)
    : TOperationDialog(view, std::move(host),
                       {nullptr, &options().Process_ExCorr_RemoveOriginal, &options().Process_ExCorr_KeepLegend},
                       Shape{.secondList = true, .treatAll = false}, parent)
{
    setObjectName("ExCorrDia");
    setWindowTitle(correctiontext::ExCaption);
    // The two lists move into the panel of the spectra to correct.
    auto* spectra = new QGroupBox("fluorescence spectra", this);
    auto* form = new QFormLayout(spectra);
    // Each list is taken out of the dialog's layout before it gets its new parent, so that only
    // the form layout of the group box manages it afterwards.
    for (QComboBox* list : {aocbSpectra_List, aocbSpectra_List2}) {
        layout()->removeWidget(list);
        list->setParent(spectra);
    }
    form->addRow("first:", aocbSpectra_List);
    form->addRow("last:", aocbSpectra_List2);
    body()->addWidget(spectra);
    auto* lamp = new QGroupBox("excitation intensity (lamp) spectrum", this);
    auto* lampColumn = new QVBoxLayout(lamp);
    addLoadControls(lamp, lampColumn, LoadButton, LoadMessage);
    body()->addWidget(lamp);
    connect(LoadButton, &QPushButton::clicked, this, [this] { LampSpekLaden(); });
    connect(aocbSpectra_List2, &QComboBox::currentIndexChanged, this, [this] { SpectraList2Change(); });
}

// Presets the range to end at the last spectrum of the list. With 5 entries the second list is set
// to index 4; with an empty list it is set to -1, which means no selection.
void TExCorrDia::readSettings()
{
    TOperationDialog::readSettings();
    {
        // Blocked so that this preset does not run SpectraList2Change and move the highlight to
        // the last spectrum; only a later change of the list does that.
        const QSignalBlocker block(aocbSpectra_List2);
        aocbSpectra_List2->setCurrentIndex(aocbSpectra_List2->count() - 1);
    }
    FluoSpekAnfNummer = aocbSpectra_List->currentIndex();
    FluoSpekEndNummer = aocbSpectra_List2->currentIndex();
    LoadMessage->setText(qs(correctionLoadMessage(Correction::Lamp)));
}

void TExCorrDia::SpectraList2Change() { highlight(aocbSpectra_List2->currentIndex()); }

// The folder is remembered only after a successful load, so a cancelled or failed attempt leaves
// the stored one alone. The message is refreshed in either case, since cancelling unloads the lamp
// spectrum.
void TExCorrDia::LampSpekLaden()
{
    if (chooseCorrectionFile(Correction::Lamp, "LoadLamp", options().LampSpekOrdner))
        options().LampSpekOrdner = folderOf(correctionSpectrum(Correction::Lamp)->DateiName.str());
    LoadMessage->setText(qs(correctionLoadMessage(Correction::Lamp)));
}

// Appends a corrected copy of each spectrum in the chosen range, both ends included, and
// afterwards removes the sources if that option is set. The sources stay in place during the loop,
// so the indexes read from the two lists remain valid throughout.
void TExCorrDia::applyOnClose()
{
    FluoSpekAnfNummer = aocbSpectra_List->currentIndex();
    FluoSpekEndNummer = aocbSpectra_List2->currentIndex();
    writeSettings();
    if (!correctionPossible(Correction::Lamp, aocbSpectra_List))
        return;
    const Spek_Type* lamp = correctionSpectrum(Correction::Lamp);
    pushUndo(undoText());
    // Counted before any result is appended. The bound k < n therefore keeps the loop on the
    // original spectra, so that no result is corrected a second time.
    const int n = static_cast<int>(view()->Spektren.size());
    const bool remove = options().Process_ExCorr_RemoveOriginal;
    const bool keep = options().Process_ExCorr_KeepLegend;
    // One flag per original spectrum. With n = 6 and a range of 1 to 3, a full run leaves flags 1,
    // 2 and 3 set, and removal then spares 0, 4 and 5.
    std::vector<bool> corrected(static_cast<std::size_t>(n), false);
    for (int k = std::max(0, FluoSpekAnfNummer); k <= FluoSpekEndNummer && k < n; ++k) {
        // The view is fetched and its size checked anew in each pass, because the dialog does not
        // own it and its list changes while the loop runs.
        TFrameSpectra* v = view();
        if (!v || k >= static_cast<int>(v->Spektren.size()))
            return;
        const Spek_Type& s = *v->Spektren[static_cast<std::size_t>(k)];
        const TColor colour = s.Farbe;
        SpekPtr result;
        try {
            result = correctExcitationIntensity(s, *lamp, v->Achsen, keep);
        } catch (const Error& e) {
            // The results so far stay; no source is removed.
            ShowMessage(e.what());
            if (flipping())
                updateFlipping();
            return;
        }
        // The source's colour is passed on only when the source will be removed; otherwise both
        // stay in the view and the result gets a null pointer instead.
        appendResult(std::move(result), remove ? &colour : nullptr);
        corrected[static_cast<std::size_t>(k)] = true;
    }
    // Only the corrected sources go; spectra outside the range stay.
    if (remove)
        removeSpectra(corrected);
    if (flipping())
        updateFlipping(remove);
}

} // namespace ardeno
