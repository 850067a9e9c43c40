#pragma once
// TAwSlider: a horizontal range slider painted by itself. Two grips choose the data range
// (MinData..MaxData) within MinValue..MaxValue; with Filtered two more grips below the bar
// choose an inner filter range. Every grip carries its value as a label; the selected area
// can be dragged as a whole; a double click on a label (or Tab into the slider) opens an
// in-place editor for that grip's value. The main window's flipping slider is one without
// filter grips, whose data range is the window of spectra shown.
//
// Setters keep MinValue <= MinData <= MinFilter <= MaxFilter <= MaxData <= MaxValue; without
// Filtered the filter values equal the data values.

#include <QLineEdit>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QWidget>

#include <array>
#include <functional>

namespace ardeno {

enum class TValueType { vtInteger, vtFloat, vtDate, vtTime, vtDateTime };

// What the mouse drags; 1..4 are also the grip numbers (min data, max data, min filter,
// max filter).
enum TDragPos { dpNone = 0, dpMinData = 1, dpMaxData = 2, dpMinFltr = 3, dpMaxFltr = 4, dpArea = 5 };

// Layout of the control, recomputed before every paint (and before hit tests).
struct TSliderInfo {
    QPolygon AreaRgn;                 // the selected area
    QRect BarRect;                    // the bar with its frame
    QRect ValueRect;                  // the bar inside the frame
    std::array<QRect, 5> GripRect;    // [1..4]: the value label boxes
    std::array<QPoint, 5> GripPos;    // [1..4]: where each grip's tick starts
};

// The in-place editor of a grip's value: borderless, hidden until used.
class TSliderEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TSliderEdit(QWidget* parent);

    TDragPos GripPos = dpNone;       // the grip being edited
    QString ValidChars;              // characters accepted by typing
    // Tab or Enter: the value has been applied; argument: Shift held.
    std::function<void(bool)> OnTab;
    // Applies the text to the grip (set by the slider).
    std::function<void()> OnApply;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

class TAwSlider : public QWidget {
    Q_OBJECT
public:
    explicit TAwSlider(QWidget* parent = nullptr);
    ~TAwSlider() override;

    double MinValue() const { return FMinValue; }
    double MaxValue() const { return FMaxValue; }
    double MinData() const { return FMinData; }
    double MaxData() const { return FMaxData; }
    double MinFilter() const { return FMinFilter; }
    double MaxFilter() const { return FMaxFilter; }
    bool Filtered() const { return FFiltered; }
    double Step() const { return FStep; }
    TValueType ValueType() const { return FValueType; }
    int DecimalCount() const { return FDecimalCount; }
    // Pixels per value unit.
    double Scale() { calcScale(); return FScale; }
    TDragPos DragPos() const { return FDragPos; }

    void setMinValue(double v);
    void setMaxValue(double v);
    void setMinData(double v);
    void setMaxData(double v);
    void setMinFilter(double v);
    void setMaxFilter(double v);
    void setFiltered(bool on);
    void setStep(double v);
    void setValueType(TValueType t);
    void setDecimalCount(int digits);

    // The value of a text in the value type; the default when it does not parse.
    double StrToValueDef(const QString& text, double def) const;
    // The text of a value in the value type.
    QString ValueToStr(double value) const;
    // The value text of grip 1..4 (3 and 4 show MinValue and MaxValue without Filtered).
    QString gripText(int grip) const;

    // The layout as the next paint uses it.
    const TSliderInfo& info();
    TSliderEdit* editor() const { return FEditor; }
    // Opens the in-place editor on grip 1..4.
    void openEditor(int grip);

    QSize sizeHint() const override { return {161, 53}; }
    QSize minimumSizeHint() const override;

signals:
    // The mouse button was released (after a drag or a click).
    void mouseReleased();
    // A data or filter value changed.
    void changed();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    void calcScale();
    void calcLayout();
    int gripX(double v) const;
    double snap(double v) const;
    double valueAt(int x) const;
    TDragPos hitTest(const QPoint& p);
    void applyEditor();
    void editorTab(TDragPos from, bool shift);
    void moveFocusOut(bool forward);
    void updateValidChars();
    void changedRepaint();

    int FBorder = 2;
    int FDecimalCount = 2;
    TDragPos FDragPos = dpNone;
    int FDragOffset = 0;
    TSliderEdit* FEditor = nullptr;
    bool FFiltered = true;
    double FMaxFilter = 100, FMaxValue = 100, FMaxData = 100;
    double FMinFilter = 0, FMinData = 0, FMinValue = 0;
    double FOldFilter = 0;
    int FOldX = 0;
    double FScale = 0;
    double FStep = 0;
    TValueType FValueType = TValueType::vtInteger;
    TSliderInfo Info;
};

} // namespace ardeno
