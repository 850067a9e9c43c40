/*
 * Lets the user remove, reorder and rename the spectra of a view through three dialogs. Each
 * constructor copies what it needs from the view into its widgets, the buttons then change only
 * those widgets, and accept() writes the result back, so closing with reject leaves the view as it
 * was. The remove and sort dialogs recognise a spectrum by the 1-based number in its line of text,
 * whatever row the line has moved to, while the legend editor goes by line position. Handlers that
 * need the view do nothing to it when view_ is null.
 */
#include "view/ListDialogs.h"

#include "view/DialogSupport.h"
#include "view/SpectraFrame.h"
#include "view/SpectraListEdits.h"
#include "view/SpectraPropertiesDialog.h"

#include "core/Options.h"
#include "core/Undo.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ardeno {

namespace {

QPushButton* pushButton(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons in a QDialog are auto-default unless told otherwise, and Return would then press one
    // of them. With this off, Return reaches a button only where a dialog calls setDefault, and in
    // the remove dialog it is left to the lists.
    b->setAutoDefault(false);
    return b;
}

QListWidget* multiSelectList(const char* name, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

QStringList textsOf(const QListWidget& list)
{
    QStringList out;
    for (int k = 0; k < list.count(); ++k)
        out.append(list.item(k)->text());
    return out;
}

// Both lists of the remove dialog keep the spectra in list order.
void keepNumberOrder(QListWidget& list)
{
    // takeItem hands ownership of the item to the caller, so every item taken here has to go back
    // through addItem below or it would leak.
    QList<QListWidgetItem*> items;
    while (list.count() > 0)
        items.append(list.takeItem(0));
    std::stable_sort(items.begin(), items.end(), [](const QListWidgetItem* a, const QListWidgetItem* b) {
        return lineNumber(a->text()) < lineNumber(b->text());
    });
    for (QListWidgetItem* item : items)
        list.addItem(item);
}

} // namespace

// ---- remove selected spectra ----------------------------------------------------------

TRemoveSelectedSpectra::TRemoveSelectedSpectra(TFrameSpectra& view, QWidget* parent) : QDialog(parent), view_(&view)
{
    setObjectName("RemoveSelectedSpectra");
    applyDialogStyle(*this);
    setWindowTitle("Remove Spectra");
    auto* layout = new QVBoxLayout(this);
    auto* dual = new QWidget(this);
    dual->setObjectName("DualListBox1");
    auto* row = new QHBoxLayout(dual);
    row->setContentsMargins(0, 0, 0, 0);
    auto* leftColumn = new QVBoxLayout;
    leftColumn->addWidget(new QLabel("Spectra:", dual));
    ListLeft = multiSelectList("ListLeft", dual);
    leftColumn->addWidget(ListLeft);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    btnRight = pushButton("btnRight", ">", dual);
    btnAllRight = pushButton("btnAllRight", ">>", dual);
    btnLeft = pushButton("btnLeft", "<", dual);
    btnAllLeft = pushButton("btnAllLeft", "<<", dual);
    for (QPushButton* b : {btnRight, btnAllRight, btnLeft, btnAllLeft}) {
        b->setFixedWidth(40);
        buttons->addWidget(b);
    }
    btnRight->setToolTip("move the selected spectra to the removal list");
    btnAllRight->setToolTip("move all spectra to the removal list");
    btnLeft->setToolTip("keep the selected spectra");
    btnAllLeft->setToolTip("keep all spectra");
    buttons->addStretch();
    auto* rightColumn = new QVBoxLayout;
    rightColumn->addWidget(new QLabel("Remove:", dual));
    ListRight = multiSelectList("ListRight", dual);
    rightColumn->addWidget(ListRight);
    row->addLayout(leftColumn, 1);
    row->addLayout(buttons);
    row->addLayout(rightColumn, 1);
    layout->addWidget(dual, 1);
    // Dragging moves entries between the two lists.
    for (QListWidget* list : {ListLeft, ListRight}) {
        list->setDragDropMode(QAbstractItemView::DragDrop);
        // Without this the default drop between the lists would be a copy, and the same spectrum
        // would stand in both of them.
        list->setDefaultDropAction(Qt::MoveAction);
    }

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btnOK = pushButton("btnOK", "OK", this);
    btnClose = pushButton("btnClose", "CLOSE", this);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);

