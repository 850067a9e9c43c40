#pragma once
// Saving and printing a chart. Every format draws through the chart's one render path on a
// Canvas: PNG and BMP on an image, SVG on QSvgGenerator, PDF on QPdfWriter, printing on
// QPrinter. Formats that Qt does not write are canvas writers by extension: EPS, EMF and WMF
// are built in (VectorWriters.h), others can be registered. Files are written beside the target and renamed over it only when complete.

#include "platform/chart/Canvas.h"

#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QMimeData;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace ardeno::platform::chart {

class Chart;

// A Canvas that writes a file format of its own; finish() returns the file's bytes.
class CanvasFileWriter : public Canvas {
public:
    virtual QByteArray finish() = 0;
};
using CanvasWriterFactory = std::function<std::unique_ptr<CanvasFileWriter>(QSize size)>;

// Registers a writer for an extension (upper case, without the dot, e.g. "EPS").
void registerCanvasWriter(const QString& extension, CanvasWriterFactory factory);

// The size PNG files are written in.
inline constexpr QSize PngExportSize{2000, 1000};

// Saves the chart in the format of the file name's extension: PNG (2000 x 1000 unless
// size is given), BMP (the chart's size), SVG, PDF, EPS, EMF and WMF (the chart's size), or a registered
// writer. Throws FileCreateError when the file cannot be written and Error for an
// extension without a writer.
void saveChartImage(Chart& chart, const QString& fileName, QSize size = {});
bool canSaveChartImage(const QString& extension);
// The bytes of the file saveChartImage writes for an extension ("PNG", "wmf", ...).
QByteArray chartFileBytes(Chart& chart, const QString& extension, QSize size = {});
// The chart for the clipboard: the image at the chart's size, and its SVG ("image/svg+xml")
// and Windows metafile ("image/x-wmf") bytes for programs that take vector drawings.
std::unique_ptr<QMimeData> chartMimeData(Chart& chart);

// Prints the chart drawn at twice its size, stretched over the printable page (also the
// drawing of print previews). A PDF file the printer cannot create throws FileCreateError
// ("Cannot create file ... <reason>"); another printer that cannot start throws "printer busy".
void printChart(Chart& chart, QPrinter& printer);
// printChart as one job titled `title`. A PDF printer with an output file writes it through
// the atomic save path: the page is drawn into a scratch file whose bytes replace the file
// only when complete, so a failed job leaves the old file intact.
void printChartJob(Chart& chart, QPrinter& printer, const QString& title);
// A print preview of the chart (caption "Print Preview"); the caller shows it.
std::unique_ptr<QPrintPreviewDialog> createPrintPreview(Chart& chart, QWidget* parent = nullptr);

} // namespace ardeno::platform::chart
