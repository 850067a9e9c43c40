// The spectra list commands driven as a user does: files opened by File Open, keys over the
// chart, ribbon buttons and the dialogs they open.

#include "ShellFixture.h"

#include "core/Axes.h"
#include "core/Bytes.h"
#include "core/Undo.h"
#include "formats/SpectrumBlock.h"
#include "platform/Colors.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/StatusBar.h"
#include "view/ColorizeLinesDialog.h"
#include "view/ListDialogs.h"
#include "view/Palettes.h"
#include "view/SpectraPropertiesDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <cstring>
#include <functional>

using namespace ardeno;

namespace {

// Runs the list commands on spectra loaded through File Open and checks that records, chart
// series, colours and undo history stay in step. A test creates the shown window first, then loads
// a list, then presses keys, clicks ribbon buttons or executes actions. Code for a modal dialog is
// queued with whenModal() before the command that opens it, because that command returns only once
// the dialog is closed. The colouring settings and the default locale are shared by the whole
// process, so they are set before each test and put back after it.
class SpectraListCommands : public test::ShellFixture {
protected:
    // Holds the default locale from the construction of the fixture, before SetUp() changes it.
    QLocale localeBefore;

    void SetUp() override
    {
        test::ShellFixture::SetUp();
        // Fixes the decimal point, so that number texts such as "1.0000" compare equal on any
        // machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        colorizeSettings() = ColorizeSettings{};
    }
    void TearDown() override
    {
        colorizeSettings() = ColorizeSettings{};
        QLocale::setDefault(localeBefore);
        test::ShellFixture::TearDown();
    }
    // Six spectra "p1" .. "p6" in one list file; spectrum k has the height k everywhere.
    void openSix()
    {
        // The spectra take the way through a file and the File Open command, so the view, its
        // chart and its undo history are filled as in normal use. The constant heights make
        // colouring by property predictable: p1 is the lowest with 1, p6 the highest with 6.
        SpekList list;
        for (int k = 1; k <= 6; ++k) {
            const double h = k;
            list.push_back(test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {h, h, h, h}));
            list.back()->Text1 = ("p" + std::to_string(k)).c_str();
        }
        SaveTqdListFile(list, path("six.tqd"));
        win->path = QStringList{QString::fromStdString(path("six.tqd"))};
        ActionFileOpenExecute(*win);
    }
    std::vector<std::string> legends()
    {
        std::vector<std::string> out;
        for (const SpekPtr& s : view().Spektren)
            out.push_back(s->Text1.str());
        return out;
    }
    // Read from the chart, whereas legends() reads the records. Comparing the two shows whether
    // the chart followed a change of the list.
    std::vector<std::string> seriesTitles()
    {
        std::vector<std::string> out;
        for (int k = 0; k < view().SpectraChart->seriesCount(); ++k)
            out.push_back(view().SpectraChart->series(k)->title.toStdString());
        return out;
    }
    TColor seriesColour(int k) { return platform::fromQColor(view().SpectraChart->series(k)->color); }
    QAction* action(const char* id) { return ActionDataModule1()->action(id); }
    // The newest step stands at the end of the list. There must be at least one step, as back() of
    // an empty list is undefined.
    const std::string& lastUndoName() { return view().UndoContainer->Items().back().name; }
    // Runs `inside` on the next modal dialog, which it must close.
    template <typename Dialog>
    static void whenModal(std::function<void(Dialog&)> inside, bool* seen = nullptr)
    {
        // The callback is captured by value because the timer fires after this function has
        // returned. What the callback itself refers to, and the flag behind seen, must live until
        // the dialog has been handled.
        QTimer::singleShot(0, [inside, seen] {
            auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (seen)
                *seen = d != nullptr;
            ASSERT_NE(d, nullptr);
            inside(*d);
        });
    }
    void undo() { ASSERT_TRUE(ActionDataModule1()->execute("ActionUndoStep")); }
    // A key over the chart of the main window, active again after a dialog.
    void press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // key() then sends the enter event to the chart before typing, which is what opens the
        // command keys.
        QApplication::setActiveWindow(win.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
        key(k, m);
    }
};

