/*
 * Reads four layouts of one instrument family's spectra from a byte buffer: a legacy binary
 * record, a tagged block file, and two kinds of text file, one of them with binary values at its
 * end. LoadPerkinElmerSp picks the layout from the first bytes and one kind word, and that
 * layout's reader fills a shared Reading. finish then applies the steps common to all layouts and
 * appends the record. The list is touched only there, so an error or an early return before it
 * leaves the list as it was.
 */
#include "formats/PerkinElmerSp.h"

#include "formats/ReaderSteps.h"
#include "formats/TitleKeywords.h"

#include <core/Bytes.h>
#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Numbers.h>
#include <core/Options.h>
#include <core/Prompts.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ardeno {

namespace {

using titlekeys::contains;

// Only fluorescence changes the final steps; the others are kept for what the file says.
enum class Kind { Other, Uv, Fluorescence, ScanType };

// A record being filled, the last x the file states and the kind of spectrum.
struct Reading {
    SpekPtr spek;
    // Stays NaN when the file states no last x; finish hands it to orientByLastX once the values
    // are in.
    double lastX = std::numeric_limits<double>::quiet_NaN();
    Kind kind = Kind::Other;
};

// Names found in the file go to Text1 only while the option that makes the file name the legend is
// off.
bool legendFromFile()
{
    return !options().File_FilenameAsLegendtext;
}

// False for an empty text as well as an unreadable one; callers then leave their field as it was,
// so a blank header line is no error.
bool tryNumberText(std::string_view text, double& value)
{
    const std::string s = cleanedNumberText(trimBlanks(text));
    return !s.empty() && tryReadNumber(s, value);
}

// The first line from `from` on containing word in any case; past the last line the search
// asks for a line that is not there.
long long findAnyCase(const FileLines& lines, std::string_view word, long long from)
{
    // Only the line is upper-cased, so word must be given in upper case.
    for (long long i = from;; ++i)
        if (contains(asciiUpper(lines[i]), word))
            return i;
}

// Turns "not found" into the list's index error, so callers can add to the result without testing
// it for a negative value.
long long findExact(const FileLines& lines, std::string_view word, long long from)
{
    const long long i = lines.find(word, from);
    if (i < 0)
        throw ListIndexError(lines.size());
    return i;
}

// ---- legacy binary file --------------------------------------------------------------------

void readLegacy(Reading& r, ByteReader in)
{
    Spek_Type& s = *r.spek;
    const std::string name = ReadAnsiStringAt(in, 0, 8);
    if (!name.empty() && legendFromFile())
        s.Text1 = name;

    // The stored order is count, last x, first x, step. The x values are hundredths: 90000 means
    // 900. The step is an unsigned 16-bit word, so it cannot exceed 655.35 and carries no
    // direction.
    in.seek(10);
    const std::int32_t n = in.i32le();
    r.lastX = in.i32le() / 100.0;
    s.StartX = in.i32le() / 100.0;
    s.dX = in.u16le() / 100.0;
    in.seek(25);
    // An unlisted code keeps the y unit the new record came with; the label read from offset 146
    // below is applied after this one.
    switch (in.u8()) {
    case 1: s.yachse = yunit::Absorbance; break;
    case 2: s.yachse = yunit::Transmittance; break;
    case 3: s.yachse = yunit::Intensity; break;
    default: break;
    }
    in.seek(28);
    const std::int32_t divisor = in.i32le();

    applyYKeywords(s, asciiUpper(ReadAnsiStringAt(in, 146, 4)),
                   {{"INT", yunit::Intensity},
                    {"EGY", yunit::Intensity},
                    {"A", yunit::Absorbance},
                    {"%T", yunit::TransmittancePercent},
                    {"%R", yunit::ReflectancePercent}});
    applyXUnitLabel(s, asciiUpper(ReadAnsiStringAt(in, 150, 4)), false);

    if (const std::string date = ReadAnsiStringAt(in, 156, 8); !date.empty())
        s.Datum = date;
    if (const std::string time = ReadAnsiStringAt(in, 164, 8); !time.empty())
        s.Datum = s.Datum + " " + time;
    if (const std::string comment = ReadAnsiStringAt(in, 176, 72); !comment.empty())
        s.Text2 = comment;

    in.seek(512);
    if (n > 0) {
        // Checked before the resize, so a damaged count cannot ask for more values than the file
        // has bytes for. A count of zero or less skips the values altogether.
        enforce(static_cast<std::uint64_t>(n) <= in.remaining() / 4);
        // Must come after both unit steps above, because the unit decides the scale. With a
        // divisor of 10000, a stored 5000 becomes 50 for transmittance but 0.5 for absorbance;
        // units already in percent are not scaled again.
        const double scale = s.yachse == yunit::Transmittance || s.yachse == yunit::Reflectance ? 100.0 : 1.0;
        s.OrdinatenWerte.resize(static_cast<std::size_t>(n));
        for (double& v : s.OrdinatenWerte)
            v = floatDivide(in.i32le() * scale, divisor);
    }

    applyMethodFromUnits(s, {1, 2, 6}, {5}, {});
    if (s.xachse == xunit::Nanometer && s.yachse == yunit::Intensity)
        r.kind = Kind::Fluorescence;
}

// ---- block file ----------------------------------------------------------------------------

constexpr std::int16_t ContainerBlock = 120;
// Ids are read as signed 16-bit words, which is why most are negative: 35698 in the file compares
// as -29838.
constexpr std::int16_t XRangeBlock = -29838, StepBlock = -29836, CountBlock = -29835, XUnitBlock = -29833,
                       YUnitBlock = -29832, ValuesBlock = -29828, CommentBlock = -29827, HistoryBlock = -29825;
// These ids count only inside the history block. -29836 is a date here but StepBlock at the outer
// level, so the two walks cannot share one switch.
constexpr std::int16_t SampleNameEntry = -29834, DateEntry = -29836;

// A text payload: a type word, two more bytes, then length - 4 characters.
std::string blockText(ByteReader& in, std::int32_t length)
{
    // The length includes the four bytes skipped next: 14 means 10 characters. A length below 4
    // would wrap to a huge unsigned number in the subtraction.
    enforce(length >= 4);
    in.skip(4);
    return ReadAnsiStringAt(in, in.pos(), static_cast<std::uint64_t>(length) - 4);
}

// The history block: entries of an identifier, a length and a type word up to the block's
// end. Entries whose type marks plain data are skipped; others hold entries of their own.
void walkHistory(Spek_Type& s, ByteReader& in, std::size_t end)
{
    // Each pass moves at least six bytes forward, even when an entry is only opened, so the walk
    // always ends.
    while (in.pos() < end) {
        const std::size_t entry = in.pos();
        const std::int16_t id = in.i16le();
        const std::int32_t length = in.i32le();
        const std::int16_t type = in.i16le();
        if (id == SampleNameEntry || id == DateEntry) {
            // Back to the type word just read, because blockText skips it itself.
            in.seek(entry + 6);
            const std::string text = blockText(in, length);
            if (id == DateEntry)
                s.Datum = text;
            else if (legendFromFile())
                s.Text1 = text;
        } else if (type >= 29972 && type <= 29999) {
            // The length counts from the type word, which is already consumed: of a length of 10,
            // 8 bytes are left to skip.
            enforce(length >= 2 && static_cast<std::uint64_t>(length) - 2 <= in.remaining());
            in.skip(static_cast<std::uint64_t>(length) - 2);
        } else {
            in.seek(entry + 6); // the type word is the first entry inside this one
        }
    }
}

// Blocks follow one another from offset 44, each with a 2-byte id and a 4-byte length that does
// not count those 6 bytes. Fields are set in file order, and a later block of the same id
// overwrites an earlier one.
void readBlocks(Reading& r, ByteReader in)
{
    Spek_Type& s = *r.spek;
    in.seek(44);
    while (in.remaining() >= 2) {
        const std::size_t start = in.pos();
        const std::int16_t id = in.i16le();
        const std::int32_t length = in.i32le();
        // Tested before the length checks: a container's length is never used, and only its 6-byte
        // header is passed over, so its inner blocks are read as if they stood at the outer level.
        if (id == ContainerBlock)
            continue; // its blocks follow
        enforce(length >= 0);
        const std::uint64_t end = start + 6 + static_cast<std::uint64_t>(length);
        if (id == ValuesBlock) {
            // A file cut short inside its values keeps the whole values that remain, but one.
            in.skip(6);
            // The count comes from a CountBlock, which therefore has to precede the values; a
            // negative one is taken as zero.
            std::int64_t count = std::max(s.AnzahlWerte, 0);
            // With 100 values stated and 84 bytes left, 10 whole values remain and 9 are kept.
            if (static_cast<std::uint64_t>(count) > in.remaining() / 8)
                count = std::max<std::int64_t>(static_cast<std::int64_t>(in.remaining() / 8) - 1, 0);
            s.OrdinatenWerte.resize(static_cast<std::size_t>(count));
            for (double& v : s.OrdinatenWerte)
                v = in.f64le();
            // The block claims more than the file holds, so nothing can follow it; the values read
            // so far still go on to finish.
            if (end > in.size())
                break;
            in.seek(end);
            continue;
        }
        // Unlike the values, every other block must be complete.
        enforce(static_cast<std::uint64_t>(length) <= in.remaining());
        switch (id) {
        case XRangeBlock:
            // Two bytes stand before the numbers in this block and in the step and count blocks.
            in.skip(2);
            s.StartX = in.f64le();
            r.lastX = in.f64le();
            break;
        case StepBlock:
            in.skip(2);
            s.dX = in.f64le();
            break;
        case CountBlock:
            in.skip(2);
            s.AnzahlWerte = in.i32le();
            break;
        case XUnitBlock:
            applyXUnitLabel(s, asciiUpper(blockText(in, length)), false);
            break;
        case YUnitBlock:
            applyYUnitLabel(s, asciiUpper(blockText(in, length)));
            break;
        case CommentBlock:
            s.Text2 = blockText(in, length);
            break;
        case HistoryBlock:
            walkHistory(s, in, static_cast<std::size_t>(end));
            break;
        default:
            break;
        }
        // Goes by the stated length, not by what the case consumed, so unknown ids and unread
        // payload bytes are passed over.
        in.seek(end);
    }

    // Covers both a file without a sample name and one whose name was not taken because of the
    // legend option.
    if (s.Text1.empty())
        s.Text1 = fileBaseName(s.DateiName);
    applyMethodFromUnits(s, {1, 2, 6}, {5}, {5});
    // Intensity over nanometres is taken as fluorescence, which makes finish divide the values by
    // 250.
    if (s.xachse == xunit::Nanometer && s.yachse == yunit::Intensity)
        r.kind = Kind::Fluorescence;
}

// ---- text files ----------------------------------------------------------------------------

// The x and y texts of a data line: cleaned, split at the first tab, both parts cleaned again.
struct DataTexts {
    std::string x, y;
};

// "400", a tab and "0.5" give x "400" and y "0.5". A line without a tab gives an empty y, which
// readAscii uses to skip it.
DataTexts splitDataLine(std::string_view line)
{
    const std::string s = cleanedNumberText(line);
    const auto tab = s.find('\t');
    if (tab == std::string::npos)
        return {cleanedNumberText(s), {}};
    return {cleanedNumberText(std::string_view(s).substr(0, tab)),
            cleanedNumberText(std::string_view(s).substr(tab + 1))};
}

void readAscii(Reading& r, const FileLines& lines)
{
    Spek_Type& s = *r.spek;
    const std::string_view line0 = lines[0];
    if (contains(line0, "PE UV"))
        s.Methode = method::UvVis;
    if (contains(line0, "PE FL"))
        s.Methode = method::Fluorescence;
    if (contains(line0, "PE IR"))
        s.Methode = contains(line0, "RAMAN") ? method::Raman : method::Ftir;

    if (const std::string_view name = lines[8]; !name.empty() && legendFromFile())
        s.Text1 = name;

    long long at = 9;
    if (r.kind == Kind::Fluorescence) {
        // The excitation or emission setting stands on the line after "LS"; a text that is no
        // number leaves Wellenlaenge alone.
        at = findExact(lines, "LS", at) + 1;
        if (double w; tryNumberText(lines[at], w))
            s.Wellenlaenge = w;
    }
    const long long gr = findAnyCase(lines, "#GR", at);
    const std::string xUnit = asciiUpper(lines[gr + 1]);
    applyXUnitLabel(s, xUnit, false);
    std::string ramanText = xUnit;
    for (long long i = 15; i <= 40; ++i)
        ramanText += " " + asciiUpper(lines.lineOrEmpty(i));
    // Has to follow applyXUnitLabel, so that the Raman axis replaces the unit read from the label.
    if (contains(ramanText, "RAMAN")) {
        s.xachse = xunit::RamanShift;
        s.Methode = method::Raman;
    }
    applyYUnitLabel(s, asciiUpper(lines[gr + 2]));
    applyMethodFromUnits(s, {1, 2, 6}, {5}, {});

    // The data: x and y of the first two lines, y of the others. The file's last line is a
    // trailer, never data.
    const long long data = findExact(lines, "#DATA", gr + 3);
    const DataTexts first = splitDataLine(lines[data + 1]);
    const DataTexts second = splitDataLine(lines[data + 2]);
    s.StartX = readNumber(first.x);
    auto& v = s.OrdinatenWerte;
    v.push_back(readNumber(first.y));
    v.push_back(readNumber(second.y));
    const double step = std::abs(readNumber(second.x) - s.StartX);
    // The sign follows the unit, not the data: 4000 then 3999 in wavenumbers gives -1, while 800
    // then 799 in nanometres gives +1. The last x found below goes to orientByLastX.
    s.dX = s.xachse == xunit::Nanometer ? step : -step;
    for (long long i = data + 3; i <= lines.size() - 2; ++i)
        if (const DataTexts t = splitDataLine(lines[i]); !t.y.empty())
            v.push_back(readNumber(t.y));

    // Starts before the trailer and passes over blank lines to find the last x.
    for (long long i = lines.size() - 2; i >= 0; --i)
        if (!trimBlanks(lines[i]).empty()) {
            r.lastX = readNumber(splitDataLine(lines[i]).x);
            break;
        }
}

void readScanType(Reading& r, const FileLines& lines, std::string_view scanType)
{
    Spek_Type& s = *r.spek;
    const std::string countText = cleanedNumberText(trimBlanks(lines[0]));
    const long long n = StrToInt(countText);
    s.StartX = readNumber(cleanedNumberText(trimBlanks(lines[7])));
    r.lastX = readNumber(cleanedNumberText(trimBlanks(lines[8])));
    // At least two points are needed, because the step divides by n - 1: 200 to 300 with 101
    // points gives 1.
    if (n < 2)
        throw ReadError("Invalid number of points (" + countText + ") in " + s.DateiName.str());
    s.dX = std::abs(r.lastX - s.StartX) / static_cast<double>(n - 1);
    s.xachse = xunit::Nanometer;
    s.yachse = yunit::Intensity;

    // A plain "0" means no fixed wavelength; without a positive one, neither the description nor
    // the method is set here.
    if (const std::string_view fixed = trimBlanks(lines[9]); fixed != "0")
        s.Wellenlaenge = readNumber(cleanedNumberText(fixed));
    if (s.Wellenlaenge > 0) {
        const std::string_view prefix = scanType == "EM"   ? "emission scan, excitation at "
                                        : scanType == "EX" ? "excitation scan, detection at "
                                                           : "synchron scan, wavelength difference: ";
        s.Text2 = std::string(prefix) + FloatToStr(s.Wellenlaenge) + " nm";
        s.Methode = method::Fluorescence;
    }

    auto& v = s.OrdinatenWerte;
    for (long long i = 14; i <= lines.size() - 2; ++i) {
        const std::string line = cleanedNumberText(lines[i]);
        const auto blank = line.find(' ');
        if (blank == std::string::npos)
            continue;
        if (const std::string value = cleanedNumberText(std::string_view(line).substr(blank + 1)); !value.empty())
            v.push_back(readNumber(value));
    }

    // The scan's end may run into the detector's overflow: values that jump by more than fifty
    // mean steps of the points just before the nominal end are cut off.
    if (n >= 9 && n - 4 < static_cast<long long>(v.size())) {
        double sum = 0;
        for (long long j = 1; j <= 5; ++j)
            sum += v[static_cast<std::size_t>(n - 10 + j)] - v[static_cast<std::size_t>(n - 9 + j)];
        // The differences telescope, so d is |v[n-9] - v[n-4]| / 5. With 10 and 20 there, d is 2
        // and an end value is cut when it lies more than 100 from its neighbour.
        const double d = std::abs(sum) / 5;
        while (v.size() >= 2 && std::abs(v[v.size() - 1] - v[v.size() - 2]) > 50 * d)
            v.pop_back();
    }
}

void readBinaryText(Reading& r, const FileLines& lines, std::span<const std::uint8_t> bytes)
{
    Spek_Type& s = *r.spek;
    if (r.kind == Kind::Uv)
        s.Methode = method::UvVis;
    if (r.kind == Kind::Fluorescence)
        s.Methode = method::Fluorescence;
    if (const std::string_view name = lines[8]; !name.empty() && legendFromFile())
        s.Text1 = name;
    if (double x; tryNumberText(lines[9], x))
        r.lastX = x;
    const bool fluorescence = r.kind == Kind::Fluorescence;
    if (double w; fluorescence && tryNumberText(lines[21], w))
        s.Wellenlaenge = w;

    const long long gr = findAnyCase(lines, "#GR", fluorescence ? 22 : 21);
    applyXUnitLabel(s, asciiUpper(lines[gr + 1]), false);
    // Assumed until the label is read. The method is derived once with this unit and again at the
    // end with the final one.
    s.yachse = yunit::Absorbance;
    applyMethodFromUnits(s, {1, 2, 6}, {}, {});
    applyYUnitLabel(s, asciiUpper(lines[gr + 2]));
    double factor = 1;
    if (double f; tryNumberText(lines[gr + 3], f))
        factor = f;
    (void)lines[gr + 4];
    if (double x; tryNumberText(lines[gr + 5], x))
        s.StartX = x;
    if (double d; tryNumberText(lines[gr + 6], d))
        s.dX = d;
    // A count that is missing or no integer stays 0 and is stopped by the check below.
    long long n = 0;
    if (const std::string count = cleanedNumberText(trimBlanks(lines[gr + 7])); IsIntegerText(count))
        n = tryStrToInt(count).value_or(0);

    // The values are the file's last n Int32.
    enforce(n > 0 && static_cast<std::uint64_t>(n) <= bytes.size() / 4);
    ByteReader in(bytes);
    // Located from the end, since the text before has no fixed length: 2000 values in a 10000-byte
    // file start at byte 2000.
    in.seek(bytes.size() - 4 * static_cast<std::uint64_t>(n));
    s.OrdinatenWerte.resize(static_cast<std::size_t>(n));
    for (double& v : s.OrdinatenWerte)
        v = in.i32le() * factor;

    applyMethodFromUnits(s, {1, 2, 6, 12, 13}, {5}, {5});
}

// ---- all forms -----------------------------------------------------------------------------

void finish(SpekList& list, Reading& r)
{
    Spek_Type& s = *r.spek;
    // Applies to every layout that set this kind: a stored 500 becomes 2.
    if (r.kind == Kind::Fluorescence) {
        s.yachse = yunit::Intensity;
        s.Methode = method::Fluorescence;
        for (double& v : s.OrdinatenWerte)
            v /= 250;
    }
    storeTransmittanceForm(s);
    // Counts the values really read, replacing a stated count that a shortened file did not
    // fulfil.
    s.AnzahlWerte = static_cast<std::int32_t>(s.OrdinatenWerte.size());
    orientByLastX(s, r.lastX);
    // Moves the record out, so neither r.spek nor s may be used afterwards.
    appendIfEnoughValues(list, std::move(r.spek));
}

bool isLegacyKind(std::uint16_t kind)
{
    return kind == 502 || kind == 509 || kind == 510 || kind == 516 || kind == 519;
}

} // namespace

