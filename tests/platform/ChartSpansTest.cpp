// Charts keep each series' pixel spans between redraws and make them in parallel: the pixels
// must be those of reducing and drawing every series on its own, through every change that
// can make kept spans wrong.

#include "platform/chart/Canvas.h"
#include "platform/chart/Chart.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace ardeno::platform::chart;
using ardeno::test::differingPixels;

namespace {

// A canvas that writes lines into pixels one at a time, as every line was drawn before spans
// were kept.
class LineByLineCanvas : public PainterCanvas {
public:
    using PainterCanvas::PainterCanvas;
    std::optional<RasterFrame> rasterFrame(const QPen&, const QRectF&) const override { return std::nullopt; }
};

QImage drawn(Chart& chart, QSize size, bool lineByLine, QPoint offset = {})
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::gray);
    QPainter p(&img);
    p.translate(offset);
    const QRectF rect(0, 0, size.width() - offset.x(), size.height() - offset.y());
    if (lineByLine) {
        LineByLineCanvas c(p, &img);
        chart.render(c, rect);
    } else {
        PainterCanvas c(p, &img);
        chart.render(c, rect);
    }
    return img;
}

// Series of every kind the reductions and the span writer tell apart. Series of one kind
// but the unordered share their x values, as spectra measured on one axis do.
void addSeries(Chart& chart, int count, int points, int penWidth)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int s = 0; s < count; ++s) {
        std::vector<double> x(static_cast<std::size_t>(points)), y(x.size());
        for (int i = 0; i < points; ++i) {
            const auto k = static_cast<std::size_t>(i);
            x[k] = 400.0 + 600.0 * i / (points - 1);
            y[k] = std::sin(i * 0.013 * (s + 1)) + 0.3 * std::sin(i * 1.7) + 0.1 * s;
        }
        switch (s % 4) {
        case 1: std::reverse(x.begin(), x.end()); break;          // descending x
        case 2: std::swap(x[x.size() / 3], x[x.size() / 2]); break; // unordered x
        case 3: y[y.size() / 4] = nan; break;                       // a gap
        default: break;
        }
        LineSeries* l = chart.addSeries();
        l->setData(std::move(x), std::move(y));
        l->color = QColor::fromHsv((s * 47) % 360, 255, 200);
        l->penWidth = penWidth + s % 2;
        // Drawn through the painter, between lines kept as spans (short lines only: a wide
        // pen through the painter is slow).
        l->drawAllPoints = s == 5 && points <= 3000;
    }
}

struct SpansCase {
    const char* name;
    int series, points, penWidth;
    bool clipPoints;
    QPoint offset; // a translated painter, as when printing into part of an image
};

const SpansCase kCases[] = {
    {"many_short_thin", 120, 900, 0, true, {}},
    {"few_long_thin", 6, 40000, 1, true, {}},
    {"wide_pens", 24, 3000, 3, true, {}},
    {"unclipped", 24, 3000, 1, false, {}},
    {"translated_painter", 24, 3000, 1, true, {13, 7}},
    {"enough_spans_for_bands_of_columns", 240, 2000, 0, true, {}},
};

class ChartSpans : public ::testing::TestWithParam<SpansCase> {};

TEST_P(ChartSpans, KeptSpansDrawTheSamePixelsAsDrawingEachLine)
{
    const SpansCase& c = GetParam();
    Chart chart;
    chart.legend().visible = false;
    chart.clipPoints = c.clipPoints;
    addSeries(chart, c.series, c.points, c.penWidth);
    const QSize size(700, 420);
    const auto same = [&](const char* step) {
        const QImage kept = drawn(chart, size, false, c.offset);
        EXPECT_EQ(differingPixels(kept, drawn(chart, size, true, c.offset)), 0) << step;
    };

    same("first drawing");
    same("redraw with the spans kept");
    chart.bottomAxis().setMinMax(520, 610); // zoomed: the lines leave the plot on both sides
    chart.leftAxis().setMinMax(-0.5, 1.2);
    same("zoomed");
    chart.bottomAxis().inverted = true;
    same("inverted x axis");
    LineSeries* first = chart.series(0);
    for (double& v : first->yValuesMutable())
        v = -v;
    first->valuesChanged();
    same("values of one series changed");
    // x values that were the same as others' are the same no longer, then again.
    for (int k : {4, 5}) { // ascending, descending: points gathered on one x, still in order
        std::vector<double>& x = chart.series(k)->xValuesMutable();
        std::fill(x.begin() + static_cast<std::ptrdiff_t>(x.size() / 3),
                  x.begin() + static_cast<std::ptrdiff_t>(x.size() / 2), x[x.size() / 3]);
        chart.series(k)->valuesChanged();
    }
    chart.bottomAxis().setMinMax(500, 700); // every line reduced anew, the changed ones with the others
    same("x values of two series that shared them changed");
    chart.series(4)->setData(chart.series(0)->xValues(), chart.series(4)->yValues());
    chart.bottomAxis().setMinMax(520, 610);
    same("x values shared again");
    chart.series(1)->active = false;
    chart.series(2)->penWidth = 4;
    same("a series hidden, a pen widened");
    chart.resetZoom();
    same("zoom reset");
    EXPECT_EQ(differingPixels(drawn(chart, QSize(500, 300), false, c.offset), drawn(chart, QSize(500, 300), true, c.offset)), 0)
        << "another size";
}

INSTANTIATE_TEST_SUITE_P(Cases, ChartSpans, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChartSpans, RedrawsReportTheReducedLinesTheyDraw)
{
    Chart chart;
    chart.legend().visible = false;
    addSeries(chart, 8, 20000, 1);
    drawn(chart, QSize(600, 400), true);
    const std::size_t visited = chart.lastPointsVisited(), runs = chart.lastRunsDrawn();
    drawn(chart, QSize(600, 400), false);
    EXPECT_EQ(chart.lastPointsVisited(), visited);
    EXPECT_EQ(chart.lastRunsDrawn(), runs);
    drawn(chart, QSize(600, 400), false); // from the kept spans
    EXPECT_EQ(chart.lastPointsVisited(), visited);
    EXPECT_EQ(chart.lastRunsDrawn(), runs);
}

} // namespace
