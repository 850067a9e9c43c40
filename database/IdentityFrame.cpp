// The identification view: its pages, the database structure, content and search
// definition pages, opening and saving a database. The search execution page is in
// database/SearchExecution.cpp.

#include "database/IdentityFrame.h"
#include "database/DatabaseFiles.h"
#include "database/IdentityGrids.h"

#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Text.h"
#include "platform/Colors.h"
#include "platform/FolderEdit.h"
#include "platform/SettingsStore.h"
#include "view/SpectraFrame.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

namespace ardeno {

namespace {

// Holds the one host pointer of the program in a function-local static. It is returned by
// reference, so that setIdentityViewHost can assign it and identityViewHost can read it. It starts
// as null and the view does not own the host.
IdentityViewHost*& hostSlot()
{
    static IdentityViewHost* host = nullptr;
    return host;
}

// A single blank, like an empty cell, ends a descriptor or its values and clears a value.
bool blankCell(const QString& s) { return s.isEmpty() || s == " "; }

// The object name is a fixed identifier, while the caption is read as UTF-8 for display. The box
// is created with its parent, which therefore deletes it.
QGroupBox* panel(const char* name, const char* caption, QWidget* parent)
{
    // An ampersand of the caption is shown, not taken as a keyboard mnemonic.
    auto* p = new QGroupBox(QString::fromUtf8(caption).replace("&", "&&"), parent);
    p->setObjectName(name);
    return p;
}

// Tabs on the left with their captions written across, several lines each.
class LeftTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // Measures the caption with its line breaks and adds 16 pixels each way, but keeps at least
    // 120 by 70. A caption of 90 by 32 would need 106 by 48 and so gets 120 by 70.
    // TextShowMnemonic is used here as in paintEvent, so that a doubled ampersand is measured as
    // it is drawn.
    QSize tabSizeHint(int index) const override
    {
        const QSize text = fontMetrics().size(Qt::TextShowMnemonic, tabText(index));
        return {std::max(120, text.width() + 16), std::max(70, text.height() + 16)};
    }
    // Draws the tabs itself, because the stock tab bar turns the captions of a bar on the left by
    // 90 degrees. The shape comes from the style and the text is drawn separately, centred in the
    // tab's rectangle.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab tab;
            initStyleOption(&tab, i);
            tab.shape = QTabBar::RoundedNorth; // drawn upright
            painter.drawControl(QStyle::CE_TabBarTabShape, tab);
            painter.drawItemText(tab.rect, Qt::AlignCenter | Qt::TextShowMnemonic, tab.palette, tab.state & QStyle::State_Enabled,
                                 tab.text, QPalette::WindowText);
        }
    }
};

class LeftTabWidget : public QTabWidget {
public:
    explicit LeftTabWidget(QWidget* parent) : QTabWidget(parent)
    {
        // QTabWidget wants its own tab bar set before the first tab is added, hence the call in
        // the constructor.
        setTabBar(new LeftTabBar(this));
        setTabPosition(QTabWidget::West);
    }
};

// The percentage of a page's height the plot above its grid takes, a program option.
constexpr const char* PlotShareName = "Identify_PlotShare";
// The share is clamped to these bounds both when it is stored and when it is read back, so a
// stored value outside them cannot squeeze the plot or the grid away.
constexpr int PlotShareDefault = 55, PlotShareMin = 10, PlotShareMax = 90;

// A splitter of a plot above a grid whose handle reports double clicks. The plot takes its
// share of the height (percent, kept in the options) when the splitter first gets its size,
// and a drag of the handle keeps the new share there.
class Splitter : public QSplitter {
public:
    // The function may be empty, in which case a double click on the handle does nothing. The
    // content page makes use of this.
    Splitter(Qt::Orientation o, std::function<void()> doubleClicked) : QSplitter(o), doubleClicked_(std::move(doubleClicked))
    {
        // Stores the plot's share after a drag: heights of 330 and 270 give 100 * 330 / 600 = 55.
        // A side-by-side layout is not stored, since there the first size is a width and belongs
        // to the grid. The check of the sum prevents a division by zero.
        connect(this, &QSplitter::splitterMoved, this, [this] {
            const QList<int> s = sizes();
            if (orientation() == Qt::Vertical && s.size() == 2 && s[0] + s[1] > 0)
                platform::SettingsStore(platform::SettingsStore::OptionsGroup)
                    .writeInt(PlotShareName, std::clamp(100 * s[0] / (s[0] + s[1]), PlotShareMin, PlotShareMax));
        });
    }

protected:
    // QSplitter calls this when it needs a handle. The handle keeps a reference to the splitter,
    // which is also its parent and deletes it, so the reference stays valid for the handle's life.
    QSplitterHandle* createHandle() override
    {
        struct Handle : QSplitterHandle {
            Splitter& s;
            Handle(Qt::Orientation o, Splitter& sp) : QSplitterHandle(o, &sp), s(sp) {}
            void mouseDoubleClickEvent(QMouseEvent*) override
            {
                if (s.doubleClicked_)
                    s.doubleClicked_();
            }
        };
        return new Handle(orientation(), *this);
    }
    // Applies the stored share once, at the first resize where the splitter is vertical, holds
    // both panes and is at least 50 high. Smaller sizes are skipped without setting shared_, so a
    // later resize gets another chance. After that, QSplitter's own distribution and the user's
    // drags decide.
    void resizeEvent(QResizeEvent* event) override
    {
        QSplitter::resizeEvent(event);
        if (shared_ || orientation() != Qt::Vertical || count() != 2 || height() < 50)
            return;
        shared_ = true;
        const int share = std::clamp(
            platform::SettingsStore(platform::SettingsStore::OptionsGroup).readInt(PlotShareName).value_or(PlotShareDefault),
            PlotShareMin, PlotShareMax);
        // The handle's thickness is taken off first. With a height of 605, a handle of 5 and a
        // share of 55, the room is 600, the plot gets 330 and the grid the remaining 270.
        // Computing the second size as a difference keeps rounding from losing a pixel.
        const int room = height() - handleWidth();
        setSizes({room * share / 100, room - room * share / 100});
    }

private:
    std::function<void()> doubleClicked_;
    bool shared_ = false;
};

// A number of a search grid's value cell: the program's decimal separator, or the other.
double cellFloat(const QString& text)
{
    // The program's own decimal separator is tried first and the other one second, so with a point
    // set in the program "2,5" is still read as 2.5. Text that fails both ways throws, and
    // SaveDatabase relies on that to stop before it changes the entries or writes a file.
    const std::string t = ss(text.trimmed());
    if (auto v = tryStrToFloat(t))
        return *v;
    if (auto v = tryStrToFloat(t, numberSettings().DecimalSeparator == '.' ? ',' : '.'))
        return *v;
    throw ConvertError::notAFloat(t);
}


// Looks up the first table entry with this code. An unknown code gives an empty text, so
// writeSearchRow leaves the unit cell blank.
QString unitText(int code)
{
    for (const auto& [text, c] : UnitTexts)
        if (c == code)
            return QString::fromUtf8(text);
    return {};
}

// The way back from unitText when a definition is saved. A text that is not in the table gives -1,
// which is stored as the definition's unit.
int unitCode(const QString& text)
{
    for (const auto& [t, c] : UnitTexts)
        if (text == QString::fromUtf8(t))
            return c;
    return -1;
}

// The placeholders of the value columns 4 to 10 for an x area text.
QStringList xAreaPlaceholders(const QString& area)
{
    // Each list has seven texts, for the cells from Value1 on. Places 0, 2, 4 and 6 belong to the
    // numbers and the places between to joining words. Words such as "start" are prompts to be
    // overwritten: cellFloat cannot read them, so a needed number left unfilled stops the save.
    if (area == "of the whole spectrum")
        return {"--", "--", "--", "--", "--", "--", "--"};
    if (area == "in the range from")
        return {"start", "to", "end", "--", "--", "--", "--"};
    if (area == "in the ranges from")
        return {"start1", "to", "end1", "and", "start2", "to", "end2"};
    if (area == "at the position" || area == "at the position(s)")
        return {"pos", "±", "tol.", "--", "...", "--", "--"};
    if (area == "at the positions")
        return {"pos1", "±", "tol1", "and", "pos2", "±", "tol2"};
    // An unknown text gives an empty list, and asgSearchDefGridComboChange then leaves the row's
    // value cells as they are.
    return {};
}

// The x area type of a search grid text (empty: the whole spectrum; "at the position(s)",
// offered while no type is chosen, as one position).
int xAreaType(const QString& text)
{
    if (text.isEmpty())
        return xareatype::WholeSpectrum;
    if (text == "at the position(s)")
        return xareatype::Position;
    const int t = indexOfText(XAreaTypeTexts, text);
    // A text outside the table also counts as the whole spectrum, for which SaveDatabase reads no
    // value cells.
    return t < 0 ? xareatype::WholeSpectrum : t;
}

} // namespace

