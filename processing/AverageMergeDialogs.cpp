/*
 * Implements the dialogs that combine several spectra of a view into one, by averaging or by
 * merging. The shared base builds the list, the name field and the selection kinds, turns the
 * user's choice into groups of spectrum indices and hands each group to combine(), which the two
 * derived dialogs supply. Selection kinds are 0 manual, 1 all together, 2 pattern-based and 3 the
 * kind a derived dialog defines through lastKindGroups(). Applying writes the controls to the
 * settings first and reads the choices back from there. List rows and indices into Spektren are
 * the same numbers, so the list is refilled after an apply.
 */
#include "processing/AverageMergeDialogs.h"

#include "core/Averaging.h"
#include "core/Errors.h"
#include "core/OperationSettings.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/StatusFeedback.h"
#include "processing/DialogControls.h"
#include "processing/OperationRecords.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartParts.h"
#include "view/SpectraFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstring>

namespace ardeno {

namespace {

// Turns off the base dialog's spectrum list and treat-all choice; selectionList and the selection
// kinds take their place.
TOperationDialog::Shape groupingShape()
{
    TOperationDialog::Shape s;
    s.spectrumList = false;
    s.treatAll = false;
    s.buttons = TOperationDialog::Buttons::ApplyClose;
    return s;
}

QComboBox* choiceBox(QWidget* parent, const char* name, const QStringList& items)
{
    auto* b = new QComboBox(parent);
    b->setObjectName(name);
    b->addItems(items);
    return b;
}

// Both bounds are inclusive and QSpinBox clamps to them: with 1 to 50, a stored setting of 0 shows
// as 1, and 1 is what the next writeSettings() stores.
QSpinBox* countEdit(QWidget* parent, const char* name, int low, int high)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(low, high);
    return s;
}

// The order matters: the combo index is stored as the setting and passed on unchanged as the
// rule's position, which is compared with grouping::Last.
const QStringList FirstLast{"first", "last"};

} // namespace

// ---- shared ----------------------------------------------------------------------------------

TGroupingDialog::TGroupingDialog(TFrameSpectra* view, OperationHost host, const Fields& fields, const Texts& texts,
                                 QWidget* parent)
    : TOperationDialog(view, std::move(host), {nullptr, fields.removeSources, fields.keepLegend}, groupingShape(),
                       parent),
      texts_(texts), fields_(fields)
{
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);
    body()->addWidget(new QLabel(texts.listCaption, this));
    selectionList = new QListWidget(this);
    selectionList->setObjectName(texts.listName);
    // In this mode a click toggles one item and leaves the others as they are, so groups can be
    // picked without a modifier key.
    selectionList->setSelectionMode(QAbstractItemView::MultiSelection);
    // Mouse events of an item view arrive at its viewport, so a filter on the list itself would
    // not see the clicks that eventFilter() handles.
    selectionList->viewport()->installEventFilter(this);
    body()->addWidget(selectionList);

    body()->addWidget(new QLabel(texts.nameCaption, this));
    auto* nameRow = new QHBoxLayout;
    namePrefix = new QLabel(this);
    namePrefix->setObjectName("namePrefix");
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(texts.nameEdit);
    nameSuffix = new QLabel(this);
    nameSuffix->setObjectName("nameSuffix");
    nameRow->addWidget(namePrefix);
    nameRow->addWidget(nameEdit, 1);
    nameRow->addWidget(nameSuffix);
    body()->addLayout(nameRow);

    // The position of each caption is the selection kind stored in the settings and tested as 0 to
    // 3 throughout, so the entries cannot be reordered alone.
    selectionType = new TRadioGroup(texts.selectionName, "Selection",
                                    {"manual", "all together", "pattern-based", texts.lastSelection}, 4, this);
    body()->addWidget(selectionType);

    patternPanel = new QWidget(this);
    patternPanel->setObjectName(texts.panelName);
    auto* row = new QHBoxLayout(patternPanel);
    // Index 1, "differ only in the", is what patternRule() turns into differ = true.
    acb_ShareType = choiceBox(patternPanel, "acb_ShareType", {"share the same", "differ only in the"});
    positionBox = choiceBox(patternPanel, texts.position, FirstLast);
    charactersEdit = countEdit(patternPanel, texts.characters, 1, 50);
    row->addWidget(new QLabel(texts.panelCaption, patternPanel));
    row->addWidget(acb_ShareType);
    row->addWidget(positionBox);
    row->addWidget(charactersEdit);
    row->addWidget(new QLabel("characters", patternPanel));
    body()->addWidget(patternPanel);

    connect(selectionType, &TRadioGroup::clicked, this, [this] { SelectionTypeClick(); });
    // These signals are also emitted when code sets a value, so the handlers do nothing while
    // starting is set. readSettings() refreshes once itself after loading the controls.
    for (QComboBox* b : {acb_ShareType, positionBox})
        connect(b, &QComboBox::currentIndexChanged, this, [this] {
            if (!starting)
                SelectionTypeClick();
        });
    connect(charactersEdit, &QSpinBox::valueChanged, this, [this] {
        if (!starting)
            SelectionTypeClick();
    });
    connect(selectionList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // In pattern-based selection a double click leaves the name alone, because there the edit
        // holds only the text shown beside the key.
        if (selectionType->itemIndex() != 2)
            setName(selectionList->row(item));
    });
}

