// The chart's EPS, EMF and WMF files read back by other programs: Ghostscript renders the
// EPS and measures its bounding box, emf2svg converts the EMF and libwmf the WMF. Each
// rendering must agree with the chart's own image: the plot frame and the curves within
// 2 pixels, and the legend's text present as text.

#include "platform/chart/Chart.h"
#include "platform/chart/ChartExport.h"
#include "platform/chart/ChartParts.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

using namespace ardeno;
using namespace ardeno::platform::chart;

namespace {

constexpr int Tolerance = 2;

// Pure red is (255, 0, 0). A pixel mixed with white still counts while green and blue stay below
// 110: (255, 100, 100) does, the half-covered (255, 128, 128) does not.
bool isRed(QRgb p) { return qRed(p) > 160 && qGreen(p) < 110 && qBlue(p) < 110; }
// qGray weighs the channels, so pure red is dark here too, at 255 * 11 / 32 = 87.
bool isDark(QRgb p) { return qGray(p) < 110; }

// Every pixel of `what` in a has one in b within the tolerance; returns the misses.
int misses(const QImage& a, const QImage& b, const std::function<bool(QRgb)>& what, const QRect& area)
{
    // One direction alone would overlook extra drawing in b, so the curve is compared twice with
    // the images swapped. The area has to lie inside a, whose pixels are read unchecked; the
    // neighbourhood in b may cross the edge, hence the valid() test.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!what(a.pixel(x, y)))
                continue;
            bool found = false;
            for (int dy = -Tolerance; dy <= Tolerance && !found; ++dy)
                for (int dx = -Tolerance; dx <= Tolerance && !found; ++dx)
                    found = b.valid(x + dx, y + dy) && what(b.pixel(x + dx, y + dy));
            if (!found)
                ++n;
        }
    return n;
}

struct ToolRun {
    // Stays -1 when the program does not start or runs past the time limit, so a check for 0 fails
    // in these cases as well.
    int exitCode = -1;
    QByteArray out, err;
};

