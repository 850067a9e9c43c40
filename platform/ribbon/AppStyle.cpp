/*
 * Gives the running application one look, built from a dark flag and an accent colour.
 * applyAppLook keeps the look in one shared static value, then sets the widget style, font
 * substitutes, palette, style sheet and icon theme from it. The palette colours what Fusion
 * paints, LookStyle redraws the check and radio indicators from the shared value at paint time,
 * and the style sheet finds ribbon widgets by their dynamic property ribbonRole. The program icon
 * is painted separately and takes nothing from the look.
 */
#include "platform/ribbon/AppStyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace ardeno::platform {

namespace {
// The one copy of the look, built with AppLook's defaults on the first call. applyAppLook writes
// it and LookStyle reads it while painting, so it must be current before widgets repaint.
AppLook& stored()
{
    static AppLook look;
    return look;
}

// setColor without a colour group writes the active, inactive and disabled groups together. The
// Disabled entries therefore have to follow the general ones of the same role, or they would be
// overwritten with the normal text colour.
QPalette makePalette(const AppLook& look)
{
    QPalette p;
    if (look.dark) {
        const QColor window(0x2B, 0x2B, 0x2B), base(0x1F, 0x1F, 0x1F), text(0xE6, 0xE6, 0xE6);
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::Base, base);
        p.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
        p.setColor(QPalette::ToolTipBase, QColor(0x3A, 0x3A, 0x3A));
        p.setColor(QPalette::ToolTipText, text);
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
        p.setColor(QPalette::ButtonText, text);
        p.setColor(QPalette::BrightText, Qt::white);
        p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
        p.setColor(QPalette::Midlight, QColor(0x44, 0x44, 0x44));
        p.setColor(QPalette::Mid, QColor(0x36, 0x36, 0x36));
        p.setColor(QPalette::Dark, QColor(0x1A, 0x1A, 0x1A));
        p.setColor(QPalette::Shadow, Qt::black);
        p.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(QPalette::Disabled, role, QColor(0x7A, 0x7A, 0x7A));
    } else {
        const QColor window(0xF3, 0xF3, 0xF3), text(0x20, 0x20, 0x20);
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::AlternateBase, QColor(0xF7, 0xF7, 0xF7));
        p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xF0));
        p.setColor(QPalette::ToolTipText, text);
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::Button, QColor(0xFA, 0xFA, 0xFA));
        p.setColor(QPalette::ButtonText, text);
        p.setColor(QPalette::BrightText, Qt::white);
        p.setColor(QPalette::Light, Qt::white);
        p.setColor(QPalette::Midlight, QColor(0xE8, 0xE8, 0xE8));
        p.setColor(QPalette::Mid, QColor(0xC8, 0xC8, 0xC8));
        p.setColor(QPalette::Dark, QColor(0xA0, 0xA0, 0xA0));
        p.setColor(QPalette::Shadow, QColor(0x60, 0x60, 0x60));
        p.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(QPalette::Disabled, role, QColor(0xA0, 0xA0, 0xA0));
    }
    p.setColor(QPalette::Highlight, look.accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    // Links are brightened on the dark look to stand out from its base: lighter(160) multiplies
    // the HSV value by 1.6, which takes the default accent from 154 to about 246 of 255.
    p.setColor(QPalette::Link, look.dark ? look.accent.lighter(160) : look.accent);
    return p;
}

