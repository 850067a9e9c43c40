/*
 * Turns a chart into file bytes, clipboard data or printed pages by pointing the chart's own
 * render at different canvases. Saving looks up the format by upper-cased extension, builds the
 * complete bytes in memory and only then writes them. Printing and PDF bytes share a scaling step
 * that maps the chart's logical size onto the device page. Rendering elsewhere overwrites the
 * geometry the chart's hit tests use, so a drawing made here for a file or printer is followed by
 * updateCache to bring the screen's geometry back.
 */
#include "platform/chart/ChartExport.h"

#include "platform/chart/Chart.h"
#include "platform/chart/VectorWriters.h"

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Prompts.h"

#include <QBuffer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSvgGenerator>

#include <map>

namespace ardeno::platform::chart {

namespace {

// The one writer table behind registration, the format check and saving. Being a local static, it
// is built on first use, so registering early in program start also finds it ready. Keys are upper
// case, and lookups must upper-case first.
std::map<QString, CanvasWriterFactory>& writers()
{
    // The vector formats Qt does not write are the chart kit's own.
    static std::map<QString, CanvasWriterFactory> w{
        {QStringLiteral("EPS"), &makeEpsWriter},
        {QStringLiteral("EMF"), &makeEmfWriter},
        {QStringLiteral("WMF"), &makeWmfWriter},
    };
    return w;
}

QByteArray imageBytes(Chart& chart, QSize size, const char* format)
{
    const QImage img = chart.toImage(size);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // RGB32 has no alpha channel, so the encoded picture is opaque.
    if (!img.convertToFormat(QImage::Format_RGB32).save(&buf, format))
        throw Error("Cannot encode the chart image");
    return bytes;
}

QByteArray svgBytes(Chart& chart, QSize size)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QSvgGenerator gen;
    gen.setOutputDevice(&buf);
    gen.setSize(size);
    gen.setViewBox(QRect(QPoint(0, 0), size));
    // With the view box equal to the size, one SVG unit is one chart pixel.
    gen.setResolution(96);
    {
        // The inner scope ends painting before the bytes are returned; the generator completes its
        // document only when the painter ends.
        QPainter p(&gen);
        PainterCanvas c(p);
        chart.render(c, QRectF(QPointF(0, 0), size));
    }
    chart.updateCache();
    return bytes;
}

// Draws the chart at logical size onto a paint device whose page is page (device pixels).
void renderScaled(Chart& chart, QPainter& p, QSize logical, QRectF page)
{
    // The page offset is in device pixels, so it must be applied before the scale; afterwards it
    // would be multiplied too.
    p.translate(page.topLeft());
    // Width and height scale separately, so a page of another shape stretches the chart. A logical
    // width of 800 on a page 2500 pixels wide gives a factor of 3.125.
    p.scale(page.width() / logical.width(), page.height() / logical.height());
    PainterCanvas c(p);
    chart.render(c, QRectF(QPointF(0, 0), logical));
}

QByteArray pdfBytes(Chart& chart, QSize size)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    {
        // The painter below is destroyed before this writer, and both before the buffer's bytes
        // are returned, so the PDF is complete by then.
        QPdfWriter pdf(&buf);
        pdf.setResolution(300);
        // Chart pixels count as 1/96 inch and points are 1/72 inch: 800 pixels become 600 points,
        // which at 300 dpi is 2500 device pixels.
        pdf.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / 96.0, size.height() * 72.0 / 96.0), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&pdf);
        const QRect page = p.viewport();
        renderScaled(chart, p, size, QRectF(page));
    }
    chart.updateCache();
    return bytes;
}

} // namespace

void registerCanvasWriter(const QString& extension, CanvasWriterFactory factory)
{
    // A second registration replaces the first, built-in vector writers included. PNG, BMP, SVG
    // and PDF are matched before this table is searched, so an entry under those names is not used
    // for saving.
    writers()[extension.toUpper()] = std::move(factory);
}

bool canSaveChartImage(const QString& extension)
{
    const QString e = extension.toUpper();
    // Must accept the same extensions as the branches of chartFileBytes.
    return e == "PNG" || e == "BMP" || e == "SVG" || e == "PDF" || writers().count(e) > 0;
}

QByteArray chartFileBytes(Chart& chart, const QString& extension, QSize size)
{
    const QString ext = extension.toUpper();
    // A chart without any area still gives a size of at least 1 x 1, which keeps the divisions in
    // renderScaled away from zero.
    const QSize own = chart.size().expandedTo(QSize(1, 1));
    if (ext == "PNG")
        return imageBytes(chart, size.isValid() ? size : PngExportSize, "PNG");
    if (ext == "BMP")
        return imageBytes(chart, size.isValid() ? size : own, "BMP");
    if (ext == "SVG")
        return svgBytes(chart, size.isValid() ? size : own);
    if (ext == "PDF")
        return pdfBytes(chart, size.isValid() ? size : own);
    if (auto it = writers().find(ext); it != writers().end()) {
        const QSize s = size.isValid() ? size : own;
        auto w = it->second(s);
        chart.render(*w, QRectF(QPointF(0, 0), s));
        QByteArray bytes = w->finish();
        chart.updateCache();
        return bytes;
    }
    throw Error("No image writer for \"" + ext.toStdString() + "\" files");
}

