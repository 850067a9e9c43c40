#pragma once
// The tool bar above a view's chart: a dock panel holding a tool bar with the three zoom
// direction buttons (one of them down) and the zoom history button. Views add their own
// buttons behind them.

#include <QToolButton>

class QToolBar;
class QWidget;

namespace ardeno {

struct ViewToolBar {
    QWidget* dock = nullptr;
    QToolBar* bar = nullptr;
    QToolButton* zoomBoth = nullptr;
    QToolButton* zoomHoriz = nullptr;
    QToolButton* zoomVert = nullptr;
    QToolButton* zoomHistory = nullptr;
    // A further button, named and captioned.
    QToolButton* addButton(const char* name, const char* text, bool checkable) const;
};

// The dock panel (named dockName) and its tool bar "AdvToolBar1", owned by parent.
ViewToolBar createViewToolBar(QWidget* parent, const char* dockName);

} // namespace ardeno
