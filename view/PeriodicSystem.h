#pragma once
// TPSEDia, "Select elements from periodic table": the user chooses the elements whose lines
// the custom peak labels may use. Only elements that occur in the current custom label list
// can be chosen; the choice is the program-wide element filter (core/Statistics.h).

#include <QDialog>

#include <array>
#include <functional>
#include <set>
#include <string>

class QTableWidget;

namespace ardeno {

// The 9 x 18 table of symbols: the periods, then the lanthanides and actinides; "*" and "**"
// mark where those two rows belong.
using PeriodicTable = std::array<std::array<const char*, 18>, 9>;
const PeriodicTable& periodicTableSymbols();

class TPSEDia : public QDialog {
    Q_OBJECT
public:
    explicit TPSEDia(QWidget* parent = nullptr);
    ~TPSEDia() override;

    QTableWidget* AdvStringGrid1 = nullptr;
    // Symbols that begin a label of the custom label list (text up to the first blank).
    std::set<std::string> AvailableElements;

    // Called after the element filter changed (the main window recomputes the peak labels).
    std::function<void()> onFilterChanged;

    // The one open instance (null when closed); shows it non-modally, 483 x 275.
    static TPSEDia* instance();
    static TPSEDia* showInstance(QWidget* parent, std::function<void()> onFilterChanged);

    // Toggles the chosen state of the selected cells that hold an available element, then
    // rebuilds the element filter from all chosen cells.
    void gridClicked();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool isChosen(int row, int col) const;
    void setChosen(int row, int col, bool chosen);
};

} // namespace ardeno