// The host must be installed before the page changes or a plot is finished, since both notify it.
// The pointer is merely kept, so the host has to outlive its use here or be replaced first, and
// null takes it out again.
void setIdentityViewHost(IdentityViewHost* host) { hostSlot() = host; }

IdentityViewHost& identityViewHost()
{
    // A missing host is a mistake in the program's start-up and is reported as such, instead of a
    // null pointer being dereferenced.
    if (!hostSlot())
        throw std::logic_error("no identification view host installed");
    return *hostSlot();
}

std::string methodText(int methode)
{
    // The negative case is tested before the cast, which would turn -1 into a huge index. A number
    // outside the table gives an empty text.
    if (methode < 0 || static_cast<std::size_t>(methode) >= MethodDescriptorValues.size())
        return {};
    return std::string(MethodDescriptorValues[static_cast<std::size_t>(methode)]);
}

void displayTypesFromSpectrum(Achsdata& achsen, const Spek_Type& spek)
{
    // The listed codes are taken over directly, except that 5 is shown as type 2. Any other code
    // leaves the current x type untouched.
    switch (spek.xachse) {
    case 1: case 2: case 3: case 4: case 6: case 7: achsen.XTyp = static_cast<std::uint8_t>(spek.xachse); break;
    case 5: achsen.XTyp = 2; break;
    default: break;
    }
    // Several codes share one display type: 1 and 6 give 1, while 9 and 11 give 2, and 13 gives
    // 12. Codes 3, 4 and 10 stand for themselves. An unlisted code keeps the y type the plot
    // already had.
    switch (spek.yachse) {
    case 1: case 6: achsen.YTyp = 1; break;
    case 2: case 5: case 7: case 8: case 9: case 11: achsen.YTyp = 2; break;
    case 3: case 4: case 10: achsen.YTyp = static_cast<std::uint8_t>(spek.yachse); break;
    case 12: case 13: achsen.YTyp = 12; break;
    default: break;
    }
}

// Builds a filter list from what the column holds, in the order of first appearance and with the
// select-all entry on top. Cells "A", "", "B", "A" give select-all, "A", "B". Header rows and
// empty cells are left out.
QStringList distinctColumnTexts(const platform::StringGrid& grid, int col)
{
    QStringList out{platform::SelectAllFilterText};
    std::set<QString> seen;
    for (int r = grid.fixedRows(); r < grid.rowCount(); ++r) {
        const QString t = grid.cell(col, r);
        if (!t.isEmpty() && seen.insert(t).second)
            out << t;
    }
    return out;
}

// ---- grid decisions -----------------------------------------------------------------------

bool TFrameIdentity::Behaviours::Descriptor::canEditCell(int col, int) { return col >= 2; }

void TFrameIdentity::Behaviours::Descriptor::cellFont(int col, int row, bool& bold, bool& italic)
{
    // Row 0 holds the descriptor names and column 0 the row labels, so the corner cell is both
    // bold and italic.
    bold = row == 0;
    italic = col == 0;
}

// Ctrl+Down in the last row adds a row and Ctrl+Right in the last column adds a column. The
// modifiers must be exactly Ctrl, so Ctrl+Shift does nothing here. False is returned even after
// the grid has grown.
bool TFrameIdentity::Behaviours::Descriptor::keyDown(int key, Qt::KeyboardModifiers m)
{
    if (m != Qt::ControlModifier)
        return false;
    platform::StringGrid& g = *f.sgDescriptorGrid;
    const auto [col, row] = g.currentCell();
    if (key == Qt::Key_Down && row == g.rowCount() - 1) {
        g.setRowCount(g.rowCount() + 1);
        // The label carries the index of the new row: from row 19, the last of 20, the new row 20
        // becomes "value 20:". This matches the labels of setUpDescriptorGrid and OpenDatabase.
        g.setCell(0, row + 1, QString("value %1:").arg(row + 1));
    } else if (key == Qt::Key_Right && col == g.colCount() - 1) {
        g.setColCount(g.colCount() + 1);
    }
    return false;
}

// The ID ties a row to its database entry: showReference, hideReference and SaveDatabase find the
// entry or its spectrum by this text. An altered ID would make SaveDatabase treat the entry as
// deleted. The name comes from the spectrum and is not read back.
bool TFrameIdentity::Behaviours::Reference::canEditCell(int col, int) { return col != refcol::ID && col != refcol::Name; }

platform::GridEditor TFrameIdentity::Behaviours::Reference::editorType(int col, int)
{
    if (col == refcol::ID || col == refcol::Name)
        return platform::GridEditor::None;
    // Descriptor cells are chosen from a list, because SaveDatabase turns their text back into an
    // index of the descriptor's values and needs an exact match.
    return col >= RefGridNonDescriptorColumns ? platform::GridEditor::ComboList : platform::GridEditor::Normal;
}

QStringList TFrameIdentity::Behaviours::Reference::editorItems(int col, int)
{
    QStringList items;
    // Descriptor columns follow the fixed columns in database order, so the column number less the
    // fixed ones is the descriptor's index. It is negative for a fixed column, which the next
    // check catches.
    const int k = col - RefGridNonDescriptorColumns;
    if (f.SpecDB && k >= 0 && k < f.SpecDB->DescriptorCount())
        for (const std::string& v : f.SpecDB->Descriptor(k)->values)
            items << qs(v);
    // The blank at the end lets the user clear a value again.
    items << " ";
    return items;
}

// An empty list is returned for the ID, the tick box and the name. The other fixed columns offer
// the texts they contain, while a descriptor column offers its defined values, even those that no
// row uses.
QStringList TFrameIdentity::Behaviours::Reference::columnFilter(int col)
{
    if (col == refcol::ID || col == refcol::Show || col == refcol::Name)
        return {};
    const int k = col - RefGridNonDescriptorColumns;
    if (k < 0)
        return distinctColumnTexts(*f.asgRefspectraGrid, col);
    QStringList items{platform::SelectAllFilterText};
    if (f.SpecDB && k < f.SpecDB->DescriptorCount())
        for (const std::string& v : f.SpecDB->Descriptor(k)->values)
            items << qs(v);
    return items;
}

bool TFrameIdentity::Behaviours::Search::canEditCell(int col, int)
{
    // While the rows are grouped by search name, just the column with the grouping box stays
    // editable. Ungrouping makes the whole grid editable again.
    return f.asgSearchDefGrid->groupedColumn() == searchcol::Name ? col == searchcol::Group : true;
}

platform::GridEditor TFrameIdentity::Behaviours::Search::editorType(int col, int)
{
    using platform::GridEditor;
    switch (col) {
    case searchcol::Group: return GridEditor::None;
    case searchcol::Type:
    case searchcol::XArea:
    case searchcol::Unit:
    case searchcol::SpecType: return GridEditor::ComboList;
    case searchcol::Value1:
    case searchcol::Value2:
    case searchcol::Value3:
    // Just the four number cells get the number editor. The joining words between them, such as
    // "to" and "and", fall through to the default case below.
    case searchcol::Value4: return GridEditor::Float;
    case searchcol::Impact: return GridEditor::Spin;
    // Columns behind the fixed ones belong to descriptors and are chosen from a list. The
    // remaining fixed ones, such as the name, take free text.
    default: return col >= SearchGridNonDescriptorColumns ? GridEditor::ComboList : GridEditor::Normal;
    }
}

QStringList TFrameIdentity::Behaviours::Search::editorItems(int col, int row)
{
    switch (col) {
    case searchcol::Type: {
        QStringList items;
        // The two peak pattern types are not offered for choice, but they stay in the table. A
        // definition loaded with one of them is therefore still shown by writeSearchRow and
        // recognised when saved.
        for (int t = 0; t < static_cast<int>(SearchTypeTexts.size()); ++t)
            if (t != searchtype::PeakPattern && t != searchtype::PeakPatternHeights)
                items << textOf(SearchTypeTexts, t);
        return items;
    }
    case searchcol::XArea: {
        // The ranges offered depend on the row's search type and on the numeric order of the
        // types, so a new type must be placed with these limits in mind. Up to PeakPatternHeights
        // it is one range or the whole spectrum, up to PeakWidth one range or one position, and
        // above that two of either.
        const int type = indexOfText(SearchTypeTexts, f.asgSearchDefGrid->cell(searchcol::Type, row));
        // Without a chosen type the general forms are offered. Their "at the position(s)" is not a
        // final type text, and xAreaType reads it as a single position.
        if (type < 0)
            return {"in the range from", "at the position(s)", "of the whole spectrum"};
        if (type <= searchtype::PeakPatternHeights)
            return {"in the range from", "of the whole spectrum"};
        if (type <= searchtype::PeakWidth)
            return {"in the range from", "at the position"};
        return {"in the ranges from", "at the positions"};
    }
    case searchcol::Unit: {
        QStringList items;
        for (const auto& [text, code] : UnitTexts)
            items << QString::fromUtf8(text);
        return items;
    }
    case searchcol::SpecType: {
        QStringList items;
        for (int t = 0; t < static_cast<int>(SpecTypeTexts.size()); ++t)
            items << textOf(SpecTypeTexts, t);
        return items;
    }
    default: break;
    }
    // The entry for all values comes first. SaveDatabase stores it as -1, and writeSearchRow turns
    // a -1 back into this text.
    QStringList items{AllValuesText};
    const int k = col - SearchGridNonDescriptorColumns;
    if (f.SpecDB && k >= 0 && k < f.SpecDB->DescriptorCount())
        for (const std::string& v : f.SpecDB->Descriptor(k)->values)
            items << qs(v);
    return items;
}