// Row i stands for Spektren[i] and is labelled i + 1. Clearing the list also drops the selection,
// so callers follow up with SelectionTypeClick() to set it again.
void TGroupingDialog::fillSelection()
{
    // The dark styles give the list a dark ground of its own.
    if (isDarkStyle(options().AppStyle)) {
        QPalette pal = selectionList->palette();
        pal.setColor(QPalette::Base, QColor(54, 54, 54));
        selectionList->setPalette(pal);
    }
    selectionList->clear();
    if (TFrameSpectra* v = view())
        for (std::size_t i = 0; i < v->Spektren.size(); ++i)
            selectionList->addItem(QString::number(i + 1) + " - " + QString::fromStdString(v->Spektren[i]->Text1.str()));
    // NoUpdate makes row 0 current without selecting it. The key display needs a current row,
    // while a manual selection has to start empty.
    if (selectionList->count() > 0)
        selectionList->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

// Proposes the legend of a spectrum plus the suffix as the name. An index outside Spektren, such
// as 0 in an empty view, leaves the edit unchanged.
void TGroupingDialog::setName(int item)
{
    TFrameSpectra* v = view();
    if (v && item >= 0 && item < static_cast<int>(v->Spektren.size()))
        nameEdit->setText(QString::fromStdString(v->Spektren[static_cast<std::size_t>(item)]->Text1.str()) +
                          texts_.suffix);
}

// The list has to be filled and the controls loaded before the closing SelectionTypeClick(), which
// selects rows and builds the key from the current row, position and character count.
void TGroupingDialog::readSettings()
{
    TOperationDialog::readSettings();
    fillSelection();
    setName(0);
    selectionType->setItemIndex(*fields_.SelectionType);
    acb_ShareType->setCurrentIndex(*fields_.ShareType);
    positionBox->setCurrentIndex(*fields_.Position);
    charactersEdit->setValue(*fields_.Characters);
    SelectionTypeClick();
}

// Writes through the pointers in fields_ straight into the settings. A negative selection index is
// stored as 0, manual.
void TGroupingDialog::writeSettings()
{
    TOperationDialog::writeSettings();
    *fields_.SelectionType = std::max(0, selectionType->itemIndex());
    *fields_.ShareType = acb_ShareType->currentIndex();
    *fields_.Position = positionBox->currentIndex();
    *fields_.Characters = charactersEdit->value();
}

// Collects the rule from the controls as they stand now, not from the settings. The omit members
// keep their defaults here; the averaging override fills them.
grouping::PatternRule TGroupingDialog::patternRule() const
{
    grouping::PatternRule r;
    r.characters = charactersEdit->value();
    r.position = positionBox->currentIndex();
    r.differ = acb_ShareType->currentIndex() == 1;
    r.name = nameEdit->text().toStdString();
    r.suffix = texts_.suffix;
    return r;
}

void TGroupingDialog::showPanels(int type) { patternPanel->setVisible(type == 2); }

// Brings panels, list and name field in line with the selection kind and rebuilds the key labels.
// Kinds 2 and 3 use the list selection for display only, since their groups are formed from the
// legends of all spectra; kinds 0 and 1 read it when applying.
void TGroupingDialog::SelectionTypeClick()
{
    const int type = selectionType->itemIndex();
    showPanels(type);
    namePrefix->clear();
    nameSuffix->clear();
    // Keyed kinds group by a part of the legend. Kind 3 counts as keyed only if the derived dialog
    // says so; otherwise the list is disabled and its selection left as it is.
    const bool keyed = type == 2 || (type == 3 && lastKindUsesKey());
    selectionList->setEnabled(type != 3 || keyed);
    nameEdit->setEnabled(type != 3);
    if (type == 0)
        selectionList->clearSelection();
    else if (type != 3 || keyed)
        selectionList->selectAll();
    TFrameSpectra* v = view();
    // An empty list has current row -1, which becomes 0 here and is then rejected by the size
    // check below, so Spektren is not indexed when it is empty.
    const int current = std::max(0, selectionList->currentRow());
    if (!keyed || !v || current >= static_cast<int>(v->Spektren.size()))
        return;
    // The name shows the key of the current item's legend before or after it.
    const grouping::PatternRule rule = patternRule();
    const QString key = QString::fromStdString(
        legendPart(v->Spektren[static_cast<std::size_t>(current)]->Text1.str(), rule.position, rule.characters));
    // With key "A1" and "run" in the edit, the labels read run, A1, suffix for the last characters
    // and A1, run, suffix for the first ones.
    if (rule.position == grouping::Last) {
        nameSuffix->setText(key + texts_.suffix);
    } else {
        namePrefix->setText(key);
        nameSuffix->setText(texts_.suffix);
    }
}

// Acts on button release over the list's viewport and passes the event on to the base afterwards.
// The left button matters only for the averaging list, which is recognised by comparing the text
// of its object name.
bool TGroupingDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Right button: the item's legend becomes the name; middle button adds it to the name.
    if (watched == selectionList->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        // A click below the last item finds no item and gives row -1, which the check below
        // ignores.
        const int row = selectionList->row(selectionList->itemAt(e->position().toPoint()));
        TFrameSpectra* v = view();
        if (row >= 0 && v && row < static_cast<int>(v->Spektren.size())) {
            if (e->button() == Qt::LeftButton && std::strcmp(texts_.listName, "lb_AverageSelection") == 0) {
                // The item's spectrum becomes the view's current one, drawn wide while chosen.
                const bool chosen = selectionList->item(row)->isSelected();
                v->Frame_SpekNummer = row;
                const int series = v->seriesOfSpectrum(row);
                // A negative series index means there is no series to widen. With GlobalLineWidth
                // 1 a chosen spectrum is drawn at 3, while exportPenWidth holds its normal width;
                // deselecting restores penWidth and sets exportPenWidth back to -1. done() undoes
                // widths still raised when the dialog ends.
                if (platform::chart::LineSeries* s = series >= 0 ? v->SpectraChart->series(series) : nullptr) {
                    const int normal = v->normalPenWidth(*v->Spektren[static_cast<std::size_t>(row)]);
                    s->penWidth = chosen ? v->GlobalLineWidth + 2 : normal;
                    s->exportPenWidth = chosen ? normal : -1;
                    v->SpectraChart->changed();
                }
            } else if (e->button() == Qt::RightButton) {
                setName(row);
            } else if (e->button() == Qt::MiddleButton) {
                QString name = nameEdit->text();
                // The suffix is taken out before the next legend is added so that it stays at the
                // end: "A" plus suffix, then a click on "B", gives "A | B" plus suffix.
                const int at = name.indexOf(texts_.suffix);
                if (at >= 0)
                    name.remove(at, static_cast<int>(std::strlen(texts_.suffix)));
                nameEdit->setText(name + " | " + QString::fromStdString(v->Spektren[static_cast<std::size_t>(row)]->Text1.str()) +
                                  texts_.suffix);
            }
        }
    }
    return TOperationDialog::eventFilter(watched, event);
}

