/*
 * Draws and runs a horizontal slider with two data grips, two optional filter grips and a text
 * editor laid over a grip's label. Grip drags and the editor go through the setters, which clamp,
 * emit changed() and schedule a repaint; dragging the whole area writes the values directly.
 * calcLayout() turns values into pixels in Info, and painting, hit testing and opening the editor
 * call it first, so they share one geometry. FDragPos holds the drag between press and release.
 * The editor's GripPos tells whose value its text is, and dpNone there makes applying do nothing.
 */
#include "view/AwSlider.h"

#include "core/Numbers.h"
#include "platform/chart/ChartGeometry.h"

#include <QApplication>
#include <QDateTime>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ardeno {

namespace {

const QColor kAreaColour(0x00, 0x80, 0x00); // $008000

// Day numbers count from 30 December 1899, the fraction is the time of day.
const QDate kDayZero(1899, 12, 30);

// The fraction counts forward from midnight for negative values too: -1.25 is day -1 plus a
// quarter day, 29 December 1899, 06:00. A fraction that rounds up to a full 86400000 ms carries
// into the next day.
QDateTime dateTimeOf(double v)
{
    const double days = std::trunc(v);
    const double frac = std::fabs(v - days);
    const auto ms = static_cast<qint64>(std::nearbyint(frac * 86400000.0));
    return QDateTime(kDayZero.addDays(static_cast<qint64>(days)), QTime(0, 0)).addMSecs(ms);
}

// Inverse of dateTimeOf(): before day zero the time is subtracted, so 06:00 on 29 December 1899
// gives -1 - 0.25 = -1.25.
double dayNumberOf(const QDate& d, const QTime& t)
{
    const double days = static_cast<double>(kDayZero.daysTo(d));
    const double frac = t.msecsSinceStartOfDay() / 86400000.0;
    return days < 0 ? days - frac : days + frac;
}

// The first character of a locale format that is not a letter (the separator it uses).
QChar separatorOf(const QString& format, QChar fallback)
{
    for (QChar c : format)
        if (!c.isLetter() && c != '\'')
            return c;
    return fallback;
}

} // namespace

// ---- editor ------------------------------------------------------------------------------

TSliderEdit::TSliderEdit(QWidget* parent) : QLineEdit(parent)
{
    setObjectName("SliderEdit");
    setFrame(false);
    hide();
}

// QWidget::event() would use Tab to move the focus before keyPressEvent() sees it, so both Tab
// keys are passed on directly and reported as handled.
bool TSliderEdit::event(QEvent* e)
{
    // Tab keys belong to the editor: they move from grip to grip.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QLineEdit::event(e);
}

void TSliderEdit::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        // Cleared before the focus moves: setFocus() leads to focusOutEvent(), whose OnApply then
        // finds no grip, so the typed text is dropped.
        GripPos = dpNone;
        // The slider keeps the focus rather than passing it on to the next control.
        if (parentWidget())
            parentWidget()->setFocus(Qt::OtherFocusReason);
        hide();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const bool shift = e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
        // The text is applied while GripPos still names its grip; OnTab then moves the editor on
        // or closes it.
        if (OnApply)
            OnApply();
        if (OnTab)
            OnTab(shift);
        return;
    }
    default:
        break;
    }
    const QString t = e->text();
    // Only printable input is filtered, so cursor keys and clipboard shortcuts still reach
    // QLineEdit. Pasted text is not checked here but when StrToValueDef() parses it.
    if (!t.isEmpty() && t[0].isPrint()) {
        for (QChar c : t)
            if (!ValidChars.contains(c))
                return; // dropped
    }
    QLineEdit::keyPressEvent(e);
}

void TSliderEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // Losing the focus accepts the text. GripPos is cleared only after OnApply, which needs it to
    // find the setter.
    if (isVisible()) {
        if (OnApply)
            OnApply();
        GripPos = dpNone;
        hide();
    }
}

// ---- slider ------------------------------------------------------------------------------

