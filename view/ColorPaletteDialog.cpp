/*
 * Lets the user pick a palette for one spectra view, edit the user palettes and move them to and
 * from files. List row, palette number and grid all hang on one numbering: built-in palettes
 * first, then the entries of customPalettes() in order. SelectPalette is the hub that the list,
 * the constructor and RemovePalette go through; it stores the number, refills the grid and, while
 * Preview is checked, calls ApplyPalette. The constructor records the view's palette number and
 * colours before anything can recolour it, and done() puts them back unless the result is
 * Accepted. The user palettes themselves are shared program state and are changed at once, so
 * Cancel does not undo additions, edits or removals.
 */
#include "view/ColorPaletteDialog.h"

#include "view/Palettes.h"
#include "view/SpectraFrame.h"

#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Text.h"
#include "platform/Colors.h"
#include "platform/chart/Chart.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ardeno {

using platform::toQColor;
using platform::fromQColor;

namespace {

// Where palette files were last loaded or saved, and the name used last.
std::string& paletteFolder()
{
    // Returned by reference, so the same function reads and sets the value. It is empty until the
    // first file is chosen in this run of the program.
    static std::string folder;
    return folder;
}
std::string& paletteFileName()
{
    static std::string name;
    return name;
}

FileDialogQuery paletteFileQuery(const char* objectName, const char* caption)
{
    FileDialogQuery q;
    q.objectName = objectName;
    q.caption = caption;
    // Before any palette file has been chosen, the dialog starts in the settings folder.
    q.folder = paletteFolder().empty() ? coreSettings().SettingsFolder : paletteFolder();
    q.filter = editionConstants().ProductName + " custom colour palette (*.tqcp)";
    // Only the last suffix is dropped, so "warm.v2.tqcp" is offered as "warm.v2". An empty name
    // stays empty, which SavePalette tests for.
    q.fileName = QFileInfo(QString::fromStdString(paletteFileName())).completeBaseName().toStdString();
    return q;
}

void rememberPaletteFile(const std::string& file)
{
    const QFileInfo info(QString::fromStdString(file));
    // absolutePath() gives a folder such as "/data/palettes" without a closing slash, so one is
    // added.
    paletteFolder() = info.absolutePath().toStdString() + "/";
    paletteFileName() = info.fileName().toStdString();
}

// Shows the wait cursor for the length of a scope. Override cursors form a stack, so each set
// needs exactly one restore; the destructor gives it even when an exception leaves the scope.
struct BusyCursor {
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// Goes through the widgets of the whole application, hidden ones included, because a palette
// number may be held by views other than the one this dialog works on.
std::vector<TFrameSpectra*> allSpectraViews()
{
    std::vector<TFrameSpectra*> views;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* v = qobject_cast<TFrameSpectra*>(w))
            views.push_back(v);
    return views;
}

} // namespace

ColorQuery& colorQuery()
{
    // Callers get a reference to the stored function, so assigning to it replaces the dialog for
    // all later calls. An invalid QColor is how QColorDialog reports a cancel, and it becomes
    // nullopt here.
    static ColorQuery query = [](TColor initial) -> std::optional<TColor> {
        const QColor c = QColorDialog::getColor(toQColor(initial), QApplication::activeWindow());
        if (!c.isValid())
            return std::nullopt;
        return fromQColor(c);
    };
    return query;
}