// Runs combine() on one group and returns null if it throws an Error, which is shown to the user,
// or gives no values. The group holds plain pointers into Spektren, so the sources must still be
// in the view. The caller guarantees a view and valid indices.
SpekPtr TGroupingDialog::combineReported(const std::vector<int>& members)
{
    TFrameSpectra* v = view();
    std::vector<SpekPointer> group;
    for (int m : members)
        group.push_back(v->Spektren[static_cast<std::size_t>(m)].get());
    SpekPtr result;
    try {
        result = combine(group, v->Achsen);
    } catch (const Error& e) {
        ShowMessage(e.what());
        return nullptr;
    }
    // A refused combination holds no values and never reaches the view.
    if (result && result->OrdinatenWerte.empty())
        return nullptr;
    return result;
}

// Combines one group, then removes sources if asked and appends the result. The combination comes
// first because it reads the very spectra that may be removed; if it fails, the view stays
// untouched. removeAll marks the whole view for removal instead of the members alone.
void TGroupingDialog::applyOneGroup(const std::vector<int>& members, bool removeAll, bool remove, bool keep)
{
    TFrameSpectra* v = view();
    SpekPtr result = combineReported(members);
    if (!result)
        return;
    // With keep set, the legend that combine() gave the result stays. Otherwise the edit's text is
    // used, or the result's own legend plus the suffix if the edit is empty.
    if (!keep) {
        const QString name = nameEdit->text();
        result->Text1 = name.isEmpty() ? result->Text1 + texts_.suffix : name.toStdString();
    }
    if (remove) {
        std::vector<bool> which(v->Spektren.size(), removeAll);
        for (int m : members)
            which[static_cast<std::size_t>(m)] = true;
        // Runs from the highest index down because each removal shifts the later ones: to remove 1
        // and 3, taking 3 first leaves 1 in place. view() is asked again before each removal.
        for (int k = static_cast<int>(which.size()) - 1; k >= 0; --k)
            if (which[static_cast<std::size_t>(k)] && view()) {
                v->RemoveSpectrum(k);
                SetStatusPanel(0, " " + std::to_string(v->Spektren.size()) + " Spectra");
            }
    }
    // Appended only after the removal, so the flags in which, sized for the old list, cannot hit
    // the new spectrum.
    appendResult(std::move(result), nullptr);
    if (flipping())
        updateFlipping(remove);
}