TAwSlider::TAwSlider(QWidget* parent) : QWidget(parent)
{
    setObjectName("AwSlider");
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    resize(161, 53);
    FEditor = new TSliderEdit(this);
    FEditor->setFont(font());
    FEditor->OnApply = [this] { applyEditor(); };
    FEditor->OnTab = [this](bool shift) {
        const TDragPos from = FEditor->GripPos;
        editorTab(from, shift);
    };
    updateValidChars();
    calcScale();
}

TAwSlider::~TAwSlider() = default;

QSize TAwSlider::minimumSizeHint() const
{
    const int fh = QFontInfo(font()).pixelSize();
    return {24, 2 * (6 + fh) + 12};
}

void TAwSlider::calcScale()
{
    const double range = FMaxValue - FMinValue;
    // An empty or reversed range (one spectrum to flip through) has no scale: every grip
    // sits at the left border and the mouse gives MinValue.
    FScale = range > 0 ? static_cast<float>((width() - 2 * FBorder) / range) : 0.0;
}

void TAwSlider::changedRepaint()
{
    emit changed();
    update();
}

// Values below the new minimum are raised to it; lowering the minimum leaves them alone. The scale
// depends on the range, so it is recomputed before the repaint.
void TAwSlider::setMinValue(double v)
{
    if (v == FMinValue)
        return;
    FMinValue = v;
    for (double* f : {&FMinData, &FMaxData, &FMinFilter, &FMaxFilter})
        if (*f <= v)
            *f = v;
    calcScale();
    changedRepaint();
}

void TAwSlider::setMaxValue(double v)
{
    if (v == FMaxValue)
        return;
    FMaxValue = v;
    for (double* f : {&FMinData, &FMaxData, &FMinFilter, &FMaxFilter})
        if (*f >= v)
            *f = v;
    calcScale();
    changedRepaint();
}

// MaxFilter is the upper limit; it equals MaxData without Filtered. The grip pushes MinFilter
// ahead of it, and while it is dragged FOldFilter, saved at the press, lets that value come back.
// With MinFilter at 20, dragging to 30 pushes it to 30, and returning to 10 gives max(10, min(30,
// 20)) = 20. Outside such a drag a pushed filter stays where it is.
void TAwSlider::setMinData(double v)
{
    if (v == FMinData)
        return;
    v = std::min(v, FMaxFilter);
    v = std::max(v, FMinValue);
    FMinData = v;
    if (FFiltered) {
        const double f = FDragPos == dpMinData ? std::min(FMinFilter, FOldFilter) : FMinFilter;
        FMinFilter = std::max(v, f);
    } else {
        FMinFilter = v;
    }
    changedRepaint();
}

// Mirror of setMinData(). With MaxFilter at 80, dragging this grip to 60 and back to 90 gives
// min(90, max(60, 80)) = 80.
void TAwSlider::setMaxData(double v)
{
    if (v == FMaxData)
        return;
    v = std::min(v, FMaxValue);
    v = std::max(v, FMinFilter);
    FMaxData = v;
    if (FFiltered) {
        const double f = FDragPos == dpMaxData ? std::max(FMaxFilter, FOldFilter) : FMaxFilter;
        FMaxFilter = std::min(v, f);
    } else {
        FMaxFilter = v;
    }
    changedRepaint();
}

// Unlike the data setters, this one pushes no other value: it stops at MinData and at MaxFilter.
// Without Filtered the call is ignored, as the filter values then follow the data.
void TAwSlider::setMinFilter(double v)
{
    if (!FFiltered || v == FMinFilter)
        return;
    if (v <= FMinData)
        v = FMinData;
    FMinFilter = std::min(v, FMaxFilter);
    changedRepaint();
}

void TAwSlider::setMaxFilter(double v)
{
    if (!FFiltered || v == FMaxFilter)
        return;
    if (v >= FMaxData)
        v = FMaxData;
    FMaxFilter = std::max(v, FMinFilter);
    changedRepaint();
}

void TAwSlider::setFiltered(bool on)
{
    if (on == FFiltered)
        return;
    FFiltered = on;
    if (!on) {
        FMinFilter = FMinData;
        FMaxFilter = FMaxData;
    }
    changedRepaint();
}

