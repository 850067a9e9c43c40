// PDF search reports: one file per sample with the company block, the database, the sample
// and its best hits, an image of the sample's grid rows and a plot of each sample spectrum with
// its hits. Positions are in points (the writer runs at 72 dots per inch), growing downward.

#include "database/IdentityFrame.h"
#include "database/IdentityGrids.h"

#include "core/Edition.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Utils.h"
#include "platform/Shell.h"
#include "platform/chart/Chart.h"
#include "platform/grid/StringGrid.h"
#include "view/SpectraFrame.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <filesystem>

namespace ardeno {

// Builds one PDF per sample of the loaded database in memory and writes it to disk once the
// document has ended. The frame method at the end drives it all: for each sample it opens a Report
// on a buffer, adds text, the grid image and the plots from top to bottom, and finishes it. The
// layout hangs on the report's R, the rectangle of the last item drawn, from which the next
// position is reckoned. Plot images come from the frame's own chart, so it is emptied first, holds
// one spectrum per image, and is refilled from the grid on leaving.
std::string reportSpectrumName(const std::string& dateiName)
{
    const std::string name = std::filesystem::path(dateiName).filename().string();
    // Names of up to 46 bytes stay whole. A longer one keeps its first and last 20 bytes around
    // three dots, so 47 bytes become 43 and the file extension stays visible.
    if (name.size() < 47)
        return name;
    return name.substr(0, 20) + "..." + name.substr(name.size() - 20);
}

// Maps the pageformat setting to a paper size by its position in the table: 0 gives A4, 8 gives
// Tabloid. An index outside 0 to 8 falls back to A4, so the table is never read past its ends.
static QPageSize reportPageSize(int pageformat)
{
    // Ledger in portrait is the 11 x 17 inch sheet.
    static const QPageSize::PageSizeId ids[9] = {QPageSize::A4, QPageSize::Letter, QPageSize::Legal,
                                                 QPageSize::Executive, QPageSize::A5, QPageSize::B5,
                                                 QPageSize::A3, QPageSize::B4, QPageSize::Tabloid};
    return QPageSize(ids[pageformat >= 0 && pageformat < 9 ? pageformat : 0]);
}

namespace {

constexpr const char* HeaderText = "--  Spectral Database Search Report  --";
// Plots drawn from a view that has no size on screen (a hidden page) take this size.
constexpr QSize FallbackPlotSize{800, 400};

QFont reportFont(int size, bool bold = false, bool italic = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(size); // one pixel is one point at 72 dots per inch
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// The next name that no file has: name, name_2, name_3, ... before the extension.
std::string freeName(const std::string& fileName)
{
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec))
        return fileName;
    const std::filesystem::path p(fileName);
    // Counts up until a name is unused: with r.pdf and r_2.pdf present the result is r_3.pdf. Only
    // the last extension is split off, so a.b.pdf becomes a.b_2.pdf, and the folder is kept.
    for (int n = 2;; ++n) {
        const std::filesystem::path candidate =
            p.parent_path() / (p.stem().string() + "_" + std::to_string(n) + p.extension().string());
        if (!std::filesystem::exists(candidate, ec))
            return candidate.string();
    }
}

// The grid rows of a report as an image: the header rows and the sample's rows, columns from
// the sample ID on, at the grid's column widths and row heights; ratings as the grid shows
// them (bar and rounded value).
QImage gridImage(const platform::StringGrid& g, const std::vector<std::vector<std::string>>& rows, int firstRow)
{
    std::vector<int> widths;
    // The floor of 1 keeps a column of zero width from giving an empty or negative cell. Column c
    // of the grid is entry c - SampleID here and in each of the rows.
    for (int c = samplecol::SampleID; c < g.colCount(); ++c)
        widths.push_back(std::max(g.columnWidth(c), 1));
    std::vector<int> heights;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The first two entries are the grid's header rows 0 and 1; the rest follow on from
        // firstRow. With firstRow 10, entry 2 is grid row 10 and entry 3 is grid row 11. The
        // drawing loop below uses the same mapping, and the two must stay in step.
        const int r = i < 2 ? static_cast<int>(i) : firstRow + static_cast<int>(i) - 2;
        heights.push_back(std::max(g.rowHeight(r), 18));
    }
    int w = 0, h = 0;
    for (int x : widths)
        w += x;
    for (int y : heights)
        h += y;
    // QImage cannot paint on a zero-sized image, so each side is at least one pixel even with no
    // rows or columns.
    QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QFont f = g.font();
    f.setPixelSize(12);
    int y = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        f.setBold(i < 2);
        p.setFont(f);
        int x = 0;
        for (std::size_t c = 0; c < widths.size(); ++c) {
            const QRect cell(x, y, widths[c], heights[i]);
            if (i < 2)
                p.fillRect(cell, QColor(230, 230, 230));
            p.setPen(QColor(192, 192, 192));
            // A one-pixel outline drawn by drawRect reaches one pixel beyond the rectangle's width
            // and height, so the rectangle is made one smaller to keep the border inside its cell.
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            p.setPen(Qt::black);
            const int row = i < 2 ? static_cast<int>(i) : firstRow + static_cast<int>(i) - 2;
            const int col = samplecol::SampleID + static_cast<int>(c);
            // paintProgress returns true when it has drawn the cell itself; the plain text is then
            // left out so that it does not cover the bar. Header rows are not offered to it.
            const bool bar = i >= 2 && g.paintProgress(p, cell.adjusted(0, 0, -1, -1), col, row);
            if (!bar && c < rows[i].size())
                p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                           QString::fromStdString(rows[i][c]));
            x += widths[c];
        }
        y += heights[i];
    }
    return img;
}