// Combines the groups one after another; one that fails is skipped and the rest still run.
void TGroupingDialog::applyGroups(const grouping::Grouping& g, bool remove, bool keep)
{
    for (const grouping::Group& group : g.groups) {
        SpekPtr result = combineReported(group.members);
        if (!result)
            continue;
        if (!keep)
            result->Text1 = group.legend;
        appendResult(std::move(result), nullptr);
    }
    // Sources go only after the last group is combined, since the members are indices into the
    // list as it was when the groups were formed and an earlier removal would shift them.
    if (remove)
        removeSpectra(g.used);
    if (flipping())
        updateFlipping(remove);
}

// The undo step is pushed before anything changes. writeSettings() must come next, because the
// flags and the kind below, and the calculation type in the averaging combine(), are read from the
// settings.
void TGroupingDialog::applyWithoutClosing()
{
    TFrameSpectra* v = view();
    if (!v)
        return;
    pushUndo(undoText());
    writeSettings();
    const bool remove = *fields_.removeSources, keep = *fields_.keepLegend;
    const int type = *fields_.SelectionType;
    std::vector<std::string> legends;
    for (const SpekPtr& s : v->Spektren)
        legends.push_back(s->Text1.str());
    if (type == 0 || type == 1) {
        std::vector<int> members;
        // All together takes every row whatever is selected; manual takes the selected rows only.
        // The second bound keeps the indices within the current spectra.
        for (int i = 0; i < selectionList->count() && i < static_cast<int>(legends.size()); ++i)
            if (type == 1 || selectionList->item(i)->isSelected())
                members.push_back(i);
        const int selected = static_cast<int>(selectionList->selectedItems().size());
        // Fewer than two members do nothing, without a message. All together also needs more than
        // one selected row: with five spectra and three selected, all five are combined.
        if ((type == 0 && members.size() >= 2) || (type == 1 && selected > 1 && members.size() >= 2))
            applyOneGroup(members, type == 1, remove, keep);
    } else {
        // Errors from combining are already reported group by group in combineReported(); this
        // catches those raised while the groups are formed, for instance.
        try {
            applyGroups(type == 2 ? grouping::patternGroups(legends, patternRule()) : lastKindGroups(legends), remove,
                        keep);
        } catch (const Error& e) {
            ShowMessage(e.what());
        }
    }
    // The spectra may have changed, so the list is rebuilt to keep row i equal to Spektren[i], and
    // the selection and key are set anew for it.
    starting = true;
    fillSelection();
    SelectionTypeClick();
    starting = false;
}

