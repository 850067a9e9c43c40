// Windows metafiles of the chart: the enhanced metafile (EMF) and the older Windows metafile
// with its placeable header (WMF). Both draw in chart pixels (MM_TEXT; the WMF window is the
// chart's size at 96 units per inch). Pens, brushes and fonts are created once per kind and
// kept for the whole file, so that saving and restoring the device context around a clip
// rectangle never refers to a deleted object.

#include "platform/chart/VectorWriters.h"

#include "core/Bytes.h"

#include <QFontInfo>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ardeno::platform::chart {

namespace {

// Packs the colour as a GDI COLORREF with red in the lowest byte: red 255, green 128, blue 0 gives
// 0x000080FF. Alpha is dropped, so callers test for invisible colours themselves. The top byte
// stays zero, which keeps every result different from the ~0u that marks an unknown text colour.
std::uint32_t colorRef(const QColor& c)
{
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

// Rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
int px(double v) { return static_cast<int>(std::lround(v)); }

// GDI pen styles.
constexpr int PsSolid = 0, PsDash = 1, PsDot = 2, PsDashDot = 3, PsDashDotDot = 4, PsNull = 5;
// Text alignment: reference point on the baseline, at the text's left, centre or right.
constexpr std::uint32_t TaBaseline = 24, TaLeft = 0, TaRight = 2, TaCenter = 6;

// Map key of a pen. The defaulted comparison covers every field, so two pens share one object only
// if style, pixel width and colour all agree; a field added here takes part without further code.
struct PenKey {
    int style, width;
    std::uint32_t color;
    auto operator<=>(const PenKey&) const = default;
};
// Map key of a font: height in pixels, escapement in tenths of a degree. The angle is part of the
// key because GDI keeps rotation in the font, so the same face at two angles needs two objects.
struct FontKey {
    int height, escapement, weight;
    bool italic;
    std::u16string face;
    auto operator<=>(const FontKey&) const = default;
};

// The drawing logic both metafile kinds share; the records are the subclasses'.
class MetafileCanvas : public VectorCanvas {
public:
    using VectorCanvas::VectorCanvas;

    // Clips replace one another and do not nest: the context saved for the previous clip is
    // restored before a new one is saved, so at most one save is open. An empty rectangle only
    // ends the current clip, and finish() uses that to balance the last save.
    void setClipRect(const QRectF& rect) override
    {
        if (clipSaved_) {
            restoreDc();
            clipSaved_ = false;
            // The restored context has the objects and text settings of its save.
            selectedPen_ = selectedBrush_ = selectedFont_ = -1;
            // Neither a colour nor an alignment can equal ~0u, so the next textLine() writes both
            // records again.
            textColor_ = textAlign_ = ~0u;
        }
        if (!rect.isEmpty()) {
            // The save has to come before the clip record; the restore then brings back the
            // unclipped context, as GDI can only narrow a clip region by intersection.
            saveDc();
            intersectClip(QRect(QPoint(px(rect.left()), px(rect.top())), QPoint(px(rect.right()), px(rect.bottom()))));
            clipSaved_ = true;
        }
    }

    void drawPolyline(const QPointF* points, int count) override
    {
        if (count < 2 || !penVisible())
            return;
        selectPen(false);
        const std::vector<QPoint> pts = pixels(points, count);
        // Long lines are cut into pieces that share their end point, hence the step of MaxPoints -
        // 1. With 10000 points the first record holds points 0 to 7999 and the second 7999 to
        // 9999. The loop condition avoids a last piece of a single point.
        for (std::size_t start = 0; start + 1 < pts.size(); start += MaxPoints - 1)
            polyline(std::span(pts).subspan(start, std::min<std::size_t>(MaxPoints, pts.size() - start)), false);
    }

    void drawPolygon(const QPointF* points, int count) override
    {
        if (count < 2 || (!penVisible() && !brushVisible()))
            return;
        selectPen(!penVisible());
        // A polygon without a visible brush still needs the hollow brush selected, or it would be
        // filled with whatever brush the previous shape left in the context.
        selectBrush(brushVisible() ? std::optional<QColor>(brush_.color()) : std::nullopt);
        polyline(pixels(points, std::min(count, MaxPoints)), true);
    }

    // Uses its own colour and leaves pen_ and brush_ alone. The null pen and the fill brush stay
    // selected in the file, and the next shape changes them back through the handle comparison in
    // select().
    void fillRect(const QRectF& rect, const QColor& color) override
    {
        if (color.alpha() == 0)
            return;
        selectPen(true);
        selectBrush(color);
        // GDI leaves out the right and bottom edges of a filled polygon without a pen.
        const QPointF p[4] = {rect.topLeft(), rect.topRight() + QPointF(1, 0), rect.bottomRight() + QPointF(1, 1),
                              rect.bottomLeft() + QPointF(0, 1)};
        polyline(pixels(p, 4), true);
    }

    void drawEllipse(QPointF centre, double rx, double ry) override
    {
        selectPen(!penVisible());
        selectBrush(brushVisible() ? std::optional<QColor>(brush_.color()) : std::nullopt);
        // QRect built from two corner points returns exactly those corners from right() and
        // bottom(), which is what the rect() writers read. Its width() would count one pixel more.
        ellipse(QRect(QPoint(px(centre.x() - rx), px(centre.y() - ry)), QPoint(px(centre.x() + rx), px(centre.y() + ry))));
    }

protected:
    // Upper limit of points in one record. The WMF record stores the count as a signed 16-bit
    // number, so this must stay below 32768.
    static constexpr int MaxPoints = 8000;

    // Writes one line in a fixed order: colour and alignment if they changed, then the font, then
    // the text. The text record carries none of these settings, so they must be in the context
    // before it.
    void textLine(QPointF anchor, HAlign align, double angle, const QString& line) override
    {
        const std::uint32_t colour = colorRef(pen_.color());
        if (colour != textColor_) {
            setTextColor(colour);
            textColor_ = colour;
        }
        const std::uint32_t a =
            TaBaseline | (align == HAlign::Left ? TaLeft : align == HAlign::Centre ? TaCenter : TaRight);
        if (a != textAlign_) {
            setTextAlign(a);
            textAlign_ = a;
        }
        // The height relies on setFont() having turned point sizes into pixels. Weights are
        // reduced to 400 and 700, an angle of 12.5 degrees becomes 125, and the family is the one
        // Qt resolved the request to, so the file names the font that was measured.
        const FontKey key{font_.pixelSize(), px(angle * 10), font_.weight() >= QFont::DemiBold ? 700 : 400,
                          font_.italic(), QFontInfo(font_).family().toStdU16String()};
        auto it = fonts_.find(key);
        if (it == fonts_.end())
            it = fonts_.emplace(key, createFont(key)).first;
        select(it->second, selectedFont_);
        std::vector<int> advances;
        const QFontMetricsF fm(font_);
        // One rounded advance for each UTF-16 unit, so the list is as long as the line; the EMF
        // text record depends on that equality.
        for (QChar ch : line)
            advances.push_back(px(fm.horizontalAdvance(ch)));
        text(QPoint(px(anchor.x()), px(anchor.y())), line, advances);
    }

    // Records of the subclasses.
    virtual int createPen(const PenKey& key) = 0;
    virtual int createBrush(std::optional<QColor> color) = 0; // nullopt: the hollow brush
    virtual int createFont(const FontKey& key) = 0;
    virtual int nullPen() = 0;
    virtual void selectObject(int handle) = 0;
    virtual void polyline(std::span<const QPoint> points, bool polygon) = 0;
    virtual void ellipse(const QRect& box) = 0;
    virtual void saveDc() = 0;
    virtual void restoreDc() = 0;
    virtual void intersectClip(const QRect& rect) = 0;
    virtual void setTextColor(std::uint32_t colorRef) = 0;
    virtual void setTextAlign(std::uint32_t align) = 0;
    virtual void text(QPoint reference, const QString& text, const std::vector<int>& advances) = 0;

    // Object indices from first: the lowest free slot, as the players allocate them.
    int allocateSlot()
    {
        // No object is ever deleted, so the lowest free slot is simply the next number and slots_
        // ends as the size of the handle table that finish() writes to the header.
        const int slot = nextSlot_++;
        slots_ = std::max(slots_, nextSlot_);
        return slot;
    }
    int slots_ = 0;
    int nextSlot_ = 0;

private:
    std::vector<QPoint> pixels(const QPointF* points, int count) const
    {
        std::vector<QPoint> out;
        out.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            out.emplace_back(px(points[i].x()), px(points[i].y()));
        return out;
    }

    // Writes a selection record only when the handle changes. The cached value must therefore
    // follow the context exactly, which is why setClipRect() resets it after a restore.
    void select(int handle, int& selected)
    {
        if (handle != selected) {
            selectObject(handle);
            selected = handle;
        }
    }

    void selectPen(bool none)
    {
        // An invisible pen takes the null pen even when none is false, so no pen object is created
        // for a fully transparent colour.
        if (none || !penVisible()) {
            select(nullPen(), selectedPen_);
            return;
        }
        int style = PsSolid;
        switch (pen_.style()) {
        case Qt::DashLine: style = PsDash; break;
        case Qt::DotLine: style = PsDot; break;
        case Qt::DashDotLine: style = PsDashDot; break;
        case Qt::DashDotDotLine: style = PsDashDotDot; break;
        case Qt::CustomDashLine: style = PsDot; break;
        default: break;
        }
        // penWidth() is at least 1, so cosmetic pens are written with width 1.
        const PenKey key{style, px(penWidth()), colorRef(pen_.color())};
        auto it = pens_.find(key);
        if (it == pens_.end())
            it = pens_.emplace(key, createPen(key)).first;
        select(it->second, selectedPen_);
    }

    void selectBrush(std::optional<QColor> color)
    {
        // Colour values are never negative, so -1 is free as the key of the hollow brush; the
        // 64-bit key keeps the two ranges apart.
        const std::int64_t key = color ? static_cast<std::int64_t>(colorRef(*color)) : -1;
        auto it = brushes_.find(key);
        if (it == brushes_.end())
            it = brushes_.emplace(key, createBrush(color)).first;
        select(it->second, selectedBrush_);
    }

    std::map<PenKey, int> pens_;
    std::map<std::int64_t, int> brushes_;
    std::map<FontKey, int> fonts_;
    // -1 means that the selection is unknown. Slots start at 0 or 1 and the EMF stock handles
    // become other negative numbers, so no real handle equals it.
    int selectedPen_ = -1, selectedBrush_ = -1, selectedFont_ = -1;
    std::uint32_t textColor_ = ~0u, textAlign_ = ~0u;
    bool clipSaved_ = false;
};

// Overwrites four bytes already in the buffer, lowest byte first. The caller must have reserved
// them, as the begin() functions do for the record size.
void putU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// ---- EMF ---------------------------------------------------------------------------------

namespace emr {
constexpr std::uint32_t Header = 1, Eof = 14, IntersectClipRect = 30, SaveDc = 33, RestoreDc = 34,
                        SetMapMode = 17, SetBkMode = 18, SetTextAlign = 22, SetTextColor = 24, SelectObject = 37,
                        CreatePen = 38, CreateBrushIndirect = 39, Ellipse = 42, ExtCreateFontIndirectW = 82,
                        ExtTextOutW = 84, Polygon16 = 86, Polyline16 = 87;
// Stock objects have the high bit set. They exist in every player, so they need neither a creation
// record nor a slot.
constexpr std::uint32_t NullBrush = 0x80000005, NullPen = 0x80000008;
} // namespace emr

class EmfWriter : public MetafileCanvas {
public:
    explicit EmfWriter(QSize size) : MetafileCanvas(size)
    {
        nextSlot_ = 1; // index 0 refers to the metafile itself
        slots_ = 1;
        records_ = 1; // the header, written by finish()
        simple(emr::SetMapMode, 1);  // MM_TEXT
        simple(emr::SetBkMode, 1);   // TRANSPARENT
    }

    // Closes the record stream and puts the header in front of it. The header is built last
    // because it holds the total size, the record count and the handle count, which are known only
    // after the end record. Call it once, since each call appends another end record.
    QByteArray finish() override
    {
        setClipRect({});
        begin(emr::Eof);
        out_.u32le(0);  // palette entries
        out_.u32le(16); // their offset
        out_.u32le(20); // size of this record
        end();
        ByteWriter h;
        const int w = size_.width(), ht = size_.height();
        h.u32le(emr::Header);
        h.u32le(108);
        // The bounds include their last pixel, hence the - 1.
        for (int v : {0, 0, w - 1, ht - 1}) // bounds, device pixels
            h.i32le(v);
        // A chart 960 pixels wide is 10 inches: 960 * 2540 / 96 - 1 gives 25399 as the inclusive
        // right edge.
        for (int v : {0, 0, w * 2540 / 96 - 1, ht * 2540 / 96 - 1}) // frame, 0.01 mm
            h.i32le(v);
        h.u32le(0x464D4520); // " EMF"
        h.u32le(0x10000);
        h.u32le(static_cast<std::uint32_t>(108 + out_.size()));
        h.u32le(records_);
        h.u16le(static_cast<std::uint16_t>(slots_));
        h.u16le(0);
        h.u32le(0); // description
        h.u32le(0);
        h.u32le(0); // palette entries
        h.i32le(w); // reference device: the chart at 96 pixels per inch
        h.i32le(ht);
        h.i32le(px(w * 25.4 / 96));
        h.i32le(px(ht * 25.4 / 96));
        h.u32le(0); // pixel format
        h.u32le(0);
        h.u32le(0); // OpenGL
        // The size again in micrometres, finer than the whole millimetres above: 640 pixels give
        // 169 mm there and 169333 here.
        h.i32le(w * 25400 / 96);
        h.i32le(ht * 25400 / 96);
        QByteArray file(reinterpret_cast<const char*>(h.buffer().data()), static_cast<qsizetype>(h.size()));
        file.append(reinterpret_cast<const char*>(out_.buffer().data()), static_cast<qsizetype>(out_.size()));
        return file;
    }

protected:
    int createPen(const PenKey& key) override
    {
        const int slot = allocateSlot();
        begin(emr::CreatePen);
        out_.u32le(static_cast<std::uint32_t>(slot));
        out_.u32le(static_cast<std::uint32_t>(key.style));
        out_.i32le(key.width);
        out_.i32le(0);
        out_.u32le(key.color);
        end();
        return slot;
    }

    int createBrush(std::optional<QColor> color) override
    {
        // The hollow brush is a stock object, so this path writes nothing and uses up no slot.
        if (!color)
            return static_cast<int>(emr::NullBrush);
        const int slot = allocateSlot();
        begin(emr::CreateBrushIndirect);
        out_.u32le(static_cast<std::uint32_t>(slot));
        out_.u32le(0); // BS_SOLID
        out_.u32le(colorRef(*color));
        out_.u32le(0);
        end();
        return slot;
    }

    int createFont(const FontKey& key) override
    {
        const int slot = allocateSlot();
        begin(emr::ExtCreateFontIndirectW);
        out_.u32le(static_cast<std::uint32_t>(slot));
        // The minus sign asks GDI for the character height; a positive number would be taken as
        // the cell height, which includes the internal leading.
        out_.i32le(-key.height); // character height in pixels
        out_.i32le(0);
        out_.i32le(key.escapement);
        out_.i32le(key.escapement);
        out_.i32le(key.weight);
        out_.u8(key.italic ? 1 : 0);
        out_.u8(0);
        out_.u8(0);
        out_.u8(1); // DEFAULT_CHARSET
        out_.u8(0);
        out_.u8(0);
        out_.u8(0);
        out_.u8(0);
        // The face name field always has 32 units. Names are cut to 31 so that at least one zero
        // ends them.
        for (int i = 0; i < 32; ++i)
            out_.u16le(static_cast<std::size_t>(i) < key.face.size() && i < 31 ? key.face[static_cast<std::size_t>(i)] : 0);
        end();
        return slot;
    }

    // The stock handle passes through int as a negative number, and selectObject() casts it back
    // to the same 32 bits.
    int nullPen() override { return static_cast<int>(emr::NullPen); }

    void selectObject(int handle) override { simple(emr::SelectObject, static_cast<std::uint32_t>(handle)); }

    // Needs at least one point, because bounds() starts from points[0]. Coordinates outside the
    // 16-bit range are held at its ends: 40000 is written as 32767 and does not wrap to a negative
    // number.
    void polyline(std::span<const QPoint> points, bool polygon) override
    {
        begin(polygon ? emr::Polygon16 : emr::Polyline16);
        bounds(points);
        out_.u32le(static_cast<std::uint32_t>(points.size()));
        for (const QPoint& p : points) {
            out_.i16le(static_cast<std::int16_t>(std::clamp(p.x(), -32768, 32767)));
            out_.i16le(static_cast<std::int16_t>(std::clamp(p.y(), -32768, 32767)));
        }
        end();
    }

    void ellipse(const QRect& box) override
    {
        begin(emr::Ellipse);
        rect(box);
        end();
    }

    void saveDc() override
    {
        begin(emr::SaveDc);
        end();
    }

    // -1 is relative and means the most recent save.
    void restoreDc() override { simple(emr::RestoreDc, static_cast<std::uint32_t>(-1)); }

    void intersectClip(const QRect& r) override
    {
        begin(emr::IntersectClipRect);
        rect(r);
        end();
    }

    void setTextColor(std::uint32_t c) override { simple(emr::SetTextColor, c); }
    void setTextAlign(std::uint32_t a) override { simple(emr::SetTextAlign, a); }

    void text(QPoint reference, const QString& line, const std::vector<int>& advances) override
    {
        const auto n = static_cast<std::uint32_t>(line.size());
        // The string is padded to a multiple of four bytes so that the advances after it are
        // aligned. Five characters take 10 bytes, padded to 12, which puts the advances at offset
        // 88.
        const std::uint32_t stringBytes = (n * 2 + 3) / 4 * 4;
        begin(emr::ExtTextOutW);
        for (int i = 0; i < 4; ++i) // bounds: not computed
            out_.i32le(0);
        out_.u32le(1); // GM_COMPATIBLE
        out_.f32le(0);
        out_.f32le(0);
        out_.i32le(reference.x());
        out_.i32le(reference.y());
        out_.u32le(n);
        // The fixed part is 76 bytes: 8 for type and size, 16 bounds, 12 mode and scales, 16
        // reference point, count and string offset, 4 options, 16 rectangle and 4 for the offset
        // of the advances. A field added before the string changes both offsets.
        out_.u32le(76); // string offset from the record's start
        out_.u32le(0);  // options
        for (int i = 0; i < 4; ++i)
            out_.i32le(0);
        out_.u32le(76 + stringBytes); // advances
        for (QChar ch : line)
            out_.u16le(ch.unicode());
        out_.fill(stringBytes - n * 2);
        for (int a : advances)
            out_.i32le(a);
        end();
    }

private:
    // Opens a record and remembers where it starts. There is only one start_, so records cannot
    // nest: an object must be created before the record that selects it is begun.
    void begin(std::uint32_t type)
    {
        start_ = out_.size();
        out_.u32le(type);
        out_.u32le(0); // size, set by end()
    }
    void end()
    {
        // The size covers the whole record, including the 8 bytes from begin(), and must be a
        // multiple of four.
        putU32(out_.buffer(), start_ + 4, static_cast<std::uint32_t>(out_.size() - start_));
        ++records_;
    }
    void simple(std::uint32_t type, std::uint32_t value)
    {
        begin(type);
        out_.u32le(value);
        end();
    }
    void rect(const QRect& r)
    {
        out_.i32le(r.left());
        out_.i32le(r.top());
        out_.i32le(r.right());
        out_.i32le(r.bottom());
    }
    void bounds(std::span<const QPoint> points)
    {
        int l = points[0].x(), t = points[0].y(), r = l, b = t;
        for (const QPoint& p : points) {
            l = std::min(l, p.x());
            r = std::max(r, p.x());
            t = std::min(t, p.y());
            b = std::max(b, p.y());
        }
        rect(QRect(QPoint(l, t), QPoint(r, b)));
    }

    ByteWriter out_;
    std::size_t start_ = 0;
    std::uint32_t records_ = 0;
};

// ---- WMF ---------------------------------------------------------------------------------

namespace meta {
constexpr std::uint16_t Eof = 0x0000, SaveDc = 0x001E, SetBkMode = 0x0102, RestoreDc = 0x0127,
                        SelectObject = 0x012D, SetTextAlign = 0x012E, SetWindowOrg = 0x020B, SetWindowExt = 0x020C,
                        SetTextColor = 0x0209, CreatePenIndirect = 0x02FA, CreateFontIndirect = 0x02FB,
                        CreateBrushIndirect = 0x02FC, Polygon = 0x0324, Polyline = 0x0325, IntersectClipRect = 0x0416,
                        Ellipse = 0x0418, TextOut = 0x0521;
}

class WmfWriter : public MetafileCanvas {
public:
    explicit WmfWriter(QSize size) : MetafileCanvas(size)
    {
        begin(meta::SetWindowOrg);
        out_.i16le(0);
        out_.i16le(0);
        end();
        begin(meta::SetWindowExt);
        // WMF records take their parameters in reverse order, so the height comes before the
        // width. The same holds for y before x in text().
        out_.i16le(static_cast<std::int16_t>(size.height()));
        out_.i16le(static_cast<std::int16_t>(size.width()));
        end();
        begin(meta::SetBkMode);
        out_.u16le(1); // TRANSPARENT
        out_.u16le(0);
        end();
    }

    QByteArray finish() override
    {
        setClipRect({});
        begin(meta::Eof);
        end();
        ByteWriter h;
        // Placeable header: the chart's size at 96 units per inch.
        h.u32le(0x9AC6CDD7);
        h.u16le(0);
        h.i16le(0);
        h.i16le(0);
        h.i16le(static_cast<std::int16_t>(size_.width()));
        h.i16le(static_cast<std::int16_t>(size_.height()));
        h.u16le(96);
        h.u32le(0);
        // The checksum is the XOR of the ten 16-bit words written so far, read as little-endian.
        // It has to be computed before anything else is appended to the header.
        std::uint16_t sum = 0;
        for (std::size_t i = 0; i < 20; i += 2)
            sum ^= static_cast<std::uint16_t>(h.buffer()[i] | h.buffer()[i + 1] << 8);
        h.u16le(sum);
        // The metafile header.
        h.u16le(1);
        h.u16le(9);
        h.u16le(0x0300);
        // The size is in 16-bit words and counts the 9 words of this header but not the placeable
        // header: 200 bytes of records give 109.
        h.u32le(static_cast<std::uint32_t>(9 + out_.size() / 2));
        h.u16le(static_cast<std::uint16_t>(slots_));
        h.u32le(maxRecord_);
        h.u16le(0);
        QByteArray file(reinterpret_cast<const char*>(h.buffer().data()), static_cast<qsizetype>(h.size()));
        file.append(reinterpret_cast<const char*>(out_.buffer().data()), static_cast<qsizetype>(out_.size()));
        return file;
    }

protected:
    int createPen(const PenKey& key) override
    {
        begin(meta::CreatePenIndirect);
        out_.u16le(static_cast<std::uint16_t>(key.style));
        out_.i16le(static_cast<std::int16_t>(key.width));
        out_.i16le(0);
        out_.u32le(key.color);
        end();
        // The record has no field for its slot: the player numbers objects in the order of their
        // creation records. Each creation must therefore take exactly one slot, in the same order
        // as the records.
        return allocateSlot();
    }

    int createBrush(std::optional<QColor> color) override
    {
        begin(meta::CreateBrushIndirect);
        out_.u16le(color ? 0 : 1); // BS_SOLID, BS_NULL
        out_.u32le(color ? colorRef(*color) : 0);
        out_.u16le(0);
        end();
        return allocateSlot();
    }

    int createFont(const FontKey& key) override
    {
        begin(meta::CreateFontIndirect);
        out_.i16le(static_cast<std::int16_t>(-key.height));
        out_.i16le(0);
        out_.i16le(static_cast<std::int16_t>(key.escapement));
        out_.i16le(static_cast<std::int16_t>(key.escapement));
        out_.i16le(static_cast<std::int16_t>(key.weight));
        out_.u8(key.italic ? 1 : 0);
        out_.u8(0);
        out_.u8(0);
        out_.u8(0); // ANSI_CHARSET
        out_.u8(0);
        out_.u8(0);
        out_.u8(0);
        out_.u8(0);
        // Face names are single bytes here, cut to 31 and filled with zeros to 32, which also
        // keeps the record at a whole number of words.
        const QByteArray face = QString::fromStdU16String(key.face).toLatin1().left(31);
        out_.bytes(face.constData(), static_cast<std::size_t>(face.size()));
        out_.fill(32 - static_cast<std::size_t>(face.size()));
        end();
        return allocateSlot();
    }

    // WMF has no stock objects, so the null pen is a real one, created on first use and kept in
    // nullPen_ outside the pen map.
    int nullPen() override
    {
        if (nullPen_ < 0)
            nullPen_ = createPen(PenKey{PsNull, 1, 0});
        return nullPen_;
    }

    void selectObject(int handle) override
    {
        begin(meta::SelectObject);
        out_.u16le(static_cast<std::uint16_t>(handle));
        end();
    }

    void polyline(std::span<const QPoint> points, bool polygon) override
    {
        begin(polygon ? meta::Polygon : meta::Polyline);
        out_.i16le(static_cast<std::int16_t>(points.size()));
        for (const QPoint& p : points) {
            out_.i16le(static_cast<std::int16_t>(std::clamp(p.x(), -32768, 32767)));
            out_.i16le(static_cast<std::int16_t>(std::clamp(p.y(), -32768, 32767)));
        }
        end();
    }

    void ellipse(const QRect& box) override
    {
        begin(meta::Ellipse);
        rect(box);
        end();
    }

    void saveDc() override
    {
        begin(meta::SaveDc);
        end();
    }

    void restoreDc() override
    {
        begin(meta::RestoreDc);
        out_.i16le(-1);
        end();
    }

    void intersectClip(const QRect& r) override
    {
        begin(meta::IntersectClipRect);
        rect(r);
        end();
    }

    void setTextColor(std::uint32_t c) override
    {
        begin(meta::SetTextColor);
        out_.u32le(c);
        end();
    }

    void setTextAlign(std::uint32_t a) override
    {
        begin(meta::SetTextAlign);
        out_.u16le(static_cast<std::uint16_t>(a));
        out_.u16le(0);
        end();
    }

    // Ignores the advances, as this record has no place for them; the player spaces the characters
    // by its own font metrics.
    void text(QPoint reference, const QString& line, const std::vector<int>&) override
    {
        QByteArray bytes;
        for (QChar ch : line)
            bytes += ch.unicode() < 256 ? static_cast<char>(ch.unicode()) : '?';
        begin(meta::TextOut);
        out_.i16le(static_cast<std::int16_t>(bytes.size()));
        out_.bytes(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        // The count above is the unpadded length; the extra byte only brings the coordinates back
        // to a word boundary.
        if (bytes.size() % 2)
            out_.u8(0);
        out_.i16le(static_cast<std::int16_t>(reference.y()));
        out_.i16le(static_cast<std::int16_t>(reference.x()));
        end();
    }

private:
    void begin(std::uint16_t function)
    {
        start_ = out_.size();
        out_.u32le(0); // size in 16-bit words, set by end()
        out_.u16le(function);
    }
    void end()
    {
        // Unlike EMF, the size is in 16-bit words and comes before the function number. The
        // largest one is kept for the file header.
        const auto words = static_cast<std::uint32_t>((out_.size() - start_) / 2);
        putU32(out_.buffer(), start_, words);
        maxRecord_ = std::max(maxRecord_, words);
    }
    // Rectangles are written bottom, right, top, left.
    void rect(const QRect& r)
    {
        out_.i16le(static_cast<std::int16_t>(r.bottom()));
        out_.i16le(static_cast<std::int16_t>(r.right()));
        out_.i16le(static_cast<std::int16_t>(r.top()));
        out_.i16le(static_cast<std::int16_t>(r.left()));
    }

    ByteWriter out_;
    std::size_t start_ = 0;
    // Three words is the smallest record, a size and a function number without parameters, such as
    // the end record.
    std::uint32_t maxRecord_ = 3;
    int nullPen_ = -1;
};

} // namespace

// The constructors already write the opening records, so the returned writer is ready for drawing
// calls.
std::unique_ptr<CanvasFileWriter> makeEmfWriter(QSize size) { return std::make_unique<EmfWriter>(size); }
std::unique_ptr<CanvasFileWriter> makeWmfWriter(QSize size) { return std::make_unique<WmfWriter>(size); }

} // namespace ardeno::platform::chart