// The same limits as the clamp in SaveDatabase, so a number set with the spin box is saved
// unchanged.
std::pair<int, int> TFrameIdentity::Behaviours::Search::spinRange(int, int) { return {1, 100}; }

QStringList TFrameIdentity::Behaviours::Search::columnFilter(int col)
{
    if (col == searchcol::Group || col == searchcol::Impact)
        return {};
    return distinctColumnTexts(*f.asgSearchDefGrid, col);
}

// Ctrl+Down in the last row adds an empty row for another definition. It can stay empty, since
// SaveDatabase skips rows without a name.
bool TFrameIdentity::Behaviours::Search::keyDown(int key, Qt::KeyboardModifiers m)
{
    platform::StringGrid& g = *f.asgSearchDefGrid;
    if (key == Qt::Key_Down && m == Qt::ControlModifier && g.currentCell().second == g.rowCount() - 1)
        g.setRowCount(g.rowCount() + 1);
    return false;
}

// ---- construction ---------------------------------------------------------------------------

TFrameIdentity::TFrameIdentity(QWidget* parent) : QWidget(parent), behaviours_(std::make_unique<Behaviours>(*this))
{
    // The behaviours already exist at this point, made in the initialiser list. The grids built
    // below are given pointers to them.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AdvOfficePager1 = new LeftTabWidget(this);
    AdvOfficePager1->setObjectName("AdvOfficePager1");
    layout->addWidget(AdvOfficePager1);
    // The tabs get their index from the order of these calls, and activePage is compared with the
    // page constants. Moving a page here means changing its constant too.
    buildStructurePage();
    buildContentPage();
    buildSearchDefinitionPage();
    buildSearchExecutionPage();
    // Connected after the pages are built, because adding the first tab already changes the
    // current index. An earlier connection would call on the host in the middle of construction,
    // and throw if none was installed yet.
    connect(AdvOfficePager1, &QTabWidget::currentChanged, this, [this] { AdvOfficePager1Change(); });
}

// Defined here and not in the class, because deleting the behaviours through their unique_ptr
// needs the complete type.
TFrameIdentity::~TFrameIdentity() = default;

void TFrameIdentity::buildStructurePage()
{
    aopDBStructure = new QWidget;
    aopDBStructure->setObjectName("aopDBStructure");
    auto* page = new QVBoxLayout(aopDBStructure);

    AdvPanel1 = panel("AdvPanel1", "Definition: name & folders", aopDBStructure);
    auto* form = new QFormLayout(AdvPanel1);
    aeDataBaseName = new QLineEdit(AdvPanel1);
    aeDataBaseName->setObjectName("aeDataBaseName");
    form->addRow("Database name", aeDataBaseName);
    mDatabaseDescription = new QPlainTextEdit(AdvPanel1);
    mDatabaseDescription->setObjectName("mDatabaseDescription");
    mDatabaseDescription->setMaximumHeight(80);
    form->addRow("Database Description", mDatabaseDescription);
    adeDataBaseDefinition = new platform::FolderEdit("adeDataBaseDefinition", AdvPanel1);
    adeDataBaseDefinition->setToolTip("Folder for database definition file");
    form->addRow("Database definition", adeDataBaseDefinition);
    adeDataBaseContent = new platform::FolderEdit("adeDataBaseContent", AdvPanel1);
    adeDataBaseContent->setToolTip("originating folder for database reference entries");
    form->addRow("Reference spectra", adeDataBaseContent);
    // The signal comes for typed text and for setText alike, so the handler also runs when
    // OpenDatabase fills the field.
    connect(adeDataBaseContent, &QLineEdit::textChanged, this, [this] { adeDataBaseContentChange(); });
    page->addWidget(AdvPanel1);

    AdvPanel2 = panel("AdvPanel2", "Definition: descriptors & descriptor values", aopDBStructure);
    auto* p2 = new QVBoxLayout(AdvPanel2);
    sgDescriptorGrid = new platform::StringGrid("sgDescriptorGrid", AdvPanel2);
    sgDescriptorGrid->setBehaviour(&behaviours_->descriptor);
    p2->addWidget(sgDescriptorGrid);
    // The stretch factor gives the descriptor grid the page's spare height, while the panel above
    // it keeps to what it needs.
    page->addWidget(AdvPanel2, 1);
    AdvOfficePager1->addTab(aopDBStructure, "Database\nStructure");
}

void TFrameIdentity::buildContentPage()
{
    aopDBContent = new QWidget;
    aopDBContent->setObjectName("aopDBContent");
    auto* page = new QVBoxLayout(aopDBContent);
    AdvSplitterContentPanel = new Splitter(Qt::Vertical, {});
    AdvSplitterContentPanel->setObjectName("AdvSplitterContentPanel");
    apRefSpectraPlot = panel("apRefSpectraPlot", "Display of Reference spectra", aopDBContent);
    // The layout stays empty for now. InitialConfigure puts the plot into it through
    // host->layout(), which would be null without this line.
    new QVBoxLayout(apRefSpectraPlot);
    apRefSpectraGrid = panel("apRefSpectraGrid", "List of Reference spectra", aopDBContent);
    auto* g = new QVBoxLayout(apRefSpectraGrid);
    asgRefspectraGrid = new platform::StringGrid("asgRefspectraGrid", apRefSpectraGrid);
    asgRefspectraGrid->setBehaviour(&behaviours_->reference);
    asgRefspectraGrid->setRowsDeletable(true);
    asgRefspectraGrid->setAutoAppendRows(true);
    g->addWidget(asgRefspectraGrid);
    AdvSplitterContentPanel->addWidget(apRefSpectraPlot);
    AdvSplitterContentPanel->addWidget(apRefSpectraGrid);
    AdvSplitterContentPanel->setStretchFactor(0, 1);
    AdvSplitterContentPanel->setStretchFactor(1, 1);
    page->addWidget(AdvSplitterContentPanel);
    AdvOfficePager1->addTab(aopDBContent, "Database\nContent");

    connect(asgRefspectraGrid, &platform::StringGrid::checkBoxClick, this,
            [this](int col, int row, bool state) { asgRefspectraGridCheckBoxClick(col, row, state); });
    // An appended row needs its own unticked box at once, since showing all references passes over
    // rows that have none.
    connect(asgRefspectraGrid, &platform::StringGrid::rowAutoAdded, this,
            [this](int row) { asgRefspectraGrid->addCheckBox(refcol::Show, row, false); });
    connect(asgRefspectraGrid, &platform::StringGrid::cellSelected, this, [this](int col, int) {
        asgRefspectraGrid->setSmartClipboard(col >= RefGridNonDescriptorColumns);
    });
    // A deleted row takes its reference out of the plot.
    connect(asgRefspectraGrid, &platform::StringGrid::rowsDeleted, this, [this] {
        // Collects the IDs that still have a row, then removes each plotted spectrum whose ID is
        // missing. The IDs are compared as text, as they are kept in ListRefSpectraPlot.
        std::set<std::string> listed;
        for (int r = 1; r < asgRefspectraGrid->rowCount(); ++r)
            listed.insert(ss(asgRefspectraGrid->cell(refcol::ID, r)));
        // Runs from the end, so that a removal does not shift the places still to be visited.
        // Place k of the list and spectrum k of the plot belong together, so both must be removed
        // in the same step.
        for (int k = static_cast<int>(ListRefSpectraPlot.size()) - 1; k >= 0; --k)
            if (!listed.contains(ListRefSpectraPlot[static_cast<std::size_t>(k)])) {
                ListRefSpectraPlot.erase(ListRefSpectraPlot.begin() + k);
                if (FrameRefSpectra)
                    FrameRefSpectra->RemoveSpectrum(k);
            }
        if (FrameRefSpectra)
            finishPlot(*FrameRefSpectra);
    });
}

