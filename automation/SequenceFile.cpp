/*
 * Converts processing sequences between their file bytes and plain SequenceData values. Writing
 * and reading walk the same path: for each step the caption selects the step types through
 * fileMatches, and the stored controls of those types follow in table order. The file holds no
 * field names or lengths, so caption matching and table order are themselves part of the format;
 * changing either shifts everything that comes after. Reading also applies version gates, while
 * writing emits the full current layout.
 */
#include "automation/SequenceFile.h"

#include "core/Bytes.h"
#include "core/Errors.h"
#include "core/Utils.h"

namespace ardeno {

namespace {

// Oldest file version whose Remove a Peak records carry a row count.
constexpr double PeakCountVersion = 96;
// The least bytes a caption, a range and a value take.
constexpr std::uint64_t MinCaptionBytes = 2;
// An empty name takes only its 2-byte length, followed by two 8-byte doubles: 18 bytes for the
// smallest range.
constexpr std::uint64_t MinRangeBytes = 2 + 8 + 8;

// The type of the fallback picks the alternative looked for, which is why callers pass
// std::int32_t(0) rather than a plain literal. A null pointer and a value of another type both
// yield the fallback.
template <class T>
T valueOr(const FieldValue* v, T fallback)
{
    if (v)
        if (const T* t = std::get_if<T>(v))
            return *t;
    return fallback;
}

void writeField(ByteWriter& w, const ControlSpec& c, const FieldValue* v)
{
    switch (fieldKindOf(c.kind)) {
    case FieldKind::Byte: w.u8(valueOr(v, false) ? 1 : 0); break;
    case FieldKind::Int32: w.i32le(valueOr(v, std::int32_t(0))); break;
    case FieldKind::Double: w.f64le(valueOr(v, 0.0)); break;
    case FieldKind::String: WriteUtf8String16(w, valueOr(v, std::string())); break;
    // Tables are written as an Int32 count followed by their entries; an empty or absent table
    // still writes its count of 0, which keeps the following fields in place.
    case FieldKind::PeakRows: {
        const PeakRows rows = valueOr(v, PeakRows{});
        w.i32le(static_cast<std::int32_t>(rows.size()));
        for (const PeakRow& r : rows) {
            w.f64le(r.position);
            w.f64le(r.halfWidth);
        }
        break;
    }
    case FieldKind::RangeColumns: {
        const RangeColumns cols = valueOr(v, RangeColumns{});
        w.i32le(static_cast<std::int32_t>(cols.size()));
        for (const RangeColumn& r : cols) {
            WriteUtf8String16(w, r.name);
            w.f64le(r.left);
            w.f64le(r.right);
        }
        break;
    }
    case FieldKind::ValueRows: {
        const ValueRows values = valueOr(v, ValueRows{});
        w.i32le(static_cast<std::int32_t>(values.size()));
        for (double x : values)
            w.f64le(x);
        break;
    }
    case FieldKind::None: break;
    }
}

// A count read from the file: negative counts hold nothing; each entry takes at least
// entryBytes, and the entries must fit into what is left.
std::uint64_t readCount(ByteReader& r, std::uint64_t entryBytes)
{
    const std::int32_t n = r.i32le();
    if (n <= 0)
        return 0;
    const std::uint64_t count = static_cast<std::uint64_t>(n);
    // Checked before callers reserve memory, so a damaged count cannot ask for a huge table.
    // Dividing avoids an overflowing product: with 100 bytes left and 18 per range, 100 / 18 = 5,
    // so a count of 6 fails.
    enforce(count <= r.remaining() / entryBytes);
    return count;
}

FieldValue readField(ByteReader& r, const ControlSpec& c, double version)
{
    switch (fieldKindOf(c.kind)) {
    case FieldKind::Byte: return r.u8() != 0;
    case FieldKind::Int32: return r.i32le();
    case FieldKind::Double: return r.f64le();
    case FieldKind::String: return ReadUtf8String16(r);
    case FieldKind::PeakRows: {
        PeakRows rows;
        // Files before version 96 store exactly one peak row with no count in front; reading a
        // count there would take the first bytes of the position. Each row is two doubles, hence
        // 16.
        const std::uint64_t n = version >= PeakCountVersion ? readCount(r, 16) : 1;
        rows.reserve(n);
        for (std::uint64_t i = 0; i < n; ++i) {
            PeakRow row;
            row.position = r.f64le();
            row.halfWidth = r.f64le();
            rows.push_back(row);
        }
        return rows;
    }
    case FieldKind::RangeColumns: {
        RangeColumns cols;
        const std::uint64_t n = readCount(r, MinRangeBytes);
        cols.reserve(n);
        for (std::uint64_t i = 0; i < n; ++i) {
            RangeColumn col;
            col.name = ReadUtf8String16(r);
            col.left = r.f64le();
            col.right = r.f64le();
            cols.push_back(std::move(col));
        }
        return cols;
    }
    case FieldKind::ValueRows: {
        ValueRows values;
        const std::uint64_t n = readCount(r, 8);
        values.reserve(n);
        for (std::uint64_t i = 0; i < n; ++i)
            values.push_back(r.f64le());
        return values;
    }
    case FieldKind::None: break;
    }
    return {};
}

} // namespace

// Searches linearly and returns the first field of that name. The pointer refers into fields, so
// it is valid only until that vector changes.
const FieldValue* SequenceStep::value(std::string_view control) const
{
    for (const SequenceField& f : fields)
        if (control == f.control->name)
            return &f.value;
    return nullptr;
}

bool hasSequenceMagic(std::span<const std::uint8_t> bytes)
{
    // Input too short to hold the text raises an Error while reading; here that simply means no
    // match.
    try {
        ByteReader r(bytes);
        return ReadUtf8String16(r) == SequenceMagic;
    } catch (const Error&) {
        return false;
    }
}

std::vector<std::uint8_t> encodeSequence(const SequenceData& data)
{
    ByteWriter w;
    WriteUtf8String16(w, SequenceMagic);
    // The current version is written whatever data.version says, so no since test appears below: a
    // field that an older file lacked is written with its zero, false or empty value.
    w.f64le(fileversion::Sequence);
    w.i32le(static_cast<std::int32_t>(data.steps.size()));
    for (const SequenceStep& step : data.steps) {
        WriteUtf8String16(w, step.caption);
        for (const StepFields* type : fileMatches(step.caption))
            for (const ControlSpec& c : type->controls)
                if (c.stored)
                    writeField(w, c, step.value(c.name));
    }
    return w.take();
}

void decodeSequence(std::span<const std::uint8_t> bytes, SequenceData& out)
{
    ByteReader r(bytes);
    // Old steps go before the magic is tested, so a rejected file leaves no steps from an earlier
    // decode.
    out.steps.clear();
    enforce(ReadUtf8String16(r) == SequenceMagic);
    out.version = r.f64le();
    const std::uint64_t n = readCount(r, MinCaptionBytes);
    for (std::uint64_t i = 0; i < n; ++i) {
        SequenceStep& step = out.steps.emplace_back();
        step.caption = ReadUtf8String16(r);
        for (const StepFields* type : fileMatches(step.caption))
            for (const ControlSpec& c : type->controls)
                if (c.stored && (c.since == 0 || out.version >= c.since))
                    step.fields.push_back({&c, readField(r, c, out.version)});
    }
}

} // namespace ardeno