void saveChartImage(Chart& chart, const QString& fileName, QSize size)
{
    // All bytes exist before the target is touched, so an unknown extension or a failed encoding
    // leaves an old file as it was.
    const QByteArray bytes = chartFileBytes(chart, QFileInfo(fileName).suffix(), size);
    writeFileAtomically(fileName.toStdString(),
                        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

std::unique_ptr<QMimeData> chartMimeData(Chart& chart)
{
    auto data = std::make_unique<QMimeData>();
    data->setImageData(chart.toImage(chart.size().expandedTo(QSize(1, 1))));
    data->setData(QStringLiteral("image/svg+xml"), chartFileBytes(chart, QStringLiteral("SVG")));
    data->setData(QStringLiteral("image/x-wmf"), chartFileBytes(chart, QStringLiteral("WMF")));
    chart.updateCache();
    return data;
}

namespace {

// cannotBegin reports both a painter that will not start and one that fails to finish, and is
// expected to throw.
void drawPage(Chart& chart, QPrinter& printer, const std::function<void()>& cannotBegin)
{
    QPainter p;
    if (!p.begin(&printer)) {
        cannotBegin(); // throws
        return;
    }
    // Laying out at double size halves the share of the page that a length in chart units takes:
    // an 800 x 600 chart is drawn as 1600 x 1200 and then fitted to the page.
    const QSize logical = chart.size().expandedTo(QSize(1, 1)) * 2;
    renderScaled(chart, p, logical, QRectF(p.viewport()));
    const bool ended = p.end();
    // Comes before the check of ended, so the screen geometry is restored even when the failure is
    // thrown.
    chart.updateCache();
    if (!ended)
        cannotBegin();
}

// A PDF file: the target's folder is checked first (a missing or read-only folder is named
// with its reason before anything is drawn); the page is drawn into a scratch file and its
// bytes replace the target only when complete.
void printPdfFile(Chart& chart, QPrinter& printer, const QString& target)
{
    const std::string path = target.toStdString();
    AtomicFileWriter file(path);
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw FileCreateError(path, scratch.errorString().toStdString());
    const QString drawn = scratch.filePath(QStringLiteral("print.pdf"));
    const auto cannot = [&path, &drawn] {
        throw FileCreateError(path, "The page could not be drawn into " + drawn.toStdString());
    };
    printer.setOutputFileName(drawn);
    {
        // The printer belongs to the caller; the guard gives it back its own file name even when
        // drawPage throws.
        const auto restore = qScopeGuard([&printer, &target] { printer.setOutputFileName(target); });
        drawPage(chart, printer, cannot);
    }
    QFile pdf(drawn);
    if (!pdf.open(QIODevice::ReadOnly))
        throw FileCreateError(path, pdf.errorString().toStdString());
    const QByteArray bytes = pdf.readAll();
    // An empty result counts as a failed drawing, so it cannot replace the target.
    if (bytes.isEmpty())
        cannot();
    file.write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    file.commit();
}

} // namespace

void printChart(Chart& chart, QPrinter& printer)
{
    drawPage(chart, printer, [&printer] {
        const QString target = printer.outputFileName();
        if (printer.outputFormat() == QPrinter::PdfFormat && !target.isEmpty()) {
            // The file the printer would write: its folder names the reason.
            const std::string path = target.toStdString();
            AtomicFileWriter probe(path);
            throw FileCreateError(path, "The page could not be drawn.");
        }
        throw Error("printer busy");
    });
}

void printChartJob(Chart& chart, QPrinter& printer, const QString& title)
{
    // Set before painting begins, since the job takes its name at that point.
    printer.setDocName(title);
    const QString target = printer.outputFileName();
    if (printer.outputFormat() == QPrinter::PdfFormat && !target.isEmpty())
        printPdfFile(chart, printer, target);
    else
        printChart(chart, printer);
}

std::unique_ptr<QPrintPreviewDialog> createPrintPreview(Chart& chart, QWidget* parent)
{
    auto dlg = std::make_unique<QPrintPreviewDialog>(parent);
    dlg->setWindowTitle(QStringLiteral("Print Preview"));
    // The chart is the connection's context, so destroying it disconnects the handler that holds a
    // reference to it. The handler runs for each paint request of the dialog.
    QObject::connect(dlg.get(), &QPrintPreviewDialog::paintRequested, &chart,
                     [&chart](QPrinter* printer) {
                         // A file the preview's print dialog names may fail: said, not thrown.
                         try {
                             printChart(chart, *printer);
                         } catch (const Error& e) {
                             prompts().showError(e.what());
                         }
                     });
    return dlg;
}

} // namespace ardeno::platform::chart