void TFrameIdentity::buildSearchDefinitionPage()
{
    aopSearchDefinition = new QWidget;
    aopSearchDefinition->setObjectName("aopSearchDefinition");
    auto* page = new QVBoxLayout(aopSearchDefinition);
    AdvPanel3 = panel("AdvPanel3", "Definition: name & folders", aopSearchDefinition);
    auto* form = new QFormLayout(AdvPanel3);
    adeSampleFilesDirectory = new platform::FolderEdit("adeSampleFilesDirectory", AdvPanel3);
    adeSampleFilesDirectory->setToolTip("folder to search for sample files");
    adeSampleFilesDirectory->setPlaceholderText("file path for loading sample files");
    form->addRow("Sample spectra", adeSampleFilesDirectory);
    connect(adeSampleFilesDirectory, &QLineEdit::textChanged, this, [this] { adeDataBaseContentChange(); });
    page->addWidget(AdvPanel3);
    apSearchDefGrid = panel("apSearchDefGrid", "List of defined/ available search definitions", aopSearchDefinition);
    auto* g = new QVBoxLayout(apSearchDefGrid);
    asgSearchDefGrid = new platform::StringGrid("asgSearchDefGrid", apSearchDefGrid);
    asgSearchDefGrid->setBehaviour(&behaviours_->search);
    asgSearchDefGrid->setRowsDeletable(true);
    asgSearchDefGrid->setDirectComboDrop(true);
    g->addWidget(asgSearchDefGrid);
    page->addWidget(apSearchDefGrid, 1);
    AdvOfficePager1->addTab(aopSearchDefinition, "Search\nDefinition");

    connect(asgSearchDefGrid, &platform::StringGrid::checkBoxClick, this,
            [this](int col, int row, bool state) { asgSearchDefGridCheckBoxClick(col, row, state); });
    // The chosen range text is passed on so that the value cells beside it can be filled with
    // matching placeholders.
    connect(asgSearchDefGrid, &platform::StringGrid::comboChange, this,
            [this](int col, int row, const QString& text) { asgSearchDefGridComboChange(col, row, text); });
    connect(asgSearchDefGrid, &platform::StringGrid::comboDropDown, this,
            [this](int col, int row) { asgSearchDefGridComboDropDown(col, row); });
    // An impact typed in shows as its bar.
    connect(asgSearchDefGrid, &platform::StringGrid::cellEdited, this, [this](int col, int row) {
        // The check keeps a second bar from being added to a cell that already has one.
        if (col == searchcol::Impact && !asgSearchDefGrid->hasProgress(col, row))
            asgSearchDefGrid->addProgress(col, row, barGreen(), "%d");
    });
}

void TFrameIdentity::buildSearchExecutionPage()
{
    aopSearchExecution = new QWidget;
    aopSearchExecution->setObjectName("aopSearchExecution");
    auto* page = new QVBoxLayout(aopSearchExecution);
    // Unlike on the content page, a double click on this handle switches the plot and the grid
    // between stacked and side by side.
    AdvSplitterSamplePanel = new Splitter(Qt::Vertical, [this] { AdvSplitterSamplePanelDblClick(); });
    AdvSplitterSamplePanel->setObjectName("AdvSplitterSamplePanel");
    apSampleSpectraPlot = panel("apSampleSpectraPlot", "Display of sample spectra & matching reference spectra",
                                aopSearchExecution);
    // Left empty for the plot that InitialConfigure adds, as on the content page.
    new QVBoxLayout(apSampleSpectraPlot);
    apSampleSpectraGrid = panel("apSampleSpectraGrid", "Entry of sample files. Search results.", aopSearchExecution);
    auto* g = new QVBoxLayout(apSampleSpectraGrid);
    asgSampleSpectraGrid = new platform::StringGrid("asgSampleSpectraGrid", apSampleSpectraGrid);
    asgSampleSpectraGrid->setBehaviour(&behaviours_->sample);
    asgSampleSpectraGrid->setRowsDeletable(true);
    asgSampleSpectraGrid->setDirectComboDrop(true);
    g->addWidget(asgSampleSpectraGrid);
    AdvSplitterSamplePanel->addWidget(apSampleSpectraPlot);
    AdvSplitterSamplePanel->addWidget(apSampleSpectraGrid);
    AdvSplitterSamplePanel->setStretchFactor(0, 1);
    AdvSplitterSamplePanel->setStretchFactor(1, 1);
    page->addWidget(AdvSplitterSamplePanel);
    // The ampersand is doubled by hand here, since tab captions do not pass through panel(), which
    // does it for the boxes.
    AdvOfficePager1->addTab(aopSearchExecution, "Search\nExecution\n&& Results");

    connect(asgSampleSpectraGrid, &platform::StringGrid::checkBoxClick, this,
            [this](int col, int row, bool state) { asgSampleSpectraGridCheckBoxClick(col, row, state); });
    connect(asgSampleSpectraGrid, &platform::StringGrid::cellSelected, this,
            [this](int col, int) { asgSampleSpectraGrid->setSmartClipboard(col == samplecol::SearchName); });
}

// ---- set-up -----------------------------------------------------------------------------

void TFrameIdentity::newDatabase()
{
    // Replaces the database that was there, along with its contents. The hit limits are copied
    // from the options at this moment, so a database must be made here to start with them.
    SpecDB = std::make_unique<TSpectralDataBase>();
    SpecDB->MaxHitsDisplayed = options().IdentifySettings.MaxHitsDisp;
    SpecDB->MaxHitsSaved = options().IdentifySettings.MaxHitsSave;
}

void TFrameIdentity::setUpDescriptorGrid()
{
    platform::StringGrid& g = *sgDescriptorGrid;
    // No row is fixed, so that the descriptor names in row 0 can be edited like the values below
    // them.
    g.setFixedRows(0);
    // Ten columns and twenty rows leave room for nine descriptors with up to nineteen values each.
    // Ctrl with an arrow key, or OpenDatabase, adds more.
    g.setColCount(10);
    g.setRowCount(20);
    g.setColWidth(0, 70);
    g.setCell(0, 0, "descriptor:");
    for (int r = 1; r < g.rowCount(); ++r)
        g.setCell(0, r, QString("value %1:").arg(r));
    g.setCell(1, 0, qs(std::string(MethodDescriptorName)));
    // The method descriptor fills column 1, which canEditCell keeps closed to the user. It thus
    // becomes descriptor 0 when the grid is read.
    for (std::size_t k = 0; k < MethodDescriptorValues.size(); ++k)
        g.setCell(1, static_cast<int>(k) + 1, textOf(MethodDescriptorValues, static_cast<int>(k)));
}

void TFrameIdentity::setUpRefGrid()
{
    platform::StringGrid& g = *asgRefspectraGrid;
    g.setFixedRows(1);
    // Just the header remains. Fewer than two rows is also how the header's tick box recognises
    // that there is nothing to show.
    g.setRowCount(1);
    g.setColCount(RefGridNonDescriptorColumns);
    const std::pair<const char*, int> headers[] = {{"db ID", 45}, {"show", 50}, {"ref. ID", 64}, {"name", 120}};
    for (int c = 0; c < RefGridNonDescriptorColumns; ++c) {
        g.setCell(c, 0, headers[c].first);
        g.setColWidth(c, headers[c].second);
    }
    // The box in the header shows or hides many references at once, see
    // asgRefspectraGridCheckBoxClick.
    g.addCheckBox(refcol::Show, 0, false);
}

void TFrameIdentity::setUpSearchGrid()
{
    platform::StringGrid& g = *asgSearchDefGrid;
    g.setFixedRows(1);
    g.setColCount(SearchGridNonDescriptorColumns);
    // One header row and ten empty rows for definitions.
    g.setRowCount(11);
    const std::pair<const char*, int> headers[] = {{"", 20},    {"search name", 100}, {"compare the", 150},
                                                   {"x axis range", 113}, {"", 40}, {"", 20},
                                                   {"", 40},    {"", 25},           {"", 40},
                                                   {"", 20},    {"", 40},           {"x unit", 40},
                                                   {"spectr. type", 75}, {"result impact", 90}};
    for (int c = 0; c < SearchGridNonDescriptorColumns; ++c) {
        g.setCell(c, 0, QString::fromUtf8(headers[c].first));
        g.setColWidth(c, headers[c].second);
    }
    // The range text and the seven value cells behind it make eight columns, which share one
    // heading.
    g.mergeCells(searchcol::XArea, 0, 8, 1);
    g.addCheckBox(searchcol::Group, 0, false);
    g.setCellHint(searchcol::Group, 0, "Show Search Groups");
    g.setCellHint(searchcol::Impact, 0, "for weighing search results in combined searches");
}

void TFrameIdentity::setUpSampleGrid()
{
    platform::StringGrid& g = *asgSampleSpectraGrid;
    // The first header row names the groups of columns and the second the single columns and their
    // tick boxes.
    g.setFixedRows(2);
    g.setColCount(13);
    g.setRowCount(12);
    const int widths[] = {40, 45, 36, 80, 80, 100, 60, 80, 90};
    // Just the first nine columns get a set width. The number of columns is corrected later by
    // SetSampleGridDescriptorColumns, once the descriptors are known.
    for (int c = 0; c < 9; ++c)
        g.setColWidth(c, widths[c]);
    const char* row0[] = {"group", "search", "show", "spectrum info"};
    for (int c = 0; c < 4; ++c)
        g.setCell(c, 0, row0[c]);
    g.setCell(samplecol::SearchName, 0, "search & results");
    const char* row1[] = {"sample ID", "ref. ID", "name", "method", "search name", "rating"};
    for (int c = 0; c < 6; ++c)
        g.setCell(samplecol::SampleID + c, 1, row1[c]);
    // Each heading of the upper row spans the columns it covers: four of spectrum details and two
    // of search name and rating.
    g.mergeCells(samplecol::SampleID, 0, 4, 1);
    g.mergeCells(samplecol::SearchName, 0, 2, 1);
    for (const int c : {samplecol::Group, samplecol::Search, samplecol::Show})
        g.addCheckBox(c, 1, false);
}