// Builds the widgets, records the state to restore, connects the handlers and selects the view's
// palette, in that order. The view is held in a QPointer, which turns null if the view is
// destroyed, so the methods test it before use.
TColorPaletteDia::TColorPaletteDia(TFrameSpectra& view, QWidget* parent) : QDialog(parent), view_(&view)
{
    setObjectName("ColorPaletteDia");
    setWindowTitle("create & apply color palettes");

    auto* column = new QVBoxLayout(this);
    auto* tools = new QToolBar(this);
    tools->setObjectName("tbPalettes");
    tbAddPalette = new QToolButton(tools);
    tbAddPalette->setObjectName("tbAddPalette");
    tbAddPalette->setText("Add palette");
    tbRemovePalette = new QToolButton(tools);
    tbRemovePalette->setObjectName("tbRemovePalette");
    tbRemovePalette->setText("Remove palette");
    tools->addWidget(tbAddPalette);
    tools->addWidget(tbRemovePalette);
    column->addWidget(tools);

    auto* lists = new QHBoxLayout;
    lbPalettes = new QListWidget(this);
    lbPalettes->setObjectName("lbPalettes");
    // The row must equal the palette number: user palette k sits in row BuiltInPaletteCount + k.
    // Whatever adds to or removes from customPalettes() has to do the same to this list.
    for (int i = 0; i < BuiltInPaletteCount; ++i)
        lbPalettes->addItem(QString::fromStdString(builtInPaletteName(i)));
    for (const TCustomPalette& p : customPalettes())
        lbPalettes->addItem(QString::fromStdString(p.name));
    lists->addWidget(lbPalettes, 1);
    sgColorPalette = new QTableWidget(this);
    sgColorPalette->setObjectName("sgColorPalette");
    sgColorPalette->setColumnCount(2);
    sgColorPalette->setHorizontalHeaderLabels({"#", "Colors"});
    sgColorPalette->verticalHeader()->hide();
    sgColorPalette->setColumnWidth(0, 20);
    sgColorPalette->setColumnWidth(1, 80);
    sgColorPalette->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgColorPalette->setSelectionMode(QAbstractItemView::SingleSelection);
    lists->addWidget(sgColorPalette);
    column->addLayout(lists, 1);

    auto* nameRow = new QHBoxLayout;
    lPaletteName = new QLabel("custom palette name:", this);
    lPaletteName->setObjectName("lPaletteName");
    aePaletteName = new QLineEdit(this);
    aePaletteName->setObjectName("aePaletteName");
    aePaletteName->setMaxLength(24);
    nameRow->addWidget(lPaletteName);
    nameRow->addWidget(aePaletteName, 1);
    column->addLayout(nameRow);

    // Push buttons in a dialog are auto-default, so Enter would press whichever has the focus.
    // Switching that off leaves Enter to Apply, the default button.
    const auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    auto* fileRow = new QHBoxLayout;
    btnLoadPalette = button("btnLoadPalette", "Load Palette");
    btnSavePalette = button("btnSavePalette", "Save Palette");
    fileRow->addWidget(btnLoadPalette);
    fileRow->addWidget(btnSavePalette);
    column->addLayout(fileRow);
    auto* buttons = new QHBoxLayout;
    btnPreview = button("btnPreview", "Preview");
    btnPreview->setCheckable(true);
    btnApply = button("btnApply", "Apply");
    btnApply->setDefault(true);
    btnCancel = button("btnCancel", "Cancel");
    buttons->addWidget(btnPreview);
    buttons->addStretch(1);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    column->addLayout(buttons);

    // The state the dialog found, for Cancel.
    platform::chart::Chart& chart = *view.SpectraChart;
    // The record's address is kept beside its colour so that cancelChanges can find the record
    // again even if its position in Spektren has changed.
    for (const SpekPtr& s : view.Spektren)
        initialRecordColours_.emplace_back(s.get(), s->Farbe);
    for (int k = 0; k < chart.seriesCount(); ++k)
        initialSeriesColours_.push_back(chart.series(k)->color);

    // Must be read before SelectPalette runs, since that overwrites the view's DefaultPalette.
    InitialSelectedPalette = view.DefaultPalette;
    SelectedPalette = view.DefaultPalette;
    // The list's handler is not connected yet, so setting the row here selects nothing a second
    // time.
    if (SelectedPalette >= 0 && SelectedPalette < lbPalettes->count())
        lbPalettes->setCurrentRow(SelectedPalette);
    const bool user = SelectedPalette >= BuiltInPaletteCount;
    aePaletteName->setVisible(user);
    lPaletteName->setVisible(user);
    sgColorPalette->setCurrentCell(0, 1);

    // The row is -1 when the list has no current item; such a change leaves the selection as it
    // was.
    connect(lbPalettes, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            SelectPalette(row);
    });
    connect(sgColorPalette, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { EditColor(row); });
    // textEdited fires for typing but not for setText(), so SelectPalette can fill the field
    // without writing the name back into a palette.
    connect(aePaletteName, &QLineEdit::textEdited, this, [this](const QString& text) {
        TCustomPalette* palette = selectedUserPalette();
        if (!palette)
            return;
        palette->name = std::string(utf8Left(text.toStdString(), 24));
        if (QListWidgetItem* item = lbPalettes->item(SelectedPalette))
            item->setText(QString::fromStdString(palette->name));
    });
    connect(tbAddPalette, &QToolButton::clicked, this, [this] { AddPalette(); });
    connect(tbRemovePalette, &QToolButton::clicked, this, [this] { RemovePalette(); });
    connect(btnLoadPalette, &QPushButton::clicked, this, [this] { LoadPalette(); });
    connect(btnSavePalette, &QPushButton::clicked, this, [this] { SavePalette(); });
    // Only checking the button recolours the view. Unchecking it leaves the colours as they are,
    // and later selections then no longer reach the chart.
    connect(btnPreview, &QPushButton::toggled, this, [this](bool on) {
        if (on)
            ApplyPalette();
    });
    // The colours are set before accept(), which ends in done(Accepted) and so skips the
    // restoring. Cancel goes through reject() and done(Rejected) instead.
    connect(btnApply, &QPushButton::clicked, this, [this] {
        ApplyPalette();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });

    // With edition code 4 the sixteenth palette is the 12-colour table and previews at once.
    if (coreSettings().EditionVariant == edition::Kwp) {
        lbPalettes->item(15)->setText("ZAN");
        // This fires the toggled handler connected above and recolours the view immediately, so it
        // has to stay below the recording of the initial colours.
        btnPreview->setChecked(true);
    }
    // Fills the grid and sets which controls show. If the view's number lies outside the list, the
    // call returns at once and the grid stays empty until a row is picked.
    SelectPalette(SelectedPalette);
}

