// Encapsulated PostScript (level 2): the page is the chart at 0.75 point per pixel, drawn in
// pixel coordinates with y downwards (the prolog flips the axis), so that the file shows the
// chart at its on-screen size. Text uses the standard fonts re-encoded to ISO Latin-1.

#include "platform/chart/VectorWriters.h"

#include <QFontInfo>

#include <charconv>
#include <cmath>
#include <optional>

namespace ardeno::platform::chart {

namespace {

// Turns drawing calls into PostScript operators that collect in one byte buffer, which finish()
// wraps in a header, a prolog and a page set-up. The drawing methods take the current pen, brush
// and font and write a state operator only when it differs from the last one written, so three
// cached values must match the interpreter's graphics state at every point of the buffer. Whatever
// restores an earlier state in the output therefore has to clear those caches or leave them true.
// Coordinates pass through num(), which keeps two decimals.
constexpr double PointsPerPixel = 0.75;
// Points per path segment: old PostScript interpreters limit a path's length.
constexpr int MaxPathPoints = 1000;

class EpsWriter : public VectorCanvas {
public:
    explicit EpsWriter(QSize size) : VectorCanvas(size) {}

    // The grestore pops the gsave that finish() writes just before the buffer, or the one left by
    // the previous call, so exactly one level stays open for finish() to close. An empty rectangle
    // leaves drawing unclipped.
    void setClipRect(const QRectF& rect) override
    {
        // The clip lives in the graphics state: back to the unclipped state, then clip anew.
        out_ += "grestore gsave\n";
        // The grestore also undid colour, pen and font, so the next drawing call has to write them
        // again.
        forgetState();
        if (!rect.isEmpty()) {
            rectPath(rect);
            out_ += "rectclip\n";
        }
    }

    void drawPolyline(const QPointF* points, int count) override
    {
        if (count < 2 || !penVisible())
            return;
        applyPen();
        // Each piece starts at the last point of the one before, hence the step of 999: 1001
        // points give points 0 to 999, then 999 and 1000. Stopping at count - 1 keeps a piece from
        // having a single point.
        for (int start = 0; start < count - 1; start += MaxPathPoints - 1) {
            const int n = std::min(MaxPathPoints, count - start);
            path(points + start, n);
            out_ += "S\n";
        }
    }

    void drawPolygon(const QPointF* points, int count) override
    {
        if (count < 2)
            return;
        if (brushVisible()) {
            colour(brush_.color());
            path(points, count);
            out_ += "closepath fill\n";
        }
        // The path is built a second time because fill consumes it. Stroking last puts the outline
        // over the fill.
        if (penVisible()) {
            applyPen();
            path(points, count);
            out_ += "closepath S\n";
        }
    }

    void fillRect(const QRectF& rect, const QColor& color) override
    {
        if (color.alpha() == 0)
            return;
        // Only red, green and blue are written, so every alpha above zero paints opaque.
        colour(color);
        rectPath(rect);
        out_ += "rectfill\n";
    }

    void drawEllipse(QPointF centre, double rx, double ry) override
    {
        // A unit circle is drawn under a translated and scaled matrix. The old matrix waits on the
        // operand stack and setmatrix puts it back before the stroke; otherwise the pen width
        // would be stretched along with the circle.
        const auto ellipse = [&] {
            out_ += "newpath matrix currentmatrix ";
            num(centre.x());
            num(centre.y());
            out_ += "translate ";
            num(std::max(rx, 1e-3));
            num(std::max(ry, 1e-3));
            out_ += "scale 0 0 1 0 360 arc closepath setmatrix ";
        };
        if (brushVisible()) {
            colour(brush_.color());
            ellipse();
            out_ += "fill\n";
        }
        if (penVisible()) {
            applyPen();
            ellipse();
            out_ += "S\n";
        }
    }