void TFrameIdentity::InitialConfigure(int pageNumber)
{
    // The order of the set-up matters: the grids come first, since the first descriptors are read
    // from one of them, then the plots, and last the new database, from which the descriptor
    // columns are made.
    pageNumber_ = pageNumber;
    SpecDB.reset();
    setUpDescriptorGrid();
    setUpRefGrid();
    setUpSearchGrid();
    setUpSampleGrid();
    // Headers and first texts shown whole.
    for (platform::StringGrid* g : {sgDescriptorGrid, asgRefspectraGrid, asgSearchDefGrid, asgSampleSpectraGrid})
        g->fitColumnsToContents();
    mDatabaseDescription->setPlainText(DescriptionPlaceholder);

    // Creates a plot inside the layout of its panel, which becomes its parent. The page number in
    // the object name keeps the plots of several views apart.
    const auto makePlot = [](QGroupBox* host, const QString& name) {
        auto* plot = new TFrameSpectra(host);
        plot->setObjectName(name);
        host->layout()->addWidget(plot);
        plot->Spektren.clear();
        plot->InitialConfigure();
        plot->AdaptStyle();
        return plot;
    };
    FrameRefSpectra = makePlot(apRefSpectraPlot, "FrameRefSpectra" + QString::number(pageNumber));
    FrameSampleSpectra = makePlot(apSampleSpectraPlot, "FrameSampleSpectra" + QString::number(pageNumber));
    // Gives currentPlot something to return on the structure and search definition pages before a
    // plot page has been visited.
    lastPlot_ = FrameRefSpectra;
    ListRefSpectraPlot.clear();
    ListSampleSpectraPlot.clear();

    // Typing into the view's fields and grids does not reach the commands' keys.
    for (QWidget* w : std::initializer_list<QWidget*>{AdvPanel1, AdvPanel3, aopDBStructure, sgDescriptorGrid,
                                                      asgRefspectraGrid, asgSearchDefGrid, asgSampleSpectraGrid})
        w->installEventFilter(this);

    {
        // Signals are blocked so that the host is not told of a page change while the view has no
        // database yet.
        const QSignalBlocker block(AdvOfficePager1);
        AdvOfficePager1->setCurrentIndex(StructurePage);
    }
    // The database must exist before the descriptors are read, because ReadDescriptorsFromGrid
    // adds to it without a check. The three column calls come after that, as they count its
    // descriptors.
    newDatabase();
    ReadDescriptorsFromGrid();
    SetRefGridDescriptorColumns();
    SetSearchGridDescriptorColumns();
    SetSampleGridDescriptorColumns();
}

void TFrameIdentity::AdaptStyle()
{
    const bool dark = isDarkStyle(options().AppStyle);
    const QColor silver = platform::toQColor(12632256), memo = platform::toQColor(3552822);
    const auto recolour = [&](QWidget* w, bool background) {
        // Starts from the parent's palette instead of the widget's own, so that colours of an
        // earlier dark style disappear when a light one is chosen. The panels come before their
        // fields in the list below, so a field starts from a panel already recoloured.
        QPalette p = w->parentWidget() ? w->parentWidget()->palette() : QPalette();
        if (dark) {
            for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                p.setColor(role, silver);
            if (background)
                p.setColor(QPalette::Base, memo);
        }
        w->setPalette(p);
    };
    for (QWidget* w : std::initializer_list<QWidget*>{AdvPanel1, AdvPanel2, AdvPanel3, apRefSpectraPlot, apRefSpectraGrid,
                                                      apSearchDefGrid, apSampleSpectraPlot, apSampleSpectraGrid,
                                                      sgDescriptorGrid, asgRefspectraGrid, asgSearchDefGrid,
                                                      asgSampleSpectraGrid, aeDataBaseName, adeDataBaseDefinition,
                                                      adeDataBaseContent, adeSampleFilesDirectory})
        recolour(w, false);
    // The description is the one widget here that also gets a dark background of its own.
    recolour(mDatabaseDescription, true);
}

// Empties both plots together with their lists, which must keep matching them, and then drops the
// database. The widgets stay. With no database the grid lists offer no descriptor values, and
// opening or saving creates a new one.
void TFrameIdentity::Release()
{
    for (TFrameSpectra* plot : {FrameRefSpectra, FrameSampleSpectra})
        if (plot && !plot->Spektren.empty())
            plot->RemoveAllSpectra();
    ListRefSpectraPlot.clear();
    ListSampleSpectraPlot.clear();
    SpecDB.reset();
}

bool TFrameIdentity::eventFilter(QObject* watched, QEvent* event)
{
    // Focus moving between two watched widgets sends the leaving event first and the arriving one
    // second, so the shortcuts end up off. The event is not consumed and reaches the widget as
    // usual.
    if (event->type() == QEvent::FocusIn)
        coreSettings().ShortcutsEnabled = false;
    else if (event->type() == QEvent::FocusOut)
        coreSettings().ShortcutsEnabled = true;
    return QWidget::eventFilter(watched, event);
}

// ---- pages --------------------------------------------------------------------------------

int TFrameIdentity::activePage() const { return AdvOfficePager1->currentIndex(); }

void TFrameIdentity::setActivePage(int page)
{
    if (AdvOfficePager1->currentIndex() != page)
        AdvOfficePager1->setCurrentIndex(page); // the change handler follows
}

bool TFrameIdentity::plotPageActive() const
{
    return activePage() == ContentPage || activePage() == SearchExecutionPage;
}

// A page without a plot answers with the plot last in view, so commands for the plot still have a
// target there.
TFrameSpectra* TFrameIdentity::currentPlot() const
{
    switch (activePage()) {
    case ContentPage: return FrameRefSpectra;
    case SearchExecutionPage: return FrameSampleSpectra;
    default: return lastPlot_;
    }
}

void TFrameIdentity::AdvOfficePager1Change()
{
    // The plot is remembered before the host is told, so it is up to date if the host asks for it
    // in its handler.
    if (plotPageActive())
        lastPlot_ = currentPlot();
    identityViewHost().identityPageChanged(*this);
}

// The last step after spectra were added or removed: the axes are set for the new contents, the
// plot is repainted and the host is informed. An installed host is required.
void TFrameIdentity::finishPlot(TFrameSpectra& plot)
{
    plot.Setachsen();
    plot.update();
    identityViewHost().identityPlotChanged(*this);
}

void TFrameIdentity::adeDataBaseContentChange()
{
    std::error_code ec;
    const std::string folder = ss(adeDataBaseContent->text());
    // The field reports each keystroke, so a path is taken over just when it names an existing
    // folder, and half-typed text leaves the former root in place. The error code version is used
    // so that an unreadable path gives false instead of an exception.
    if (SpecDB && !folder.empty() && std::filesystem::is_directory(folder, ec))
        SpecDB->setDataPathRoot(folder);
}

void TFrameIdentity::AdvSplitterSamplePanelDblClick()
{
    QSplitter& s = *AdvSplitterSamplePanel;
    if (s.orientation() == Qt::Vertical) {
        // The plot moves to the right of the grid, half the grid's width.
        const int w = std::max(s.width(), 3);
        s.setOrientation(Qt::Horizontal);
        // Inserting a widget the splitter already holds moves it. The grid comes to the left, and
        // a width of 900 is divided into 600 for the grid and 300 for the plot.
        s.insertWidget(0, apSampleSpectraGrid);
        s.setSizes({2 * w / 3, w / 3});
    } else {
        const int h = std::max(s.height(), 3);
        s.setOrientation(Qt::Vertical);
        // Back to the plot on top, with equal halves and not the share kept in the options.
        s.insertWidget(0, apSampleSpectraPlot);
        s.setSizes({h / 2, h / 2});
    }
}

// ---- descriptors and grid columns -----------------------------------------------------------

void TFrameIdentity::ReadDescriptorsFromGrid()
{
    // Appends to the database's descriptors without removing any, so callers must start from an
    // empty list: InitialConfigure has just made the database and SaveDatabase removes the old
    // ones first. Grid column k + 1 becomes descriptor k, and row v + 1 its value v.
    const platform::StringGrid& g = *sgDescriptorGrid;
    // The first blank name ends the reading. With names in columns 1, 2 and 4, column 4 is not
    // read.
    for (int col = 1; col < g.colCount() && !blankCell(g.cell(col, 0)); ++col) {
        auto d = std::make_unique<TDescriptor>();
        d->name = ss(g.cell(col, 0));
        // A blank cell ends the values in the same way, so values below a gap are left out.
        for (int row = 1; row < g.rowCount() && !blankCell(g.cell(col, row)); ++row)
            d->values.push_back(ss(g.cell(col, row)));
        SpecDB->AddDescriptor(std::move(d));
    }
}

