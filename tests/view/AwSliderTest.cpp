/*
 * Checks the range slider from outside: how its setters keep range, data and filter values in
 * order, how values become label texts and pixels, and how mouse and keyboard change them. Plain
 * value tests use a bare slider, while geometry and mouse tests use SliderFixture, whose width
 * makes one unit a whole number of pixels. Mouse input goes through sendMouse and drag as
 * synthetic events, with positions taken from the slider's own info() rectangles. The editor tests
 * need EditorFixture, a shown and active window with a neighbour on each side, because they depend
 * on real focus changes.
 */
#include "view/AwSlider.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace ardeno;

namespace {

// A slider of 2 * border + pixelsPerUnit * 100 pixels over 0..100: grip x = v * ppu + 2.
struct SliderFixture {
    // Filtered by default, so grips 3 and 4 are the filter grips. Tests that pass false get a
    // slider whose filter values follow the data values.
    TAwSlider s;
    explicit SliderFixture(int pixelsPerUnit = 10, bool filtered = true)
    {
        s.setFiltered(filtered);
        // The 4 extra pixels are the 2-pixel border on both sides. With 10 pixels per unit the
        // width is 1004, and value 30 lies at x = 30 * 10 + 2 = 302.
        s.resize(4 + 100 * pixelsPerUnit, 53);
    }
};

void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    // A move carries the held left button (moves without buttons reach no widget that does
    // not track the mouse).
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton)
                                     : type == QEvent::MouseMove       ? Qt::MouseButtons(Qt::LeftButton)
                                                                       : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    // sendEvent delivers before it returns, so a test can read the slider's state on the next
    // line, and the event may live on the stack.
    QApplication::sendEvent(w, &e);
}

// Presses at from, visits each offset in turn and releases at the last one. Offsets count from the
// press point and do not add up: {60, 126} ends 126 pixels to the right, not 186. The list must
// not be empty, as the release reads its last element.
void drag(TAwSlider& s, QPoint from, std::initializer_list<int> dxs)
{
    sendMouse(&s, QEvent::MouseButtonPress, from);
    for (int dx : dxs)
        sendMouse(&s, QEvent::MouseMove, from + QPoint(dx, 0), Qt::NoButton);
    sendMouse(&s, QEvent::MouseButtonRelease, from + QPoint(*(dxs.end() - 1), 0));
}

// Sends the press only, without a release. A key that types something needs its text as well,
// since a line edit inserts the event's text and not the key code.
void key(QWidget* w, int k, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(w, &press);
}

// A point on the bar at the given value, used to grab the area between the data grips. It is
// computed from the current scale, so call it after any change of range or size.
QPoint barMiddle(TAwSlider& s, double value)
{
    const TSliderInfo& info = s.info();
    return {static_cast<int>(std::lround(value * s.Scale())) + 2, info.ValueRect.center().y()};
}

} // namespace

// ---- setters ----------------------------------------------------------------------------

struct SetterCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores, as GoogleTest demands.
    const char* name;
    bool filtered;
    double minValue, maxValue, minData, maxData;
    char what; // 'i' MinData, 'a' MaxData, 'V' MaxValue, 'v' MinValue
    double value;
    // For unfiltered cases the filter pair is expected to equal the data pair.
    double expMinData, expMaxData, expMinFilter, expMaxFilter;
};

class SliderSetters : public ::testing::TestWithParam<SetterCase> {};

