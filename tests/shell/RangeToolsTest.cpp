// The range tools of the Analyze page through the main window as the program creates it: a
// command waits for a range dragged on the chart, then its window appears on the view with
// that range; dragging a line recomputes the table.

#include "ShellFixture.h"

#include "core/CoreSettings.h"
#include "core/EventPump.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartParts.h"
#include "platform/chart/ChartTools.h"
#include "view/ExtractDataDialog.h"
#include "view/RangeDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

#include <cmath>

using namespace ardeno;

namespace {

class RangeTools : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        eventPump().delay = [](int ms) { QTest::qWait(ms); };
        IntegrationRange() = {};
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TRangeDialog*>(w))
                w->close();
        eventPump() = {};
        ShellFixture::TearDown();
    }
    void add(SpekPtr s)
    {
        view().Spektren.push_back(std::move(s));
        view().ChartAddSpectrum(view().Spektren.back().get(), false);
        view().ReCalcPlotSpectra();
    }
    // Fixed axes, so that pixels map to known values.
    void fixAxes()
    {
        platform::chart::Chart& c = *view().SpectraChart;
        c.bottomAxis().setMinMax(399, 411);
        c.leftAxis().setMinMax(-10, 10);
        c.updateCache();
    }
    void mouse(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons held)
    {
        platform::chart::Chart& c = *view().SpectraChart;
        QMouseEvent e(type, p, c.mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(&c, &e);
    }
    void drag(double from, double to)
    {
        platform::chart::Chart& c = *view().SpectraChart;
        const double y = c.leftAxis().pixelOf(1);
        const QPointF a(c.bottomAxis().pixelOf(from), y), b(c.bottomAxis().pixelOf(to), y);
        mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    }
    // The user drags the range while the command waits.
    void dragLater(double from, double to)
    {
        QTimer::singleShot(30, win.get(), [this, from, to] { drag(from, to); });
    }
    template <class W>
    W* window(const char* name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return qobject_cast<W*>(w);
        return nullptr;
    }
    static std::vector<std::string> row(const QTableWidget& t, int r)
    {
        std::vector<std::string> out;
        for (int c = 0; c < t.columnCount(); ++c)
            out.push_back(t.item(r, c) ? t.item(r, c)->text().toStdString() : "");
        return out;
    }
    static SpekPtr line(const char* legend, double a, double b)
    {
        std::vector<double> y;
        for (int i = 0; i < 13; ++i)
            y.push_back(a + b * i);
        SpekPtr s = test::record(xunit::Nanometer, yunit::Absorbance, 399, 1, std::move(y));
        s->Text1 = legend;
        return s;
    }
};

TEST_F(RangeTools, FirstIntegrationWaitsTheSecondOpensAtOnceAndEscapeChangesNothing)
{
    createShown();
    add(line("s0", 1, 0.5));
    fixAxes();
    // Escape during the wait: no window, the axis as it was.
    QTimer::singleShot(30, win.get(), [this] { QTest::keyClick(win.get(), Qt::Key_Escape); });
    ASSERT_TRUE(ActionDataModule1()->execute("ActionIntegrateArea"));
    EXPECT_EQ(window<TAreaUnderCurveDia>("AreaUnderCurveDia"), nullptr);
    EXPECT_EQ(view().SpectraChart->bottomAxis().minimum(), 399);
    EXPECT_EQ(IntegrationRange().start, -1);

    dragLater(401, 405);
    ASSERT_TRUE(ActionDataModule1()->execute("ActionIntegrateArea"));
    auto* area = window<TAreaUnderCurveDia>("AreaUnderCurveDia");
    ASSERT_NE(area, nullptr);
    EXPECT_NEAR(area->rangeStart(), 401, 0.1);
    EXPECT_NEAR(area->rangeEnd(), 405, 0.1);
    EXPECT_EQ(view().SpectraChart->bottomAxis().minimum(), 399) << "the drag does not zoom";
    EXPECT_EQ(view().SpectraChart->bottomAxis().maximum(), 411);
    EXPECT_EQ(row(*area->sgResults, 0), (std::vector<std::string>{"#", "name", "integral", "average"}));
    EXPECT_EQ(row(*area->sgResults, 1)[1], "s0");
    EXPECT_FALSE(area->withBaseline());

    // The second integration takes the remembered range at once, with the baseline.
    const double start = area->rangeStart();
    ASSERT_TRUE(ActionDataModule1()->execute("ActionIntegrateBaseline"));
    EXPECT_EQ(window<TAreaUnderCurveDia>("AreaUnderCurveDia"), area);
    EXPECT_EQ(area->rangeStart(), start);
    EXPECT_TRUE(area->withBaseline());
    // A straight line above its own straight baseline has no area, whichever way the range runs.
    EXPECT_EQ(row(*area->sgResults, 1)[2], "0");
    area->setRange(area->rangeEnd(), area->rangeStart());
    EXPECT_EQ(row(*area->sgResults, 1)[2], "0");
}

TEST_F(RangeTools, ARememberedRangeOfAnotherUnitAsksForANewOne)
{
    createShown();
    add(line("s0", 1, 0.5));
    fixAxes();
    IntegrationRange() = {20000, 25000, xunit::Wavenumber};
    dragLater(402, 404);
    ASSERT_TRUE(ActionDataModule1()->execute("ActionIntegrateArea"));
    auto* area = window<TAreaUnderCurveDia>("AreaUnderCurveDia");
    ASSERT_NE(area, nullptr);
    EXPECT_NEAR(area->rangeStart(), 402, 0.1);
    EXPECT_EQ(IntegrationRange().xTyp, xunit::Nanometer);
}