void TFrameIdentity::SetRefGridDescriptorColumns()
{
    platform::StringGrid& g = *asgRefspectraGrid;
    // Without a database the grid keeps just its fixed columns. Setting the count also drops
    // columns of descriptors that no longer exist.
    const int n = SpecDB ? SpecDB->DescriptorCount() : 0;
    g.setColCount(RefGridNonDescriptorColumns + n);
    for (int k = 0; k < n; ++k)
        g.setCell(RefGridNonDescriptorColumns + k, 0, qs(SpecDB->Descriptor(k)->name));
}

void TFrameIdentity::SetSearchGridDescriptorColumns()
{
    platform::StringGrid& g = *asgSearchDefGrid;
    const int n = SpecDB ? SpecDB->DescriptorCount() : 0;
    g.setColCount(SearchGridNonDescriptorColumns + n);
    for (int k = 0; k < n; ++k) {
        g.setCell(SearchGridNonDescriptorColumns + k, 0, qs(SpecDB->Descriptor(k)->name));
        // The added columns have no width from setUpSearchGrid, which covers the fixed ones.
        g.setColWidth(SearchGridNonDescriptorColumns + k, 65);
    }
}

void TFrameIdentity::SetSampleGridDescriptorColumns()
{
    platform::StringGrid& g = *asgSampleSpectraGrid;
    const int n = SpecDB ? SpecDB->DescriptorCount() : 0;
    // Descriptor 0, the method, already has a column among the fixed ones, so the columns from
    // here on start with descriptor 1. Four descriptors give three columns.
    const int first = SampleGridNonDescriptorColumns;
    g.setColCount(first + std::max(n - 1, 0));
    // The old merged heading is split before a new one is made, since the number of columns it
    // spans may have changed.
    g.splitCell(first, 0);
    for (int k = 1; k < n; ++k)
        g.setCell(first + k - 1, 1, qs(SpecDB->Descriptor(k)->name));
    // With the method as the sole descriptor there is nothing to head or merge.
    if (n > 1) {
        g.setCell(first, 0, "descriptor rating");
        g.mergeCells(first, 0, n - 1, 1);
    }
}

// ---- reference grid ----------------------------------------------------------------------

void TFrameIdentity::AddRefEntriesToGrid()
{
    setActivePage(ContentPage);
    platform::StringGrid& g = *asgRefspectraGrid;
    // Entries above the last one listed are new; those whose rows were deleted stay out.
    long long lastListed = -1;
    // Ends up just below the last row that has an ID. With the IDs 3 and 7 in rows 1 and 2,
    // entries from ID 8 on are written from row 3.
    int row = 1;
    for (int r = 1; r < g.rowCount(); ++r) {
        const QString id = g.cell(refcol::ID, r);
        if (id.isEmpty())
            continue;
        lastListed = std::max(lastListed, id.toLongLong());
        row = r + 1;
    }
    const TSpectralDataBase& db = *SpecDB;
    g.beginUpdate();
    for (const auto& e : db.EntryList()) {
        if (e->db_ID <= lastListed)
            continue;
        if (row >= g.rowCount())
            g.setRowCount(row + 1);
        g.addCheckBox(refcol::Show, row, false);
        g.setCell(refcol::ID, row, QString::number(e->db_ID));
        if (!e->RefID.empty())
            g.setCell(refcol::RefID, row, qs(e->RefID));
        g.setCell(refcol::Name, row, qs(e->Spektrum->Text1.str()));
        // An entry may have fewer values than there are descriptors, for instance when descriptors
        // were added later. Both limits are tested, and the remaining cells are not written.
        for (int k = 0; k < db.DescriptorCount() && k < static_cast<int>(e->DescriptorValues.size()); ++k) {
            const auto& values = db.Descriptor(k)->values;
            const int v = e->DescriptorValues[static_cast<std::size_t>(k)];
            // A negative index means that no value is set. It is skipped, like an index beyond the
            // descriptor's list.
            if (v >= 0 && v < static_cast<int>(values.size()))
                g.setCell(RefGridNonDescriptorColumns + k, row, qs(values[static_cast<std::size_t>(v)]));
        }
        ++row;
    }
    g.endUpdate();
    g.fitColumnsToContents();
}

void TFrameIdentity::clearReferencePlot()
{
    // The list is emptied along with the plot, because their places must match. Neither a repaint
    // nor a message to the host is asked for here, unlike in finishPlot.
    ListRefSpectraPlot.clear();
    if (FrameRefSpectra && !FrameRefSpectra->Spektren.empty()) {
        FrameRefSpectra->RemoveAllSpectra();
        FrameRefSpectra->Setachsen();
    }
}

void TFrameIdentity::showReference(int row)
{
    bool ok = false;
    // A row without a readable ID or without an entry in the database adds nothing. The caller
    // notices this by comparing the number of spectra before and after.
    const int id = asgRefspectraGrid->cell(refcol::ID, row).toInt(&ok);
    const PRefEntry entry = ok && SpecDB ? SpecDB->ReferenceEntry(id) : nullptr;
    if (!entry)
        return;
    // The ID and the spectrum are appended together, so both get the same index. hideReference and
    // the handler for deleted rows depend on this.
    ListRefSpectraPlot.push_back(std::to_string(id));
    TFrameSpectra& plot = *FrameRefSpectra;
    // The plot is given a copy made by CopySpek and not the entry's own spectrum. Calculating its
    // curve is left to the caller, which can do that once for many spectra.
    plot.Spektren.push_back(CopySpek(*entry->Spektrum, true));
    plot.ChartAddSpectrum(plot.Spektren.back().get(), false);
}

void TFrameIdentity::hideReference(int row)
{
    // The cell's text is compared directly with the list. This works because AddRefEntriesToGrid
    // writes the ID as a plain number, in the same form as std::to_string in showReference.
    const std::string id = ss(asgRefspectraGrid->cell(refcol::ID, row));
    const auto it = std::find(ListRefSpectraPlot.begin(), ListRefSpectraPlot.end(), id);
    if (it == ListRefSpectraPlot.end())
        return;
    // The index must be taken before the erase, which makes the iterator invalid.
    const int index = static_cast<int>(it - ListRefSpectraPlot.begin());
    ListRefSpectraPlot.erase(it);
    if (index < static_cast<int>(FrameRefSpectra->Spektren.size()))
        FrameRefSpectra->RemoveSpectrum(index);
}

void TFrameIdentity::asgRefspectraGridCheckBoxClick(int col, int row, bool state)
{
    if (col != refcol::Show)
        return;
    platform::StringGrid& g = *asgRefspectraGrid;
    TFrameSpectra& plot = *FrameRefSpectra;
    if (row == 0) {
        if (state) {
            // With no rows the header's box is taken back and the user is told why. The plot has
            // not changed, so finishPlot is not needed.
            if (g.rowCount() < 2) {
                g.setCheckBoxState(refcol::Show, 0, false);
                ShowMessage(NoReferenceEntriesText);
                return;
            }
            plot.BeginUpdate();
            // Just the rows that pass the filter are shown, and those already ticked are skipped
            // so that they are not plotted twice.
            for (const int r : g.visibleRows())
                if (g.hasCheckBox(refcol::Show, r) && !g.checkBoxState(refcol::Show, r)) {
                    g.setCheckBoxState(refcol::Show, r, true);
                    showReference(r);
                }
            plot.EndUpdate();
            // The last spectrum decides the axis types for the whole plot, so the curves are
            // calculated after that and all at once.
            if (!plot.Spektren.empty())
                displayTypesFromSpectrum(plot.Achsen, *plot.Spektren.back());
            plot.ReCalcPlotSpectra();
        } else {
            // Hiding goes through all rows, including those a filter conceals, so no reference
            // remains in the plot unseen in the grid.
            for (int r = g.rowCount() - 1; r >= 1; --r)
                if (g.checkBoxState(refcol::Show, r)) {
                    g.setCheckBoxState(refcol::Show, r, false);
                    hideReference(r);
                }
        }
    } else if (state) {
        // Once a single reference is shown the header is ticked as well, so that one click there
        // can hide everything again.
        g.setCheckBoxState(refcol::Show, 0, true);
        const std::size_t before = plot.Spektren.size();
        showReference(row);
        if (plot.Spektren.size() > before) {
            // If the new spectrum changes an axis type, the curves already shown no longer fit and
            // are all recalculated. Otherwise the curve of the added spectrum is enough.
            const Achsdata old = plot.Achsen;
            displayTypesFromSpectrum(plot.Achsen, *plot.Spektren.back());
            if (old.XTyp != plot.Achsen.XTyp || old.YTyp != plot.Achsen.YTyp)
                plot.ReCalcPlotSpectra();
            else
                plot.CalcPlotKurve(static_cast<int>(plot.Spektren.size()) - 1);
        }
    } else {
        hideReference(row);
    }
    finishPlot(plot);
}

