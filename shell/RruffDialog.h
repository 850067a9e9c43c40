#pragma once
// "Save Data as RRUFF...": the dialog that writes one spectrum of the current spectra view
// as a RRUFF mineral-database file, with the four header values to edit (taken over from a
// spectrum that was read from a RRUFF file when "values from input file" is checked).

#include "formats/RruffWriter.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ardeno {

class TFrameSpectra;
class TMainWin;

class TRRUFFDia : public QDialog {
    Q_OBJECT
public:
    TRRUFFDia(TFrameSpectra& view, QWidget* parent = nullptr);

    QComboBox* SpekBox;
    QCheckBox* CCopyValues;
    QLineEdit* EName;
    QLineEdit* ELocality;
    QLineEdit* ESample;
    QLineEdit* EChemistry;
    QLabel* TTextfeld;
    QPushButton* SaveButton;
    QPushButton* CloseButton;

    // Fills the edits and the information text for the selected spectrum.
    void FillFields();
    // Asks for the name and writes the file; the dialog closes afterwards in every case.
    void SaveButtonClick();

private:
    TFrameSpectra& view_;
};

void ActionSaveRRUFFExecute(TMainWin& win);

inline constexpr const char* RruffNotRamanText = "Spectrum not classified as Raman type!\r\nSave anyways?";

} // namespace ardeno