// One report document: the page set-up, header and footer, and the drawing state.
class Report {
public:
    // The resolution and page layout are set before the painter begins, so they hold from the
    // first page. H and F must be filled before decorate() draws into them. On A4, 595 points
    // wide, the content runs from x = 25 to x = 570, a width of 545.
    Report(QBuffer& out, int pageformat, const QString& created) : writer_(&out), created_(created)
    {
        writer_.setResolution(72);
        writer_.setPageLayout(QPageLayout(reportPageSize(pageformat), QPageLayout::Portrait, QMarginsF()));
        writer_.setCreator(QString::fromStdString(editionConstants().ProductNameInFiles));
        writer_.setTitle(HeaderText);
        if (!painter_.begin(&writer_))
            throw Error("Cannot start a PDF document");
        const QRectF page(QPointF(0, 0), writer_.pageLayout().fullRectPoints().size());
        const double headerHeight = QFontMetricsF(reportFont(16, true)).height();
        const double footerHeight = QFontMetricsF(reportFont(10)).height();
        H = QRectF(QPointF(page.left() + 25, page.top() + 20), QPointF(page.right() - 25, page.top() + 20 + headerHeight));
        F = QRectF(QPointF(page.left() + 25, page.bottom() - 15 - footerHeight), QPointF(page.right() - 25, page.bottom() - 15));
        R = H;
        decorate();
    }
    ~Report()
    {
        // Covers the case where an exception leaves the report before finish(): the painter has to
        // end while the writer and the buffer still exist.
        if (painter_.isActive())
            painter_.end();
    }
    // Ends the document: its bytes are complete in the buffer.
    void finish() { painter_.end(); }

    // H is the header's rectangle and also gives the content's left and right edges; F is the
    // footer's, and its top bounds the content below. R is the rectangle of the last text, box or
    // image, and callers place the next item from its bottom. line() leaves R alone, which is why
    // callers draw a line at R.bottom() + 10 and the next text at R.bottom() + 20.
    QRectF H, F, R;

    double width() const { return H.width(); }

    // Starts a page with its own header and footer and sets R back to the header, so placement by
    // R.bottom() goes on from the top of the new page.
    void newPage()
    {
        writer_.newPage();
        decorate();
        R = H;
    }

    // A line across the content width at y.
    void line(double y)
    {
        painter_.setPen(QPen(QColor(112, 128, 144), 1, Qt::SolidLine));
        painter_.drawLine(QPointF(H.left(), y), QPointF(H.right(), y));
    }

    // Text with its top left at (x, y); R becomes its rectangle.
    QRectF text(double x, double y, const QString& s, const QFont& f)
    {
        painter_.setFont(f);
        painter_.setPen(Qt::black);
        QRectF drawn;
        painter_.drawText(QRectF(x, y, H.right() - x, F.top() - y), Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs,
                          s, &drawn);
        // An empty string draws nothing and leaves the measured rectangle empty. The height of one
        // font line as the minimum still moves R down, so an empty name or address takes up a
        // line.
        R = QRectF(x, y, std::max(drawn.width(), 0.0), std::max(drawn.height(), QFontMetricsF(f).height()));
        return R;
    }