// ---- averaging -------------------------------------------------------------------------------

namespace {
// The pointers lead directly into the settings object, which must outlive the dialog. They are
// matched to Fields by position, so the order here has to follow its declaration.
TGroupingDialog::Fields averageFields()
{
    AverageSettings& r = averageSettings();
    return {&r.RemoveOriginal, &r.KeepLegend, &r.SelectionType, &r.ShareType, &r.PatternPosition, &r.PatternCharacters};
}
TGroupingDialog::Fields mergeFields()
{
    MergeSettings& r = mergeSettings();
    return {&r.RemoveOriginal, &r.KeepLegend, &r.SelectionType, &r.ShareType, &r.Position, &r.Characters};
}
} // namespace

TAverageDia::TAverageDia(TFrameSpectra* view, OperationHost host, QWidget* parent)
    : TGroupingDialog(view, std::move(host), averageFields(),
                      {"AverageDia", "spectra averaging", "lb_AverageSelection", "Select spectra for averaging:",
                       "ae_AveragedSpectrumName", "Legend title for averaged spectrum:", "aorg_AverageSelectionType",
                       "numbering- based", "apAveragePattern", "average all spectra, that:", "ase_PatternCharacters",
                       "acb_PatternPosition", groupingdialogtext::Averaged, "averaging"},
                      parent)
{
    aorg_AverageCalculationType =
        new TRadioGroup("aorg_AverageCalculationType", "calculation type", {"mean", "median"}, 2, this);
    // Placed by the index of selectionType, so the calculation type sits directly below the
    // selection kinds that the base constructor has already added.
    body()->insertWidget(body()->indexOf(selectionType) + 1, aorg_AverageCalculationType);

    auto* omitRow = new QHBoxLayout;
    aocb_PatternOmitSelection = new QCheckBox("for found spectra groups, omit the:", patternPanel);
    aocb_PatternOmitSelection->setObjectName("aocb_PatternOmitSelection");
    acb_PatternOmitPosition = choiceBox(patternPanel, "acb_PatternOmitPosition", FirstLast);
    ase_PatternOmitSpectra = countEdit(patternPanel, "ase_PatternOmitSpectra", 1, 50);
    omitRow->addWidget(aocb_PatternOmitSelection);
    omitRow->addWidget(acb_PatternOmitPosition);
    omitRow->addWidget(ase_PatternOmitSpectra);
    omitRow->addWidget(new QLabel("spectra", patternPanel));
    auto* panelColumn = new QVBoxLayout;
    // The cast relies on the base constructor giving patternPanel a QHBoxLayout; changing the
    // layout there means changing this line too.
    static_cast<QHBoxLayout*>(patternPanel->layout())->addLayout(panelColumn);
    panelColumn->addLayout(omitRow);

    apAverageNumbering = new QWidget(this);
    apAverageNumbering->setObjectName("apAverageNumbering");
    auto* numbering = new QFormLayout(apAverageNumbering);
    ase_NumberGroupsize = countEdit(apAverageNumbering, "ase_NumberGroupsize", 2, 200);
    acb_NumberPosition = choiceBox(apAverageNumbering, "acb_NumberPosition", FirstLast);
    ase_NumberCharacters = countEdit(apAverageNumbering, "ase_NumberCharacters", 1, 50);
    aocb_NumberingOmitSelection = new QCheckBox("for found spectra groups, omit the:", apAverageNumbering);
    aocb_NumberingOmitSelection->setObjectName("aocb_NumberingOmitSelection");
    acb_NumberOmitPosition = choiceBox(apAverageNumbering, "acb_NumberOmitPosition", FirstLast);
    ase_NumberOmitSpectra = countEdit(apAverageNumbering, "ase_NumberOmitSpectra", 1, 50);
    numbering->addRow("average all spectra in numbered groups of", ase_NumberGroupsize);
    numbering->addRow(", based on the ", acb_NumberPosition);
    numbering->addRow("characters", ase_NumberCharacters);
    numbering->addRow(aocb_NumberingOmitSelection, acb_NumberOmitPosition);
    numbering->addRow("spectra numbers", ase_NumberOmitSpectra);
    body()->insertWidget(body()->indexOf(patternPanel) + 1, apAverageNumbering);

    // The omit boxes enable their position and count.
    auto follow = [](QCheckBox* box, std::initializer_list<QWidget*> widgets) {
        // The widgets are copied into a vector because the array behind an initializer_list lives
        // only for the call, while the lambda stays connected as long as the box exists.
        connect(box, &QCheckBox::toggled, box, [widgets = std::vector<QWidget*>(widgets)](bool on) {
            for (QWidget* w : widgets)
                w->setEnabled(on);
        });
    };
    follow(aocb_PatternOmitSelection, {acb_PatternOmitPosition, ase_PatternOmitSpectra});
    follow(aocb_NumberingOmitSelection, {acb_NumberOmitPosition, ase_NumberOmitSpectra});
    // Of the numbering controls only the position and the character count change the displayed
    // key, so only these two refresh it.
    for (QComboBox* b : {acb_NumberPosition})
        connect(b, &QComboBox::currentIndexChanged, this, [this] {
            if (!starting)
                SelectionTypeClick();
        });
    for (QSpinBox* s : {ase_NumberCharacters})
        connect(s, &QSpinBox::valueChanged, this, [this] {
            if (!starting)
                SelectionTypeClick();
        });
}