void TAwSlider::setStep(double v)
{
    // With MaxValue 100, a step of 80 becomes 50; 0 turns snapping off. The step acts on mouse
    // moves only, so values set by code or typed in are not rounded to it.
    v = std::min(v, FMaxValue / 2);
    if (v < 0)
        v = 0;
    if (v == FStep)
        return;
    FStep = v;
    update();
}

void TAwSlider::setValueType(TValueType t)
{
    if (t == FValueType)
        return;
    FValueType = t;
    updateValidChars();
    update();
}

void TAwSlider::setDecimalCount(int digits)
{
    digits = std::clamp(digits, 0, 18);
    if (digits == FDecimalCount)
        return;
    FDecimalCount = digits;
    update();
}

// Uses the same locale and number settings as ValueToStr() and StrToValueDef(), so the separators
// of a label can be typed again. It depends on the value type and has to run after each change of
// it.
void TAwSlider::updateValidChars()
{
    QString chars = QStringLiteral("\b\x7f") + QStringLiteral("0123456789");
    const QLocale loc;
    const QString dateAdd = separatorOf(loc.dateFormat(QLocale::ShortFormat), '/');
    const QString timeAdd =
        QStringLiteral(" AMPamp") + separatorOf(loc.timeFormat(QLocale::ShortFormat), ':');
    switch (FValueType) {
    case TValueType::vtInteger:
        break;
    case TValueType::vtFloat:
        chars += '-';
        chars += QChar(numberSettings().DecimalSeparator);
        break;
    case TValueType::vtDate:
        chars += dateAdd;
        break;
    case TValueType::vtTime:
        chars += timeAdd;
        break;
    case TValueType::vtDateTime:
        chars += dateAdd + timeAdd;
        break;
    }
    FEditor->ValidChars = chars;
}

QString TAwSlider::ValueToStr(double value) const
{
    const QLocale loc;
    switch (FValueType) {
    case TValueType::vtInteger:
        return QString::number(static_cast<qint64>(std::nearbyint(value)));
    case TValueType::vtFloat: {
        const NumberSettings& ns = numberSettings();
        return QString::fromStdString(
            platform::chart::formatThousands(value, FDecimalCount, ns.DecimalSeparator, ns.ThousandSeparator, true));
    }
    case TValueType::vtDate:
        return loc.toString(dateTimeOf(value).date(), QLocale::ShortFormat);
    case TValueType::vtTime:
        return loc.toString(dateTimeOf(value).time(), QLocale::ShortFormat);
    case TValueType::vtDateTime:
        return loc.toString(dateTimeOf(value), QLocale::ShortFormat);
    }
    return {};
}

// applyEditor() passes the current value as def, so for text that does not parse the setter sees
// no change and returns at once.
double TAwSlider::StrToValueDef(const QString& text, double def) const
{
    const QLocale loc;
    const QString t = text.trimmed();
    switch (FValueType) {
    case TValueType::vtInteger: {
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        return ok ? static_cast<double>(v) : def;
    }
    case TValueType::vtFloat: {
        // The label's thousands separators may stay in the text.
        std::string s = t.toStdString();
        std::erase(s, numberSettings().ThousandSeparator);
        // A NaN would pass through the min/max clamping of the setters and be stored, so values
        // that are not finite count as not parsed.
        const auto v = tryStrToFloat(s);
        return v && std::isfinite(*v) ? *v : def;
    }
    case TValueType::vtDate: {
        const QDate d = loc.toDate(t, QLocale::ShortFormat);
        return d.isValid() ? dayNumberOf(d, QTime(0, 0)) : def;
    }
    case TValueType::vtTime: {
        const QTime tm = loc.toTime(t, QLocale::ShortFormat);
        return tm.isValid() ? dayNumberOf(kDayZero, tm) : def;
    }
    case TValueType::vtDateTime: {
        const QDateTime dt = loc.toDateTime(t, QLocale::ShortFormat);
        return dt.isValid() ? dayNumberOf(dt.date(), dt.time()) : def;
    }
    }
    return def;
}

QString TAwSlider::gripText(int grip) const
{
    switch (grip) {
    case 1: return ValueToStr(FMinData);
    case 2: return ValueToStr(FMaxData);
    case 3: return ValueToStr(FFiltered ? FMinFilter : FMinValue);
    case 4: return ValueToStr(FFiltered ? FMaxFilter : FMaxValue);
    default: return {};
    }
}