// The order of the tests matters: the kind word at offset 80 is tried first, then the "PEPE" mark,
// and only then the text forms.
void LoadPerkinElmerSp(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    const ByteReader in(bytes);
    std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 4));
    head = head.substr(0, head.find('\0'));
    // A point count of fewer than four digits ends its line within the four characters.
    const std::string_view firstLine = head.substr(0, head.find_first_of("\r\n"));

    Reading r{newReaderRecord(fileName, PerkinElmerSpTyp, PerkinElmerSpTag)};
    if (bytes.size() >= 82 && isLegacyKind(in.at(80).u16le())) {
        readLegacy(r, in);
    } else if (head == "PEPE") {
        readBlocks(r, in);
    } else if (head.starts_with("PE ") || IsIntegerText(trimBlanks(firstLine))) {
        const FileLines lines(bytes);
        const std::string_view line0 = lines.lineOrEmpty(0);
        const std::string scanType = asciiUpper(trimBlanks(lines.lineOrEmpty(12)));
        const bool scan = scanType == "EM" || scanType == "EX" || scanType == "SY";
        if (const std::string_view date = lines.lineOrEmpty(3); !date.empty()) {
            std::string d(date);
            std::replace(d.begin(), d.end(), '/', '.');
            r.spek->Datum = d;
        }
        if (const std::string_view time = lines.lineOrEmpty(4); !time.empty())
            r.spek->Datum = r.spek->Datum + " " + std::string(time);
        if (contains(line0, "PE FL"))
            r.kind = Kind::Fluorescence;
        else if (contains(line0, "PE UV"))
            r.kind = Kind::Uv;
        if (scan) {
            // Replaces a Fluorescence kind set from the first line, so finish does not divide
            // these values by 250.
            r.kind = Kind::ScanType;
            readScanType(r, lines, scanType);
        } else if (contains(line0, "ASCII")) {
            readAscii(r, lines);
        } else if (contains(line0, "BINARY")) {
            readBinaryText(r, lines, bytes);
        } else {
            ShowMessage(fileName + "\n\n" + std::string(PerkinElmerNotAsciiText));
            return;
        }
    } else {
        return;
    }
    finish(list, r);
}

// The whole file is held in memory, because the layout is known only after looking inside and one
// layout finds its values from the end.
void LoadPerkinElmerSpFile(SpekList& list, const std::string& fileName)
{
    const std::vector<std::uint8_t> bytes = readWholeFile(fileName);
    LoadPerkinElmerSp(list, bytes, fileName);
}

} // namespace ardeno