ToolRun run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    ToolRun r;
    // False after 60 s and also when the program could not be started. The second wait lets the
    // killed process end before p is destroyed.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QImage renderSvg(const QString& file, QSize size)
{
    QSvgRenderer svg(file);
    QImage img(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels; white is the ground for whatever the SVG leaves
    // unpainted.
    img.fill(Qt::white);
    QPainter p(&img);
    svg.render(&p, QRectF(QPointF(0, 0), size));
    return img;
}

QByteArray contents(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Draws one red sine on a 400 x 300 chart and keeps the chart's own image as the reference. The
// conversion tests save the same chart in a vector format, let an external tool turn it into
// another form and hand the resulting pixels to expectSameDrawing. The files live in a temporary
// folder that goes with the fixture.
class VectorFilesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Chart chart;
    QImage reference;

    void SetUp() override
    {
        chart.resize(400, 300);
        chart.bottomAxis().setMinMax(400, 700);
        chart.leftAxis().setMinMax(0, 1);
        chart.bottomAxis().title = QString::fromUtf8("wavelength [nm]");
        chart.leftAxis().title = "absorbance";
        chart.bottomAxis().grid.visible = false;
        chart.leftAxis().grid.visible = false;
        LineSeries* s = chart.addSeries();
        std::vector<double> x, y;
        for (int i = 0; i <= 300; ++i) {
            x.push_back(400 + i);
            // Runs between 0.1 and 0.9 on an axis from 0 to 1, so the curve stays clear of the
            // plot's top and bottom edges.
            y.push_back(0.5 + 0.4 * std::sin(i / 20.0));
        }
        s->setData(x, y);
        s->color = Qt::red;
        s->title = "Sample A";
        chart.legend().floating = false;
        reference = chart.toImage(chart.size()).convertToFormat(QImage::Format_RGB32);
    }
    QString path(const QString& name) const { return dir.path() + "/" + name; }

    // The converted image agrees with the chart's: the curve both ways and the axis lines at the
    // plot's left and bottom edges.
    void expectSameDrawing(const QImage& converted, const char* format)
    {
        // misses() reads both images over the same rectangle, so equal sizes are a precondition.
        // ASSERT leaves this helper but not the calling test.
        ASSERT_EQ(converted.size(), reference.size()) << format;
        // Two pixels less on each side keep the axis lines and what lies beyond them out of the
        // curve comparison.
        const QRect plot = chart.plotRect().toAlignedRect().adjusted(2, 2, -2, -2);
        EXPECT_EQ(misses(reference, converted, isRed, plot), 0) << format << ": curve of the chart missing";
        EXPECT_EQ(misses(converted, reference, isRed, plot), 0) << format << ": curve where the chart has none";
        const QRectF f = chart.plotRect();
        int frameMisses = 0;
        // Walks both axis lines in steps of 2 %: for one t, a point on the bottom edge counted
        // from the left and one on the left edge counted from the top.
        for (double t = 0; t <= 1; t += 0.02) {
            for (QPointF p : {QPointF(f.left() + t * f.width(), f.bottom()), QPointF(f.left(), f.top() + t * f.height())}) {
                bool found = false;
                for (int dy = -Tolerance; dy <= Tolerance && !found; ++dy)
                    for (int dx = -Tolerance; dx <= Tolerance && !found; ++dx) {
                        const QPoint q(static_cast<int>(p.x()) + dx, static_cast<int>(p.y()) + dy);
                        // Red is accepted because the curve starts on the left axis, at (400,
                        // 0.5), and can cover the line there.
                        found = converted.valid(q) && (isDark(converted.pixel(q)) || isRed(converted.pixel(q)));
                    }
                frameMisses += found ? 0 : 1;
            }
        }
        EXPECT_EQ(frameMisses, 0) << format << ": axis lines";
    }
};

TEST_F(VectorFilesTest, GhostscriptRendersTheEpsLikeTheChart)
{
    const QString gs = QStandardPaths::findExecutable("gs");
    if (gs.isEmpty())
        GTEST_SKIP() << "Ghostscript is not installed";
    saveChartImage(chart, path("plot.eps"));
    const QByteArray eps = contents(path("plot.eps"));
    EXPECT_TRUE(eps.startsWith("%!PS-Adobe-3.0 EPSF-3.0\n"));
    // Points instead of pixels: 400 * 72 / 96 = 300 and 300 * 72 / 96 = 225.
    EXPECT_TRUE(eps.contains("%%BoundingBox: 0 0 300 225\n"));

    // 96 dpi over the cropped box of 300 x 225 points gives 400 x 300 pixels again, the size of
    // the reference. One alpha bit turns smoothing off, as blended edges could fail the colour
    // tests.
    const ToolRun png = run(gs, {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r96", "-dEPSCrop",
                             "-dTextAlphaBits=1", "-dGraphicsAlphaBits=1", "-sOutputFile=" + path("eps.png"),
                             path("plot.eps")});
    ASSERT_EQ(png.exitCode, 0) << png.err.toStdString();
    expectSameDrawing(QImage(path("eps.png")).convertToFormat(QImage::Format_RGB32), "EPS");

    // The marks lie inside the declared box and fill most of it.
    const ToolRun bbox = run(gs, {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", path("plot.eps")});
    ASSERT_EQ(bbox.exitCode, 0);
    // The bbox device writes its result to stderr. It prints a %%HiResBoundingBox line as well,
    // which this pattern does not match.
    const auto m = QRegularExpression(R"(%%BoundingBox: (-?\d+) (-?\d+) (-?\d+) (-?\d+))").match(QString(bbox.err));
    ASSERT_TRUE(m.hasMatch()) << bbox.err.toStdString();
    EXPECT_GE(m.captured(1).toInt(), 0);
    EXPECT_GE(m.captured(2).toInt(), 0);
    EXPECT_LE(m.captured(3).toInt(), 300);
    EXPECT_LE(m.captured(4).toInt(), 225);
    EXPECT_GT(m.captured(3).toInt() - m.captured(1).toInt(), 200);

    // txtwrite extracts characters, so letters drawn as outlines would not turn up here.
    const ToolRun text = run(gs, {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite", "-sOutputFile=-",
                              path("plot.eps")});
    EXPECT_TRUE(text.out.contains("Sample A")) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("absorbance"));
}

TEST_F(VectorFilesTest, Emf2svgConvertsTheEmfLikeTheChart)
{
    const QString conv = QStandardPaths::findExecutable("emf2svg-conv");
    if (conv.isEmpty())
        GTEST_SKIP() << "emf2svg is not installed";
    saveChartImage(chart, path("plot.emf"));
    const ToolRun r = run(conv, {"-i", path("plot.emf"), "-o", path("emf.svg")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray svg = contents(path("emf.svg"));
    EXPECT_TRUE(svg.contains("Sample A"));
    EXPECT_TRUE(svg.contains("absorbance"));
    expectSameDrawing(renderSvg(path("emf.svg"), reference.size()), "EMF");
}

TEST_F(VectorFilesTest, LibwmfConvertsTheWmfLikeTheChart)
{
    const QString toSvg = QStandardPaths::findExecutable("wmf2svg");
    const QString toPng = QStandardPaths::findExecutable("wmf2gd");
    if (toSvg.isEmpty() || toPng.isEmpty())
        GTEST_SKIP() << "libwmf's tools are not installed";
    saveChartImage(chart, path("plot.wmf"));
    const QByteArray wmf = contents(path("plot.wmf"));
    // The placeable header takes 22 bytes and the standard one 18, so more than 40 means that
    // something follows them.
    ASSERT_GT(wmf.size(), 40);
    EXPECT_EQ(wmf.left(4), QByteArray::fromHex("d7cdc69a")); // placeable header

    const ToolRun svg = run(toSvg, {"-o", path("wmf.svg"), path("plot.wmf")});
    ASSERT_EQ(svg.exitCode, 0) << svg.err.toStdString();
    EXPECT_TRUE(contents(path("wmf.svg")).contains("Sample A"));
    // libwmf takes the placeable header's 96 units per inch as points: scaled back to pixels.
    const ToolRun png = run(toPng, {"-t", "png", "--maxwidth=400", "--maxheight=300", "--maxsize", "-o",
                                    path("wmf.png"), path("plot.wmf")});
    ASSERT_EQ(png.exitCode, 0) << png.err.toStdString();
    expectSameDrawing(QImage(path("wmf.png")).convertToFormat(QImage::Format_RGB32), "WMF");
}

} // namespace

namespace {

TEST_F(VectorFilesTest, ClipboardDataHoldsTheImageAndTheVectorForms)
{
    const std::unique_ptr<QMimeData> data = chartMimeData(chart);
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), chart.size());
    EXPECT_TRUE(data->data("image/svg+xml").contains("<svg"));
    EXPECT_EQ(data->data("image/x-wmf").left(4), QByteArray::fromHex("d7cdc69a"));
}

} // namespace