int TAwSlider::gripX(double v) const
{
    return static_cast<int>(std::nearbyint((v - FMinValue) * FScale)) + FBorder;
}

void TAwSlider::calcLayout()
{
    // A resize of a hidden control reaches resizeEvent only when it is shown.
    calcScale();
    const int a = QFontInfo(font()).pixelSize() + 3;
    const int w = width(), h = height();
    // From top to bottom: labels, 3 pixels of tick, bar, 3 pixels of tick, labels. With a 13 pixel
    // font a is 16, so at height 53 the bar covers rows 19 to 33.
    Info.BarRect = QRect(QPoint(0, a + 3), QPoint(w - 1, h - a - 3 - 1));
    Info.ValueRect = Info.BarRect.adjusted(FBorder, FBorder, -FBorder, -FBorder);
    const int barBottom = h - a - 3;
    const std::array<double, 5> vals{0, FMinData, FMaxData, FMinFilter, FMaxFilter};
    std::array<int, 5> x{};
    for (int i = 1; i <= 4; ++i)
        x[i] = gripX(vals[i]);
    Info.GripPos[1] = QPoint(x[1], a);
    Info.GripPos[2] = QPoint(x[2], a);
    const int filterY = FFiltered ? barBottom : h + 1;
    Info.GripPos[3] = QPoint(x[3], filterY);
    Info.GripPos[4] = QPoint(x[4], filterY);
    const int valueBottom = barBottom - FBorder;
    // The upper corners follow the data grips, the lower ones the filter grips. The shape starts
    // at row 0, so the gap between the upper labels also counts as area in hitTest(); painting
    // limits it to ValueRect.
    Info.AreaRgn = QPolygon({QPoint(x[1], 0), QPoint(x[2], 0), QPoint(x[4], valueBottom), QPoint(x[3], valueBottom)});

    const QFontMetrics fm(font());
    std::array<int, 5> bw{}, l{};
    for (int i = 1; i <= 4; ++i) {
        bw[i] = fm.horizontalAdvance(gripText(i)) + 4;
        l[i] = x[i] - bw[i] / 2;
    }
    // When the labels do not fit, hi can be less than lo, which std::clamp() does not allow; here
    // lo wins.
    auto clampEdge = [](int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); };
    // Label 1 gives way to the place label 2 wants, then label 2 starts no further left than the
    // end of label 1. With widths of 30 and grips at 50 and 60, label 1 moves from 35 to 15 and
    // label 2 stays at 45, so they just touch.
    const int left1 = clampEdge(l[1], 0, l[2] - bw[1]);
    const int left2 = clampEdge(l[2], left1 + bw[1], w - bw[2]);
    int left3 = 0, left4 = w - bw[4];
    if (FFiltered) {
        left3 = clampEdge(l[3], 0, l[4] - bw[3]);
        left4 = clampEdge(l[4], left3 + bw[3], w - bw[4]);
    }
    // The data labels stand above the bar, where their ticks point; the filter labels (or
    // the range ends) below it.
    Info.GripRect[1] = QRect(left1, 0, bw[1], a);
    Info.GripRect[2] = QRect(left2, 0, bw[2], a);
    Info.GripRect[3] = QRect(left3, h - a, bw[3], a);
    Info.GripRect[4] = QRect(left4, h - a, bw[4], a);
}

const TSliderInfo& TAwSlider::info()
{
    calcLayout();
    return Info;
}

void TAwSlider::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    calcScale();
}

void TAwSlider::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        FEditor->setFont(font());
        setMinimumHeight(minimumSizeHint().height());
    }
}