    // Word-wrapped text in a box of the content width whose height is the least multiple of
    // 12 points (two at least) that holds it, with 5 points of padding.
    QRectF box(double y, const QString& s, const QFont& f)
    {
        // The huge height lets the text be measured at the content width without a limit on its
        // lines.
        const QRectF inner(H.left() + 5, y + 5, H.width() - 10, 1e6);
        const QRectF need = QFontMetricsF(f).boundingRect(inner, Qt::TextWordWrap | Qt::TextExpandTabs, s);
        // The 10 added points are the padding above and below. A text 40 points high needs 50,
        // which is 4.17 steps, so the box gets 5 steps or 60 points; one of 14 points needs 24 and
        // gets the minimum of 2 steps.
        const int k = std::max(2, static_cast<int>(std::ceil((need.height() + 10) / 12.0)));
        painter_.setFont(f);
        painter_.setPen(Qt::black);
        painter_.drawText(QRectF(H.left() + 5, y + 5, H.width() - 10, k * 12.0 - 10),
                          Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignTop, s);
        R = QRectF(H.left(), y, H.width(), k * 12.0);
        return R;
    }

    // An image drawn on white into target; R becomes target.
    void image(const QRectF& target, const QImage& img)
    {
        // The white ground shows through wherever the image is transparent.
        painter_.fillRect(target, Qt::white);
        painter_.drawImage(target, img);
        R = target;
    }

private:
    QPdfWriter writer_;
    QPainter painter_;
    QString created_;
    int page_ = 0;

    void decorate()
    {
        // Counts from 0, so the constructor's call numbers the first page 1. R is not touched
        // here.
        ++page_;
        painter_.setPen(Qt::black);
        painter_.setFont(reportFont(16, true));
        painter_.drawText(H, Qt::AlignHCenter | Qt::AlignTop, HeaderText);
        painter_.setFont(reportFont(10));
        painter_.drawText(F, Qt::AlignHCenter | Qt::AlignTop,
                          "  " + QString::fromStdString(editionConstants().ProductName) +
                              " spectral database search report. Created: " + created_);
        painter_.drawText(F, Qt::AlignRight | Qt::AlignTop, QString::number(page_));
    }
};

// The image rectangle of the grid image (w x h) below y0 by the report's fitting rule.
QRectF gridImageRect(const Report& rep, double y0, double w, double h)
{
    // The height left between y0 and a gap of 5 points above the footer.
    const double a = rep.F.top() - 5 - y0;
    const double cw = rep.width();
    if (h >= a) {
        // An image too tall for that room takes the room's height and a width in proportion: with
        // a = 300, an image of 400 x 600 becomes 200 x 300.
        const double x1 = rep.H.left() + a * w / h;
        if (x1 < cw)
            return QRectF(QPointF(rep.H.left(), y0), QPointF(x1, rep.F.top() - 5));
        return QRectF(rep.H.left(), y0, cw, cw * h / w);
    }
    // The height fits here but the width does not, so the image is shrunk to the content width: at
    // 545 points, 1090 x 200 becomes 545 x 100. An image that fits both ways keeps its size, one
    // pixel to a point.
    if (w >= cw)
        return QRectF(rep.H.left(), y0, cw, cw * h / w);
    return QRectF(rep.H.left(), y0, w, h);
}

} // namespace

