#pragma once
// TColorPaletteDia, "create & apply color palettes": chooses the palette of the current
// spectra view among the built-in and the user palettes, and creates, edits, loads and saves
// user palettes (".tqcp" files). Apply recolours the view's series and records; Cancel
// gives series and records the colours they had when the dialog opened.

#include "core/Spectrum.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace ardeno {

class TFrameSpectra;
struct TCustomPalette;

// The colour dialog: asked with the colour to start from, answers the colour chosen or
// nullopt when cancelled. The program's own opens the platform's colour dialog; tests put
// their answers in its place.
using ColorQuery = std::function<std::optional<TColor>(TColor initial)>;
ColorQuery& colorQuery();

class TColorPaletteDia : public QDialog {
    Q_OBJECT
public:
    // The dialog on a spectra view (the main window's current one).
    explicit TColorPaletteDia(TFrameSpectra& view, QWidget* parent = nullptr);
    ~TColorPaletteDia() override;

    int InitialSelectedPalette = 0;
    int SelectedPalette = 0;
    int PaletteLength = 0;

    QListWidget* lbPalettes = nullptr;
    QTableWidget* sgColorPalette = nullptr;
    QLabel* lPaletteName = nullptr;
    QLineEdit* aePaletteName = nullptr;
    QToolButton* tbAddPalette = nullptr;
    QToolButton* tbRemovePalette = nullptr;
    QPushButton* btnLoadPalette = nullptr;
    QPushButton* btnSavePalette = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnCancel = nullptr;

    // The list's selection handler.
    void SelectPalette(int index);
    // A double click on row r of the grid (user palettes): the colour dialog sets colour r.
    void EditColor(int row);
    void AddPalette();
    void RemovePalette();
    void LoadPalette();
    void SavePalette();
    // SetPalette, DefaultPalette and every series' and record's colour from the selection.
    void ApplyPalette();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillGrid();
    // The selected palette when it is a user palette, else null.
    TCustomPalette* selectedUserPalette();
    void cancelChanges();
    QPointer<TFrameSpectra> view_;
    // The colours as the dialog found them: record and its Farbe, series and its colour.
    std::vector<std::pair<Spek_Type*, TColor>> initialRecordColours_;
    std::vector<QColor> initialSeriesColours_;
    bool activated_ = false;
};

} // namespace ardeno