void TAwSlider::paintEvent(QPaintEvent*)
{
    calcLayout();
    QPainter p(this);
    p.setFont(font());
    if (!autoFillBackground() && testAttribute(Qt::WA_OpaquePaintEvent))
        p.fillRect(rect(), palette().color(QPalette::Window));
    const QPalette& pal = palette();

    // Bar with its 3-D frame.
    const QRect& bar = Info.BarRect;
    for (int i = 0; i < FBorder; ++i) {
        const QRect r = bar.adjusted(i, i, -i, -i);
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }

    // Grip labels and ticks.
    p.setPen(QPen(pal.color(QPalette::Dark), 1, Qt::SolidLine));
    p.setBrush(pal.color(QPalette::Light));
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 1; i <= 4; ++i) {
        const QRect& r = Info.GripRect[i];
        p.drawRoundedRect(r.adjusted(0, 0, -1, -1), 2.5, 2.5);
        const QPoint& g = Info.GripPos[i];
        p.drawLine(g, g + QPoint(0, 3));
    }
    p.setPen(pal.color(QPalette::WindowText));
    for (int i = 1; i <= 4; ++i) {
        const QRect& r = Info.GripRect[i];
        p.drawText(QRect(r.left() + 2, r.top(), r.width(), r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   gripText(i));
    }

    // The value bar, and the selected area over it.
    p.fillRect(Info.ValueRect, Qt::white);
    QPainterPath clip;
    clip.addPolygon(Info.AreaRgn);
    clip.closeSubpath();
    // The clip stays set on the painter, so anything drawn after this would be cut to the selected
    // area.
    p.setClipPath(clip);
    p.fillRect(Info.ValueRect, kAreaColour);
}

// Labels go before the area, which they can overlap. Without Filtered the lower labels only show
// the range ends and cannot be grabbed. The cast relies on grip numbers and TDragPos values being
// equal.
TDragPos TAwSlider::hitTest(const QPoint& pt)
{
    calcLayout();
    const int grips = FFiltered ? 4 : 2;
    for (int i = 1; i <= grips; ++i)
        if (Info.GripRect[i].contains(pt))
            return static_cast<TDragPos>(i);
    if (Info.AreaRgn.containsPoint(pt, Qt::OddEvenFill))
        return dpArea;
    return dpNone;
}

// Steps count from 0, not from MinValue: with step 5, 12.6 becomes 15. The setters clamp
// afterwards, so a range end that is no multiple of the step can still be reached.
double TAwSlider::snap(double v) const
{
    return FStep == 0 ? v : FStep * std::nearbyint(v / FStep);
}

double TAwSlider::valueAt(int x) const
{
    if (FScale == 0)
        return FMinValue;
    return (x - FDragOffset) / static_cast<double>(FScale) + FMinValue;
}

void TAwSlider::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    const QPoint pt = e->position().toPoint();
    FDragPos = hitTest(pt);
    FOldX = pt.x();
    if (FDragPos >= dpMinData && FDragPos <= dpMaxFltr) {
        // Keeps the grip from jumping when its label is caught beside the tick. With the tick at
        // 59 and the press at 62 the offset is 62 + 2 - 59 = 5, so valueAt(62) works with 57, the
        // tick's distance from the border.
        FDragOffset = pt.x() + FBorder - Info.GripPos[FDragPos].x();
        if (FDragPos == dpMinData)
            FOldFilter = FMinFilter;
        else if (FDragPos == dpMaxData)
            FOldFilter = FMaxFilter;
    }
}

void TAwSlider::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(e);
        return;
    }
    const TDragPos target = hitTest(e->position().toPoint());
    if (target >= dpMinData && target <= dpMaxFltr) {
        // Qt sends the double click in place of a second press; with no drag set, moves before the
        // release change nothing under the open editor.
        FDragPos = dpNone;
        openEditor(target);
    }
}

void TAwSlider::mouseMoveEvent(QMouseEvent* e)
{
    const int x = e->position().toPoint().x();
    switch (FDragPos) {
    case dpMinData: setMinData(snap(valueAt(x))); break;
    case dpMaxData: setMaxData(snap(valueAt(x))); break;
    case dpMinFltr: setMinFilter(snap(valueAt(x))); break;
    case dpMaxFltr: setMaxFilter(snap(valueAt(x))); break;
    case dpArea: {
        if (FScale == 0)
            break;
        double d = (x - FOldX) / static_cast<double>(FScale);
        // FOldX stays as it is, so short moves add up to a step. With step 5 and scale 1.57, 7
        // pixels (4.46) do nothing and 8 pixels (5.10) move the area by 5.
        if (FStep != 0 && std::fabs(d) < FStep)
            break;
        if (FStep > 0)
            d = snap(d);
        // The shift is cut at the range ends so that the selection keeps its width: 70..90 within
        // 0..100, moved by 25, gets only 10 and becomes 80..100. The setters are not used, as they
        // would clamp the values against each other halfway.
        d = std::clamp(d, std::min(0.0, FMinValue - FMinData), std::max(0.0, FMaxValue - FMaxData));
        FMinData += d;
        FMaxData += d;
        FMinFilter += d;
        FMaxFilter += d;
        FOldX = x;
        changedRepaint();
        break;
    }
    case dpNone:
        QWidget::mouseMoveEvent(e);
        break;
    }
}