TColorPaletteDia::~TColorPaletteDia() = default;

void TColorPaletteDia::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (activated_)
        return;
    // A dialog can be shown more than once, but the style sheet needs setting only the first time.
    activated_ = true;
    const int style = options().AppStyle;
    if (style == 9 || style == 12) {
        setStyleSheet("QDialog { background: #222222; color: #C0C0C0; }"
                      "QLabel { color: #C0C0C0; }"
                      "QListWidget, QTableWidget { background: #363636; color: #C0C0C0; }"
                      "QHeaderView::section { background: #222222; color: #C0C0C0; }");
    }
}

// Makes a palette the current one; an index outside the list is ignored. The view's DefaultPalette
// follows even without Preview, which is why cancelChanges has to reset it.
void TColorPaletteDia::SelectPalette(int index)
{
    if (index < 0 || index >= lbPalettes->count())
        return;
    SelectedPalette = index;
    if (view_)
        view_->DefaultPalette = index;
    if (lbPalettes->currentRow() != index) {
        // Without the block, setCurrentRow would emit currentRowChanged and enter this method
        // again.
        const QSignalBlocker block(lbPalettes);
        lbPalettes->setCurrentRow(index);
    }
    const bool user = index >= BuiltInPaletteCount;
    aePaletteName->setVisible(user);
    lPaletteName->setVisible(user);
    btnSavePalette->setVisible(user);
    if (user) {
        const TCustomPalette* palette = selectedUserPalette();
        aePaletteName->setText(palette ? QString::fromStdString(palette->name) : QString());
    }
    fillGrid();
    if (btnPreview->isChecked())
        ApplyPalette();
}

// Rebuilds the grid from the selected palette. A user palette gets 24 rows whatever its length, so
// that there are blank rows to double-click: a new palette with one colour shows row 1 filled and
// 23 empty. Once 24 colours are set no blank row is left, and that is what keeps the grid from
// adding a 25th.
void TColorPaletteDia::fillGrid()
{
    // The rows come from the palette's own table: colouring by property must not decide
    // how many there are.
    const std::span<const TColor> colours = paletteColors(SelectedPalette);
    const bool user = SelectedPalette >= BuiltInPaletteCount;
    PaletteLength = static_cast<int>(colours.size());
    const int rows = user ? 24 : PaletteLength;
    sgColorPalette->clearContents();
    sgColorPalette->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        auto* number = new QTableWidgetItem(QString::number(r + 1));
        // The table takes ownership of the items and deletes them on the next clearContents().
        sgColorPalette->setItem(r, 0, number);
        auto* cell = new QTableWidgetItem;
        if (r < PaletteLength)
            cell->setBackground(toQColor(colours[static_cast<std::size_t>(r)]));
        sgColorPalette->setItem(r, 1, cell);
    }
    sgColorPalette->viewport()->update();
}

