#include "platform/ribbon/StatusBar.h"

#include <QLabel>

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
    if (width > 0) {
        label->setMinimumWidth(width);
        addWidget(label, 0);
    } else {
        addWidget(label, 1);
    }
    panels_.append(label);
    return index;
}

void PanelStatusBar::setPanelText(int index, const QString& text)
{
    if (QLabel* p = panel(index))
        p->setText(text);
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

} // namespace ardeno::platform
