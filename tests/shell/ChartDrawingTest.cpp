// What a spectra view of the main window shows of its spectra, through the screen's fast path
// (lines reduced to pixel columns, kept as spans, filled in bands of rows on several threads):
// the same pixels as drawing each line on its own, through zooms and scrolls, and the points
// that matter where they belong: a one-point spike among many points per column, a gap of
// missing values, a spectrum of one point, and a line between two points when the view is
// zoomed in between them.

#include "ShellFixture.h"

#include "platform/chart/Canvas.h"
#include "platform/chart/Chart.h"
#include "support/ImageCompare.h"

#include <QImage>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <limits>

using namespace ardeno;
using platform::chart::Chart;
using platform::chart::LineSeries;
using platform::chart::PainterCanvas;
using platform::chart::RasterFrame;
using test::differingPixels;

namespace {

// Writes each line into the pixels as it is drawn: nothing kept, no bands.
class LineByLineCanvas : public PainterCanvas {
public:
    using PainterCanvas::PainterCanvas;
    std::optional<RasterFrame> rasterFrame(const QPen&, const QRectF&) const override { return std::nullopt; }
};

class ChartDrawing : public test::ShellFixture {
protected:
    Chart& chart() { return *view().SpectraChart; }

    // The chart as the window shows it.
    QImage screen() { return chart().grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The same chart drawn line by line.
    QImage lineByLine()
    {
        QImage img(chart().size(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&img);
            LineByLineCanvas c(p, &img);
            chart().render(c, QRectF(QPointF(0, 0), QSizeF(chart().size())));
        }
        return img.convertToFormat(QImage::Format_RGB32);
    }

    // The pixel of a value pair, as last drawn.
    QPoint pixel(double x, double y)
    {
        return {static_cast<int>(std::floor(chart().bottomAxis().pixelOf(x))),
                static_cast<int>(std::floor(chart().leftAxis().pixelOf(y)))};
    }

    // Whether the series' colour is in the image within `near` pixels of p.
    bool shows(const QImage& img, int series, QPoint p, int near = 1)
    {
        const QRgb c = chart().series(series)->color.rgb();
        for (int dy = -near; dy <= near; ++dy)
            for (int dx = -near; dx <= near; ++dx)
                if (img.rect().contains(p + QPoint(dx, dy)) && img.pixel(p + QPoint(dx, dy)) == c)
                    return true;
        return false;
    }

    void wheel(int delta, Qt::KeyboardModifiers m, QPointF at)
    {
        QWheelEvent e(at, chart().mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, m, Qt::NoScrollPhase,
                      false);
        QApplication::sendEvent(&chart(), &e);
    }
};

TEST_F(ChartDrawing, TheViewShowsWhatDrawingEachLineShowsWithItsSpikesGapsAndSinglePoints)
{
    createShown();
    TFrameSpectra& v = view();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 0: 40,000 points on 400..600 nm at 1, one point at 480 nm up at 9.
    std::vector<double> dense(40001, 1.0);
    for (std::size_t i = 0; i < dense.size(); ++i)
        dense[i] += 0.2 * std::sin(static_cast<double>(i) * 0.05);
    dense[16000] = 9;
    // 1: at 3, missing from 450 to 500 nm.
    std::vector<double> gap(201, 3.0);
    for (std::size_t i = 50; i <= 100; ++i)
        gap[i] = nan;
    // 2: four points far apart, from 4 up to 7.
    const std::vector<double> sparse{4, 5, 6, 7};
    v.Spektren.push_back(test::record(xunit::Nanometer, yunit::Absorbance, 400, 0.005, dense));
    v.Spektren.push_back(test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, gap));
    v.Spektren.push_back(test::record(xunit::Nanometer, yunit::Absorbance, 400, 60, sparse));
    v.Spektren.push_back(test::record(xunit::Nanometer, yunit::Absorbance, 430, 1, {8})); // 3: one point
    for (SpekPtr& s : v.Spektren)
        v.ChartAddSpectrum(s.get(), false);
    v.ReCalcPlotSpectra();
    chart().bottomAxis().setMinMax(400, 600);
    chart().leftAxis().setMinMax(0, 10);
    chart().legend().visible = false;
    chart().refresh();

    QImage shown = screen();
    EXPECT_EQ(differingPixels(shown, lineByLine()), 0) << "whole view";
    EXPECT_TRUE(shows(shown, 0, pixel(480, 9))) << "the spike of one point among many per column";
    EXPECT_TRUE(shows(shown, 0, pixel(420, 1.1), 4));
    EXPECT_TRUE(shows(shown, 1, pixel(440, 3)));
    EXPECT_FALSE(shows(shown, 1, pixel(475, 3), 3)) << "nothing drawn in the gap";
    EXPECT_TRUE(shows(shown, 1, pixel(520, 3)));
    EXPECT_TRUE(shows(shown, 3, pixel(430, 8))) << "a spectrum of one point";
    EXPECT_TRUE(shows(shown, 2, pixel(430, 4.5))) << "between two sparse points";

    // Zoomed in about the spike with the wheel (along x), and scrolled: every redraw reduces
    // anew.
    v.SetZoomDirection(1);
    for (int step = 0; step < 6; ++step)
        wheel(120, Qt::ControlModifier, QPointF(pixel(480, 5)));
    chart().refresh();
    shown = screen();
    EXPECT_LT(chart().bottomAxis().maximum() - chart().bottomAxis().minimum(), 120);
    EXPECT_EQ(differingPixels(shown, lineByLine()), 0) << "zoomed";
    EXPECT_TRUE(shows(shown, 0, pixel(480, 9)));
    wheel(-120, Qt::NoModifier, QPointF(pixel(480, 5)));
    chart().refresh();
    shown = screen();
    EXPECT_EQ(differingPixels(shown, lineByLine()), 0) << "scrolled";
    EXPECT_TRUE(shows(shown, 0, pixel(480, 9)));

    // Zoomed in between two points of the sparse spectrum: its line crosses the whole plot.
    chart().bottomAxis().setMinMax(470, 471);
    chart().leftAxis().setMinMax(4, 6);
    chart().refresh();
    shown = screen();
    EXPECT_EQ(differingPixels(shown, lineByLine()), 0) << "zoomed in beyond the points";
    EXPECT_TRUE(shows(shown, 2, pixel(470.5, 5 + 10.5 / 60)));
}

} // namespace