TEST_F(SpectraListCommands, KeysRibbonAndDialogsChangeTheListAndUndoRestoresEachStep)
{
    createShown();
    openSix();
    ASSERT_EQ(legends(), (std::vector<std::string>{"p1", "p2", "p3", "p4", "p5", "p6"}));

    // Del: the remove dialog, with spectra 2 and 5 moved across.
    whenModal<TRemoveSelectedSpectra>([](TRemoveSelectedSpectra& d) {
        d.ListLeft->item(1)->setSelected(true);
        d.ListLeft->item(4)->setSelected(true);
        d.btnRight->click();
        d.btnOK->click();
    });
    // Returns after the dialog has closed, so the checks below see the finished removal.
    press(Qt::Key_Delete);
    EXPECT_EQ(legends(), (std::vector<std::string>{"p1", "p3", "p4", "p6"}));
    EXPECT_EQ(seriesTitles(), legends());
    EXPECT_EQ(lastUndoName(), "remove selected spectra");

    // Backspace: the last spectrum.
    press(Qt::Key_Backspace);
    EXPECT_EQ(legends(), (std::vector<std::string>{"p1", "p3", "p4"}));
    EXPECT_EQ(lastUndoName(), "remove last spectrum");

    // F6: the legend editor, its memo with one empty line too many.
    whenModal<TEditLegendeDia>([](TEditLegendeDia& d) {
        // From here on p1 is called "b", p3 "A" and p4 "a"; the colour checks further down rely on
        // this mapping. The empty fourth line must not add or rename anything.
        d.LegendeMemo->setPlainText("b\nA\na\n");
        d.btnApply->click();
    });
    press(Qt::Key_F6);
    EXPECT_EQ(legends(), (std::vector<std::string>{"b", "A", "a"}));
    EXPECT_EQ(seriesTitles(), legends());

    // The ribbon's sort and reverse buttons.
    win->findChild<QToolButton*>("btnActionSpectraSortAZ")->click();
    EXPECT_EQ(legends(), (std::vector<std::string>{"A", "a", "b"}));
    EXPECT_EQ(lastUndoName(), "sort A - Z");
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(seriesColour(k), view().Farbskala(k)) << "palette colour of the new place " << k;
    win->findChild<QToolButton*>("btnActionSpectraListReverse")->click();
    EXPECT_EQ(legends(), (std::vector<std::string>{"b", "a", "A"}));
    EXPECT_EQ(seriesTitles(), legends());

    // Colour by property: heights 1, 3 and 4 at the middle of the x range; two colours.
    colorizeSettings().ColourStyle = 0;
    auto* colorize = win->findChild<QToolButton*>("agbColorizeLines");
    ASSERT_NE(colorize, nullptr);
    // The list now reads b, a, A with the heights 1, 4, 3. The first gets the minimum colour and
    // the second the maximum; 3 lies between the bounds, so the third must differ from the minimum
    // colour.
    colorize->click();
    EXPECT_TRUE(view().ColorizeByProperties);
    EXPECT_TRUE(action("ActionColorizeLines")->isChecked());
    // "b" is p1 (height 1), "a" is p4 (height 4), "A" is p3.
    EXPECT_EQ(seriesColour(0), colorizeSettings().MinColour);
    EXPECT_EQ(seriesColour(1), colorizeSettings().MaxColour);
    EXPECT_EQ(view().Spektren[1]->Farbe, colorizeSettings().MaxColour);
    EXPECT_NE(seriesColour(2), colorizeSettings().MinColour);
    colorize->click();
    EXPECT_FALSE(view().ColorizeByProperties);

    // Undo walks back through every step.
    const std::vector<std::vector<std::string>> before = {
        {"A", "a", "b"}, {"b", "A", "a"}, {"p1", "p3", "p4"}, {"p1", "p3", "p4", "p6"},
        {"p1", "p2", "p3", "p4", "p5", "p6"}};
    // Five steps are undone: reverse, sort, legend edit, Backspace and Del. Switching the
    // colouring on and off adds none, since the first undo already takes back the reverse.
    for (const auto& expected : before) {
        undo();
        EXPECT_EQ(legends(), expected);
        EXPECT_EQ(seriesTitles(), expected);
    }
}