    QByteArray finish() override
    {
        QByteArray file;
        const double w = size_.width() * PointsPerPixel, h = size_.height() * PointsPerPixel;
        file += "%!PS-Adobe-3.0 EPSF-3.0\n";
        // The integer box is rounded up so that it covers a fractional size: 401 pixels are 300.75
        // points, giving 301 here and 300.75 in the high-resolution box.
        file += "%%BoundingBox: 0 0 " + QByteArray::number(std::ceil(w)) + ' ' + QByteArray::number(std::ceil(h)) + '\n';
        file += "%%HiResBoundingBox: 0 0 " + QByteArray::number(w, 'f', 2) + ' ' + QByteArray::number(h, 'f', 2) + '\n';
        file += "%%Creator: Ardeno\n%%Title: chart\n%%LanguageLevel: 2\n%%Pages: 1\n%%EndComments\n";
        file += "%%BeginProlog\n"
                "/ArdenoDict 40 dict def ArdenoDict begin\n"
                "/S {stroke} bind def\n"
                "/M {moveto} bind def\n"
                "/L {lineto} bind def\n"
                "/RGB {setrgbcolor} bind def\n"
                "/ReencodeISO { findfont dup length dict begin\n"
                "  { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
                "  /Encoding ISOLatin1Encoding def currentdict end definefont pop } bind def\n"
                "/Helvetica-ISO /Helvetica ReencodeISO\n"
                "/Helvetica-Bold-ISO /Helvetica-Bold ReencodeISO\n"
                "/Times-Roman-ISO /Times-Roman ReencodeISO\n"
                "/Times-Bold-ISO /Times-Bold ReencodeISO\n"
                "/Courier-ISO /Courier ReencodeISO\n"
                "/Courier-Bold-ISO /Courier-Bold ReencodeISO\n"
                "% (text) anchor-fraction T: shows text with its anchor at the current point\n"
                "/T { 1 index stringwidth pop mul neg 0 rmoveto show } bind def\n"
                "end\n%%EndProlog\n";
        file += "%%Page: 1 1\nArdenoDict begin\ngsave\n";
        // Moves the origin to the top edge and mirrors y. For a height of 200 pixels h is 150, so
        // pixel row 0 lands at 150 points and row 200 at 0.
        file += "0 " + QByteArray::number(h, 'f', 2) + " translate " + QByteArray::number(PointsPerPixel) + ' ' +
                QByteArray::number(-PointsPerPixel) + " scale\n";
        // This inner level is the one setClipRect() pops and reopens; the outer one keeps the
        // page's own state out of its reach.
        file += "gsave\n";
        file += out_;
        file += "grestore\ngrestore\nend\nshowpage\n%%EOF\n";
        return file;
    }

protected:
    void textLine(QPointF anchor, HAlign align, double angle, const QString& line) override
    {
        // Colour and font are set before the gsave below, so they outlive its grestore and the
        // caches stay true.
        colour(pen_.color());
        font();
        out_ += "gsave ";
        num(anchor.x());
        num(anchor.y());
        out_ += "translate ";
        if (angle != 0) {
            // With y pointing down a positive rotate turns clockwise, so the negated angle makes
            // positive angles turn counter-clockwise.
            num(-angle);
            out_ += "rotate ";
        }
        // Mirrors y once more, as the glyphs would otherwise stand upside down.
        out_ += "1 -1 scale 0 0 M (";
        for (QChar ch : line) {
            const char16_t u = ch.unicode();
            const char c = u < 256 ? static_cast<char>(u) : '?';
            if (c == '(' || c == ')' || c == '\\') {
                out_ += '\\';
                out_ += c;
            } else if (u < 32 || (u >= 127 && u < 256)) {
                // Control and non-ASCII codes become three octal digits, which keeps the file
                // plain ASCII: 233 is written as \351.
                out_ += '\\';
                out_ += static_cast<char>('0' + (u >> 6));
                out_ += static_cast<char>('0' + ((u >> 3) & 7));
                out_ += static_cast<char>('0' + (u & 7));
            } else {
                out_ += c;
            }
        }
        out_ += ") ";
        // The fraction of the text's width that T shifts it left by: a centred text 40 wide moves
        // by 20.
        out_ += align == HAlign::Left ? "0" : align == HAlign::Centre ? "0.5" : "1";
        out_ += " T grestore\n";
    }

private:
    void num(double v)
    {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, std::nearbyint(v * 100) / 100, std::chars_format::fixed, 2);
        char* end = r.ptr;
        // Two decimals are always printed, so the trimming stops at the point at the latest: 12.50
        // becomes 12.5, and 100.00 becomes 100 rather than 1.
        while (end[-1] == '0')
            --end;
        if (end[-1] == '.')
            --end;
        out_.append(buf, end - buf);
        out_ += ' ';
    }