// Returns the paths of the files written, in sample order. Without a database or without samples
// it shows a message and returns an empty list, before the chart is touched.
std::vector<std::string> TFrameIdentity::SaveSingleSamplesGridToPDFFiles()
{
    std::vector<std::string> written;
    if (!SpecDB || SpecDB->EntryCount() == 0) {
        ShowMessage("Nothing to create: no database loaded!");
        return written;
    }
    if (SpecDB->SamplesCount() == 0) {
        ShowMessage("Nothing to create: no samples loaded!");
        return written;
    }
    TFrameSpectra& plot = *FrameSampleSpectra;
    platform::chart::Chart& chart = *plot.SpectraChart;
    const TIdentify& settings = options().IdentifySettings;
    const platform::StringGrid& g = *asgSampleSpectraGrid;

    // Empties the chart and the frame's list of plotted spectra together, so that no spectrum
    // already on show gets into a report image.
    plot.RemoveAllSpectra();
    ListSampleSpectraPlot.clear();
    // The plot shows again what the grid marks as shown, also when a report fails.
    struct Restore {
        TFrameIdentity& view;
        ~Restore()
        {
            platform::StringGrid& grid = *view.asgSampleSpectraGrid;
            // Rows 0 and 1 are headers. Of the others, those ticked in the Show column and
            // carrying SampleRowMark as their reference ID are plotted again, found by the sample
            // ID and name in their cells.
            for (int r = 2; r < grid.rowCount(); ++r)
                if (grid.checkBoxState(samplecol::Show, r) && grid.cell(samplecol::RefID, r) == SampleRowMark)
                    view.PlotShowSpecResult(view.SpecDB->SampleSpecResult(ss(grid.cell(samplecol::SampleID, r)),
                                                                          ss(grid.cell(samplecol::Name, r))),
                                            true);
        }
    } restore{*this};

    const QSize onScreen = chart.size();
    // Both sides must reach their minimum, or the whole fallback size is used: a chart of 640 x 40
    // is drawn at 800 x 400.
    const QSize plotSize = onScreen.width() >= 100 && onScreen.height() >= 50 ? onScreen : FallbackPlotSize;
    // Shows one result, takes the picture and removes the result again, so the next image starts
    // from an empty chart. The cast is there because the plot methods take a non-const pointer.
    const auto plotImage = [&](const TSpecResult& result) {
        PSpecResult r = const_cast<TSpecResult*>(&result);
        PlotShowSpecResult(r, true);
        QImage img = chart.toImage(plotSize);
        PlotRemoveSpecResult(r);
        return img;
    };

    for (const auto& sample : SpecDB->SamplesList()) {
        // A negative first means that the sample has no rows in the grid; the grid image is then
        // left out and the rest of the report is still made.
        const auto [first, last] = sampleBlock(sample->SampleID);
        // The name is looked up per sample, after the earlier files were written, so two samples
        // that lead to the same file name get separate files.
        const std::string fileName = freeName(reportFileName(sample->SampleID, ".pdf"));
        const QString created = QDateTime::currentDateTime().toString("yyyy-MM-dd, hh:mm:ss");
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        {
            Report rep(out, settings.pageformat, created);
            const double left = rep.H.left();

            rep.line(rep.H.bottom() + 10);
            rep.text(left, rep.H.bottom() + 20, "issued by:", reportFont(10, false, true));
            // Remembers the top of the "issued by" line, so that the logo in the right half starts
            // level with it.
            const double companyTop = rep.R.top();
            rep.text(left, rep.R.bottom(), QString::fromStdString(settings.name), reportFont(12, true));
            QString address = QString::fromStdString(settings.address);
            // Turns Windows line ends into single line feeds, leaving no carriage returns in the
            // drawn text.
            address.replace("\r\n", "\n");
            const QRectF addressRect = rep.text(left, rep.R.bottom(), address, reportFont(12));
            if (!settings.logofilename.empty() && QFileInfo(QString::fromStdString(settings.logofilename)).isFile()) {
                const QImage logo(QString::fromStdString(settings.logofilename));
                const QRectF area(QPointF(left + std::round(rep.width() / 2), companyTop),
                                  QPointF(rep.H.right(), std::max(addressRect.bottom(), companyTop + 24)));
                // A file that exists but cannot be read as an image gives a null QImage and is
                // passed over.
                if (!logo.isNull()) {
                    // Drawn whole, keeping its proportions, at the top left of its area.
                    const QSizeF fit = QSizeF(logo.size()).scaled(area.size(), Qt::KeepAspectRatio);
                    rep.image(QRectF(area.topLeft(), fit), logo);
                }
                // image() has moved R to the logo. Setting it back lets the next line follow the
                // address at the left.
                rep.R = addressRect;
            }
            rep.line(rep.R.bottom() + 10);
            rep.text(left, rep.R.bottom() + 20, "Database name: \t\t" + QString::fromStdString(SpecDB->DataBaseName()),
                     reportFont(12));
            rep.box(rep.R.bottom(), "Database description: \t" + QString::fromStdString(SpecDB->DatabaseDescription()),
                    reportFont(12));
            rep.line(rep.R.bottom() + 10);
            rep.text(left, rep.R.bottom() + 20, "Sample ID: " + QString::fromStdString(sample->SampleID), reportFont(12, true));

            const auto& results = sample->SpecResultsList;
            const auto nameOf = [](const TSpecResult& r) {
                // A result without a spectrum gets an empty name instead of a null access.
                return QString::fromStdString(reportSpectrumName(r.Spektrum ? r.Spektrum->DateiName.str() : ""));
            };
            if (results.size() == 1) {
                rep.text(left, rep.R.bottom() + 10, "consisting of: 1 spectrum with filename: " + nameOf(*results[0]),
                         reportFont(10));
            } else {
                rep.text(left, rep.R.bottom() + 10,
                         "consisting of: " + QString::number(results.size()) + " spectra", reportFont(10));
                QString names = "with filenames: ";
                for (const auto& r : results)
                    names += nameOf(*r) + "; ";
                // box() starts its text 5 points below the given y, so the 5 taken off here put
                // the names directly under the line before.
                rep.box(rep.R.bottom() - 5, names, reportFont(10)); // wrapped when the names run long
            }
            rep.text(left, rep.R.bottom() + 12, "Best hit: ", reportFont(12, true));
            for (const auto& r : results) {
                // This text stays both when the hit list is empty and when the database returns no
                // entry for the hit's ID. The best hit is simply the first in the list, so the
                // list's order decides it.
                QString best = "no hit";
                if (!r->HitList.empty())
                    if (const PRefEntry entry = SpecDB->ReferenceEntry(r->HitList.front().db_ID))
                        best = "Reference ID " + QString::fromStdString(entry->RefID) + " (" +
                               QString::number(r->HitList.front().score, 'f', 2) + "%)";
                rep.text(left, rep.R.bottom(), nameOf(*r) + " : " + best, reportFont(12));
            }

            // The sample's grid rows.
            if (first >= 0) {
                const QImage grid = gridImage(g, sampleGridRows(first, last), first);
                const double y0 = rep.R.bottom() + 12;
                rep.image(gridImageRect(rep, y0, grid.width(), grid.height()), grid);
            }

            // The plots: beside the grid when one spectrum fits there, else on a page of their own.
            const double p = rep.width() * plotSize.height() / plotSize.width();
            const auto drawPlot = [&](const QImage& img, double y, double maxHeight) {
                // A plot narrower than the content keeps its size; a wider one is shrunk to the
                // content width, so 1090 x 400 becomes 545 x 200. With a maxHeight of 100 it then
                // shrinks further, to 272.5 x 100.
                QSizeF size = img.width() < rep.width() ? QSizeF(img.size())
                                                        : QSizeF(rep.width(), rep.width() * img.height() / img.width());
                if (size.height() > maxHeight) // several plots share one page
                    size = size.scaled(QSizeF(rep.width(), maxHeight), Qt::KeepAspectRatio);
                rep.image(QRectF(QPointF(left, y), size), img);
            };
            // The test leaves the caption's height out. drawPlot makes up for that: it gets the
            // room left under the caption as its limit and shrinks the plot when needed.
            if (results.size() == 1 && rep.F.top() - 5 - (rep.R.bottom() + 12) - p > 0) {
                rep.text(left, rep.R.bottom() + 12, "Sample spectrum plot (+hits): ", reportFont(12, true));
                drawPlot(plotImage(*results[0]), rep.R.bottom() + 12, rep.F.top() - 5 - (rep.R.bottom() + 12));
            } else if (!results.empty()) {
                // Reached with several results, or with a single one whose plot does not fit below
                // the grid. A sample without results gets no plot page.
                rep.newPage();
                rep.line(rep.H.bottom() + 10);
                const double labelHeight = QFontMetricsF(reportFont(12, true)).height();
                const double room = rep.F.top() - 5 - rep.H.bottom();
                // Each plot's share of the page, less the 12 points above its caption, the
                // caption, and the 12 points below it. With room 750, three results and a caption
                // of 14, that is 250 - 24 - 14 = 212 points.
                const double each = room / static_cast<double>(results.size()) - 2 * 12 - labelHeight;
                for (const auto& r : results) {
                    rep.text(left, rep.R.bottom() + 12, "Sample spectrum plot (+hits) for: " + nameOf(*r), reportFont(12, true));
                    drawPlot(plotImage(*r), rep.R.bottom() + 12, std::max(each, 24.0));
                }
            }
            // Must come before bytes is read below, as ending the painter writes the closing part
            // of the PDF into the buffer.
            rep.finish();
        }
        // Written whole or not at all.
        writeFileAtomically(fileName, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        // Reached only when the write did not throw, so the list names finished files.
        written.push_back(fileName);
        if (settings.OpenPDF)
            platform::ShellOpen(QString::fromStdString(fileName));
    }
    return written;
}

} // namespace ardeno