// Sets or appends one colour of the selected user palette; built-in palettes are left alone
// because selectedUserPalette() gives null for them. With 3 colours, rows 0 to 2 replace, row 3
// appends and row 4 is ignored, so a palette has no gaps.
void TColorPaletteDia::EditColor(int row)
{
    TCustomPalette* palette = selectedUserPalette();
    if (!palette || row < 0)
        return;
    std::vector<TColor>& colours = palette->colors;
    // Only a colour of the palette or the one right after its last can be set.
    if (row > static_cast<int>(colours.size()))
        return;
    // A colour about to be appended has no value yet, so the colour dialog starts from white.
    const TColor start = row < static_cast<int>(colours.size()) ? colours[static_cast<std::size_t>(row)] : 0xFFFFFF;
    const std::optional<TColor> chosen = colorQuery()(start);
    if (!chosen)
        return;
    if (row == static_cast<int>(colours.size()))
        colours.push_back(*chosen);
    else
        colours[static_cast<std::size_t>(row)] = *chosen;
    fillGrid();
}

// Appends to the palette list and to the list widget alike, which keeps row and number equal. With
// two user palettes present the new one is named "Custom03". The selection does not move to it.
void TColorPaletteDia::AddPalette()
{
    auto& list = customPalettes();
    TCustomPalette p;
    p.name = "Custom0" + std::to_string(list.size() + 1);
    p.colors = {0xF1F1F1};
    list.push_back(p);
    lbPalettes->addItem(QString::fromStdString(p.name));
}

void TColorPaletteDia::RemovePalette()
{
    // Kept in a local because the steps below still need the old number after the selection has
    // changed.
    const int removed = SelectedPalette;
    if (!selectedUserPalette())
        return;
    auto& list = customPalettes();
    // With user palettes A, B and C and B selected, removed is BuiltInPaletteCount + 1, so index 1
    // is erased and C moves down to B's number.
    list.erase(list.begin() + (removed - BuiltInPaletteCount));
    // Every palette number that named it or a palette after it follows the list.
    for (TFrameSpectra* v : allSpectraViews())
        v->DefaultPalette = paletteNumberAfterRemoval(v->DefaultPalette, removed);
    InitialSelectedPalette = paletteNumberAfterRemoval(InitialSelectedPalette, removed);
    ProgramOptions& o = options();
    // A negative option value names no palette and is left as it is.
    if (o.Plot_Layout_ColorPalette >= 0)
        o.Plot_Layout_ColorPalette = paletteNumberAfterRemoval(o.Plot_Layout_ColorPalette, removed);
    {
        // Taking out the current row makes the list choose another and emit currentRowChanged,
        // which would select a palette in the middle of the removal.
        const QSignalBlocker block(lbPalettes);
        // takeItem() hands the item to the caller, so it has to be deleted here.
        delete lbPalettes->takeItem(removed);
    }
    // The view's number was already adjusted in the loop above, so it fits the shortened list.
    SelectPalette(view_ ? view_->DefaultPalette : 0);
}

void TColorPaletteDia::LoadPalette()
{
    const FileDialogAnswer answer = prompts().askOpenFileNames(paletteFileQuery("OpenPaletteDialog", "Load Palette"));
    if (answer.fileNames.empty())
        return;
    // Only the first file of the answer is loaded.
    const std::string& file = answer.fileNames.front();
    rememberPaletteFile(file);
    TCustomPalette palette;
    try {
        // The cursor is restored while the exception leaves this block, so the error message below
        // appears with the normal cursor.
        const BusyCursor busy;
        palette = readCustomPalette(readWholeFile(file));
    } catch (const Error& e) {
        prompts().showError(e.what());
        return;
    }
    // Reached only after a successful read, so a file that fails leaves both lists unchanged.
    customPalettes().push_back(palette);
    lbPalettes->addItem(QString::fromStdString(palette.name));
}