    // All spectra start on the left. The removal list is empty at first, so OK pressed straight
    // away passes on no numbers.
    ListLeft->addItems(numberedLines(view));
    connect(btnRight, &QPushButton::clicked, this, [this] { moveSelected(*ListLeft, *ListRight); });
    connect(btnAllRight, &QPushButton::clicked, this, [this] { moveAll(*ListLeft, *ListRight); });
    connect(btnLeft, &QPushButton::clicked, this, [this] { moveSelected(*ListRight, *ListLeft); });
    connect(btnAllLeft, &QPushButton::clicked, this, [this] { moveAll(*ListRight, *ListLeft); });
    // A double click or Return moves the entry to the other side.
    connect(ListLeft, &QListWidget::itemActivated, this, [this] { moveSelected(*ListLeft, *ListRight); });
    // The activated item itself is not used: the whole selection moves, so Return with three
    // selected rows moves all three.
    connect(ListRight, &QListWidget::itemActivated, this, [this] { moveSelected(*ListRight, *ListLeft); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 360);
}

void TRemoveSelectedSpectra::moveSelected(QListWidget& from, QListWidget& to)
{
    QList<QListWidgetItem*> taken;
    // Goes from the bottom up because takeItem shifts the rows below the one it takes. Prepending
    // restores the order: with rows 1 and 3 selected, 3 is taken first and 1 is put in front of
    // it.
    for (int k = from.count() - 1; k >= 0; --k)
        if (from.item(k)->isSelected())
            taken.prepend(from.takeItem(k));
    for (QListWidgetItem* item : taken) {
        item->setSelected(false);
        to.addItem(item);
    }
    keepNumberOrder(to);
}

void TRemoveSelectedSpectra::moveAll(QListWidget& from, QListWidget& to)
{
    // Row 0 is taken each time because the remaining rows move up; the loop ends when the list is
    // empty.
    while (from.count() > 0) {
        QListWidgetItem* item = from.takeItem(0);
        item->setSelected(false);
        to.addItem(item);
    }
    keepNumberOrder(to);
}

void TRemoveSelectedSpectra::accept()
{
    if (TFrameSpectra* view = view_) {
        // The numbers are passed on 1-based as they stand in the lines, unlike in
        // TSpectraSort::accept, which turns them into list indexes. They are all collected before
        // the removal starts, since removing spectra changes what a number refers to.
        std::vector<int> numbers;
        for (const QString& line : textsOf(*ListRight))
            numbers.push_back(lineNumber(line));
        removeSpectraNumbers(*view, std::move(numbers));
    }
    QDialog::accept();
}

// ---- spectra sorting ------------------------------------------------------------------

QCursor listDragCursor()
{
    QPixmap pixmap(32, 32);
    // A new QPixmap has undefined content, so it is cleared before painting; what the shapes leave
    // free stays transparent.
    pixmap.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the pixmap before the
        // cursor is made from it.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath arrow;
        arrow.moveTo(1, 1);
        arrow.lineTo(1, 17);
        arrow.lineTo(5, 13);
        arrow.lineTo(8, 20);
        arrow.lineTo(11, 19);
        arrow.lineTo(8, 12);
        arrow.lineTo(13, 12);
        arrow.closeSubpath();
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::black);
        p.drawPath(arrow);
        // The list entry it carries.
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(0xFF, 0xFF, 0xE0));
        p.drawRect(12, 20, 18, 10);
        p.drawLine(15, 25, 27, 25);
    }
    // The hot spot is the arrow's tip, the point where its path starts, so the mouse position lies
    // under the tip and not in a corner of the little box.
    return QCursor(pixmap, 1, 1);
}