// ---- search grid -------------------------------------------------------------------------

void TFrameIdentity::writeSearchRow(int row, const TSearchDefinition& d)
{
    platform::StringGrid& g = *asgSearchDefGrid;
    g.setCell(searchcol::Name, row, qs(d.Name));
    g.setCell(searchcol::Type, row, textOf(SearchTypeTexts, d.SearchType));
    // The numbers are written as text here and read back by cellFloat when the database is saved.
    const QString v1 = qs(FloatToStr(d.xarea_1)), v2 = qs(FloatToStr(d.xarea_2)), v3 = qs(FloatToStr(d.xarea_3)),
                  v4 = qs(FloatToStr(d.xarea_4));
    QStringList values;
    // The numbers must stand in places 0, 2, 4 and 6, since SaveDatabase reads them from the
    // columns Value1 to Value4. A range from 400 to 800 appears as "400", "to", "800" and four
    // times "--".
    switch (d.xarea_Type) {
    case xareatype::Range: values = {v1, "to", v2, "--", "--", "--", "--"}; break;
    case xareatype::TwoRanges: values = {v1, "to", v2, "and", v3, "to", v4}; break;
    case xareatype::Position: values = {v1, "±", v2, "--", "--", "--", "--"}; break;
    case xareatype::TwoPositions: values = {v1, "±", v2, "and", v3, "±", v4}; break;
    default: values = {"--", "--", "--", "--", "--", "--", "--"}; break;
    }
    // A type outside 0 to 3 is shown as the whole spectrum, which agrees with the dashes of the
    // default case above.
    g.setCell(searchcol::XArea, row,
              textOf(XAreaTypeTexts, d.xarea_Type >= 0 && d.xarea_Type <= 3 ? d.xarea_Type : xareatype::WholeSpectrum));
    for (int k = 0; k < 7; ++k)
        g.setCell(searchcol::Value1 + k, row, values[k]);
    g.setCell(searchcol::Unit, row, unitText(d.xarea_xtype));
    g.setCell(searchcol::SpecType, row, textOf(SpecTypeTexts, d.SpecType));
    g.setCell(searchcol::Impact, row, QString::number(d.Impact));
    g.addProgress(searchcol::Impact, row, barGreen(), "%d");
    const int n = SpecDB->DescriptorCount();
    for (int k = 0; k < n; ++k) {
        const auto& values = SpecDB->Descriptor(k)->values;
        // A definition with fewer values than there are descriptors gets -1 for the missing ones,
        // and these cells then show the text for all values.
        const int v = k < static_cast<int>(d.SearchDescriptorValues.size())
                          ? d.SearchDescriptorValues[static_cast<std::size_t>(k)]
                          : -1;
        g.setCell(SearchGridNonDescriptorColumns + k, row,
                  v >= 0 && v < static_cast<int>(values.size()) ? qs(values[static_cast<std::size_t>(v)])
                                                                : QString(AllValuesText));
    }
}

void TFrameIdentity::AddSearchesToGrid()
{
    setActivePage(SearchDefinitionPage);
    platform::StringGrid& g = *asgSearchDefGrid;
    // With 3 definitions the grid keeps its 11 rows. With 12 it grows to 14, which are the header,
    // the definitions and one spare row.
    const int n = SpecDB->SearchesCount();
    g.beginUpdate();
    // A spare empty row below the definitions for the next one.
    g.setRowCount(std::max(g.rowCount(), n + 2));
    for (int i = 0; i < n; ++i)
        writeSearchRow(i + 1, *SpecDB->Search(i));
    g.endUpdate();
    g.fitColumnsToContents();
}

void TFrameIdentity::asgSearchDefGridCheckBoxClick(int col, int row, bool state)
{
    // Just the box in the header acts here: it groups the definitions by their search name or
    // dissolves the groups.
    if (col != searchcol::Group || row != 0)
        return;
    if (state)
        asgSearchDefGrid->groupColumn(searchcol::Name);
    else
        asgSearchDefGrid->ungroup();
}

void TFrameIdentity::asgSearchDefGridComboChange(int col, int row, const QString& text)
{
    if (col != searchcol::XArea)
        return;
    // The seven cells beside the range are overwritten, so numbers typed for the former range type
    // are lost when another one is chosen.
    const QStringList placeholders = xAreaPlaceholders(text);
    for (int k = 0; k < placeholders.size(); ++k)
        asgSearchDefGrid->setCell(searchcol::Value1 + k, row, placeholders[k]);
}

void TFrameIdentity::asgSearchDefGridComboDropDown(int col, int row)
{
    platform::StringGrid& g = *asgSearchDefGrid;
    // Opening the type list of a fresh row gives it the full weight of 100. An impact already
    // entered is kept.
    if (col == searchcol::Type && g.cell(searchcol::Impact, row).isEmpty()) {
        g.setCell(searchcol::Impact, row, "100");
        g.addProgress(searchcol::Impact, row, barGreen(), "%d");
    }
    // Opening any list in a nameless row gives it a name, such as "Search3" in row 3. Without one,
    // SaveDatabase would skip the row.
    if (g.cell(searchcol::Name, row).isEmpty())
        g.setCell(searchcol::Name, row, "Search" + QString::number(row));
}

// ---- opening and saving ----------------------------------------------------------------

void TFrameIdentity::OpenDatabase(const std::string& structureFile)
{
    // The loaded samples go over to the new database, with their results.
    std::vector<std::unique_ptr<TSampleEntry>> samples;
    if (SpecDB) {
        // The samples must be taken out before the reset, which deletes whatever the old database
        // still owns.
        samples = SpecDB->TakeSamples();
        SpecDB.reset();
        platform::StringGrid& d = *sgDescriptorGrid;
        // Clearing starts at column 2, since column 1 holds the method descriptor. That column is
        // overwritten below if the file brings descriptors.
        for (int r = 0; r < d.rowCount(); ++r)
            for (int c = 2; c < d.colCount(); ++c)
                d.setCell(c, r, {});
        asgRefspectraGrid->setRowCount(1);
        asgRefspectraGrid->setCheckBoxState(refcol::Show, 0, false);
        asgSearchDefGrid->clearRows(1);
        clearReferencePlot();
    }
    newDatabase();
    for (auto& s : samples)
        SpecDB->AddSample(std::move(s));

    // A reader's error ends the reading; the grids show what was read, then it goes on,
    // naming the file.
    std::exception_ptr failure;
    // Runs one reading step and keeps its first failure instead of passing it on. After a failure
    // further steps are refused. The result is true just when the reader itself returned true, and
    // an Error gets the file's name in front of its message.
    const auto attempt = [&failure](const std::string& file, const std::function<bool()>& read) {
        if (failure)
            return false;
        try {
            return read();
        } catch (const Error& e) {
            failure = std::make_exception_ptr(Error(file + ":\n" + e.what()));
        } catch (...) {
            failure = std::current_exception();
        }
        return false;
    };
    TSpectralDataBase& db = *SpecDB;
    const bool structure = attempt(structureFile, [&] { return db.OpenStructureFromFile(structureFile); });

    setActivePage(StructurePage);
    aeDataBaseName->setText(db.DataBaseName().empty() ? QString("undefined") : qs(db.DataBaseName()));
    mDatabaseDescription->setPlainText(qs(db.DatabaseDescription()));
    adeDataBaseDefinition->setText(qs(std::filesystem::path(structureFile).parent_path().string()));
    // This also triggers adeDataBaseContentChange, which sets the same folder again if it exists.
    adeDataBaseContent->setText(qs(db.DataPathRoot()));

    platform::StringGrid& d = *sgDescriptorGrid;
    const int n = db.DescriptorCount();
    // The grid is widened if needed but not narrowed, so free columns for further descriptors
    // remain.
    d.setColCount(std::max(d.colCount(), n + 1));
    for (int i = 0; i < n; ++i) {
        const TDescriptor& desc = *db.Descriptor(i);
        // One row for the name and one for each value. A descriptor with 25 values needs 26 rows,
        // so a grid of 20 gets the new rows 20 to 25 with their labels.
        const int rows = static_cast<int>(desc.values.size()) + 1;
        if (rows > d.rowCount()) {
            const int old = d.rowCount();
            d.setRowCount(rows);
            for (int r = old; r < rows; ++r)
                d.setCell(0, r, QString("value %1:").arg(r));
        }
        // Runs to the end of the column, so that cells below the last value are emptied of what
        // stood there before.
        for (int r = 0; r < d.rowCount(); ++r)
            d.setCell(i + 1, r, r == 0 ? qs(desc.name) : r < rows ? qs(desc.values[static_cast<std::size_t>(r - 1)]) : QString());
    }

    const CompanionNames names = companionNames(structureFile, true);
    // The columns must exist before AddRefEntriesToGrid writes the descriptor values into them.
    SetRefGridDescriptorColumns();
    // Anything by the companion's name is read: one that cannot be (a folder, a broken
    // link, no permission) is told, not taken for a database without references.
    const auto present = [](const std::string& file) {
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::symlink_status(file, ec));
    };
    // The references are read just when the structure was, as their values are indexes into its
    // descriptors. The grid is filled even if the reading breaks off, so the entries read up to
    // then are visible.
    if (structure && present(names.references)) {
        attempt(names.references, [&] { return db.OpenRefsFromFile(names.references); });
        AddRefEntriesToGrid();
    }
    SetSearchGridDescriptorColumns();
    // Nothing further is read after a failure with the references, and the sample folder and the
    // search rows are then left alone too.
    if (structure && !failure && present(names.searches)) {
        attempt(names.searches, [&] { return db.OpenSearchesFromFile(names.searches); });
        adeSampleFilesDirectory->setText(qs(db.SamplePathRoot()));
        AddSearchesToGrid();
    }
    SetSampleGridDescriptorColumns();
    // Thrown as the very last step, when the pages and grids already agree with the new database.
    if (failure)
        std::rethrow_exception(failure);
}

