/*
 * Answers a modal list question from a timer callback that runs while askChoice is waiting. The
 * callback checks the list and its preselected entry, then closes the dialog through a button or a
 * key, and the index that askChoice returns is compared with the expected one.
 */
#include "platform/ChooseSpectrumDialog.h"
#include "platform/QtPrompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace ardeno;
using namespace ardeno::platform;

namespace {

// The prompts' choice of one spectrum opens the dialog; each way of closing it gives its index.
TEST(ChooseSpectrumDialog, ClosingGivesTheChosenIndexOrMinusOne)
{
    // Cancel moves to index 1 first, so -1 shows that the selection is dropped and not returned.
    const struct {
        const char* name;
        std::function<void(TAuswDia&)> close;
        int expected;
    } cases[] = {
        {"OkOnTheFirst", [](TAuswDia& d) { d.OKBtn->click(); }, 0},
        {"OkOnTheThird", [](TAuswDia& d) { d.SpekBox->setCurrentIndex(2); d.OKBtn->click(); }, 2},
        {"Cancel", [](TAuswDia& d) { d.SpekBox->setCurrentIndex(1); d.CancelBtn->click(); }, -1},
        {"Escape", [](TAuswDia& d) { QTest::keyClick(&d, Qt::Key_Escape); }, -1},
    };
    QtPrompts prompts;
    for (const auto& c : cases) {
        // Queued before the call because askChoice returns only once the dialog is closed.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TAuswDia*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr) << c.name;
            EXPECT_EQ(d->windowTitle(), "Choose spectrum");
            // ASSERT stops the callback here on a wrong count, before item 1 is read.
            ASSERT_EQ(d->SpekBox->count(), 3);
            EXPECT_EQ(d->SpekBox->itemText(1), "b");
            EXPECT_EQ(d->SpekBox->currentIndex(), 0);
            EXPECT_FALSE(d->SpekBox->isEditable());
            c.close(*d);
        });
        EXPECT_EQ(prompts.askChoice(std::string(ChooseSpectrumTitle), "", {"a", "b", "c"}, 0), c.expected) << c.name;
    }
}

} // namespace
