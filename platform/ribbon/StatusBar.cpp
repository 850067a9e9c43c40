/*
 * Keeps a row of status panels, each made of a text label and a progress bar of which one is shown
 * at a time. The two lists grow together in addPanel, so one index finds both widgets. The other
 * methods check the index through panel() before they touch the bar.
 */
#include "platform/ribbon/StatusBar.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace ardeno::platform {

PanelStatusBar::PanelStatusBar(const QString& name, QWidget* parent) : QStatusBar(parent)
{
    setObjectName(name);
    setSizeGripEnabled(false);
    setProperty("ribbonRole", QStringLiteral("statusBar"));
}

int PanelStatusBar::addPanel(int width, const QString& text)
{
    auto* label = new QLabel(text, this);
    const int index = int(panels_.size());
    label->setObjectName(objectName() + "Panel" + QString::number(index));
    label->setProperty("ribbonRole", QStringLiteral("statusPanel"));
    label->setTextFormat(Qt::PlainText);
    // A positive width is a minimum with no stretch; otherwise the panel gets stretch 1 and shares
    // the spare room with other such panels.
    if (width > 0) {
        label->setMinimumWidth(width);
        addWidget(label, 0);
    } else {
        addWidget(label, 1);
    }
    panels_.append(label);
    // The panel's progress style: a bar beside the label, shown instead of it.
    auto* bar = new QProgressBar(this);
    bar->setObjectName(objectName() + "Progress" + QString::number(index));
    bar->setRange(0, progressMaximum());
    bar->setValue(0);
    bar->setTextVisible(true);
    bar->setMinimumWidth(label->minimumWidth());
    // Hidden before it is added, because a status bar shows the widgets it is given unless they
    // were hidden explicitly.
    bar->hide();
    if (width > 0)
        addWidget(bar, 0);
    else
        addWidget(bar, 1);
    bars_.append(bar);
    return index;
}

void PanelStatusBar::setPanelText(int index, const QString& text)
{
    if (QLabel* p = panel(index)) {
        p->setText(text);
        // An empty text puts the percentage back on the bar: position 40 reads "40%".
        bars_[index]->setFormat(text.isEmpty() ? QStringLiteral("%p%") : QString(text).replace('%', "%%"));
    }
}

QString PanelStatusBar::panelText(int index) const
{
    const QLabel* p = panel(index);
    return p ? p->text() : QString();
}

QLabel* PanelStatusBar::panel(int index) const
{
    return index >= 0 && index < panels_.size() ? panels_[index] : nullptr;
}

void PanelStatusBar::setPanelProgressStyle(int index, bool progress)
{
    QLabel* p = panel(index);
    if (!p)
        return;
    QProgressBar* bar = bars_[index];
    if (progress) {
        p->hide();
        bar->show();
    } else {
        bar->hide();
        p->show();
    }
}

bool PanelStatusBar::isPanelProgressStyle(int index) const
{
    // Asks for the explicit hidden flag rather than visibility, so the answer also holds while the
    // window itself is not shown.
    return panel(index) && !bars_[index]->isHidden();
}

// Clamped because a progress bar ignores values outside its range: 130 becomes 100 and -5 becomes
// 0 instead of leaving the old position.
void PanelStatusBar::setPanelProgress(int index, int position)
{
    if (panel(index))
        bars_[index]->setValue(std::clamp(position, 0, progressMaximum()));
}

int PanelStatusBar::panelProgress(int index) const
{
    return panel(index) ? bars_[index]->value() : 0;
}

} // namespace ardeno::platform
