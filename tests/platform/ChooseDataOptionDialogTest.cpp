/*
 * Checks a blocking question from inside its own event loop. A zero-delay timer is queued first,
 * then askDataOption opens the dialog and waits. The timer's callback finds the modal dialog,
 * compares its widgets with the expected texts and closes it in one of several ways. The value
 * returned by the prompt is then compared with the one expected for that way.
 */
#include "platform/ChooseDataOptionDialog.h"
#include "platform/QtPrompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace ardeno;
using namespace ardeno::platform;

namespace {

// The column-order question is the form: the file, the group of two orders (the first
// preselected) and OK. OK gives the order chosen; Enter, Escape and closing give -1.
TEST(ChooseDataOptionDialog, TheFormGivesTheChosenOrderOrMinusOne)
{
    // The Enter case picks the second order first, so -1 there shows that the key is not taken as
    // OK, which would have given 1.
    const struct {
        const char* name;
        std::function<void(TChooseDia&)> close;
        int expected;
    } cases[] = {
        {"OkOnTheFirst", [](TChooseDia& d) { d.AdvMetroButton2->click(); }, 0},
        {"OkOnTheSecond", [](TChooseDia& d) { d.radios->button(1)->click(); d.AdvMetroButton2->click(); }, 1},
        {"Enter", [](TChooseDia& d) { d.radios->button(1)->click(); QTest::keyClick(&d, Qt::Key_Return); }, -1},
        {"Escape", [](TChooseDia& d) { QTest::keyClick(&d, Qt::Key_Escape); }, -1},
        {"Closed", [](TChooseDia& d) { d.close(); }, -1},
    };
    // More than 200 characters cannot fit into the label's 250 pixels, so the path has to be
    // shortened while the tool tip keeps it whole.
    const std::string longName = "/home/user/measurements/" + std::string(200, 'a') + "/table.csv";
    QtPrompts prompts;
    for (const auto& c : cases) {
        // A failed ASSERT in the callback leaves only the callback, so this flag tells the test
        // whether the dialog was reached.
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TChooseDia*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr) << c.name;
            seen = true;
            EXPECT_EQ(d->windowTitle(), "Choose data option!");
            EXPECT_EQ(d->Label1->text(), "spectrum file:");
            EXPECT_EQ(d->Label2->width(), 250);
            EXPECT_TRUE(d->Label2->text().contains(QChar(0x2026))) << "a long name is shortened";
            EXPECT_EQ(d->Label2->toolTip().toStdString(), longName);
            EXPECT_EQ(d->AdvOfficeRadioGroup1->title(), "sequence of data columns");
            const QList<QRadioButton*> r = d->AdvOfficeRadioGroup1->findChildren<QRadioButton*>();
            ASSERT_EQ(r.size(), 2);
            EXPECT_EQ(r[0]->text(), "x  y  x  y  x  y");
            EXPECT_EQ(r[1]->text(), "x  y  y  y  y  y");
            EXPECT_TRUE(r[0]->isChecked());
            EXPECT_EQ(d->AdvMetroButton2->text(), "OK");
            c.close(*d);
        });
        EXPECT_EQ(prompts.askDataOption(longName, {"x  y  x  y  x  y", "x  y  y  y  y  y"}), c.expected) << c.name;
        EXPECT_TRUE(seen) << c.name;
    }
}

} // namespace
