#pragma once
// Fluorescence intensity corrections on the current spectra view: dividing spectra by the
// emission (detector) sensitivity spectrum, and dividing a range of fluorescence spectra by
// the excitation lamp's intensity at each one's excitation wavelength. Both correction
// spectra are program-wide; each dialog can load its own anew from a file.

#include "processing/Fluorescence.h"
#include "processing/OperationDialog.h"

class QLabel;

namespace ardeno {

namespace correctiontext {
inline constexpr const char* EmCaption = "correction of emission/ detector sensitivity";
inline constexpr const char* SystemCaption = "correct system sensitivity";
inline constexpr const char* ExCaption = "correction of excitation intensity";
inline constexpr const char* EmUndo = "correct sensitivity";
inline constexpr const char* ExUndo = "correct EX intensity";
inline constexpr const char* LoadCurve = "Load Correction Curve";
inline constexpr const char* NoCurve = "No correction curve loaded!";
inline constexpr const char* NoSpectrum = "No spectrum selected!";
inline constexpr const char* NoSpectra = "No spectra available!";
} // namespace correctiontext

// Shows the open dialog for a correction spectrum and loads the file chosen; a cancelled
// dialog or a file that cannot be read leaves the spectrum marked not loaded (the error is
// shown). Returns whether a spectrum is loaded afterwards.
bool chooseCorrectionFile(Correction which, const char* dialogName, const std::string& folder);

class TEmKorrDia : public TOperationDialog {
    Q_OBJECT
public:
    TEmKorrDia(TFrameSpectra* view, OperationHost host, QWidget* parent = nullptr);

    // Opened to set up the live correction of an acquisition: closing changes nothing.
    bool ForAcquisition = false;

    QPushButton* LoadButton = nullptr;
    QLabel* LoadMessage = nullptr;

    void LoadButtonClick();

protected:
    void readSettings() override;
    std::string undoText() const override { return correctiontext::EmUndo; }
    SpekPtr compute(const Spek_Type& source, const Achsdata& achsen) override;
    void applyOnClose() override;
};

class TExCorrDia : public TOperationDialog {
    Q_OBJECT
public:
    TExCorrDia(TFrameSpectra* view, OperationHost host, QWidget* parent = nullptr);

    // The range of fluorescence spectra to correct (indexes into the view's list).
    int FluoSpekAnfNummer = 0;
    int FluoSpekEndNummer = 0;

    QPushButton* LoadButton = nullptr;
    QLabel* LoadMessage = nullptr;

    void LampSpekLaden();
    void SpectraList2Change();

protected:
    void readSettings() override;
    std::string undoText() const override { return correctiontext::ExUndo; }
    void applyOnClose() override;
};

} // namespace ardeno
