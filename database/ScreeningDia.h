#pragma once
// The screening settings dialog: peak finding values, the names and sounds of the two verdicts
// and the criteria grid; settings files are loaded into and saved from the controls. The
// program-wide values change on "Apply" only.

#include "core/Screening.h"

#include <QDialog>

#include <string>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace ardeno {

namespace platform {
class StringGrid;
}

class TScreeningDia : public QDialog {
    Q_OBJECT
public:
    explicit TScreeningDia(ScreeningValues& values, QWidget* parent = nullptr);
    ~TScreeningDia() override;

    // Shows the program-wide values and criteria (also run when the dialog is first shown).
    void FormActivate();
    // Copies the controls into the program-wide values and criteria. A criteria cell that is
    // not a number is named and nothing changes (false).
    bool ApplySettings();
    // Reads a settings file into the controls only. A file of another kind changes nothing; a
    // damaged one keeps what was read before it and raises an error naming the file.
    void LoadSettingsFromFile(const std::string& fileName);
    // The "Load Settings" and "Save Settings" buttons: a file dialog, then the file.
    void LoadSettings();
    void SaveSettings();
    // The "Test" buttons.
    void TestSound(bool desired);

    // The criteria rows of the grid (empty rows as position 0); nullopt after naming a cell
    // that is not a number.
    std::optional<std::vector<TScreeningPeak>> criteriaRows();

    QDoubleSpinBox* asePeakSchwelle = nullptr;
    QSpinBox* ase_PeakProminenz = nullptr;
    QSpinBox* aseNoiseFloor = nullptr;
    QLineEdit* aeDesiredName = nullptr;
    QLineEdit* aeUndesiredName = nullptr;
    QComboBox* aocbDesiredSound = nullptr;
    QComboBox* aocbUndesiredSound = nullptr;
    QSpinBox* aseResultRate = nullptr;
    platform::StringGrid* asgScreeningPeaks = nullptr;

    static constexpr int FixedRows = 2;
    static constexpr int CriteriaRows = 10;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Behaviour;
    ScreeningValues& values_;
    std::unique_ptr<Behaviour> behaviour_;
    bool activated_ = false;
    std::string fileName_; // the file last loaded or saved, proposed by the dialogs

    void FormCreate();
    void cellEditEnded(int col, int row);
    void showRow(int row, const TScreeningPeak& k, const ScreeningFile* file);
    void showFile(const ScreeningFile& file);
};

} // namespace ardeno
