#pragma once
// TSpectraProperties, "spectrum properties": shows and edits one spectrum of a spectra view
// at a time - line colour, width and style, legend, the physical data, a read-only
// information sheet and the log lines. Opened modally, or as the one non-modal instance that
// follows clicks on curves and legend entries (SelectSpectrum).
//
// The dialog holds its view by a guarded pointer and its record by identity: when the
// view's list changes while it is open (spectra removed, sorted, undone, the page closed),
// the selector is filled again and nothing is written into a record that is gone.

#include "core/Spectrum.h"

#include <QDialog>
#include <QPointer>

#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;

namespace ardeno {

class TFrameSpectra;
namespace platform::chart {
class LineSeries;
}

// The information sheet of a record, one line each (labels and values separated by tabs).
std::vector<std::string> spectrumInformationLines(const Spek_Type& spek);

class TSpectraProperties : public QDialog {
    Q_OBJECT
public:
    explicit TSpectraProperties(TFrameSpectra& view, QWidget* parent = nullptr);
    ~TSpectraProperties() override;

    // The non-modal instance while it is open, else null.
    static TSpectraProperties* openInstance();
    // Marks this dialog as the non-modal instance.
    void makeNonModalInstance();
    // The view it edits (null once it is gone).
    TFrameSpectra* view() const { return view_; }

    // Fields.
    SpekPointer Spektrum = nullptr;
    int SpektrumNummer = 0; // selector entry
    bool MemoChanged = false;

    // Controls.
    QComboBox* aocbSpectra_List = nullptr;
    QTabWidget* pager = nullptr;
    QToolButton* aocsSpectrum_Color = nullptr;
    QComboBox* aosSpectrum_LineWidth = nullptr;
    QComboBox* aosSpectrum_LineType = nullptr;
    QPushButton* btnSetAll = nullptr;
    QLineEdit* aeSpectrum_Wavelength = nullptr;
    QLineEdit* aeSpectrum_Temp = nullptr;
    QLineEdit* aeSpectrum_Conc = nullptr;
    QLineEdit* aeSpectrum_PathLength = nullptr;
    QLineEdit* aeSpectrumLegende = nullptr;
    QPushButton* btnEditAll = nullptr;
    QLineEdit* aeMolWeight = nullptr;
    QLineEdit* aeSampleWeight = nullptr;
    QLineEdit* aeSolventVolume = nullptr;
    QPushButton* btnCalculate = nullptr;
    QPlainTextEdit* amSpec_Information = nullptr;
    QPlainTextEdit* amSpec_LogText = nullptr;
    QPushButton* btnClose = nullptr;

    // Selects the entry of spectrum `speknummer` (an index of the view's spectra) and shows it.
    void SelectSpectrum(int speknummer);
    // Shows entry `entry` of the selector, committing the one shown before.
    void SelectEntry(int entry);
    // All controls from Spektrum.
    void UpdateUIEntries();
    // The colour selector's colour; choosing one colours the spectrum at once.
    TColor selectedColor() const { return colour_; }
    void ChooseColor(TColor colour);
    void SetAllColors();
    void Calculate();
    // The series drawing Spektrum, or null (outside the flip window, or gone).
    platform::chart::LineSeries* CurrentSeries() const;
    // The view's list may have changed (spectra removed, sorted, undone): the selector is
    // filled again when it did, keeping the record shown where it is still there. Also run
    // by a timer while the dialog is open, and before every edit.
    void checkList();

    void done(int result) override;

private:
    void fillSelector();
    bool recordPresent(const Spek_Type* record) const;
    void commitFields();
    void commitLog();
    void normalPen();
    void highlight();
    void closing();
    void setColourButton(TColor colour);

    QPointer<TFrameSpectra> view_;
    std::vector<const Spek_Type*> listed_; // the records of the selector, to notice changes
    TColor colour_ = 0;
    bool concEdited_ = false;
    bool closed_ = false;
    QTimer* watch_ = nullptr;
};

} // namespace ardeno
