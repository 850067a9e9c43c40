/*
 * Builds a dock panel around one tool bar and fills it with buttons. The returned struct only
 * carries pointers: Qt's parent chain owns the widgets, so they die with the parent, and a null
 * parent leaves the dock to the caller.
 */
#include "view/ViewToolBar.h"

#include <QToolBar>
#include <QVBoxLayout>

namespace ardeno {

// Needs bar to be set, since the button is created as its child.
QToolButton* ViewToolBar::addButton(const char* name, const char* text, bool checkable) const
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromUtf8(text));
    b->setCheckable(checkable);
    bar->addWidget(b);
    return b;
}

ViewToolBar createViewToolBar(QWidget* parent, const char* dockName)
{
    ViewToolBar t;
    t.dock = new QWidget(parent);
    t.dock->setObjectName(QString::fromLatin1(dockName));
    auto* dockLayout = new QVBoxLayout(t.dock);
    dockLayout->setContentsMargins(0, 0, 0, 0);
    t.bar = new QToolBar(t.dock);
    t.bar->setObjectName(QStringLiteral("AdvToolBar1"));
    dockLayout->addWidget(t.bar);
    t.zoomBoth = t.addButton("agbZoomBoth", "Zoom both directions", true);
    t.zoomHoriz = t.addButton("agbZoomHoriz", "Zoom Horizontal", true);
    t.zoomVert = t.addButton("agbZoomVert", "Zoom Vertical", true);
    // Auto-exclusion acts among siblings that have it set, so zoomHistory toggles independently.
    // None of the three starts checked here.
    for (QToolButton* b : {t.zoomBoth, t.zoomHoriz, t.zoomVert})
        b->setAutoExclusive(true);
    // The catalogue command each button performs (developer tools list the button as its way in).
    t.zoomBoth->setProperty("command", QStringLiteral("ActionZoomBoth"));
    t.zoomHoriz->setProperty("command", QStringLiteral("ActionZoomHoriz"));
    t.zoomVert->setProperty("command", QStringLiteral("ActionZoomVert"));
    t.zoomHistory = t.addButton("agbZoomHistory", "Zoom History", true);
    return t;
}

} // namespace ardeno