// The numbering controls are loaded before the base runs, because the base ends in
// SelectionTypeClick(), which calls the patternRule() override and reads them for the key.
void TAverageDia::readSettings()
{
    const AverageSettings& r = averageSettings();
    aorg_AverageCalculationType->setItemIndex(r.CalculationType);
    aocb_PatternOmitSelection->setChecked(r.PatternOmit);
    acb_PatternOmitPosition->setCurrentIndex(r.PatternOmitPosition);
    ase_PatternOmitSpectra->setValue(r.PatternOmitCount);
    ase_NumberGroupsize->setValue(r.NumberGroupSize);
    acb_NumberPosition->setCurrentIndex(r.NumberPosition);
    ase_NumberCharacters->setValue(r.NumberCharacters);
    aocb_NumberingOmitSelection->setChecked(r.NumberOmit);
    acb_NumberOmitPosition->setCurrentIndex(r.NumberOmitPosition);
    ase_NumberOmitSpectra->setValue(r.NumberOmitCount);
    // toggled is emitted only when the state changes, so a box that already matches the setting
    // would not update its widgets; they are set here directly.
    for (QWidget* w : {static_cast<QWidget*>(acb_PatternOmitPosition), static_cast<QWidget*>(ase_PatternOmitSpectra)})
        w->setEnabled(r.PatternOmit);
    for (QWidget* w : {static_cast<QWidget*>(acb_NumberOmitPosition), static_cast<QWidget*>(ase_NumberOmitSpectra)})
        w->setEnabled(r.NumberOmit);
    TGroupingDialog::readSettings();
}

void TAverageDia::writeSettings()
{
    TGroupingDialog::writeSettings();
    AverageSettings& r = averageSettings();
    r.CalculationType = std::max(0, aorg_AverageCalculationType->itemIndex());
    r.PatternOmit = aocb_PatternOmitSelection->isChecked();
    r.PatternOmitPosition = acb_PatternOmitPosition->currentIndex();
    r.PatternOmitCount = ase_PatternOmitSpectra->value();
    r.NumberGroupSize = ase_NumberGroupsize->value();
    r.NumberPosition = acb_NumberPosition->currentIndex();
    r.NumberCharacters = ase_NumberCharacters->value();
    r.NumberOmit = aocb_NumberingOmitSelection->isChecked();
    r.NumberOmitPosition = acb_NumberOmitPosition->currentIndex();
    r.NumberOmitCount = ase_NumberOmitSpectra->value();
}