// Fusion with check box and radio button indicators that stand out on the dark look: a
// light frame around a dark field and a light mark, at least 3:1 against their background.
class LookStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    // Paints three indicator elements itself, and those only on the dark look; the rest goes to
    // the wrapped style. The look is read at each call and not kept in the style object.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        const bool indicator = element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton ||
                               element == PE_IndicatorItemViewItemCheck;
        if (!stored().dark || !indicator) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const bool enabled = option->state & State_Enabled;
        const bool on = option->state & State_On;
        const bool partly = option->state & State_NoChange;
        const QColor frame = enabled ? QColor(0xB4, 0xB4, 0xB4) : QColor(0x70, 0x70, 0x70);
        const QColor mark = enabled ? QColor(0xF2, 0xF2, 0xF2) : QColor(0x90, 0x90, 0x90);
        const QColor field(0x1A, 0x1A, 0x1A);
        // The painter belongs to the caller, so restore has to put back its pen, brush and render
        // hints; returning before it would carry them into whatever is painted next.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The outline's pen is 1.5 wide and centred on the path, so it reaches 0.75 beyond r. The
        // inset keeps it inside the option's rectangle: a 16 pixel indicator gives an r of 13.
        const QRectF r = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
        painter->setPen(QPen(frame, 1.5));
        painter->setBrush(field);
        if (element == PE_IndicatorRadioButton) {
            // The circle takes the shorter side and is centred, so it stays round in a rectangle
            // that is not square. For d = 10 the dot is inset by 2.8 on each side and is 4.4 wide.
            const double d = std::min(r.width(), r.height());
            const QRectF c(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
            painter->drawEllipse(c);
            if (on) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(mark);
                painter->drawEllipse(c.adjusted(d * 0.28, d * 0.28, -d * 0.28, -d * 0.28));
            }
        } else {
            painter->drawRoundedRect(r, 2, 2);
            // The stroke grows with the box but is never thinner than 1.5: a width of 13 gives
            // 1.86, while 10 would give 1.43 and is raised.
            painter->setPen(QPen(mark, std::max(1.5, r.width() / 7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            // Tested before the checked state, so the dash wins if both flags are set.
            if (partly) {
                painter->drawLine(QPointF(r.left() + r.width() * 0.25, r.center().y()),
                                  QPointF(r.right() - r.width() * 0.25, r.center().y()));
            } else if (on) {
                QPainterPath tick;
                // The points are fractions of r, with y growing downwards: in an r of 10 by 10 the
                // tick runs from (2.2, 5.2) down to (4.2, 7.2) and up to (7.8, 2.8).
                tick.moveTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.52);
                tick.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.72);
                tick.lineTo(r.left() + r.width() * 0.78, r.top() + r.height() * 0.28);
                painter->drawPath(tick);
            }
        }
        painter->restore();
    }
};