// A list of hundreds of spectra (their snapshots copied by several threads) sorted, reversed
// and then undone twice: every record is back as it was, to the last bit and field.
TEST_F(SpectraListCommands, UndoOfALongListRestoresEveryRecordExactly)
{
    createShown();
    SpekList list;
    for (int k = 0; k < 300; ++k) {
        std::vector<double> y(40);
        for (std::size_t i = 0; i < y.size(); ++i)
            y[i] = std::sin(0.1 * static_cast<double>(i) + k) * 1e-7 + (k == 5 && i == 3 ? -0.0 : 0.0);
        list.push_back(test::record(xunit::Nanometer, yunit::Absorbance, 400 + k, 0.5, y));
        // 7 and 300 have no common factor, so each legend from s0 to s299 occurs once, but out of
        // order: k = 1 gives s7 and k = 43 gives s1. Sorting therefore really moves records.
        list.back()->Text1 = "s" + std::to_string((k * 7) % 300);
        // Every fourth record also carries a log, a peak and two further value arrays, so the
        // snapshots have to restore records both with and without these parts.
        if (k % 4 == 0) {
            list.back()->LogText = {"k = " + std::to_string(k)};
            list.back()->Peaks = {{2, "top"}};
            list.back()->PixelWerte.assign(y.size(), k);
            list.back()->WlWerte.assign(y.size(), 500.0 - k);
        }
    }
    SaveTqdListFile(list, path("long.tqd"));
    win->path = QStringList{QString::fromStdString(path("long.tqd"))};
    ActionFileOpenExecute(*win);
    ASSERT_EQ(view().Spektren.size(), 300u);
    // Puts all records into one run of bytes in list order, so a single comparison covers their
    // order as well as everything writeSpekBlock stores.
    const auto blocks = [this] {
        ByteWriter out;
        for (const SpekPtr& s : view().Spektren)
            writeSpekBlock(out, *s);
        return out.take();
    };
    // Taken after loading, so the reference is what the view really held, whatever the file format
    // did to the values.
    const std::vector<std::uint8_t> before = blocks();
    const std::vector<std::string> titles = seriesTitles();

    win->findChild<QToolButton*>("btnActionSpectraSortAZ")->click();
    EXPECT_EQ(view().Spektren.front()->Text1.str(), "s0");
    win->findChild<QToolButton*>("btnActionSpectraListReverse")->click();
    // Makes sure the commands changed something; otherwise the comparison after the two undos
    // would prove nothing.
    EXPECT_NE(blocks(), before);
    undo();
    undo();
    EXPECT_TRUE(blocks() == before);
    EXPECT_EQ(seriesTitles(), titles);
}

// After each list command the chart shows what one drawn from scratch shows: every series
// holds its record's curve to the last bit, under its legend, in its record's colour (after a
// reordering the palette colour of its place), and the picture is the one drawn once every
// curve is worked out anew.
TEST_F(SpectraListCommands, ListCommandsDrawWhatAChartDrawnAnewShows)
{
    createShown();
    SpekList list;
    // The curves differ in phase, in height and, through k % 3, in their start at 400, 401 or 402,
    // so a series showing another record's curve is noticed. The legends are unique and shuffled,
    // as 17 and 40 have no common factor.
    for (int k = 0; k < 40; ++k) {
        std::vector<double> y(60);
        for (std::size_t i = 0; i < y.size(); ++i)
            y[i] = std::sin(0.2 * static_cast<double>(i) + 0.3 * k) * (1 + 0.05 * k);
        list.push_back(test::record(xunit::Nanometer, yunit::Absorbance, 400 + k % 3, 0.5, y));
        list.back()->Text1 = "c" + std::to_string((k * 17) % 40);
    }
    SaveTqdListFile(list, path("curves.tqd"));
    win->path = QStringList{QString::fromStdString(path("curves.tqd"))};
    ActionFileOpenExecute(*win);
    ASSERT_EQ(view().Spektren.size(), 40u);
    platform::chart::Chart& chart = *view().SpectraChart;

    // Compares bytes instead of numbers, so 0.0 and -0.0 count as different. Empty vectors are
    // handled first, as their data pointers may be null.
    const auto bitsEqual = [](const std::vector<double>& a, const std::vector<double>& b) {
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
    };
    // Checks every series against its record, then the picture. Pass true for reordered only after
    // a sort or reverse: those give each record the palette colour of its new place, while after
    // loading, removing or undoing only the record's own colour is compared.
    const auto check = [&](const std::string& step, bool reordered) {
        SCOPED_TRACE(step);
        QApplication::processEvents();
        // Fatal, since the loop below uses the same index for the series and the records.
        ASSERT_EQ(chart.seriesCount(), static_cast<int>(view().Spektren.size()));
        for (int k = 0; k < chart.seriesCount(); ++k) {
            const Spek_Type& s = *view().Spektren[std::size_t(k)];
            const platform::chart::LineSeries& line = *chart.series(k);
            std::vector<double> x(std::size_t(s.AnzahlWerte)), y(x.size());
            // The expected points are worked out from the record and the view's present axes, not
            // taken from the chart.
            const AxisConverter conv(s, view().Achsen);
            conv.xValues(x);
            conv.yValues(y);
            EXPECT_TRUE(bitsEqual(line.xValues(), x)) << k;
            EXPECT_TRUE(bitsEqual(line.yValues(), y)) << k;
            EXPECT_EQ(line.title.toStdString(), s.Text1.str());
            EXPECT_EQ(seriesColour(k), s.Farbe) << k;
            if (reordered)
                EXPECT_EQ(s.Farbe, view().Farbskala(k)) << k;
        }
        // The picture has to be taken before valuesChanged() is called. It shows the chart as the
        // command left it, and the second one shows it after every series was told that its values
        // are new; in the other order a stale curve would go unnoticed.
        const QImage shown = chart.toImage(chart.size());
        for (int k = 0; k < chart.seriesCount(); ++k)
            chart.series(k)->valuesChanged();
        EXPECT_TRUE(chart.toImage(chart.size()) == shown);
    };
    check("opened", false);
    win->findChild<QToolButton*>("btnActionSpectraSortAZ")->click();
    check("sorted A to Z", true);
    // A record changed behind the chart's back: the next command shows its new curve.
    view().Spektren[5]->OrdinatenWerte[10] = 7;
    // The changed point, 7, stands far above the other curves, which reach at most 1 + 0.05 * 39 =
    // 2.95. The reverse moves its record from place 5 to place 34, and check() expects the new
    // value there.
    win->findChild<QToolButton*>("btnActionSpectraListReverse")->click();
    check("reversed", true);
    ASSERT_TRUE(ActionDataModule1()->execute("ActionSpectraSortZA"));
    check("sorted Z to A", true);
    // Hides the series 0, 3, 6 up to 39, which are 14 of the 40, so 26 remain after the command.
    for (int k = 0; k < chart.seriesCount(); k += 3)
        chart.series(k)->active = false;
    ASSERT_TRUE(ActionDataModule1()->execute("ActionRemoveHidden"));
    EXPECT_EQ(view().Spektren.size(), 26u);
    check("hidden removed", false);
    press(Qt::Key_Backspace);
    EXPECT_EQ(view().Spektren.size(), 25u);
    check("last removed", false);
    // The first undo brings back the spectrum removed by Backspace, 25 to 26, and the second the
    // 14 hidden ones.
    undo();
    undo();
    check("undone", false);
    EXPECT_EQ(view().Spektren.size(), 40u);
}

