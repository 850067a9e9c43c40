#pragma once
// The dialogs that change a spectra view's list as a whole: choosing spectra to remove,
// sorting by hand or by a criterion, and editing all legends in one text. Each shows a
// spectrum as its numbered line ("n- legend") and does its own work when it closes with OK;
// the commands that open them push or leave the undo steps as each says.

#include <QCursor>
#include <QDialog>
#include <QPointer>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace ardeno {

class TFrameSpectra;

// "Remove Spectra": all spectra on the left, the ones to remove on the right. Entries move by
// the four buttons, a double click (or Return), and by dragging. OK removes the right list's
// spectra; CLOSE removes nothing.
class TRemoveSelectedSpectra : public QDialog {
    Q_OBJECT
public:
    explicit TRemoveSelectedSpectra(TFrameSpectra& view, QWidget* parent = nullptr);

    QListWidget* ListLeft = nullptr;
    QListWidget* ListRight = nullptr;
    QPushButton* btnRight = nullptr;
    QPushButton* btnAllRight = nullptr;
    QPushButton* btnLeft = nullptr;
    QPushButton* btnAllLeft = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnClose = nullptr;

    // Moves the selected entries (all entries) of one list to the other.
    void moveSelected(QListWidget& from, QListWidget& to);
    void moveAll(QListWidget& from, QListWidget& to);

    void accept() override;

private:
    QPointer<TFrameSpectra> view_;
};

// The sort dialog's drag cursor: an arrow carrying a list entry.
QCursor listDragCursor();

// "Spectra Sorting": the numbered lines in ListBox1, reordered by dragging the selection with
// the right mouse button, or sorted by one criterion with "Sort!" once "Automatic Sort" is
// ticked. OK puts the spectra into the list's order with the undo step "custom sort".
class TSpectraSort : public QDialog {
    Q_OBJECT
public:
    explicit TSpectraSort(TFrameSpectra& view, QWidget* parent = nullptr);

    QListWidget* ListBox1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QGroupBox* KritBox = nullptr;
    QGroupBox* KRichtung = nullptr;
    QGroupBox* KTemperatur = nullptr;
    QGroupBox* KWellenlaenge = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnClose = nullptr;

    // The selected index of a criterion group, -1 when none is selected.
    int criterionIndex(QGroupBox* group) const;
    // Selects an entry of one criterion group and clears the other two (as a click does).
    void chooseCriterion(QGroupBox* group, int index);
    void CheckBox1Click();
    // "Sort!": the list in the order of the chosen criterion.
    void Button1Click();
    // The right-button reordering: the selection moved in front of row target (-1: the end).
    void moveSelectionTo(int target);

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QButtonGroup* groupOf(QGroupBox* box) const;
    void greyCaptions(bool enabled);
    QPointer<TFrameSpectra> view_;
    QButtonGroup* direction_ = nullptr;
    QButtonGroup* temperature_ = nullptr;
    QButtonGroup* wavelength_ = nullptr;
    bool rightDragging_ = false;
};

// "edit legend texts (all spectra)": every legend as one line of LegendeMemo, with replace,
// "file name as legend" and reset; Apply writes them back when the line count fits.
class TEditLegendeDia : public QDialog {
    Q_OBJECT
public:
    explicit TEditLegendeDia(TFrameSpectra& view, QWidget* parent = nullptr);

    QPlainTextEdit* LegendeMemo = nullptr;
    QLineEdit* aeReplacedText = nullptr;
    QLineEdit* aeReplaceText = nullptr;
    QPushButton* btnReplace = nullptr;
    QPushButton* btnReplaceByFilename = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnClose = nullptr;
    QString Original;

    void ReplaceClick();
    void ReplaceByFilenameClick();
    void ResetClick();

    void accept() override;

private:
    QPointer<TFrameSpectra> view_;
};

} // namespace ardeno