// Each rule selects by ribbonRole, so a widget gets its surface only if it carries the matching
// value, as Backstage does with "backstage"; renaming a role means changing both sides. Where
// matching rules are equally specific the later one wins, so the order of states within a block
// matters.
QString styleSheet(const AppLook& look)
{
    // Surfaces: the caption row and tab row share one band, the ribbon page is lighter
    // (darker in the dark look), groups are separated by thin lines.
    const QString band = look.dark ? "#202020" : "#E6E6E6";
    const QString page = look.dark ? "#2E2E2E" : "#FAFAFA";
    const QString line = look.dark ? "#474747" : "#D4D4D4";
    const QString text = look.dark ? "#E6E6E6" : "#202020";
    const QString dim = look.dark ? "#A8A8A8" : "#666666";
    const QString hover = look.dark ? "#3E3E3E" : "#E2E8F0";
    const QString checked = look.dark ? "#4A4A4A" : "#D0DCEB";
    const QString work = look.dark ? "#1E1E1E" : "#FFFFFF";
    // name() gives #rrggbb without the alpha, #2b579a for the default accent, which a style sheet
    // takes as it is.
    const QString accent = look.accent.name();
    QString s;
    s += QString("QFrame[ribbonRole=\"ribbon\"] { background: %1; border: none; border-bottom: 1px solid %2; }").arg(band, line);
    s += QString("QWidget[ribbonRole=\"captionRow\"], QWidget[ribbonRole=\"tabRow\"] { background: %1; }").arg(band);
    s += QString("QLabel[ribbonRole=\"caption\"] { color: %1; font-weight: 600; }").arg(text);
    // %2 colours the text of a hovered or selected tab: a black accent falls back to the normal
    // text colour, otherwise it is white on the dark look and the accent on the light one. The
    // selected tab has the page's colour and no bottom border, so it runs into the page.
    s += QString("QFrame[ribbonRole=\"ribbon\"] QTabBar, QWidget[ribbonRole=\"pager\"] QTabBar { background: transparent; }"
                 "QFrame[ribbonRole=\"ribbon\"] QTabBar::tab { color: %1; background: transparent; border: none;"
                 " padding: 5px 14px 6px 14px; margin-right: 1px; }"
                 "QFrame[ribbonRole=\"ribbon\"] QTabBar::tab:hover { color: %2; }"
                 "QFrame[ribbonRole=\"ribbon\"] QTabBar::tab:selected { color: %2; background: %3;"
                 " border: 1px solid %4; border-bottom: none; border-top-left-radius: 3px; border-top-right-radius: 3px; }")
             .arg(dim, accent == "#000000" ? text : (look.dark ? "#FFFFFF" : accent), page, line);
    s += QString("QStackedWidget[ribbonRole=\"pages\"] { background: %1; border-top: 1px solid %2; }"
                 "QWidget[ribbonRole=\"page\"] { background: %1; }")
             .arg(page, line);
    s += QString("QFrame[ribbonRole=\"group\"] { background: transparent; border: none; border-right: 1px solid %1; }"
                 "QLabel[ribbonRole=\"groupCaption\"] { color: %2; font-size: 8pt; }"
                 "QFrame[ribbonRole=\"separator\"] { color: %1; }")
             .arg(line, dim);
    // Kept apart from s because the same rules are added again for the popup with only the role
    // exchanged; a change here reaches both. Checked follows hover, so a checked button under the
    // mouse keeps its checked background. popupMode 1 is Qt's MenuButtonPopup, whose 12px arrow
    // part is given room by the 14px of padding.
    const QString groupItems = QString("QFrame[ribbonRole=\"group\"] QToolButton { color: %1; border: 1px solid transparent; border-radius: 3px;"
                 " padding: 2px; background: transparent; }"
                 "QFrame[ribbonRole=\"group\"] QToolButton:hover { background: %2; border-color: %3; }"
                 "QFrame[ribbonRole=\"group\"] QToolButton:checked { background: %4; border-color: %5; }"
                 "QFrame[ribbonRole=\"group\"] QToolButton:pressed { background: %4; }"
                 "QFrame[ribbonRole=\"group\"] QToolButton:disabled { color: %6; }"
                 "QFrame[ribbonRole=\"group\"] QToolButton[popupMode=\"1\"] { padding-right: 14px; }"
                 "QFrame[ribbonRole=\"group\"] QToolButton::menu-button { border: none; background: transparent;"
                 " width: 12px; }"
                 "QFrame[ribbonRole=\"group\"] QLabel { color: %1; }")
             .arg(text, hover, line, checked, accent, dim);
    // A collapsed group drops its items down in a frame of the page's colours.
    s += groupItems + QString(groupItems).replace(QStringLiteral("QFrame[ribbonRole=\"group\"]"),
                                                  QStringLiteral("QFrame[ribbonRole=\"groupPopup\"]"));
    s += QString("QFrame[ribbonRole=\"groupPopup\"] { background: %1; border: 1px solid %2; }").arg(page, line);
    s += QString("QWidget[ribbonRole=\"qat\"] QToolButton { border: none; border-radius: 2px; padding: 1px; }"
                 "QWidget[ribbonRole=\"qat\"] QToolButton:hover { background: %1; }"
                 "QWidget[ribbonRole=\"qatRow\"] { background: %2; border-top: 1px solid %3; }")
             .arg(hover, page, line);
    // The selected tab shares the pager's background and is marked by an accent line on top. Hover
    // excludes it with :!selected, since this later rule would otherwise replace its background.
    s += QString("QWidget[ribbonRole=\"pager\"] { background: %1; }"
                 "QWidget[ribbonRole=\"pager\"] QTabBar::tab { color: %2; background: %3; border: 1px solid %4;"
                 " border-bottom: none; padding: 4px 10px; margin-right: 2px; border-top-left-radius: 3px;"
                 " border-top-right-radius: 3px; }"
                 "QWidget[ribbonRole=\"pager\"] QTabBar::tab:selected { color: %5; background: %1;"
                 " border-top: 2px solid %6; }"
                 "QWidget[ribbonRole=\"pager\"] QTabBar::tab:hover:!selected { background: %7; }")
             .arg(work, dim, band, line, text, accent, hover);
    s += QString("QStatusBar[ribbonRole=\"statusBar\"] { background: %1; color: white; }"
                 "QStatusBar[ribbonRole=\"statusBar\"]::item { border: none; }"
                 "QLabel[ribbonRole=\"statusPanel\"] { color: white; padding: 1px 8px;"
                 " border-right: 1px solid rgba(255,255,255,60); }")
             .arg(look.dark ? "#3A3A3A" : accent);
    s += QString("QFrame[ribbonRole=\"backstage\"] { background: %1; }").arg(work);
    return s;
}
} // namespace

