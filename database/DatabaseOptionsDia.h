#pragma once
// The identification options dialog: how IDs are made from spectra, how many hits are shown
// and saved, what is opened after an export, and the company data of the reports. It edits
// the program's identification record on "Apply" only; "Close" keeps the record as it was.

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace ardeno {

struct TIdentify;
class TFrameIdentity;

class TDatabaseOptionsDia : public QDialog {
    Q_OBJECT
public:
    // view: the current identification view that "Apply" updates (none: the record only).
    TDatabaseOptionsDia(TIdentify& record, TFrameIdentity* view, QWidget* parent = nullptr);

    // Fills the controls from the record (also run when the dialog is first shown).
    void FormActivate();
    // "Apply": writes the record, updates the view and closes the dialog.
    void ApplyDatabaseOptions();
    // "Load image": the chosen picture is shown; the record takes it on "Apply".
    void LoadImage();

    QTabWidget* AdvOfficePager11 = nullptr;
    QComboBox* aorgIDSource = nullptr;
    QRadioButton* aorbFixedLength = nullptr;
    QRadioButton* aorbFromBeginning = nullptr;
    QRadioButton* aorbToEnd = nullptr;
    QComboBox* acb_FirstLast = nullptr;
    QSpinBox* ase_CharNumbers = nullptr;
    QLineEdit* aeCharStringBeginning = nullptr;
    QLineEdit* aeCharStringEnd = nullptr;
    QSpinBox* aeMaxHitsDisp = nullptr;
    QSpinBox* aeMaxHitsSave = nullptr;
    QCheckBox* aocbOpenXLS = nullptr;
    QCheckBox* aocbOpenPDF = nullptr;
    QCheckBox* aocbNormalizeResultSpectraPlot = nullptr;
    QLineEdit* aeCompanyName = nullptr;
    QPlainTextEdit* mCompanyAddress = nullptr;
    QLabel* aoiCompanyLogo = nullptr;
    QLabel* lLogoFilename = nullptr;
    QComboBox* acbPageFormat = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TIdentify& record_;
    QPointer<TFrameIdentity> view_;
    bool activated_ = false;
    bool showLogo(const QString& fileName);
};

// The report page formats, in the order of the record's page format number.
inline constexpr const char* PageFormatNames[9] = {"A4", "Letter", "Legal", "Executive", "A5",
                                                   "B5", "A3",     "B4",    "Ledger"};

} // namespace ardeno
