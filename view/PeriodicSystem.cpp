/*
 * Shows the periodic table as a grid in which the user switches elements on and off, and writes
 * the choice to the shared element filter that the custom peak labels are checked against. The
 * elements on offer are taken from the custom peak list when the window is built; each show fills
 * the grid from the symbol table and the filter. While the window is open the choice lives in the
 * grid as a bold font, and a click rebuilds the filter from it before the callback runs.
 */
#include "view/PeriodicSystem.h"

#include "core/CoreSettings.h"
#include "core/Statistics.h"

#include <QHeaderView>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ardeno {

namespace {

const QColor kElementBackground(0xE9, 0xE8, 0xE9);
const QColor kChosenBackground(0xC0, 0xC0, 0xC0);

// The QPointer becomes null by itself when the window is deleted, so no code has to clear it.
QPointer<TPSEDia>& openInstance()
{
    static QPointer<TPSEDia> dia;
    return dia;
}

bool isElementCell(const QString& text)
{
    return !text.isEmpty() && !text.contains('*');
}

} // namespace

const PeriodicTable& periodicTableSymbols()
{
    static const PeriodicTable table{{
        {"H", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "He"},
        {"Li", "Be", "", "", "", "", "", "", "", "", "", "", "B", "C", "N", "O", "F", "Ne"},
        {"Na", "Mg", "", "", "", "", "", "", "", "", "", "", "Al", "Si", "P", "S", "Cl", "Ar"},
        {"K", "Ca", "Sc", "Ti", "V", "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr"},
        {"Rb", "Sr", "Y", "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I", "Xe"},
        {"Cs", "Ba", "*", "Hf", "Ta", "W", "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn"},
        {"Fr", "Ra", "**", "Rf", "Db", "Sg", "Bh", "Hs", "Mt", "Ds", "Rg", "Uub", "Uut", "Uuq", "Uup", "Uuh", "Uus",
         "Uuo"},
        {"", "*", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", ""},
        {"", "**", "Ac", "Th", "Pa", "U", "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", ""},
    }};
    return table;
}

TPSEDia::TPSEDia(QWidget* parent) : QDialog(parent)
{
    setObjectName("PSEDia");
    setWindowTitle("Select elements from periodic table");
    // Closing deletes the window, which empties the pointer in openInstance and, through the
    // destructor, resets the active flag.
    setAttribute(Qt::WA_DeleteOnClose);
    AdvStringGrid1 = new QTableWidget(this);
    AdvStringGrid1->setObjectName("AdvStringGrid1");
    AdvStringGrid1->horizontalHeader()->hide();
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    AdvStringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(AdvStringGrid1);
    // The handler works on the whole selection, so the clicked item is not passed on.
    connect(AdvStringGrid1, &QTableWidget::itemClicked, this, [this] { gridClicked(); });

    // Read once: a custom list loaded while the window is open does not change the elements on
    // offer. A label "Fe II" adds "Fe".
    for (const TCustomPeak& peak : customPeakList())
        AvailableElements.insert(peak.plabel.substr(0, peak.plabel.find(' ')));
    coreSettings().PeriodicSystemDiaActive = true;
}

TPSEDia::~TPSEDia()
{
    coreSettings().PeriodicSystemDiaActive = false;
}

TPSEDia* TPSEDia::instance()
{
    return openInstance().data();
}

TPSEDia* TPSEDia::showInstance(QWidget* parent, std::function<void()> onFilterChanged)
{
    QPointer<TPSEDia>& dia = openInstance();
    // For a window that is already open the parent is not used, but the callback is replaced.
    if (!dia)
        dia = new TPSEDia(parent);
    dia->onFilterChanged = std::move(onFilterChanged);
    dia->resize(483, 275);
    dia->show();
    return dia.data();
}

// All cells are made anew at every show. The choice survives because it is read back from the
// filter.
void TPSEDia::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    AdvStringGrid1->setStyleSheet("QTableWidget { gridline-color: white; }");
    AdvStringGrid1->setColumnCount(18);
    AdvStringGrid1->setRowCount(9);
    auto& filter = elementFilter();
    // Without a filter all elements on offer start as chosen. The set iterates in ascending order,
    // which the binary search below needs.
    if (!filter)
        filter.emplace(AvailableElements.begin(), AvailableElements.end());
    const PeriodicTable& table = periodicTableSymbols();
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 18; ++c) {
            const QString symbol = QString::fromLatin1(table[r][c]);
            auto* item = new QTableWidgetItem(symbol);
            item->setTextAlignment(Qt::AlignCenter);
            if (isElementCell(symbol)) {
                const bool available = AvailableElements.count(table[r][c]) > 0;
                item->setBackground(kElementBackground);
                // Black text marks what can be chosen, white text what gridClicked skips.
                item->setForeground(available ? QColor(Qt::black) : QColor(Qt::white));
            } else {
                item->setBackground(QColor(Qt::white));
            }
            // The item must be in the grid before setChosen, which looks it up there by row and
            // column.
            AdvStringGrid1->setItem(r, c, item);
            // An element that the filter holds but the custom list lacks stays unmarked, so the
            // next click drops it from the filter.
            if (isElementCell(symbol) && AvailableElements.count(table[r][c]) > 0 &&
                std::binary_search(filter->begin(), filter->end(), std::string(table[r][c])))
                setChosen(r, c, true);
        }
    }
}

// The bold font is the only record of the choice, so setting a cell bold for another reason would
// put its text into the filter.
bool TPSEDia::isChosen(int row, int col) const
{
    const QTableWidgetItem* item = AdvStringGrid1->item(row, col);
    return item != nullptr && item->font().bold();
}

void TPSEDia::setChosen(int row, int col, bool chosen)
{
    QTableWidgetItem* item = AdvStringGrid1->item(row, col);
    QFont f = item->font();
    f.setBold(chosen);
    item->setFont(f);
    item->setBackground(chosen ? kChosenBackground : kElementBackground);
}

void TPSEDia::gridClicked()
{
    for (QTableWidgetItem* item : AdvStringGrid1->selectedItems()) {
        const std::string symbol = item->text().toStdString();
        if (!isElementCell(item->text()) || AvailableElements.count(symbol) == 0)
            continue;
        setChosen(item->row(), item->column(), !isChosen(item->row(), item->column()));
    }
    // Otherwise a click that extends the selection would toggle the earlier cells again.
    AdvStringGrid1->clearSelection();
    std::vector<std::string> chosen;
    for (int r = 0; r < AdvStringGrid1->rowCount(); ++r)
        for (int c = 0; c < AdvStringGrid1->columnCount(); ++c)
            if (isChosen(r, c))
                chosen.push_back(AdvStringGrid1->item(r, c)->text().toStdString());
    // CreateCustomPeakLabel and showEvent search the filter by halving, so it has to be sorted.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    // With no cell chosen the filter is an empty list, not without a value: the peak labels then
    // pass unfiltered, and the next show does not choose all elements again.
    elementFilter() = std::move(chosen);
    if (onFilterChanged)
        onFilterChanged();
}

} // namespace ardeno