TEST_F(SpectraListCommands, DeleteAndBackspaceTypedIntoAFieldRemoveNothing)
{
    TMainWin& w = createShown();
    openSix();
    auto* field = new QLineEdit(&w);
    field->show();
    field->setFocus();
    QApplication::processEvents();
    // No enter event was sent to the chart, so the command keys are still closed. The test uses
    // QTest::keyClick directly, because press() would open them.
    ASSERT_FALSE(coreSettings().ShortcutsEnabled);
    bool dialogOpened = false;
    // Should one of the keys open a dialog after all, this notes it and closes it, so that the
    // test fails instead of hanging in the modal loop.
    QTimer::singleShot(0, [&dialogOpened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogOpened = true;
            qobject_cast<QDialog*>(modal)->reject();
        }
    });
    // setText() leaves the cursor at the end, so Backspace makes "ab"; Home and Delete then leave
    // "b". Shift+Delete finds nothing selected and changes nothing.
    field->setText("abc");
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClick(field, Qt::Key_Delete, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_FALSE(dialogOpened);
    EXPECT_EQ(field->text(), "b");
    EXPECT_EQ(view().Spektren.size(), 6u);
}

TEST_F(SpectraListCommands, RemoveAllAndCancelledRemovalStillLeaveAnUndoStep)
{
    createShown();
    openSix();
    // All spectra are moved across, but the dialog is closed without OK. The list must stay whole,
    // although the command still reports success and records a step.
    whenModal<TRemoveSelectedSpectra>([](TRemoveSelectedSpectra& d) {
        d.btnAllRight->click();
        d.btnClose->click();
    });
    EXPECT_TRUE(ActionDataModule1()->execute("ActionRemoveSpectraSelection"));
    EXPECT_EQ(view().Spektren.size(), 6u);
    EXPECT_EQ(lastUndoName(), "remove selected spectra");

    press(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(view().Spektren.empty());
    EXPECT_EQ(view().SpectraChart->seriesCount(), 0);
    // On an empty view the commands needing a series are refused; Remove All still runs.
    EXPECT_FALSE(ActionDataModule1()->execute("ActionRemoveLastSpectrum"));
    // Remembered because even a Remove All that finds nothing to remove has to add exactly one
    // step.
    const int steps = view().UndoContainer->Steps();
    EXPECT_TRUE(ActionDataModule1()->execute("ActionRemoveAllSpectra"));
    EXPECT_EQ(view().UndoContainer->Steps(), steps + 1);
    // Colouring by property on the empty view recolours nothing and keeps the bounds.
    EXPECT_TRUE(ActionDataModule1()->execute("ActionColorizeLines"));
    EXPECT_EQ(colorizeSettings().MinValue, -1);
    // Takes back the Remove All on the empty view, so the view stays empty; the next undo reverses
    // the one that removed the six spectra.
    undo();
    EXPECT_TRUE(view().Spektren.empty());
    undo();
    EXPECT_EQ(view().Spektren.size(), 6u);
}

TEST_F(SpectraListCommands, ColorizingOptionsApplySwitchesTheViewOnWithTheShownPosition)
{
    createShown();
    openSix();
    TColor firstColour = 0;
    // The four points of each spectrum run from 400 to 403, so the middle is 401.5. The colour is
    // copied out because the dialog is gone when the checks after the command run.
    whenModal<TColorizeLinesDia>([&firstColour](TColorizeLinesDia& d) {
        // Nothing set yet: the position edit shows the middle of the x range.
        EXPECT_NEAR(d.aePosition->value(), 401.5, 0.6);
        EXPECT_FALSE(d.aeMinValue->isEnabled());
        d.aocbColourStyle->setCurrentIndex(0);
        // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex(),
        // so the signal is emitted by hand.
        emit d.aocbColourStyle->activated(0);
        EXPECT_FALSE(d.aocbMidType->isVisible());
        // The height 1 belongs to p1, and it is the same at every position.
        EXPECT_EQ(d.lblParamValue->text(), "1.0000");
        firstColour = d.resultColour();
        d.btnApply->click();
        d.btnApply->click();
        d.btnClose->click();
    });
    EXPECT_TRUE(ActionDataModule1()->execute("ActionColorizeLinesOptions"));
    EXPECT_TRUE(view().ColorizeByProperties) << "Apply twice keeps the mode on";
    // The bounds come from the heights of p1 and p6, so the first and the last series get the two
    // end colours.
    EXPECT_EQ(colorizeSettings().MinValue, 1);
    EXPECT_EQ(colorizeSettings().MaxValue, 6);
    EXPECT_EQ(firstColour, colorizeSettings().MinColour);
    EXPECT_EQ(seriesColour(0), colorizeSettings().MinColour);
    EXPECT_EQ(seriesColour(5), colorizeSettings().MaxColour);
}

TEST_F(SpectraListCommands, TheViewButtonAllowsDraggingAndAnOpenPropertiesWindowFollowsTheList)
{
    TMainWin& w = createShown();
    openSix();
    view().agbSpectrumDragDrop->click();
    EXPECT_TRUE(view().AllowSpectrumDragging);
    EXPECT_TRUE(action("ActionSpectrumDragDrop")->isChecked());
    view().agbSpectrumDragDrop->click();
    EXPECT_FALSE(view().AllowSpectrumDragging);

    ASSERT_TRUE(ActionDataModule1()->execute("ActionShowSpectraProperties"));
    // This window is not modal: the action returns while it stays open, so the list can be changed
    // beside it.
    TSpectraProperties* properties = TSpectraProperties::openInstance();
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->aocbSpectra_List->count(), 6);
    press(Qt::Key_Backspace);
    EXPECT_EQ(properties->aocbSpectra_List->count(), 5);
    // The legend editor refreshes its legends.
    w.activateWindow();
    whenModal<TEditLegendeDia>([](TEditLegendeDia& d) {
        // The two fields have similar names: aeReplacedText takes the text to look for,
        // aeReplaceText the new one. "p1" thus becomes "q1".
        d.aeReplacedText->setText("p");
        d.aeReplaceText->setText("q");
        d.btnReplace->click();
        d.btnApply->click();
    });
    EXPECT_TRUE(ActionDataModule1()->execute("ActionEditLegende"));
    EXPECT_EQ(properties->aocbSpectra_List->itemText(0), "q1");
    // Only the first letter is compared, so the check holds whichever of the renamed spectra the
    // window is showing.
    EXPECT_EQ(properties->aeSpectrumLegende->text().left(1), "q");
    properties->close();
}

} // namespace