void TFrameIdentity::OpenSearchDefinition(const std::string& fileName)
{
    // A missing file is passed over without a message and changes nothing.
    if (!fileExists(fileName))
        return;
    if (!SpecDB)
        newDatabase();
    std::exception_ptr failure;
    try {
        // An Error is held back until the folder and the grid show what was read, and then goes on
        // with the file's name. Other exceptions leave at once.
        SpecDB->OpenSearchesFromFile(fileName);
    } catch (const Error& e) {
        failure = std::make_exception_ptr(Error(fileName + ":\n" + e.what()));
    }
    adeSampleFilesDirectory->setText(qs(SpecDB->SamplePathRoot()));
    AddSearchesToGrid();
    if (failure)
        std::rethrow_exception(failure);
}

void TFrameIdentity::SaveDatabase(const std::string& structureFile)
{
    if (!SpecDB)
        newDatabase();
    TSpectralDataBase& db = *SpecDB;
    // An empty field leaves the name the database already has.
    if (!aeDataBaseName->text().isEmpty())
        db.setDataBaseName(ss(aeDataBaseName->text()));
    const QString description = mDatabaseDescription->toPlainText();
    // The placeholder set by InitialConfigure is a prompt and not a description, so it is not
    // stored. An empty field leaves the stored text as it is.
    if (!description.isEmpty() && description != DescriptionPlaceholder)
        db.setDatabaseDescription(ss(description));
    db.setDataPathRoot(ss(adeDataBaseContent->text()));

    // The old descriptors go first, since ReadDescriptorsFromGrid appends. The columns of the
    // other grids are then fitted to the new number, on which the reading of their cells below
    // depends.
    db.RemoveDescriptors();
    ReadDescriptorsFromGrid();
    SetRefGridDescriptorColumns();
    SetSearchGridDescriptorColumns();
    SetSampleGridDescriptorColumns();
    const int n = db.DescriptorCount();

    // The definitions first: a cell that cannot be read stops the save before anything of
    // the database changed further or any file is written.
    const platform::StringGrid& s = *asgSearchDefGrid;
    // Collected apart from the database and handed over further down, once every row has been read
    // without an error.
    std::vector<std::unique_ptr<TSearchDefinition>> definitions;
    for (int row = 1; row < s.rowCount(); ++row) {
        const QString name = s.cell(searchcol::Name, row);
        if (name.isEmpty())
            continue;
        auto d = std::make_unique<TSearchDefinition>();
        d->Name = ss(name);
        // A row whose type was never chosen compares the spectra as a whole.
        d->SearchType = std::max(indexOfText(SearchTypeTexts, s.cell(searchcol::Type, row)), 0);
        d->xarea_Type = xAreaType(s.cell(searchcol::XArea, row));
        const auto value = [&](int col) { return cellFloat(s.cell(col, row)); };
        switch (d->xarea_Type) {
        // Just the cells that the range type uses are read. The others hold "--" or placeholder
        // words, which cellFloat would refuse.
        case xareatype::Range:
        case xareatype::Position:
            d->xarea_1 = value(searchcol::Value1);
            d->xarea_2 = value(searchcol::Value2);
            break;
        case xareatype::TwoRanges:
        case xareatype::TwoPositions:
            d->xarea_1 = value(searchcol::Value1);
            d->xarea_2 = value(searchcol::Value2);
            d->xarea_3 = value(searchcol::Value3);
            d->xarea_4 = value(searchcol::Value4);
            break;
        default: break;
        }
        d->xarea_xtype = unitCode(s.cell(searchcol::Unit, row));
        d->SpecType = std::max(indexOfText(SpecTypeTexts, s.cell(searchcol::SpecType, row)), 0);
        // An impact never set is the full weight; the grid's spin box keeps it within 1..100.
        const QString impact = s.cell(searchcol::Impact, row).trimmed();
        if (impact.isEmpty()) {
            d->Impact = 100;
        } else {
            const std::optional<int> v = tryStrToInt(ss(impact));
            if (!v)
                throw ConvertError::notAnInteger(ss(impact));
            // Typed numbers may lie outside the spin box's limits: 250 is saved as 100 and 0 as 1.
            // Text that is not a whole number was refused above.
            d->Impact = std::clamp(*v, 1, 100);
        }
        // -1 stands for all values of a descriptor, and the cells below replace it just where a
        // value was chosen.
        d->SearchDescriptorValues.assign(static_cast<std::size_t>(n), -1);
        for (int k = 0; k < n; ++k) {
            const QString text = s.cell(SearchGridNonDescriptorColumns + k, row);
            if (!text.isEmpty() && text != AllValuesText)
                d->SearchDescriptorValues[static_cast<std::size_t>(k)] = indexOfText(db.Descriptor(k)->values, text);
        }
        definitions.push_back(std::move(d));
    }

    // Entries: every row of the grid, filtered out or not; an entry without a row was deleted.
    const platform::StringGrid& r = *asgRefspectraGrid;
    // Maps each ID to its row, so that an entry finds its cells whatever the order of the rows.
    // Rows without a readable ID are left out, and of two rows with the same ID the later one
    // counts.
    std::map<std::int32_t, int> rowOfID;
    for (int row = 1; row < r.rowCount(); ++row) {
        bool ok = false;
        const int id = r.cell(refcol::ID, row).toInt(&ok);
        if (ok)
            rowOfID[id] = row;
    }
    // Runs from the end, because removing an entry shifts the ones behind it.
    for (int i = db.EntryCount() - 1; i >= 0; --i) {
        TRefEntry& e = *db.Entry(i);
        const auto it = rowOfID.find(e.db_ID);
        if (it == rowOfID.end()) {
            db.RemoveRefEntry(i);
            continue;
        }
        e.RefID = ss(r.cell(refcol::RefID, it->second));
        // Makes room for descriptors added since the entry was made, before the loop writes to
        // each of the n places.
        if (static_cast<int>(e.DescriptorValues.size()) < n)
            e.DescriptorValues.resize(static_cast<std::size_t>(n), -1);
        // The indexes are looked up again from the texts, since the value lists may have been
        // edited. If "A, B, C" became "B, C", a cell with "C" changes from index 2 to 1.
        for (int k = 0; k < n; ++k)
            e.DescriptorValues[static_cast<std::size_t>(k)] =
                indexOfText(db.Descriptor(k)->values, r.cell(RefGridNonDescriptorColumns + k, it->second));
    }

    db.setSamplePathRoot(ss(adeSampleFilesDirectory->text()));
    // The old definitions are removed from the last to the first, and the ones read from the grid
    // take their place.
    while (db.SearchesCount() > 0)
        db.RemoveSearches(db.SearchesCount() - 1);
    for (auto& d : definitions)
        db.AddSearch(std::move(d));

    // All three files are made before the first is written.
    const CompanionNames names = companionNames(structureFile, false);
    const std::vector<std::uint8_t> structure = db.encodeStructure(), references = db.encodeRefs(),
                                    searches = db.encodeSearches();
    // The three files belong together: each is written beside its target first, and only
    // when all three are complete do they replace the old ones. A failure leaves every old
    // file as it was and says which file failed.
    try {
        std::vector<std::unique_ptr<AtomicFileWriter>> files;
        // The pairs hold pointers, so the encoded contents are not copied for the loop.
        for (const auto& [name, bytes] : {std::pair{&structureFile, &structure}, std::pair{&names.references, &references},
                                          std::pair{&names.searches, &searches}}) {
            files.push_back(std::make_unique<AtomicFileWriter>(*name));
            files.back()->write(*bytes);
        }
        // This second loop starts when all three writers hold their full contents. A failed write
        // in the first loop leaves by the exception and no file is replaced.
        for (const auto& f : files)
            f->commit();
    } catch (const Error& e) {
        // The message says that the database was not saved and then gives the cause. Errors from
        // reading the grid arise before this block and reach the caller without that text.
        throw Error(DatabaseNotSavedText + std::string(e.what()));
    }
}

} // namespace ardeno