void TAwSlider::mouseReleaseEvent(QMouseEvent* e)
{
    // Reset before the signal, so receivers of mouseReleased() see dpNone and setters they call no
    // longer use FOldFilter.
    if (e->button() == Qt::LeftButton)
        FDragPos = dpNone;
    QWidget::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton)
        emit mouseReleased();
}

// ---- editor handling ------------------------------------------------------------------------

void TAwSlider::openEditor(int grip)
{
    if (grip < 1 || grip > 4)
        return;
    calcLayout();
    QRect r = Info.GripRect[grip];
    if (r.width() < 24)
        r.setWidth(24);
    FEditor->setGeometry(r);
    FEditor->setText(gripText(grip));
    FEditor->GripPos = static_cast<TDragPos>(grip);
    // Shown first, as a hidden widget cannot take the focus. An editor already open on another
    // grip keeps the focus and only moves.
    FEditor->show();
    FEditor->setFocus(Qt::OtherFocusReason);
    FEditor->selectAll();
}

void TAwSlider::applyEditor()
{
    const QString text = FEditor->text();
    switch (FEditor->GripPos) {
    case dpMinData: setMinData(StrToValueDef(text, FMinData)); break;
    case dpMaxData: setMaxData(StrToValueDef(text, FMaxData)); break;
    case dpMinFltr: setMinFilter(StrToValueDef(text, FMinFilter)); break;
    case dpMaxFltr: setMaxFilter(StrToValueDef(text, FMaxFilter)); break;
    default: break;
    }
}

// Forward goes through grips 1 to 4, or 1 and 2 without Filtered, and Shift goes back. next stays
// 0 past either end, or when the slider takes no Tab focus, and the focus then leaves the slider.
void TAwSlider::editorTab(TDragPos from, bool shift)
{
    int next = 0;
    if (focusPolicy() & Qt::TabFocus) {
        if (!shift) {
            if (from == dpMinData)
                next = 2;
            else if (from == dpMaxData && FFiltered)
                next = 3;
            else if (from == dpMinFltr)
                next = 4;
        } else {
            if (from == dpMaxData)
                next = 1;
            else if (from == dpMinFltr)
                next = 2;
            else if (from == dpMaxFltr)
                next = 3;
        }
    }
    if (next != 0) {
        openEditor(next);
        return;
    }
    // Moving the focus makes focusOutEvent() call OnApply once more; without a grip that does
    // nothing.
    FEditor->GripPos = dpNone;
    moveFocusOut(!shift);
    FEditor->hide();
}

void TAwSlider::moveFocusOut(bool forward)
{
    // The next (or previous) control of the window that takes the focus on Tab, skipping the
    // slider and its editor.
    QWidget* w = this;
    // The focus chain is a ring, so arriving back at the slider means that no other control
    // qualifies. The slider then takes the focus itself.
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == this)
            break;
        if (w == FEditor || isAncestorOf(w))
            continue;
        if (w->isVisibleTo(window()) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
    setFocus(Qt::OtherFocusReason);
}

// Tab starts at the first grip, Shift+Tab at the last usable one. Other reasons open nothing;
// Escape and moveFocusOut() rely on this to leave the editor closed.
void TAwSlider::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    if (e->reason() == Qt::TabFocusReason)
        openEditor(1);
    else if (e->reason() == Qt::BacktabFocusReason)
        openEditor(FFiltered ? 4 : 2);
}

} // namespace ardeno