// For kind 3 the characters and position come from the numbering panel, so the displayed key
// follows the same controls as lastKindGroups(). As the rule for actual grouping, the result is
// used only for kind 2.
grouping::PatternRule TAverageDia::patternRule() const
{
    grouping::PatternRule r = TGroupingDialog::patternRule();
    if (selectionType->itemIndex() == 3) {
        r.characters = ase_NumberCharacters->value();
        r.position = acb_NumberPosition->currentIndex();
    }
    r.omit = aocb_PatternOmitSelection->isChecked();
    r.omitPosition = acb_PatternOmitPosition->currentIndex();
    r.omitCount = ase_PatternOmitSpectra->value();
    return r;
}

void TAverageDia::showPanels(int type)
{
    TGroupingDialog::showPanels(type);
    apAverageNumbering->setVisible(type == 3);
}

// The calculation type is taken from the settings, not the radio group, so a changed choice counts
// only after writeSettings().
SpekPtr TAverageDia::combine(const std::vector<SpekPointer>& group, const Achsdata& achsen)
{
    SpekPtr result;
    AverageSpektren(result, group, averageSettings().CalculationType, achsen);
    return result;
}

// Passes the numbering panel's values and the name to numberGroups(). Position and characters must
// stay the same controls as in patternRule(), or the displayed key would no longer match the
// grouping.
grouping::Grouping TAverageDia::lastKindGroups(const std::vector<std::string>& legends)
{
    grouping::NumberRule r;
    r.groupSize = ase_NumberGroupsize->value();
    r.characters = ase_NumberCharacters->value();
    r.position = acb_NumberPosition->currentIndex();
    r.omit = aocb_NumberingOmitSelection->isChecked();
    r.omitPosition = acb_NumberOmitPosition->currentIndex();
    r.omitCount = ase_NumberOmitSpectra->value();
    r.name = nameEdit->text().toStdString();
    return grouping::numberGroups(legends, r);
}

// QDialog's accept() and reject() both end in done(), so the lines widened by clicks in the list
// are reset whether the dialog is confirmed or cancelled.
void TAverageDia::done(int result)
{
    // Every series back to its normal width; a flipping view redraws its window.
    if (TFrameSpectra* v = view()) {
        if (v->Flipping)
            updateFlipping(true);
        else
            resetSeriesWidths();
    }
    TGroupingDialog::done(result);
}

// ---- merging ---------------------------------------------------------------------------------

TMergeDia::TMergeDia(TFrameSpectra* view, OperationHost host, QWidget* parent)
    : TGroupingDialog(view, std::move(host), mergeFields(),
                      {"MergeDia", "merging of spectra", "lb_MergeSelection", "Select spectra for merging:",
                       "ae_MergedSpectrumName", "Legend title for merged spectrum:", "aorg_MergeSelectionType",
                       "associated subfiles", "apMergePattern", "merge all spectra, that:", "ase_Characters",
                       "acb_Position", groupingdialogtext::Merged, "merging"},
                      parent)
{
}

// Merging has no settings of its own here. If the result comes back without values,
// combineReported() drops it.
SpekPtr TMergeDia::combine(const std::vector<SpekPointer>& group, const Achsdata& achsen)
{
    SpekPtr result;
    MergeSpektren(result, group, achsen);
    return result;
}

// Pairs each legend with the file name of the same spectrum, so files[i] and legends[i] both
// belong to Spektren[i]. The view is not checked here; applyWithoutClosing() has returned already
// if there is none.
grouping::Grouping TMergeDia::lastKindGroups(const std::vector<std::string>& legends)
{
    std::vector<std::string> files;
    for (const SpekPtr& s : view()->Spektren)
        files.push_back(s->DateiName.str());
    return grouping::subfileGroups(legends, files);
}

} // namespace ardeno