    void path(const QPointF* p, int n)
    {
        out_ += "newpath ";
        num(p[0].x());
        num(p[0].y());
        out_ += "M\n";
        for (int i = 1; i < n; ++i) {
            num(p[i].x());
            num(p[i].y());
            out_ += "L\n";
        }
    }

    // Builds no path: it only pushes x, y, width and height, which rectclip or rectfill must
    // consume straight away.
    void rectPath(const QRectF& r)
    {
        num(r.x());
        num(r.y());
        num(r.width());
        num(r.height());
    }

    void colour(const QColor& c)
    {
        const QRgb rgb = c.rgb() & 0xFFFFFF;
        if (colour_ == rgb)
            return;
        colour_ = rgb;
        out_ += QByteArray::number(c.redF(), 'g', 4) + ' ' + QByteArray::number(c.greenF(), 'g', 4) + ' ' +
                QByteArray::number(c.blueF(), 'g', 4) + " RGB\n";
    }

    void applyPen()
    {
        colour(pen_.color());
        const double w = penWidth();
        QByteArray style = QByteArray::number(w, 'g', 4) + " setlinewidth ";
        style += pen_.capStyle() == Qt::FlatCap ? "0" : pen_.capStyle() == Qt::RoundCap ? "1" : "2";
        style += " setlinecap ";
        style += pen_.joinStyle() == Qt::RoundJoin ? "1" : pen_.joinStyle() == Qt::BevelJoin ? "2" : "0";
        style += " setlinejoin [";
        if (pen_.style() != Qt::SolidLine)
            for (qreal d : pen_.dashPattern())
                style += QByteArray::number(d * w, 'g', 4) + ' ';
        style += "] 0 setdash\n";
        if (style != penStyle_) {
            penStyle_ = style;
            out_ += style;
        }
    }

    void font()
    {
        // Both the resolved and the requested family are searched, so a match in either one
        // decides. "mono" is tested first, and "serif" counts only without "sans", so "Sans Serif"
        // ends up as Helvetica.
        const QString family = QFontInfo(font_).family().toLower() + ' ' + font_.family().toLower();
        QByteArray name = family.contains("courier") || family.contains("mono") ? "Courier"
                          : family.contains("times") || (family.contains("serif") && !family.contains("sans"))
                              ? "Times"
                              : "Helvetica";
        const bool bold = font_.weight() >= QFont::DemiBold;
        if (name == "Times")
            name += bold ? "-Bold" : "-Roman";
        else if (bold)
            name += "-Bold";
        const QByteArray f = '/' + name + "-ISO findfont " + QByteArray::number(font_.pixelSize()) + " scalefont setfont\n";
        if (f != fontCommand_) {
            fontCommand_ = f;
            out_ += f;
        }
    }

    void forgetState()
    {
        colour_.reset();
        penStyle_.clear();
        fontCommand_.clear();
    }

    QByteArray out_;
    // Last colour written to the buffer; empty means unknown, which differs from every colour,
    // black included, and so forces a write.
    std::optional<QRgb> colour_;
    QByteArray penStyle_;
    QByteArray fontCommand_;
};

} // namespace

std::unique_ptr<CanvasFileWriter> makeEpsWriter(QSize size) { return std::make_unique<EpsWriter>(size); }

} // namespace ardeno::platform::chart