namespace {

// A radio group of the criteria box: a group box with its buttons (ids 0, 1).
QButtonGroup* radioGroup(QGroupBox* box, const QStringList& items)
{
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (qsizetype k = 0; k < items.size(); ++k) {
        auto* b = new QRadioButton(items[k], box);
        b->setObjectName(box->objectName() + QString::number(k));
        layout->addWidget(b);
        // The id is the position in items, and Button1Click depends on it: reordering the captions
        // in the constructor would reverse a sort direction.
        group->addButton(b, int(k));
    }
    // Needs at least one item, since button(0) is null for an empty group.
    group->button(0)->setChecked(true);
    return group;
}

void clearGroup(QButtonGroup* group)
{
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the loop and then restored. Afterwards checkedId() is -1, which the sorting reads as
    // "criterion not chosen".
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

void setCaptionColour(QGroupBox* box, const QColor& colour)
{
    // A default-constructed QColor is invalid and serves as "no own colour": the style sheet is
    // removed and the caption returns to the colour of the dialog's style.
    if (colour.isValid())
        box->setStyleSheet(QString("QGroupBox { color: %1; }").arg(colour.name()));
    else
        box->setStyleSheet({});
}

const QColor Grey(0x80, 0x80, 0x80);
const QColor Red(0xFF, 0x00, 0x00);

} // namespace

TSpectraSort::TSpectraSort(TFrameSpectra& view, QWidget* parent) : QDialog(parent), view_(&view)
{
    setObjectName("SpectraSort");
    applyDialogStyle(*this);
    setWindowTitle("Spectra Sorting");
    auto* layout = new QHBoxLayout(this);
    ListBox1 = multiSelectList("ListBox1", this);
    ListBox1->setToolTip("select spectra and drag them with the right mouse button");
    // Mouse events of an item view arrive at its viewport, so a filter on the list widget itself
    // would not see the right button.
    ListBox1->viewport()->installEventFilter(this);
    layout->addWidget(ListBox1, 1);

    auto* side = new QVBoxLayout;
    CheckBox1 = new QCheckBox("Automatic Sort", this);
    CheckBox1->setObjectName("CheckBox1");
    side->addWidget(CheckBox1);
    KritBox = new QGroupBox("Criteria", this);
    KritBox->setObjectName("KritBox");
    auto* criteria = new QVBoxLayout(KritBox);
    KRichtung = new QGroupBox("Direction", KritBox);
    KRichtung->setObjectName("KRichtung");
    direction_ = radioGroup(KRichtung, {"alphabetical", "inverse alphabetical"});
    KTemperatur = new QGroupBox("Temperature", KritBox);
    KTemperatur->setObjectName("KTemperatur");
    temperature_ = radioGroup(KTemperatur, {"decreasing", "increasing"});
    KWellenlaenge = new QGroupBox("Wavelength", KritBox);
    KWellenlaenge->setObjectName("KWellenlaenge");
    wavelength_ = radioGroup(KWellenlaenge, {"increasing", "decreasing"});
    Button1 = pushButton("Button1", "Sort!", KritBox);
    for (QWidget* w : std::initializer_list<QWidget*>{KRichtung, KTemperatur, KWellenlaenge, Button1})
        criteria->addWidget(w);
    side->addWidget(KritBox);
    side->addStretch();
    btnOK = pushButton("btnOK", "OK", this);
    btnOK->setDefault(true);
    btnClose = pushButton("btnClose", "Close", this);
    side->addWidget(btnOK);
    side->addWidget(btnClose);
    layout->addLayout(side);

    ListBox1->addItems(numberedLines(view));
    // The criteria stay disabled until "Automatic Sort" is ticked. Until then each of the three
    // groups has its first button checked; CheckBox1Click brings that down to one criterion.
    KritBox->setEnabled(false);
    greyCaptions(false);

    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    // idClicked reports clicks by the user and not setChecked calls, so chooseCriterion can check
    // and clear buttons without calling itself again. The three button groups must exist by now,
    // because groupOf returns them.
    for (QGroupBox* box : {KRichtung, KTemperatur, KWellenlaenge})
        connect(groupOf(box), &QButtonGroup::idClicked, this, [this, box](int id) { chooseCriterion(box, id); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 380);
}

QButtonGroup* TSpectraSort::groupOf(QGroupBox* box) const
{
    if (box == KRichtung)
        return direction_;
    if (box == KTemperatur)
        return temperature_;
    // Any other box gives null, which criterionIndex turns into -1, the same answer as for a group
    // with nothing checked.
    return box == KWellenlaenge ? wavelength_ : nullptr;
}

int TSpectraSort::criterionIndex(QGroupBox* group) const
{
    const QButtonGroup* g = groupOf(group);
    return g ? g->checkedId() : -1;
}

void TSpectraSort::greyCaptions(bool enabled)
{
    // Enabling removes the colour of all four boxes, including a red one, so a caller that marks
    // the active criterion has to do so after this call.
    for (QGroupBox* box : {KritBox, KRichtung, KTemperatur, KWellenlaenge})
        setCaptionColour(box, enabled ? QColor() : Grey);
    Button1->setStyleSheet(enabled ? QString() : QString("color: %1;").arg(Grey.name()));
}

void TSpectraSort::CheckBox1Click()
{
    const bool on = CheckBox1->isChecked();
    KritBox->setEnabled(on);
    greyCaptions(on);
    if (on) {
        // Ticking the box starts with Direction as the criterion. The other two groups are cleared
        // because Button1Click looks at them first, and a button still checked there would win
        // over Direction.
        setCaptionColour(KRichtung, Red);
        clearGroup(temperature_);
        clearGroup(wavelength_);
        // Keeps a direction that is still checked, for example "inverse alphabetical". After a
        // sort by temperature the direction group is empty and "alphabetical" is checked.
        if (direction_->checkedId() < 0)
            direction_->button(0)->setChecked(true);
    }
}

void TSpectraSort::chooseCriterion(QGroupBox* group, int index)
{
    // Exactly one group keeps a checked button and the red caption. The others are cleared, so
    // their criterionIndex is -1 and the sort does not use them.
    for (QGroupBox* box : {KRichtung, KTemperatur, KWellenlaenge}) {
        if (box == group) {
            if (QAbstractButton* b = groupOf(box)->button(index))
                b->setChecked(true);
            setCaptionColour(box, Red);
        } else {
            clearGroup(groupOf(box));
            setCaptionColour(box, QColor());
        }
    }
}

void TSpectraSort::Button1Click()
{
    const TFrameSpectra* view = view_;
    if (!view)
        return;
    // The present lines are read rather than the view's list, so a sort starts from the order that
    // earlier sorts or drags have left.
    const QStringList lines = textsOf(*ListBox1);
    QStringList keys;
    std::vector<int> spectra; // the spectrum index of each line
    bool descending = false;
    const int direction = criterionIndex(KRichtung), temperature = criterionIndex(KTemperatur),
              wavelength = criterionIndex(KWellenlaenge);
    for (const QString& line : lines) {
        const int i = lineNumber(line) - 1;
        // Skipped before either list grows, so keys and spectra stay the same length and entry k
        // of both belongs to the same spectrum. A line skipped here is not put back into the list.
        if (i < 0 || i >= static_cast<int>(view->Spektren.size()))
            continue;
        const Spek_Type& s = *view->Spektren[std::size_t(i)];
        spectra.push_back(i);
        // Temperature is tested first, then wavelength; the legend text is the key when neither
        // group has a checked button.
        if (temperature >= 0)
            keys.append(temperatureSortKey(s.Temperatur));
        else if (wavelength >= 0)
            keys.append(wavelengthSortKey(s.Wellenlaenge));
        else
            keys.append(QString::fromStdString(s.Text1.str()));
    }
    // The button order differs between the groups: "decreasing" is button 0 for temperature but
    // button 1 for wavelength, and "inverse alphabetical" is button 1. Temperature index 0
    // therefore sorts descending, while wavelength index 0 sorts ascending.
    if (temperature >= 0)
        descending = temperature == 0;
    else if (wavelength >= 0)
        descending = wavelength == 1;
    else
        descending = direction == 1;
    ListBox1->clear();
    // Each value is used as an index into the view's list, and the line gets that index plus one.
    // A spectrum therefore keeps its number wherever it lands: index 4 still reads as number 5 in
    // the first row, and accept() relies on this.
    for (int i : sortedPositions(keys, descending, spectra))
        ListBox1->addItem(numberedLine(i + 1, QString::fromStdString(view->Spektren[std::size_t(i)]->Text1.str())));
}

void TSpectraSort::moveSelectionTo(int target)
{
    // Row numbers are collected from top to bottom and, like the texts, before the list is
    // cleared. The refilled list has new items, so the selection is gone after a move.
    std::vector<int> rows;
    for (int k = 0; k < ListBox1->count(); ++k)
        if (ListBox1->item(k)->isSelected())
            rows.push_back(k);
    const QStringList moved = moveRowsTo(textsOf(*ListBox1), rows, target);
    ListBox1->clear();
    ListBox1->addItems(moved);
}

bool TSpectraSort::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox1->viewport()) {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            rightDragging_ = true;
            ListBox1->viewport()->setCursor(listDragCursor());
            // Swallowing the press keeps it from the list, where a right click on an unselected
            // row could change the selection that is about to be dragged.
            return true;
        }
        // A release counts only after a press seen here; the flag is reset first, so one drag
        // moves the rows once.
        if (event->type() == QEvent::MouseButtonRelease && rightDragging_ &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            rightDragging_ = false;
            ListBox1->viewport()->unsetCursor();
            // The event's position is relative to the viewport, which is what indexAt expects. A
            // release over empty space finds no row, and the target is then -1.
            const QModelIndex at = ListBox1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            moveSelectionTo(at.isValid() ? at.row() : -1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSpectraSort::accept()
{
    TFrameSpectra* view = view_;
    // With an empty list neither an undo step nor a reordering takes place, and the dialog just
    // closes.
    if (view && ListBox1->count() > 0) {
        // The undo step has to be taken before reorderSpectra, while the view still has its old
        // order. A view without an undo container is sorted all the same.
        if (view->UndoContainer)
            view->UndoContainer->AddUndoItem(view->Spektren, view->Achsen, "custom sort");
        // Row k holds the old 0-based index of the spectrum that goes to place k: if the first
        // line carries number 3, order starts with 2.
        std::vector<int> order;
        for (const QString& line : textsOf(*ListBox1))
            order.push_back(lineNumber(line) - 1);
        reorderSpectra(*view, order);
    }
    QDialog::accept();
}

// ---- edit legend texts ------------------------------------------------------------------

TEditLegendeDia::TEditLegendeDia(TFrameSpectra& view, QWidget* parent) : QDialog(parent), view_(&view)
{
    setObjectName("EditLegendeDia");
    applyDialogStyle(*this);
    setWindowTitle("edit legend texts (all spectra)");
    auto* layout = new QVBoxLayout(this);
    LegendeMemo = new QPlainTextEdit(this);
    LegendeMemo->setObjectName("LegendeMemo");
    LegendeMemo->setToolTip("Legend texts of all spectra (line-wise)");
    // Line k of the text belongs to spectrum k, so a long legend must not look like two lines.
    LegendeMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    LegendeMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LegendeMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (isDarkStyle(options().AppStyle))
        LegendeMemo->setStyleSheet("QPlainTextEdit { background: #363636; color: #C0C0C0; }");
    layout->addWidget(LegendeMemo, 1);

    auto* grid = new QGridLayout;
    aeReplacedText = new QLineEdit("--", this);
    aeReplacedText->setObjectName("aeReplacedText");
    aeReplacedText->setToolTip("text to replace; each # stands for one character after it");
    aeReplaceText = new QLineEdit("--", this);
    aeReplaceText->setObjectName("aeReplaceText");
    grid->addWidget(new QLabel("replace:", this), 0, 0);
    grid->addWidget(aeReplacedText, 0, 1);
    grid->addWidget(new QLabel("by:", this), 1, 0);
    grid->addWidget(aeReplaceText, 1, 1);
    btnReplace = pushButton("btnReplace", "Replace", this);
    grid->addWidget(btnReplace, 0, 2, 2, 1);
    layout->addLayout(grid);
    auto* row = new QHBoxLayout;
    btnReplaceByFilename = pushButton("btnReplaceByFilename", "Replace by filename", this);
    btnReset = pushButton("btnReset", "Reset", this);
    row->addWidget(btnReplaceByFilename);
    row->addWidget(btnReset);
    layout->addLayout(row);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btnApply = pushButton("btnApply", "Apply", this);
    // Return in one of the two replace fields therefore applies the texts and closes the dialog,
    // while in the memo it starts a new line.
    btnApply->setDefault(true);
    btnClose = pushButton("btnClose", "Close", this);
    bottom->addWidget(btnApply);
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);

    QStringList legends;
    for (const SpekPtr& s : view.Spektren)
        legends.append(QString::fromStdString(s->Text1.str()));
    LegendeMemo->setPlainText(legends.join('\n'));
    // Read back from the editor instead of taken from the joined string, so Reset restores the
    // text in the form the editor itself returns.
    Original = LegendeMemo->toPlainText();

    connect(btnReplace, &QPushButton::clicked, this, [this] { ReplaceClick(); });
    connect(btnReplaceByFilename, &QPushButton::clicked, this, [this] { ReplaceByFilenameClick(); });
    connect(btnReset, &QPushButton::clicked, this, [this] { ResetClick(); });
    connect(btnApply, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TEditLegendeDia::ReplaceClick()
{
    const QStringList lines = LegendeMemo->toPlainText().split('\n');
    // Changes the memo only; the spectra get the texts in accept(). setPlainText also drops the
    // editor's undo history, so the way back is Reset, which returns to the texts from when the
    // dialog was opened.
    LegendeMemo->setPlainText(replaceInLegends(lines, aeReplacedText->text(), aeReplaceText->text()).join('\n'));
}

void TEditLegendeDia::ReplaceByFilenameClick()
{
    const TFrameSpectra* view = view_;
    if (!view)
        return;
    QStringList lines = LegendeMemo->toPlainText().split('\n');
    // Assigns by position. With three spectra and two lines left in the memo, the first two lines
    // are overwritten and the third name is appended; lines beyond the last spectrum stay as they
    // are.
    for (std::size_t k = 0; k < view->Spektren.size(); ++k) {
        // fileName() drops the folders but keeps the extension: "data/run1.txt" becomes
        // "run1.txt".
        const QString name = QFileInfo(QString::fromStdString(view->Spektren[k]->DateiName.str())).fileName();
        if (qsizetype(k) < lines.size())
            lines[qsizetype(k)] = name;
        else
            lines.append(name);
    }
    LegendeMemo->setPlainText(lines.join('\n'));
}

void TEditLegendeDia::ResetClick()
{
    LegendeMemo->setPlainText(Original);
}

void TEditLegendeDia::accept()
{
    if (TFrameSpectra* view = view_) {
        // Taken before the loop below overwrites the legends, so that the undo step is given the
        // old texts.
        if (view->UndoContainer)
            view->UndoContainer->AddUndoItem(view->Spektren, view->Achsen, "edit legend texts");
        const int count = static_cast<int>(view->Spektren.size());
        // legendLinesFor may return no value; then no legend is changed and the dialog still
        // closes. Otherwise line k becomes the legend of spectrum k, and the chart's legend entry
        // is updated right after each text.
        if (const auto lines = legendLinesFor(LegendeMemo->toPlainText().split('\n'), count)) {
            for (int k = 0; k < count; ++k) {
                view->Spektren[std::size_t(k)]->Text1 = (*lines)[k].toStdString();
                view->UpdateChartLegende(k);
            }
            // An open properties dialog of this view shows the new legends.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* properties = qobject_cast<TSpectraProperties*>(w); properties && properties->view() == view)
                    properties->refreshLegends();
        }
    }
    QDialog::accept();
}

} // namespace ardeno