TEST_F(RangeTools, CenterOfGravityRefusesWhileFlippingAndFollowsADraggedLine)
{
    createShown();
    // A band centred at 405 nm.
    std::vector<double> y;
    for (int i = 0; i < 13; ++i)
        y.push_back(std::exp(-std::pow((399 + i - 405) / 1.5, 2)));
    SpekPtr band = test::record(xunit::Nanometer, yunit::Absorbance, 399, 1, std::move(y));
    band->Text1 = "band";
    add(std::move(band));
    add(line("zero", 0, 0));
    fixAxes();

    view().Flipping = true;
    ASSERT_TRUE(ActionDataModule1()->execute("ActionCenterOfGravity"));
    EXPECT_EQ(prompts->shown, std::vector<std::string>{GravityFlippingText});
    view().Flipping = false;

    dragLater(401, 409);
    ASSERT_TRUE(ActionDataModule1()->execute("ActionCenterOfGravity"));
    auto* cog = window<TCenterofGravityDia>("CenterofGravityDia");
    ASSERT_NE(cog, nullptr);
    EXPECT_NEAR(std::stod(row(*cog->sgResults, 1)[2]), 405, 0.05);
    EXPECT_EQ(row(*cog->sgResults, 2)[2], "0");
    ASSERT_NE(cog->centreLine(), nullptr);
    EXPECT_TRUE(cog->centreLine()->active);
    EXPECT_NEAR(cog->centreLine()->value, 405, 0.05);

    // The end line dragged from 409 to 406: the range and the table follow.
    platform::chart::Chart& c = *view().SpectraChart;
    c.updateCache();
    const double y0 = c.leftAxis().pixelOf(5);
    const QPointF from(c.bottomAxis().pixelOf(cog->endLine()->value), y0), to(c.bottomAxis().pixelOf(406), y0);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(cog->rangeEnd(), 406, 0.1);
    EXPECT_LT(std::stod(row(*cog->sgResults, 1)[2]), 405);

    // The chosen spectrum's value 0 hides the line.
    cog->aocbSpectra_List->setCurrentIndex(1);
    EXPECT_FALSE(cog->centreLine()->active);
    cog->close();
    EXPECT_EQ(view().Spektren.size(), 2u) << "the baseline spectrum goes with the window";
}

TEST_F(RangeTools, ExtractDataColumnsAndCopiedText)
{
    createShown();
    // Two transmittance dips: the deepest at 405 nm in the first spectrum.
    std::vector<double> a, b;
    for (int i = 0; i < 13; ++i) {
        const double x = 399 + i;
        a.push_back(0.8 * std::exp(-std::pow((x - 405) / 1.2, 2)) + 0.3 * std::exp(-std::pow((x - 401) / 1.2, 2)));
        b.push_back(0.1 + 0.01 * i);
    }
    add(test::record(xunit::Nanometer, yunit::Absorbance, 399, 1, a));
    add(test::record(xunit::Nanometer, yunit::Absorbance, 399, 1, b));
    view().Spektren[1]->Text1 = "flat";
    view().Achsen.YTyp = yunit::Transmittance;
    fixAxes();
    dragLater(400, 410);
    ASSERT_TRUE(ActionDataModule1()->execute("ActionExtractData"));
    auto* x = window<TExtractDataDia>("ExtractDataDia");
    ASSERT_NE(x, nullptr);
    EXPECT_FALSE(coreSettings().ShortcutsEnabled) << "typing goes to the window";
    QTableWidget& t = *x->sgResults;
    EXPECT_EQ(row(t, 0), (std::vector<std::string>{"#", "legend text"}));

    x->property("peak position")->setChecked(true);
    x->property("concentration")->setChecked(true);
    x->property(extracttext::ValueAt)->setChecked(true);
    EXPECT_EQ(row(t, 0), (std::vector<std::string>{"#", "legend text", "peak position", "concentration", "value at:"}));
    EXPECT_EQ(row(t, 1)[2], "nm");
    EXPECT_EQ(row(t, 2)[2], "405");
    EXPECT_EQ(row(t, 1)[4], "Transmittance 0-1");
    EXPECT_EQ(row(t, 2)[4], "") << "value at 0 leaves the cells";
    x->aeValueAt->setValue(405);
    const std::string at405 = row(t, 2)[4];
    EXPECT_FALSE(at405.empty());

    // Unticking removes exactly its column; the others keep their values and order.
    x->property("concentration")->setChecked(false);
    EXPECT_EQ(row(t, 0), (std::vector<std::string>{"#", "legend text", "peak position", "value at:"}));
    EXPECT_EQ(row(t, 2)[3], at405);

    x->property("peak position")->setChecked(false);
    x->property(extracttext::ValueAt)->setChecked(false);
    x->aocbUseRange->setChecked(false);
    x->findChild<QPushButton*>("CopyButton")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "#\tlegend text\t\r\n\t\t\r\n1\tsample\t\r\n2\tflat\t\r\n");
    x->close();
    EXPECT_TRUE(coreSettings().ShortcutsEnabled);
    EXPECT_EQ(view().Spektren.size(), 2u);
}

} // namespace
