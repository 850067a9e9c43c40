#include "formats/UvVisInstrumentReaders.h"

#include "formats/BinaryScan.h"
#include "formats/ReaderSteps.h"

#include <core/Bytes.h>
#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Options.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ardeno {

namespace {

using Bytes = std::span<const std::uint8_t>;

SpekPtr uvVisRecord(const std::string& fileName, int typ, std::string_view tag, int yachse)
{
    SpekPtr s = newReaderRecord(fileName, typ, tag);
    s->xachse = xunit::Nanometer;
    s->yachse = yachse;
    s->Methode = method::UvVis;
    return s;
}

double doubleAt(Bytes bytes, std::size_t offset)
{
    return ByteReader(bytes).at(offset).f64le();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Ultrospec / SWIFT II

void LoadUltrospecWsdFile(SpekList& list, const std::string& fileName)
{
    decodeUltrospecWsdFile(list, readWholeFile(fileName), fileName);
}

void decodeUltrospecWsdFile(SpekList& list, Bytes bytes, const std::string& fileName)
{
    if (leadingText(bytes, 14, 11).find("CDataStruct") == std::string::npos) {
        showUnrecognizedFile(fileName, UltrospecUnrecognized);
        return;
    }
    ByteReader r(bytes);
    const int count = r.at(6).i16le();
    const auto titleLength = static_cast<std::int16_t>(r.at(30).u16be());
    std::string title;
    if (titleLength > 0) {
        // The title's own count byte is the low byte of the length word.
        r.seek(31);
        title = ReadUtf8String8(r);
        r.skip(1);
        const std::uint16_t k = r.u16be();
        skipAtMost(r, k + 14ull);
    } else {
        r.seek(34);
    }

    const SpekPtr proto = uvVisRecord(fileName, 51, "ge_ultrospec", yunit::Absorbance);
    for (int b = 0; b < count; ++b) {
        SpekPtr s = CopySpek(*proto, false);
        // The title names the first spectrum, which then has no name of its own.
        if (utf8Length(title) > 2) {
            s->Text1 = title;
        } else {
            s->Text1 = ReadUtf8String8(r);
            skipAtMost(r, 14);
        }
        title.clear();
        if (options().File_FilenameAsLegendtext)
            s->Text1 = proto->Text1;
        const int n = r.i16le();
        // A count the file cannot hold (or a negative one) is damage, not an empty block.
        enforce(n >= 0);
        r.need(8ull * static_cast<std::uint64_t>(n));
        s->OrdinatenWerte.resize(static_cast<std::size_t>(n));
        for (double& v : s->OrdinatenWerte)
            v = r.f64le();
        s->AnzahlWerte = n;
        s->StartX = r.f64le();
        s->dX = r.f64le();
        skipAtMost(r, 64);
        list.push_back(std::move(s));
    }
}

// ---------------------------------------------------------------------------------------------
// HP / Agilent 8453 ChemStation

namespace {

constexpr std::uint16_t TextItemTag = 0x800B;
constexpr std::uint16_t DoubleItemTag = 0x8009;
constexpr std::uint16_t SectionEndTag = 0x0FFF;

// What the tagged sections say of the spectra that follow them.
struct ChemstationItems {
    std::string timeText, dateText, sampleName, originalPath;
    bool haveSampleName = false;
    double relTime = 0.0;
};

std::uint16_t wordAt(const std::uint8_t* d, std::size_t p)
{
    return static_cast<std::uint16_t>(d[p] | (d[p + 1] << 8));
}

// Walks the tagged items from pos one byte at a time: a text or Double item is read where
// its name is one of those used, and the walk goes on one byte before where that reading
// stopped. Ends behind the first byte of a section end word, or at limit; returns the position.
std::size_t scanTaggedItems(ByteReader& r, std::size_t pos, std::int64_t limit, bool withFileName,
                            ChemstationItems& items)
{
    const std::uint8_t* d = r.data();
    const std::size_t size = r.size();
    for (;;) {
        r.seek(pos);
        const std::uint16_t tag = r.u16le();
        if (tag == TextItemTag) {
            const std::string name = ReadWideString16(r);
            std::string* target = name == "TimeOfDay"  ? &items.timeText
                                  : name == "SampleName" ? &items.sampleName
                                  : name == "Date"       ? &items.dateText
                                  : withFileName && name == "FileName" ? &items.originalPath
                                                                       : nullptr;
            if (target) {
                r.skip(6);
                std::string value = ReadWideString16(r);
                if (target == &items.sampleName) {
                    if (!value.empty()) {
                        items.sampleName = std::move(value);
                        items.haveSampleName = true;
                    }
                } else {
                    *target = std::move(value);
                }
            }
        } else if (tag == DoubleItemTag) {
            if (ReadWideString16(r) == "RelTime") {
                r.skip(6);
                items.relTime = r.f64le();
            }
        }
        pos = r.pos() - 1;
        if (tag == SectionEndTag || static_cast<std::int64_t>(pos) >= limit)
            return pos;
        if (tag != TextItemTag && tag != DoubleItemTag) {
            // Ordinary words move the walk one byte on each: go straight to the next tag word.
            while (static_cast<std::int64_t>(pos) < limit && pos + 2 <= size) {
                const std::uint16_t w = wordAt(d, pos);
                if (w == TextItemTag || w == DoubleItemTag || w == SectionEndTag)
                    break;
                ++pos;
            }
            if (static_cast<std::int64_t>(pos) >= limit)
                return pos;
        }
    }
}

// The walk over 4-character texts at pos, pos + 1, ... that reads each and stops at the
// text marker or when the read ends at or beyond size - 16: the last position it reads.
std::size_t lastTextStart(std::size_t pos, std::int64_t size, std::size_t textBytes)
{
    const std::int64_t last = size - 16 - static_cast<std::int64_t>(textBytes);
    return last > static_cast<std::int64_t>(pos) ? static_cast<std::size_t>(last) : pos;
}

class ChemstationReader {
public:
    ChemstationReader(SpekList& list, Bytes bytes, const std::string& fileName)
        : list_(list), bytes_(bytes), r_(bytes), size_(static_cast<std::int64_t>(bytes.size())),
          fileName_(fileName), wideMarker_(utf16Bytes("(AU)")),
          wideScan_(bytes, {wideMarker_, utf16Bytes("Std.")}), plainScan_(bytes, {"(AU)", "Std.", "Data"})
    {
    }

    void read();

private:
    bool findFirstMarker();
    void readAxisRecord();
    void readSpectrum();
    bool findNextTaggedMarker();
    bool findNextPlainMarker();

    SpekList& list_;
    Bytes bytes_;
    ByteReader r_;
    std::int64_t size_;
    const std::string& fileName_;
    std::string wideMarker_;
    MarkerScanner wideScan_;
    MarkerScanner plainScan_;

    SpekPtr proto_;
    std::string kind_;
    bool tagged_ = false;
    int count_ = 0;
    ChemstationItems items_;
    std::size_t pos_ = 0;        // where the next reading starts
    std::size_t valuesAt_ = 0;   // tagged: the marker + 12 (count word); plain: the first Double
    std::uint64_t n_ = 0;        // point count (the plain layout keeps it for every spectrum)
    double start_ = 0, step_ = 0;
    bool axisRead_ = false;
};

void ChemstationReader::read()
{
    if (asciiUpper(leadingText(bytes_, 5, 17)).find("REGISTER FILE") == std::string::npos) {
        showUnrecognizedFile(fileName_, ChemstationUnrecognized);
        return;
    }
    kind_ = upperExtension(fileName_);
    if (kind_ == "STD")
        kind_ = "SD";
    tagged_ = leadingText(bytes_, 25, 7) == "notused";
    count_ = r_.at(38).u16le();
    if (kind_ == "KD" && tagged_)
        count_ -= 7;
    proto_ = uvVisRecord(fileName_, 53, "HP/ Agilent 8453 Chemstation", yunit::Absorbance);

    bool found = findFirstMarker();
    for (int i = 0; found && i <= count_;) {
        readSpectrum();
        ++i;
        Spek_Type& s = *list_.back();
        if ((count_ > 1 && !items_.haveSampleName) || kind_ == "KD")
            s.Text1 = s.Text1 + " - subfile " + std::to_string(i);
        if (tagged_)
            found = i < count_ && findNextTaggedMarker();
        else
            found = i <= count_ && findNextPlainMarker();
    }
}

bool ChemstationReader::findFirstMarker()
{
    if (tagged_) {
        pos_ = scanTaggedItems(r_, 174, size_ - 4, true, items_);
        enforce(pos_ + 8 <= bytes_.size());
        const std::size_t at = findBytes(bytes_, wideMarker_, pos_, lastTextStart(pos_, size_, 8));
        if (at == NotFound)
            return false;
        valuesAt_ = at + 12;
        return true;
    }
    enforce(bytes_.size() >= 4);
    const std::size_t at = findBytes(bytes_, "(AU)", 0, static_cast<std::size_t>(std::max<std::int64_t>(0, size_ - 8)));
    if (at == NotFound)
        return false;
    valuesAt_ = at + 5;
    return true;
}

// The plain layout's axis: the record that holds the Int32 1281, searched from 901 on.
void ChemstationReader::readAxisRecord()
{
    constexpr std::size_t From = 901;
    enforce(bytes_.size() >= From + 4);
    const std::size_t last = static_cast<std::size_t>(std::max<std::int64_t>(From, size_ - 8));
    std::size_t o = findBytes(bytes_, std::string_view("\x01\x05\x00\x00", 4), From, last);
    if (o == NotFound)
        o = last; // the walk stopped here; what lies behind it is read all the same
    ByteReader a = r_.at(o + 9);
    const std::uint16_t w = a.u16le();
    if (w > 100 && w < 1000)
        n_ = w;
    start_ = doubleAt(bytes_, o + 31);
    step_ = doubleAt(bytes_, o + 39);
}

void ChemstationReader::readSpectrum()
{
    SpekPtr s = CopySpek(*proto_, false);
    s->Zeit = items_.relTime;
    if (items_.haveSampleName && !options().File_FilenameAsLegendtext)
        s->Text1 = items_.sampleName;
    if (!items_.originalPath.empty())
        s->Text2 = "orig. filepath: " + items_.originalPath;
    if (utf8Length(items_.timeText) == 8 && utf8Length(items_.dateText) > 1)
        s->Datum = items_.dateText + " " + items_.timeText;
    items_.timeText.clear();
    items_.dateText.clear();

    std::size_t at = valuesAt_;
    if (tagged_) {
        // The tagged layout always holds 190 .. 1100 nm; its count word lies 5 bytes before
        // the values.
        start_ = 190.0;
        step_ = 1.0;
        n_ = r_.at(valuesAt_).u16le();
        at = valuesAt_ + 5;
    } else if (!axisRead_) {
        readAxisRecord();
        axisRead_ = true;
    }

    // A spectrum cut short by the end of the file keeps the values that are there.
    const std::uint64_t whole = at < bytes_.size() ? (bytes_.size() - at) / 8 : 0;
    n_ = std::min(n_, whole);
    s->OrdinatenWerte.resize(static_cast<std::size_t>(n_));
    double previous = 0.0;
    for (std::size_t k = 0; k < s->OrdinatenWerte.size(); ++k) {
        double v;
        std::memcpy(&v, bytes_.data() + at + 8 * k, 8);
        if (!std::isfinite(v) || std::abs(v) > 1e6)
            v = previous;
        s->OrdinatenWerte[k] = previous = v;
    }
    s->AnzahlWerte = static_cast<std::int32_t>(n_);
    pos_ = at + 8 * n_;
    if (tagged_ && kind_ == "SD")
        pos_ += 8 * n_ + 80; // the standard deviations and their trailer
    s->StartX = start_;
    s->dX = step_;
    s->LinienArt = static_cast<std::uint8_t>(PenStyle::Solid);
    list_.push_back(std::move(s));
}

// The next spectrum of the tagged layout: behind the end word of the section after the
// values, the tagged items, then the marker, stepping over standard deviation blocks.
bool ChemstationReader::findNextTaggedMarker()
{
    std::size_t p = pos_;
    for (;;) {
        r_.seek(p);
        p += 2;
        if (r_.u16le() == SectionEndTag)
            break;
    }
    pos_ = scanTaggedItems(r_, p, size_ - 16, false, items_);
    if (static_cast<std::int64_t>(pos_) >= size_ - 8 * static_cast<std::int64_t>(n_) - 16)
        return false;
    std::size_t q = pos_;
    for (;;) {
        enforce(q + 8 <= bytes_.size());
        const std::size_t last = lastTextStart(q, size_, 8);
        const MarkerScanner::Hit hit = wideScan_.next(q, last);
        if (hit.pattern < 0)
            return false;
        if (hit.pattern == 0) {
            valuesAt_ = hit.pos + 12;
            return true;
        }
        if (hit.pos == last)
            return false;
        q = hit.pos + 1 + 8 * n_;
    }
}

// The next spectrum of the plain layout: 4-byte texts at q, q + 1, ...; "Std." steps over a
// block of n Doubles, "Data" "Type" names the spectrum just read, "(AU)" followed by a zero
// Int32 is the marker.
bool ChemstationReader::findNextPlainMarker()
{
    std::size_t q = pos_;
    const auto text = [&](std::size_t at) {
        enforce(at + 4 <= bytes_.size());
        return std::string_view(reinterpret_cast<const char*>(bytes_.data()) + at, 4);
    };
    for (;;) {
        enforce(q + 4 <= bytes_.size());
        const MarkerScanner::Hit hit = plainScan_.next(q, lastTextStart(q, size_, 4));
        if (hit.pattern < 0)
            return false; // the walk ran to its end without finding the marker
        q = hit.pos;
        std::string_view t = text(q);
        std::size_t read = q + 4; // where the reading stands
        if (t == "Std.")
            q += 8 * n_;
        if (t == "Data") {
            t = text(read);
            read += 4;
            if (t == "Type") {
                read += 23;
                const std::string name = ReadAnsiStringAt(r_, read, 40);
                if (utf8Length(name) > 3 && !options().File_FilenameAsLegendtext)
                    list_.back()->Text1 = name;
                read += 40;
                q = read;
            }
        }
        bool stop = false;
        if (t == "(AU)") {
            stop = r_.at(read).i32le() == 0;
            if (!stop)
                read += 4;
        }
        ++q;
        if (stop || static_cast<std::int64_t>(read) >= size_ - 16) {
            if (t != "(AU)")
                return false;
            valuesAt_ = q + 4;
            return true;
        }
    }
}

} // namespace

void LoadAgilentChemstationFile(SpekList& list, const std::string& fileName)
{
    decodeAgilentChemstationFile(list, readWholeFile(fileName), fileName);
}

void decodeAgilentChemstationFile(SpekList& list, Bytes bytes, const std::string& fileName)
{
    ChemstationReader(list, bytes, fileName).read();
}

// ---------------------------------------------------------------------------------------------
// Hitachi UV-VIS

namespace {

// A zero-terminated 8-bit text of at most 32 bytes at p, as raw bytes (shorter where the file
// ends); reading at the end of the file is a read error.
std::string_view hitachiText(Bytes bytes, std::size_t p)
{
    enforce(p < bytes.size());
    const std::string_view b(reinterpret_cast<const char*>(bytes.data()) + p, std::min<std::size_t>(32, bytes.size() - p));
    return b.substr(0, b.find('\0'));
}

} // namespace

void LoadHitachiUdsFile(SpekList& list, const std::string& fileName)
{
    decodeHitachiUdsFile(list, readWholeFile(fileName), fileName);
}

void decodeHitachiUdsFile(SpekList& list, Bytes bytes, const std::string& fileName)
{
    if (leadingText(bytes, 0, 8) != "IIHIITAG") {
        showUnrecognizedFile(fileName, HitachiUnrecognized);
        return;
    }
    SpekPtr s = uvVisRecord(fileName, 70, "hitachi", yunit::Transmittance);
    const std::string_view user = hitachiText(bytes, 16);
    s->Text3 = "user: " + cp1252ToUtf8(user);
    std::size_t p = 17 + user.size();
    // The date and time is the first text with two colons.
    for (;;) {
        const std::string_view t = hitachiText(bytes, p);
        p += t.size() + 1;
        if (CountSubstring(":", t) >= 2) {
            if (t.size() > 8)
                s->Datum = cp1252ToUtf8(t);
            break;
        }
    }
    const std::string_view type = hitachiText(bytes, p);
    s->Text2 = "spectrometer type: " + cp1252ToUtf8(type);
    p += type.size() + 1;

    // The value block starts at the first Double in (300, 400], at any byte.
    for (;; ++p) {
        enforce(p + 8 <= bytes.size());
        double v;
        std::memcpy(&v, bytes.data() + p, 8);
        if (v > 300.0 && v <= 400.0)
            break;
    }
    ByteReader r = ByteReader(bytes).at(p + 8);
    s->dX = r.f64le();
    const double xLast = r.f64le();

    // Values below 60 are transmittances; a value above 1 whose ceiling is a multiple of 60 ends
    // the block. fmod keeps this defined for any Double; infinities and NaN end nothing.
    auto& values = s->OrdinatenWerte;
    values.reserve(r.remaining() / 8);
    double h = 1;
    while (r.remaining() >= 8 && h != 0) {
        const double v = r.f64le();
        if (v < 60.0)
            values.push_back(v);
        if (v > 1.0)
            h = std::fmod(std::ceil(v), 60.0);
    }
    const auto count = static_cast<double>(values.size());
    s->StartX = xLast - (count - 1) * s->dX;
    s->AnzahlWerte = static_cast<std::int32_t>(values.size());
    std::reverse(values.begin(), values.end());
    applyStorageConversion(*s);
    appendIfEnoughValues(list, std::move(s));
}

} // namespace ardeno