TEST_P(SliderSetters, KeepTheOrderOfAllValues)
{
    const SetterCase& c = GetParam();
    TAwSlider s;
    s.setFiltered(c.filtered);
    // The range comes before the data values, since these are held inside whatever range is in
    // force when they are set.
    s.setMinValue(c.minValue);
    s.setMaxValue(c.maxValue);
    s.setMaxData(c.maxData);
    s.setMinData(c.minData);
    switch (c.what) {
    case 'i': s.setMinData(c.value); break;
    case 'a': s.setMaxData(c.value); break;
    case 'V': s.setMaxValue(c.value); break;
    case 'v': s.setMinValue(c.value); break;
    }
    EXPECT_DOUBLE_EQ(s.MinData(), c.expMinData);
    EXPECT_DOUBLE_EQ(s.MaxData(), c.expMaxData);
    EXPECT_DOUBLE_EQ(s.MinFilter(), c.expMinFilter);
    EXPECT_DOUBLE_EQ(s.MaxFilter(), c.expMaxFilter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SliderSetters,
    ::testing::Values(
        SetterCase{"MinDataBelowMinValueTakesMinValue", false, 1, 93, 1, 93, 'i', 0, 1, 93, 1, 93},
        SetterCase{"MaxDataAboveMaxValueTakesMaxValue", false, 1, 93, 1, 93, 'a', 120, 1, 93, 1, 93},
        SetterCase{"MinDataAboveMaxDataStopsAtIt", false, 1, 93, 1, 40, 'i', 50, 40, 40, 40, 40},
        SetterCase{"ShrinkingMaxValuePullsBothDataValues", false, 0, 100, 20, 80, 'V', 10, 10, 10, 10, 10},
        SetterCase{"RaisingMinValuePushesValuesBelowIt", true, 0, 100, 20, 80, 'v', 30, 30, 80, 30, 80},
        SetterCase{"FilteredMinDataPushesTheFilter", true, 0, 100, 0, 100, 'i', 30, 30, 100, 30, 100},
        SetterCase{"FilteredMaxDataPullsTheFilter", true, 0, 100, 0, 100, 'a', 70, 0, 70, 0, 70}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AwSlider, FilterGripsStayInsideTheDataRange)
{
    TAwSlider s;
    s.setMinData(10);
    s.setMaxData(90);
    s.setMinFilter(5);
    EXPECT_EQ(s.MinFilter(), 10);
    s.setMinFilter(40);
    s.setMaxFilter(95);
    EXPECT_EQ(s.MaxFilter(), 90);
    s.setMaxFilter(30);
    EXPECT_EQ(s.MaxFilter(), 40) << "not below the min filter";
    // Switching the filter off drops the filter values 40 and 40 and puts them back on the data
    // range 10..90.
    s.setFiltered(false);
    EXPECT_EQ(s.MinFilter(), 10);
    EXPECT_EQ(s.MaxFilter(), 90);
    s.setMinFilter(50);
    EXPECT_EQ(s.MinFilter(), 10) << "filter values follow the data while unfiltered";
}

TEST(AwSlider, StepIsAtMostHalfTheMaximumAndNeverNegative)
{
    TAwSlider s;
    s.setStep(80);
    // The slider still has its default maximum of 100, so a step of 80 is cut to 50.
    EXPECT_EQ(s.Step(), 50);
    s.setStep(-3);
    EXPECT_EQ(s.Step(), 0);
}

TEST(AwSlider, ChangingTheRangeRescalesAtOnce)
{
    SliderFixture f(2);
    EXPECT_FLOAT_EQ(f.s.Scale(), 2.0f);
    f.s.setMinData(50);
    // 50 * 2 + 2 = 102. After the maximum grows to 1000, the same 200 pixels give a scale of 0.2,
    // and the unchanged value 50 moves to 50 * 0.2 + 2 = 12.
    EXPECT_EQ(f.s.info().GripPos[1].x(), 102);
    f.s.setMaxValue(1000);
    EXPECT_FLOAT_EQ(f.s.Scale(), 0.2f);
    EXPECT_EQ(f.s.MinData(), 50);
    EXPECT_EQ(f.s.info().GripPos[1].x(), 12);
}

TEST(AwSlider, AnEmptyRangeHasNoScaleAndTheMouseGivesItsValue)
{
    // One spectrum to flip through: MinValue = MaxValue = 1.
    SliderFixture f(2, false);
    // The maximum goes first: the range shrinks to 0..1 and then closes to 1..1 without the two
    // limits ever crossing.
    f.s.setMaxValue(1);
    f.s.setMinValue(1);
    EXPECT_EQ(f.s.Scale(), 0);
    const TSliderInfo& info = f.s.info();
    EXPECT_EQ(info.GripPos[1].x(), 2);
    drag(f.s, info.GripRect[2].center(), {40});
    EXPECT_EQ(f.s.MaxData(), 1);
    // With a scale of 0, turning pixels into a value by dividing would give infinity or NaN. The
    // drag must yield the only value in the range instead.
    EXPECT_TRUE(std::isfinite(f.s.MinData()));
}

// ---- labels -----------------------------------------------------------------------------

TEST(AwSlider, ValueTextsFollowTheValueType)
{
    // Pins the separators so that the expected texts, with comma for decimals and dot for
    // thousands, do not depend on the machine's locale.
    test::ScopedSeparators comma(',');
    TAwSlider s;
    EXPECT_EQ(s.ValueToStr(2.5), "2") << "halves to even";
    EXPECT_EQ(s.ValueToStr(3.5), "4");
    s.setValueType(TValueType::vtFloat);
    s.setDecimalCount(2);
    EXPECT_EQ(s.ValueToStr(1234567.891), "1.234.567,89");
    EXPECT_EQ(s.ValueToStr(-0.5), "-0,50");
    EXPECT_EQ(s.ValueToStr(-0.001), "0,00") << "no sign on a text of zero";
    EXPECT_EQ(s.StrToValueDef("1.234,5", 0), 1234.5);
    EXPECT_EQ(s.StrToValueDef("abc", 7), 7);
    s.setValueType(TValueType::vtInteger);
    EXPECT_EQ(s.StrToValueDef("12", 0), 12);
    EXPECT_EQ(s.StrToValueDef("12.5", 3), 3);
    EXPECT_EQ(s.StrToValueDef("", 3), 3);
}

TEST(AwSlider, DateValuesAreDayNumbersFrom1899)
{
    TAwSlider s;
    s.setValueType(TValueType::vtDate);
    // 45000 is 15 March 2023.
    const QString text = s.ValueToStr(45000.75);
    EXPECT_EQ(text, QLocale().toString(QDate(2023, 3, 15), QLocale::ShortFormat));
    // The whole part of a value is the day and the fraction the time of day. The date text carries
    // no time, so 45000.75 comes back as 45000; likewise 0.75 of a day is 18:00 below.
    EXPECT_EQ(s.StrToValueDef(text, 0), 45000);
    s.setValueType(TValueType::vtTime);
    EXPECT_EQ(s.ValueToStr(0.75), QLocale().toString(QTime(18, 0), QLocale::ShortFormat));
    EXPECT_DOUBLE_EQ(s.StrToValueDef(s.ValueToStr(0.75), 0), 0.75);
}

TEST(AwSlider, LabelsStayInsideTheControlAndApart)
{
    SliderFixture f(2);
    // Both grips now stand at x = 102, where labels centred on them would cover each other.
    f.s.setMinData(50);
    f.s.setMaxData(50);
    const TSliderInfo& info = f.s.info();
    EXPECT_LE(info.GripRect[1].right() + 1, info.GripRect[2].left()) << "box 2 starts at the right edge of box 1";
    f.s.setMinData(0);
    EXPECT_EQ(f.s.info().GripRect[1].left(), 0);
    f.s.setMaxData(100);
    // QRect::right() is the last pixel inside the rectangle, hence width() - 1 here and the + 1 in
    // the comparison above.
    EXPECT_EQ(f.s.info().GripRect[2].right(), f.s.width() - 1);
    // Unfiltered: the range ends are shown at the corners.
    f.s.setFiltered(false);
    EXPECT_EQ(f.s.gripText(3), "0");
    EXPECT_EQ(f.s.gripText(4), "100");
    EXPECT_EQ(f.s.info().GripRect[3].left(), 0);
    EXPECT_GT(f.s.info().GripPos[3].y(), f.s.height()) << "no filter ticks";
}

TEST(AwSlider, PaintsTheSelectedAreaGreenOnWhite)
{
    SliderFixture f(2);
    f.s.setMinData(20);
    f.s.setMaxData(60);
    QImage img(f.s.size(), QImage::Format_RGB32);
    // Gray is neither of the expected colours, so a pixel the slider leaves unpainted fails the
    // test.
    img.fill(Qt::gray);
    f.s.render(&img);
    const int y = f.s.info().ValueRect.center().y();
    // The selection 20..60 covers x = 42 to 122. The samples lie at 82 inside it, and at 162 and
    // 22 on either side.
    EXPECT_EQ(img.pixelColor(2 + 40 * 2, y), QColor(0, 0x80, 0));
    EXPECT_EQ(img.pixelColor(2 + 80 * 2, y), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(2 + 10 * 2, y), QColor(Qt::white));
}

// ---- mouse ------------------------------------------------------------------------------

TEST(AwSlider, DraggingAGripSnapsToTheStep)
{
    SliderFixture f(10);
    f.s.setStep(5);
    // 126 pixels at 10 pixels per unit: value 12.6, snapped to 15.
    drag(f.s, f.s.info().GripRect[1].center(), {60, 126});
    EXPECT_EQ(f.s.MinData(), 15);
    EXPECT_EQ(f.s.DragPos(), dpNone);
}

TEST(AwSlider, DraggingTheMinDataGripPushesTheFilterAndLetsItGoBack)
{
    SliderFixture f(10);
    f.s.setMinFilter(20);
    // 300 pixels take MinData to 30 and push the filter from 20 to 30; going back to 100 pixels
    // sets MinData to 10. The filter returns to 20 only if each move starts from the value it had
    // at the press, not from the pushed one.
    drag(f.s, f.s.info().GripRect[1].center(), {300, 100});
    EXPECT_EQ(f.s.MinData(), 10);
    EXPECT_EQ(f.s.MinFilter(), 20) << "the filter comes back to where it was";
}

TEST(AwSlider, DraggingTheAreaMovesInWholeSteps)
{
    SliderFixture f(10);
    f.s.setMaxData(40);
    f.s.setMinData(20);
    f.s.setStep(5);
    const QPoint start = barMiddle(f.s, 30);
    sendMouse(&f.s, QEvent::MouseButtonPress, start);
    EXPECT_EQ(f.s.DragPos(), dpArea);
    sendMouse(&f.s, QEvent::MouseMove, start + QPoint(20, 0), Qt::NoButton); // 2 units
    EXPECT_EQ(f.s.MinData(), 20);
    sendMouse(&f.s, QEvent::MouseMove, start + QPoint(60, 0), Qt::NoButton); // 6 units
    EXPECT_EQ(f.s.MinData(), 25);
    EXPECT_EQ(f.s.MaxData(), 45);
    // The filter values were confined to 20..40 by the setters above and travel with the area.
    EXPECT_EQ(f.s.MinFilter(), 25);
    EXPECT_EQ(f.s.MaxFilter(), 45);
    sendMouse(&f.s, QEvent::MouseButtonRelease, start + QPoint(60, 0));
}

TEST(AwSlider, DraggingTheAreaPastTheEndKeepsItsWidth)
{
    SliderFixture f(10);
    f.s.setMaxData(40);
    f.s.setMinData(20);
    // 500 pixels move 20..40 to 70..90. 1000 pixels would give 120..140, so the area stops at
    // 80..100 with its width of 20 intact.
    drag(f.s, barMiddle(f.s, 30), {500, 1000});
    EXPECT_EQ(f.s.MinData(), 80);
    EXPECT_EQ(f.s.MaxData(), 100);
    drag(f.s, barMiddle(f.s, 90), {-2000});
    EXPECT_EQ(f.s.MinData(), 0);
    EXPECT_EQ(f.s.MaxData(), 20);
}

TEST(AwSlider, ReleaseIsReportedAndOtherButtonsDoNotDrag)
{
    SliderFixture f(10);
    QSignalSpy released(&f.s, &TAwSlider::mouseReleased);
    sendMouse(&f.s, QEvent::MouseButtonPress, f.s.info().GripRect[1].center(), Qt::RightButton);
    EXPECT_EQ(f.s.DragPos(), dpNone);
    drag(f.s, f.s.info().GripRect[2].center(), {-100});
    EXPECT_EQ(f.s.MaxData(), 90);
    // The right button is pressed but never released here, so the one signal belongs to the
    // left-button drag.
    EXPECT_EQ(released.count(), 1);
}

// ---- editor -----------------------------------------------------------------------------

namespace {

// The slider sits between two line edits so that Tab and Backtab each have somewhere to go. Qt's
// default tab order follows the order of creation, so before, s and after must be created in this
// sequence. The window owns all three; the pointers are only for access.
struct EditorFixture {
    QWidget window;
    QLineEdit* before = nullptr;
    TAwSlider* s = nullptr;
    QLineEdit* after = nullptr;
    explicit EditorFixture(bool filtered)
    {
        auto* layout = new QHBoxLayout(&window);
        before = new QLineEdit(&window);
        before->setObjectName("before");
        s = new TAwSlider(&window);
        s->setFiltered(filtered);
        s->setMinimumWidth(204);
        after = new QLineEdit(&window);
        after->setObjectName("after");
        layout->addWidget(before);
        layout->addWidget(s);
        layout->addWidget(after);
        window.show();
        window.activateWindow();
        // Focus events reach widgets only in the active window, so the focus tests cannot start
        // before this.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace

TEST(AwSliderEditor, DoubleClickOnALabelEditsThatGrip)
{
    EditorFixture f(false);
    f.s->setMinData(30);
    const QPoint p = f.s->info().GripRect[1].center();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(p), QPointF(f.s->mapToGlobal(p)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.s, &dbl);
    TSliderEdit* ed = f.s->findChild<TSliderEdit*>("SliderEdit");
    ASSERT_NE(ed, nullptr);
    EXPECT_TRUE(ed->isVisible());
    EXPECT_EQ(ed->GripPos, dpMinData);
    EXPECT_EQ(ed->text(), "30");
    EXPECT_GE(ed->width(), 24);
    EXPECT_EQ(f.s->DragPos(), dpNone) << "no drag starts";

    // Integers take no sign; Enter applies.
    key(ed, Qt::Key_End);
    // End has dropped any selection and put the cursor last, so two backspaces remove the two
    // digits of 30. The minus is then swallowed, leaving 42.
    key(ed, Qt::Key_Backspace);
    key(ed, Qt::Key_Backspace);
    key(ed, Qt::Key_Minus, "-");
    key(ed, Qt::Key_4, "4");
    key(ed, Qt::Key_2, "2");
    EXPECT_EQ(ed->text(), "42");
    key(ed, Qt::Key_Return);
    EXPECT_EQ(f.s->MinData(), 42);
}

TEST(AwSliderEditor, EscapeLeavesTheValueUnchanged)
{
    EditorFixture f(false);
    f.s->setMaxData(70);
    f.s->openEditor(2);
    TSliderEdit* ed = f.s->editor();
    ed->setText("55");
    key(ed, Qt::Key_Escape);
    EXPECT_FALSE(ed->isVisible());
    EXPECT_EQ(f.s->MaxData(), 70);
}

TEST(AwSliderEditor, LosingTheFocusAppliesTheValue)
{
    EditorFixture f(false);
    f.s->openEditor(2);
    f.s->editor()->setText("64");
    // No key is pressed: the loss of focus alone must close the editor and apply the text.
    f.after->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(f.s->editor()->isVisible());
    EXPECT_EQ(f.s->MaxData(), 64);
}

TEST(AwSliderEditor, TabWalksTheGripsThenLeavesTheSlider)
{
    EditorFixture f(true);
    f.s->setMinFilter(10);
    f.s->setMaxFilter(90);
    // The focus reason chooses the entry point: Tab opens the editor on the first grip, Backtab on
    // the last.
    f.s->setFocus(Qt::TabFocusReason);
    TSliderEdit* ed = f.s->editor();
    ASSERT_TRUE(ed->isVisible());
    EXPECT_EQ(ed->GripPos, dpMinData);
    ed->setText("5");
    key(ed, Qt::Key_Tab);
    // Tab applies the typed text before the same editor moves on to the next grip.
    EXPECT_EQ(f.s->MinData(), 5);
    EXPECT_EQ(ed->GripPos, dpMaxData);
    key(ed, Qt::Key_Tab);
    EXPECT_EQ(ed->GripPos, dpMinFltr);
    key(ed, Qt::Key_Backtab, {}, Qt::ShiftModifier);
    EXPECT_EQ(ed->GripPos, dpMaxData);
    key(ed, Qt::Key_Tab);
    key(ed, Qt::Key_Tab);
    EXPECT_EQ(ed->GripPos, dpMaxFltr);
    key(ed, Qt::Key_Tab);
    EXPECT_FALSE(ed->isVisible());
    EXPECT_TRUE(f.after->hasFocus());
}

TEST(AwSliderEditor, BacktabEntersAtTheLastGripAndLeavesBackwards)
{
    EditorFixture f(false);
    f.s->setFocus(Qt::BacktabFocusReason);
    TSliderEdit* ed = f.s->editor();
    // Without filter grips the walk covers only the two data grips, so the second Backtab already
    // leaves the slider.
    EXPECT_EQ(ed->GripPos, dpMaxData) << "grip 2 without filter grips";
    key(ed, Qt::Key_Backtab, {}, Qt::ShiftModifier);
    EXPECT_EQ(ed->GripPos, dpMinData);
    key(ed, Qt::Key_Backtab, {}, Qt::ShiftModifier);
    EXPECT_FALSE(ed->isVisible());
    EXPECT_TRUE(f.before->hasFocus());
}

TEST(AwSliderEditor, ValidCharactersFollowTheValueType)
{
    test::ScopedSeparators comma(',');
    TAwSlider s;
    s.setValueType(TValueType::vtFloat);
    EXPECT_TRUE(s.editor()->ValidChars.contains('-'));
    EXPECT_TRUE(s.editor()->ValidChars.contains(','));
    EXPECT_FALSE(s.editor()->ValidChars.contains('A'));
    // The type changes on a slider whose editor already exists, so the accepted characters must
    // follow the change and not stay as first set.
    s.setValueType(TValueType::vtTime);
    EXPECT_TRUE(s.editor()->ValidChars.contains('P'));
    EXPECT_FALSE(s.editor()->ValidChars.contains('-'));
}