void TColorPaletteDia::SavePalette()
{
    const TCustomPalette* palette = selectedUserPalette();
    if (!palette)
        return;
    FileDialogQuery query = paletteFileQuery("SavePaletteDialog", "Save Palette");
    // With no file name remembered from an earlier load or save, the palette's own name is
    // proposed.
    if (query.fileName.empty())
        query.fileName = palette->name;
    const FileDialogAnswer answer = prompts().askSaveFileName(query);
    if (answer.fileNames.empty())
        return;
    QString file = QString::fromStdString(answer.fileNames.front());
    const QFileInfo info(file);
    // The suffix is replaced rather than added to: "sun.txt" and "sun" both become "sun.tqcp",
    // while "sun.TQCP" stays as typed. A name such as "a.b" counts "b" as its suffix and becomes
    // "a.tqcp".
    if (info.suffix().compare("tqcp", Qt::CaseInsensitive) != 0)
        file = info.path() + "/" + info.completeBaseName() + ".tqcp";
    rememberPaletteFile(file.toStdString());
    try {
        writeFileAtomically(file.toStdString(), writeCustomPalette(*palette));
    } catch (const Error& e) {
        prompts().showError(e.what());
    }
}

// The pointer leads into the palette list itself, so edits through it take effect directly. Do not
// keep it across an addition or a removal, which may move the elements.
TCustomPalette* TColorPaletteDia::selectedUserPalette()
{
    auto& list = customPalettes();
    const int k = SelectedPalette - BuiltInPaletteCount;
    return k >= 0 && k < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(k)] : nullptr;
}

// Recolours the chart and the records from SelectedPalette. The palette is set on the view before
// Farbskala(k) is asked for the colour of each series k.
void TColorPaletteDia::ApplyPalette()
{
    TFrameSpectra* view = view_;
    if (!view)
        return;
    view->SetPalette(SelectedPalette);
    view->DefaultPalette = SelectedPalette;
    platform::chart::Chart& chart = *view->SpectraChart;
    for (int k = 0; k < chart.seriesCount(); ++k) {
        const TColor colour = view->Farbskala(k);
        chart.series(k)->color = toQColor(colour);
        const int spectrum = view->spectrumOfSeries(k);
        // A series whose spectrum number is outside Spektren is recoloured alone. If several
        // series belong to one spectrum, the record keeps the colour of the last of them.
        if (spectrum >= 0 && spectrum < static_cast<int>(view->Spektren.size()))
            view->Spektren[static_cast<std::size_t>(spectrum)]->Farbe = colour;
    }
    chart.changed();
}

void TColorPaletteDia::cancelChanges()
{
    TFrameSpectra* view = view_;
    if (!view)
        return;
    view->SetPalette(InitialSelectedPalette);
    view->DefaultPalette = InitialSelectedPalette;
    // Records and series get the colours they had: a preview must not reach a later save.
    for (const auto& [record, colour] : initialRecordColours_) {
        // A record may have left the view since the dialog opened. The stored address is therefore
        // only compared until a match proves that the record still exists.
        const bool present = std::any_of(view->Spektren.begin(), view->Spektren.end(),
                                         [r = record](const SpekPtr& s) { return s.get() == r; });
        if (present)
            record->Farbe = colour;
    }
    platform::chart::Chart& chart = *view->SpectraChart;
    // Series are matched by position, not by identity, so the loop stops at the shorter of the two
    // counts. Series added since the opening keep their colour.
    for (int k = 0; k < chart.seriesCount() && k < static_cast<int>(initialSeriesColours_.size()); ++k)
        chart.series(k)->color = initialSeriesColours_[static_cast<std::size_t>(k)];
    chart.changed();
}

// accept() and reject() both end here, so Cancel and Escape restore alike. The restoring comes
// before the base call, so whoever listens for finished() already sees the old colours.
void TColorPaletteDia::done(int result)
{
    if (result != QDialog::Accepted)
        cancelChanges();
    QDialog::done(result);
}

} // namespace ardeno
