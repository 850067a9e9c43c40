/*
 * Builds the axis type dialog from a prepared query and drives it through its child widgets,
 * without showing it or running an event loop. The widgets are looked up by object name, so
 * renaming one in the dialog makes findChild return null and breaks these tests. They check the
 * texts and preselection, the answer after either button, and the colours under a dark style.
 */
#include "platform/AxisQueryDialog.h"

#include "core/Options.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace ardeno;
using namespace ardeno::platform;

namespace {

// Both preselected indices differ from 0, so a dialog that ignored them and checked the first
// button would be noticed.
AxisTypeQuery query()
{
    AxisTypeQuery q;
    q.fileLabel = "File name: sample";
    q.pathLabel = "File path: /data/";
    q.xItems = {"Pixel number", "Wavelength [nm]", "Wavelength [µm]"};
    q.yItems = {"Transmittance 0-100%", "Absorbance", "Intensity", "Counts"};
    q.xIndex = 2;
    q.yIndex = 1;
    return q;
}

} // namespace

TEST(AxisQueryDialog, ShowsTheQueryWithItsTexts)
{
    const TAchsenFrageDia dialog(query(), nullptr);
    EXPECT_EQ(dialog.objectName(), "TAchsenFrageDia");
    EXPECT_EQ(dialog.windowTitle(), "axis type query");
    EXPECT_EQ(dialog.findChild<QLabel*>("Label1")->text(), "File name: sample");
    EXPECT_EQ(dialog.findChild<QLabel*>("Label2")->text(), "File path: /data/");
    EXPECT_EQ(dialog.findChild<QGroupBox*>("RXAchse")->title(), "X Axis Type");
    EXPECT_EQ(dialog.findChild<QGroupBox*>("RYAchse")->title(), "Y Axis Type");
    const auto x = dialog.findChild<QGroupBox*>("RXAchse")->findChildren<QRadioButton*>();
    ASSERT_EQ(x.size(), 3);
    // The micro sign takes more than one byte in UTF-8, so the expected text is decoded
    // explicitly.
    EXPECT_EQ(x[2]->text(), QString::fromUtf8("Wavelength [µm]"));
    EXPECT_TRUE(x[2]->isChecked());
    const auto y = dialog.findChild<QGroupBox*>("RYAchse")->findChildren<QRadioButton*>();
    ASSERT_EQ(y.size(), 4);
    EXPECT_TRUE(y[1]->isChecked());
    const auto* same = dialog.findChild<QCheckBox*>("cbSameForAll");
    EXPECT_EQ(same->text(), "use same axis types for all files");
    EXPECT_FALSE(same->isChecked());
    const auto* apply = dialog.findChild<QPushButton*>("AdvMetroButton2");
    EXPECT_EQ(apply->text(), "Apply");
    EXPECT_TRUE(apply->isDefault());
    EXPECT_EQ(dialog.findChild<QPushButton*>("AdvMetroButton1")->text(), "Cancel");
}

TEST(AxisQueryDialog, ReportsTheSelectionHoweverItEnds)
{
    // Cancel reports the same selection as Apply; only the applied flag tells them apart. The y
    // choice moves from 1 to 3, while x keeps its preset 2.
    for (const char* button : {"AdvMetroButton2", "AdvMetroButton1"}) {
        TAchsenFrageDia dialog(query(), nullptr);
        dialog.findChild<QGroupBox*>("RYAchse")->findChildren<QRadioButton*>()[3]->click();
        dialog.findChild<QCheckBox*>("cbSameForAll")->click();
        dialog.findChild<QPushButton*>(button)->click();
        const AxisTypeAnswer a = dialog.answer();
        EXPECT_EQ(a.applied, std::string(button) == "AdvMetroButton2") << button;
        EXPECT_EQ(a.xIndex, 2) << button;
        EXPECT_EQ(a.yIndex, 3) << button;
        EXPECT_TRUE(a.sameForAll) << button;
    }
}

TEST(AxisQueryDialog, DarkStylesRecolourTheForm)
{
    // The style is needed only while the dialog is constructed. It is put back before the checks,
    // so later tests see the former setting.
    const int style = options().AppStyle;
    options().AppStyle = 12; // Office 2019 Black
    const TAchsenFrageDia dialog(query(), nullptr);
    options().AppStyle = style;
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(0x22, 0x22, 0x22));
    EXPECT_EQ(dialog.palette().color(QPalette::WindowText), QColor(0xC0, 0xC0, 0xC0));
}