// Without a QApplication only the stored value changes. appliedTo is left alone then, so a later
// call with the same look still applies it once the application exists.
void applyAppLook(const AppLook& look)
{
    static const QApplication* appliedTo = nullptr;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app && app == appliedTo && look == stored())
        return;
    // Stored before the style is set, since LookStyle reads this value when widgets repaint.
    stored() = look;
    if (!app)
        return;
    appliedTo = app;
    // The proxy takes ownership of fusion, and the application takes ownership of the proxy. If
    // Fusion can't be created the current style stays, and the palette and style sheet are still
    // applied.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(new LookStyle(fusion));
    installFontSubstitutes();
    QApplication::setPalette(makePalette(look));
    app->setStyleSheet(styleSheet(look));
    // The command icons: Breeze, in its dark variant on the dark look.
    QIcon::setThemeName(look.dark ? QStringLiteral("breeze-dark") : QStringLiteral("breeze"));
}

// An installed family keeps its own font. The font database needs a running QGuiApplication, so
// applyAppLook calls this after its check for one. Substitutes are tried in list order, DejaVu
// Sans first.
void installFontSubstitutes()
{
    static const QStringList sans = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                                     QStringLiteral("Noto Sans"), QStringLiteral("Nimbus Sans"),
                                     QStringLiteral("FreeSans")};
    for (const char* family : {"Verdana", "Tahoma", "Arial", "Segoe UI", "MS Sans Serif", "Microsoft Sans Serif"}) {
        const QString name = QString::fromLatin1(family);
        if (!QFontDatabase::hasFamily(name))
            QFont::insertSubstitutions(name, sans);
    }
}

// Returns a reference to the shared value, so a caller that keeps it sees the next look too.
// Before the first applyAppLook it holds AppLook's defaults.
const AppLook& currentAppLook()
{
    return stored();
}

// Draws each size anew instead of scaling one picture, with nearly all measures as fractions of
// the size. Pixmaps need a running QGuiApplication.
QIcon applicationIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        QPixmap pm(size, size);
        // A new pixmap's contents are undefined; clearing it keeps the corners outside the rounded
        // frame see-through.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = size;
        QPainterPath frame;
        frame.addRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s * 0.18, s * 0.18);
        QLinearGradient g(0, 0, 0, s);
        g.setColorAt(0, QColor(0x3C, 0x73, 0xC4));
        g.setColorAt(1, QColor(0x1E, 0x44, 0x80));
        p.fillPath(frame, g);
        // Two overlaid bands, as a spectrum with a shoulder.
        QPainterPath curve;
        const int steps = 48;
        for (int i = 0; i <= steps; ++i) {
            // Over 49 points, y is the sum of two Gaussian curves, peaking near 0.62 at t = 0.42
            // and near 0.30 at t = 0.68. The point spreads t over 12 to 88 percent of the width
            // and turns y upside down, as painter coordinates grow downwards: the main peak lies
            // at about (112, 112) for size 256.
            const double t = double(i) / steps;
            const double y = 0.62 * std::exp(-std::pow((t - 0.42) / 0.11, 2)) +
                             0.30 * std::exp(-std::pow((t - 0.68) / 0.08, 2));
            const QPointF pt(s * (0.12 + 0.76 * t), s * (0.82 - 0.62 * y));
            if (i == 0)
                curve.moveTo(pt);
            else
                curve.lineTo(pt);
        }
        // At least one pixel wide: size 16 would give 0.89, while 256 gives 14.2.
        p.setPen(QPen(Qt::white, std::max(1.0, s / 18), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(curve);
        // Painting ends before the pixmap is handed over, so the icon gets a finished picture.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace ardeno::platform
