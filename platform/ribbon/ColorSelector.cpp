/*
 * Gives a tool button a colour: its icon is a swatch of that colour, and its menu offers a grid of
 * standard colours and an entry that opens the colour dialog. Both ways of picking meet in
 * selectColor, which stores and draws the colour through setColor and then emits colorSelected.
 * setColor on its own stays silent, so a state can be copied into the button without being taken
 * for a choice.
 */
#include "platform/ribbon/ColorSelector.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWidgetAction>

namespace ardeno::platform {

namespace {
constexpr int Columns = 8;

QIcon swatch(const QColor& c, int size)
{
    QPixmap pm(size, size);
    pm.fill(c);
    QPainter p(&pm);
    // The grey frame keeps a white swatch visible on a light button. With a one-pixel pen drawRect
    // reaches one pixel past the width it is given, hence size - 1: a swatch of 14 is framed on
    // pixels 0 to 13.
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(0, 0, size - 1, size - 1);
    return QIcon(pm);
}
} // namespace

const QList<QColor>& ColorSelector::standardColors()
{
    static const QList<QColor> colours = [] {
        QList<QColor> c;
        for (unsigned rgb : {0x000000u, 0x404040u, 0x808080u, 0xA0A0A4u, 0xC0C0C0u, 0xE0E0E0u, 0xF0F0F0u, 0xFFFFFFu,
                             0x800000u, 0xFF0000u, 0xFF8000u, 0xFFFF00u, 0x80FF00u, 0x00FF00u, 0x008000u, 0x008080u,
                             0x00FFFFu, 0x0080FFu, 0x0000FFu, 0x000080u, 0x8000FFu, 0xFF00FFu, 0x800080u, 0x804000u,
                             0x333333u, 0x444444u, 0x666666u, 0x999999u, 0x1E90FFu, 0x6D1212u, 0xDB7D15u, 0x2B579Au})
            c.append(QColor::fromRgb(rgb));
        return c;
    }();
    return colours;
}

ColorSelector::ColorSelector(const QString& name, const QString& caption, QWidget* parent) : QToolButton(parent)
{
    setObjectName(name);
    setText(caption);
    setToolTip(caption.isEmpty() ? QStringLiteral("Select colour") : caption);
    setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    menu_ = new QMenu(this);
    menu_->setObjectName(name + "Menu");
    auto* grid = new QWidget(menu_);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    const QList<QColor>& colours = standardColors();
    for (int i = 0; i < colours.size(); ++i) {
        auto* b = new QToolButton(grid);
        const QColor c = colours[i];
        b->setObjectName(name + "Color" + QString::number(i));
        b->setIcon(swatch(c, 14));
        b->setAutoRaise(true);
        b->setToolTip(c.name().toUpper());
        // A plain button inside a menu does not close it when clicked, so the menu is closed here,
        // before colorSelected reaches its receivers.
        connect(b, &QToolButton::clicked, this, [this, c] {
            menu_->close();
            selectColor(c);
        });
        layout->addWidget(b, i / Columns, i % Columns);
    }
    auto* gridAction = new QWidgetAction(menu_);
    gridAction->setDefaultWidget(grid);
    menu_->addAction(gridAction);
    menu_->addSeparator();
    QAction* more = menu_->addAction(QStringLiteral("More Colors..."));
    more->setObjectName(name + "More");
    connect(more, &QAction::triggered, this, [this] {
        const QColor c = QColorDialog::getColor(color_, window());
        // A cancelled dialog returns an invalid colour; the selection then stays and nothing is
        // emitted.
        if (c.isValid())
            selectColor(c);
    });
    setMenu(menu_);
    updateSwatch();
}

void ColorSelector::setColor(const QColor& color)
{
    color_ = color;
    updateSwatch();
}

void ColorSelector::selectColor(const QColor& color)
{
    setColor(color);
    emit colorSelected(color_);
}

void ColorSelector::updateSwatch()
{
    setIcon(swatch(isEnabled() ? color_ : color_.lighter(130), 16));
}

} // namespace ardeno::platform
