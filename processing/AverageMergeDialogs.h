#pragma once
// Averaging and merging of groups of spectra: chosen by hand in a list, all together, or
// found from the legends (a pattern of characters; numbers inside the legends for averaging;
// the subfiles of one file for merging). "Apply" runs without closing and may be pressed
// again; each run is one undo step.

#include "processing/OperationDialog.h"
#include "processing/SpectraGrouping.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QSpinBox;

namespace ardeno {

class TRadioGroup;

namespace groupingdialogtext {
inline constexpr const char* Averaged = " - averaged";
inline constexpr const char* Merged = " - merged";
} // namespace groupingdialogtext

// What the two dialogs share: the multi-selection list, the name edit with its shown prefix
// and suffix, the selection types and the pattern panel, and the apply.
class TGroupingDialog : public TOperationDialog {
    Q_OBJECT
public:
    // The fields of the operation's record that the shared controls edit.
    struct Fields {
        bool* removeSources;
        bool* keepLegend;
        int* SelectionType;
        int* ShareType;
        int* Position;
        int* Characters;
    };
    struct Texts {
        const char* objectName;
        const char* caption;
        const char* listName;     // lb_AverageSelection
        const char* listCaption;  // "Select spectra for averaging:"
        const char* nameEdit;     // ae_AveragedSpectrumName
        const char* nameCaption;
        const char* selectionName; // aorg_AverageSelectionType
        const char* lastSelection; // the fourth selection type
        const char* panelName;     // apAveragePattern
        const char* panelCaption;  // "average all spectra, that:"
        const char* characters;    // ase_PatternCharacters
        const char* position;      // acb_PatternPosition
        const char* suffix;        // " - averaged"
        const char* undoText;
    };
    TGroupingDialog(TFrameSpectra* view, OperationHost host, const Fields& fields, const Texts& texts,
                    QWidget* parent);

    QListWidget* selectionList = nullptr;
    QLineEdit* nameEdit = nullptr;
    QLabel* namePrefix = nullptr;
    QLabel* nameSuffix = nullptr;
    TRadioGroup* selectionType = nullptr;
    QWidget* patternPanel = nullptr;
    QComboBox* acb_ShareType = nullptr;
    QComboBox* positionBox = nullptr;
    QSpinBox* charactersEdit = nullptr;

    // The selection type's effect on the list, the name edit and the panels.
    void SelectionTypeClick();

protected:
    void readSettings() override;
    void writeSettings() override;
    std::string undoText() const override { return texts_.undoText; }
    void applyWithoutClosing() override;
    void applyOnClose() override {}

    // One result from a group (the view's display axes).
    virtual SpekPtr combine(const std::vector<SpekPointer>& group, const Achsdata& achsen) = 0;
    // The groups of the fourth selection type.
    virtual grouping::Grouping lastKindGroups(const std::vector<std::string>& legends) = 0;
    // The pattern rule of the current controls.
    virtual grouping::PatternRule patternRule() const;
    // Shows or hides the panels of a selection type (the pattern panel by default).
    virtual void showPanels(int type);
    // Whether the fourth selection type groups by a key of the legends (numbering) rather
    // than without the list (subfiles).
    virtual bool lastKindUsesKey() const = 0;

    void fillSelection();
    void setName(int item);
    Texts texts_;
    Fields fields_;

private:
    SpekPtr combineReported(const std::vector<int>& members);
    void applyGroups(const grouping::Grouping& g, bool remove, bool keep);
    void applyOneGroup(const std::vector<int>& members, bool removeAll, bool remove, bool keep);
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TAverageDia : public TGroupingDialog {
    Q_OBJECT
public:
    TAverageDia(TFrameSpectra* view, OperationHost host, QWidget* parent = nullptr);

    TRadioGroup* aorg_AverageCalculationType = nullptr;
    QCheckBox* aocb_PatternOmitSelection = nullptr;
    QComboBox* acb_PatternOmitPosition = nullptr;
    QSpinBox* ase_PatternOmitSpectra = nullptr;
    QWidget* apAverageNumbering = nullptr;
    QSpinBox* ase_NumberGroupsize = nullptr;
    QComboBox* acb_NumberPosition = nullptr;
    QSpinBox* ase_NumberCharacters = nullptr;
    QCheckBox* aocb_NumberingOmitSelection = nullptr;
    QComboBox* acb_NumberOmitPosition = nullptr;
    QSpinBox* ase_NumberOmitSpectra = nullptr;

protected:
    void readSettings() override;
    void writeSettings() override;
    void done(int result) override;
    SpekPtr combine(const std::vector<SpekPointer>& group, const Achsdata& achsen) override;
    grouping::Grouping lastKindGroups(const std::vector<std::string>& legends) override;
    grouping::PatternRule patternRule() const override;
    void showPanels(int type) override;
    bool lastKindUsesKey() const override { return true; }
};

class TMergeDia : public TGroupingDialog {
    Q_OBJECT
public:
    TMergeDia(TFrameSpectra* view, OperationHost host, QWidget* parent = nullptr);

protected:
    SpekPtr combine(const std::vector<SpekPointer>& group, const Achsdata& achsen) override;
    grouping::Grouping lastKindGroups(const std::vector<std::string>& legends) override;
    bool lastKindUsesKey() const override { return false; }
};

} // namespace ardeno
