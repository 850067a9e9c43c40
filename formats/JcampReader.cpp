/*
 * Turns JCAMP-DX text, from memory or from a file, into spectra appended to a list. JcampText
 * hands out the lines one after the other, and JcampReader looks ahead once for the number of
 * blocks, then reads each block's header up to its data label and the table after it. The header
 * fills the spectrum directly, BlockHeader for this block and FileState for the later ones too.
 * The form named in the data label picks the table reader, which appends the ordinates and sets
 * the axis. Direction and units come last, because they rely on the axis start, the last x and the
 * values being in place.
 */
#include "formats/JcampReader.h"

#include "formats/JcampAsdf.h"
#include "formats/ReaderSteps.h"
#include "formats/TitleKeywords.h"

#include <core/CoreSettings.h>
#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Numbers.h>
#include <core/Prompts.h>
#include <core/Resample.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <platform/Memory.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ardeno {

namespace {

// Unit keyword texts: a units text matches a list when it occurs inside it.
constexpr std::string_view WavelengthUnits =
    "NM NANOMETERS NANOMETRE WAVELENGTH (NM) MICROMETERS EV KEV KILOELECTRONVOLTS THZ TERAHERTZ";
// The wavelength list without the terahertz words. readXppYY passes it as the rising list, so its
// second axis calculation leaves a terahertz axis as FIRSTX, LASTX and NPOINTS gave it.
constexpr std::string_view WavelengthUnitsOfData =
    "NM NANOMETERS NANOMETRE WAVELENGTH (NM) MICROMETERS EV KEV KILOELECTRONVOLTS";
constexpr std::string_view WavenumberUnits = " 1/CM WAVENUMBERS WAVE NUMBERS CM-1";
constexpr std::string_view WavenumberUnitsOfPoints = " 1/CM WAVENUMBERS WAVE NUMBERS CM-1 ";
constexpr std::string_view FallingUnits = " 1/CM WAVENUMBERS WAVE NUMBERS CM-1 ";
constexpr std::string_view RisingUnits = " NM NANOMETERS NANOMETRE WAVELENGTH (NM) ";
constexpr std::string_view MicrometerUnits = " MICROMETERS ";
constexpr std::string_view ElectronVoltUnits = " EV ELECTRONVOLT ELECTRON VOLT ";
constexpr std::string_view KiloElectronVoltUnits = " KEV KILOELECTRONVOLT KILO-ELECTRONVOLT KILO ELECTRON VOLT ";
constexpr std::string_view TeraHertzUnits = " THZ TERAHERTZ TERAHERZ ";

// The outer gate of applyYUnits: a text found here gets an intensity-like code, and the narrower
// lists below refine it. "RFU" is in none of those, so it stays plain intensity.
constexpr std::string_view IntensityUnits =
    " A.U. A U. A U RFU ARBITRARY UNITS INT INTENSITY (COUNTS) EMISSION RELATIVE ABUNDANCE COUNTS COUNTS/S "
    "COUNTS/SEC COUNT/SECOND COUNTS/SECOND  LOG(1/R) K-M KUBELKA MUNK KUBELKA-MUNK ABSORBANCE A "
    "(MICROMOL/MOL)-1M-1 (BASE 10) ";
constexpr std::string_view ArbitraryUnits = " A.U. A U. A U ARBITRARY UNITS ) ";
constexpr std::string_view CountsPerSecondUnits = "COUNTS/S COUNTS/SEC COUNT/SECOND COUNTS/SECOND ";
constexpr std::string_view CountsUnits = "(COUNTS)  COUNTS ";
constexpr std::string_view Log1RUnits = " LOG(1/R) ";
constexpr std::string_view KubelkaMunkUnits = " K-M KUBELKA MUNK KUBELKA-MUNK ) ";
constexpr std::string_view AbsorbanceUnits = " ABSORBANCE A ";
constexpr std::string_view EpsilonUnits = " LOGARITHM EPSILON ";
constexpr std::string_view ReflectanceUnits = " REFLECTION (%) REFLECTANCE (%) %R ";

using titlekeys::contains;

// A units text matches a keyword list when it occurs inside it as one piece.
bool within(std::string_view text, std::string_view list)
{
    return titlekeys::titleWithin(text, list);
}

bool isBlankChar(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view cutComment(std::string_view s)
{
    const auto p = s.find("$$");
    return p == std::string_view::npos ? s : s.substr(0, p);
}

std::string withoutQuotes(std::string_view s)
{
    return titlekeys::withoutChars(s, "\"");
}

// A label test sees the line without '/', '\', blanks, '-', '_' and tabs, letters upper-cased.
std::string cleaned(std::string_view line)
{
    // "## X-Factor = 2" becomes "##XFACTOR=2", so one spelling of each label is enough for the
    // tests. The value is altered as well, which is why values are taken from the raw line and not
    // from this text.
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        if (c == '/' || c == '\\' || c == ' ' || c == '-' || c == '_' || c == '\t')
            continue;
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        out += c;
    }
    return out;
}

// A label's value: the text after the first '=', at most 255 characters, leading blanks removed.
std::string_view rawValue(std::string_view line)
{
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return {};
    // The 255 characters are counted from the '=', so leading blanks use some of them up. When '='
    // is the last character, eq + 1 equals the size and substr gives an empty view instead of
    // throwing.
    std::string_view v = line.substr(eq + 1, 255);
    while (!v.empty() && isBlankChar(v.front()))
        v.remove_prefix(1);
    return v;
}

// The value of a number or units label: cut before "$$", without quotes, trimmed.
std::string plainValue(std::string_view line)
{
    // The result is copied into a string of its own, since trimBlanks works on the temporary that
    // withoutQuotes returns.
    return std::string(trimBlanks(withoutQuotes(cutComment(rawValue(line)))));
}

// A text value for the record (Windows-1252 on disk).
std::string textOf(std::string_view bytes)
{
    return cp1252ToUtf8(bytes);
}

// False for a missing, unreadable or non-finite number. The callers use v only after true, so a
// bad label leaves the earlier value or the default standing.
bool numberValue(std::string_view line, double& v)
{
    const std::string s = plainValue(line);
    return !s.empty() && tryReadNumber(s, v) && std::isfinite(v);
}

std::string replaced(std::string s, char from, char to)
{
    std::replace(s.begin(), s.end(), from, to);
    return s;
}

// Expects the output of cleaned(), so "##XY DATA =" counts as well. A match anywhere in the line
// is enough.
bool isDataLabel(const std::string& clean)
{
    return contains(clean, "##XYDATA=") || contains(clean, "##XYPAIRS=") || contains(clean, "##XYPOINTS=");
}

// A data line of (XY..XY) or XYPOINTS tables as its fields, in s: tabs and ", " separate,
// and commas too when the line holds a decimal point. Returns the fields trimmed.
std::string_view separatedFields(std::string_view line, std::string& s)
{
    // "400.0,1.5" has a decimal point and becomes "400.0 1.5", while "400,5 0,25" has none and
    // keeps its commas. The returned view points into s and lasts until s is filled again.
    s.assign(line);
    const bool point = s.find('.') != std::string::npos;
    for (std::size_t k = 0; k < s.size(); ++k) {
        char& c = s[k];
        if (c == '\t' || (c == ',' && (point || (k + 1 < s.size() && s[k + 1] == ' '))))
            c = ' ';
    }
    return trimBlanks(s);
}

// The file's lines, read in order: every block continues where the previous one ended. The
// text is held in memory, or read from the file as the lines are taken, through one buffer
// used again and again: a line handed out stays valid until atEnd(), peek() or take() is
// called again.
class JcampText {
public:
    // The text is complete from the start: with ended_ set, readOn() returns at once and file_,
    // which is null here, is not touched. The bytes are only viewed, so the caller keeps them
    // alive.
    explicit JcampText(std::string_view bytes) : view_(bytes), size_(bytes.size()), ended_(true) {}
    // ended_ stays false even if the first window holds the whole file; only a further read that
    // brings nothing more shows the end.
    explicit JcampText(FileWindow& file) : file_(&file), size_(file.size()) { refresh(); }

    // The size of the whole text.
    std::uint64_t size() const { return size_; }
    bool atEnd() { return pos_ >= view_.size() && !readOn(); }
    // The current line, left where it is.
    std::string_view peek()
    {
        // line_ and next_ belong to the position stored in peeked_, so peek(), atLastLine() and
        // take() in a row cut the line once.
        if (peeked_ != pos_) {
            while (!cut() && readOn()) {
            }
            peeked_ = pos_;
        }
        return line_;
    }
    // The current line, then the next one is current.
    std::string_view take()
    {
        const std::string_view line = peek();
        // Only the position moves. The bytes stay in the buffer until readOn() drops them, which
        // keeps the returned line usable for now.
        pos_ = next_;
        return line;
    }
    // Whether the current line is the file's last.
    bool atLastLine()
    {
        // Brings next_ up to date. Before the end of the file is reached, cut() accepts a line
        // only when something follows it in the buffer, so a next_ at the buffer's end means that
        // nothing does.
        peek();
        return next_ >= view_.size();
    }
    // Gives up the rest of the text. Without ended_, atEnd() would read on from the file and find
    // more lines.
    void skipToEnd()
    {
        pos_ = view_.size();
        ended_ = true;
    }

    // Looks ahead before anything is taken: the line from offset on (offset moves past it);
    // false after the last. The text is read on as far as the look goes.
    bool lineAhead(std::size_t& offset, std::string_view& line)
    {
        // Nothing has been taken yet, so pos_ is 0 and readOn() drops no bytes: the buffer grows
        // and offset keeps its meaning. After a line has been taken the offsets would shift. The
        // line is valid only until the next look, as reading on may move the buffer.
        for (;;) {
            TextLineCutter cutter(view_, offset);
            const bool any = cutter.next(line);
            if (ended_ || cutter.offset() < view_.size()) {
                if (any)
                    offset = cutter.offset();
                return any;
            }
            readOn();
        }
    }
    // The whole text, before anything is taken.
    std::string_view whole()
    {
        // With pos_ at 0 each read adds to the buffer and drops nothing, so a file read through a
        // window ends up in memory completely. countBlocks() pays this price only when the file
        // has a ##BLOCKS= label.
        while (readOn()) {
        }
        return view_;
    }

private:
    // Cuts the line at pos_; false when the buffer does not show yet where it ends, or whether
    // anything follows it.
    bool cut()
    {
        TextLineCutter cutter(view_, pos_);
        // An empty line_ replaces the previous line when the cutter finds none, so that line is
        // not handed out twice.
        if (!cutter.next(line_))
            line_ = {};
        next_ = cutter.offset();
        return ended_ || next_ < view_.size();
    }
    // Drops the lines taken and reads on; false at the end of the file.
    bool readOn()
    {
        if (ended_)
            return false;
        // The order matters: consume() needs the old position, and only then does the unread rest
        // start at 0. With pos_ at 4000 in 4096 bytes, the remaining 96 become the start of the
        // buffer. peeked_ is reset because the new position 0 could equal an old peeked_ whose
        // line is gone, and refresh() follows because the bytes may have moved.
        file_->consume(pos_);
        pos_ = 0;
        peeked_ = static_cast<std::size_t>(-1);
        ended_ = !file_->more();
        refresh();
        return !ended_;
    }
    void refresh()
    {
        const std::span<const std::uint8_t> b = file_->bytes();
        view_ = std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
    }

    // Null for a text in memory; used only while ended_ is false.
    FileWindow* file_ = nullptr;
    std::string_view view_; // the text in memory from where the buffer starts
    std::uint64_t size_ = 0;
    bool ended_ = false; // nothing more to read
    // Like next_ and peeked_ an offset into view_, not into the file.
    std::size_t pos_ = 0;
    // The largest size_t stands for "no line cut yet", a position that pos_ does not take.
    std::size_t peeked_ = static_cast<std::size_t>(-1), next_ = 0;
    std::string_view line_;
};

// What carries over from block to block.
struct FileState {
    // Bounds and units stay until a later header replaces them, so a block without its own
    // ##XUNITS= is read with those of the block before.
    double firstX = 0, lastX = 0;
    std::string xUnits, yUnits, origin;
    std::string firstTitle;
    // Set by readXppYY and not reset, so it holds for the following blocks of the file as well;
    // readBlock does the division.
    bool peFluorescence = false;
};

// What one block's header says.
struct BlockHeader {
    // Factors of 1 leave the numbers as written when the labels are absent, and the default class
    // lets a block without ##DATACLASS= be read as an XYDATA table.
    double xFactor = 1.0, yFactor = 1.0;
    std::string dataClass = "xydata";
    std::string dataForm;
};

// Reads one text once, from front to back. text_ and file_ run through all the blocks, so where
// one block stops reading decides where the next one begins.
class JcampReader {
public:
    // The text is copied into text_ while it still stands at its start; the copy shares the same
    // FileWindow, so only text_ may read from then on. fileName is kept as a reference and must
    // outlive the reader.
    JcampReader(SpekList& list, JcampText text, const std::string& fileName)
        : list_(list), fileName_(fileName), listStart_(list.size()), text_(text)
    {
    }

    void read()
    {
        // A text without content ends in an exception, not in an unchanged list.
        if (text_.atEnd())
            throw ListIndexError(0);
        // Has to run before readBlock takes the first line, because lineAhead() and whole() work
        // only on an untouched text.
        blockCount_ = countBlocks();
        for (int block = 0; block < blockCount_ && !text_.atEnd(); ++block)
            readBlock(block);
    }

private:
    // Looks for ##BLOCKS= up to the first data label; without one the file counts as a single
    // block. The announced number is only an upper limit: ##BLOCKS=5 in a text with three "##XY"
    // labels gives 3. If no such label is found at all, the announced number stands.
    int countBlocks()
    {
        int count = 1;
        bool blocksLabel = false;
        std::size_t offset = 0;
        for (std::string_view line; text_.lineAhead(offset, line);) {
            const std::string clean = cleaned(line);
            if (contains(clean, "##BLOCKS=")) {
                const std::string v = plainValue(line);
                if (IsIntegerText(v))
                    if (const auto n = tryStrToInt(v)) {
                        count = *n;
                        blocksLabel = true;
                    }
            }
            if (isDataLabel(clean))
                break;
        }
        if (blocksLabel) {
            const std::string_view all = text_.whole();
            int xy = CountSubstring("##XY", all);
            if (xy == 0)
                xy = CountSubstring("## XY", all);
            if (xy > 0 && xy < count)
                count = xy;
        }
        return count;
    }

    // Unless an exception ends the reading, each call appends exactly one spectrum, an empty one
    // if the table can not be read. The title handling of the second block relies on this, as it
    // takes the last list entry for the first block.
    void readBlock(int block)
    {
        SpekPtr spek = NewSpek();
        Spek_Type& s = *spek;
        s.DateiName = fileName_;
        std::string legend = fileBaseName(fileName_);
        if (blockCount_ != 1)
            legend += " - subfile " + std::to_string(block + 1);
        s.Text1 = legend;
        s.Text4 = JcampTag;
        s.Typ = JcampFormatCode;

        BlockHeader h;
        readHeader(s, h, block);

        const std::string upperClass = asciiUpper(h.dataClass);
        const bool readable = within(upperClass, " XYDATA XYPOINTS ");
        if (s.Datum.empty() && readable)
            s.Datum = fileDateText(fileName_);
        // The table is left where it is. The next block's readHeader passes over its lines,
        // logging them, until it meets another data label.
        if (!readable) {
            unreadable(s);
            list_.push_back(std::move(spek));
            return;
        }
        // Must come before the table is read, since axisFromBounds chooses the direction of the
        // axis from these units.
        if (contains(asciiUpper(file_.origin), "BENTLEY") && contains(file_.xUnits, "CENTIMETER"))
            file_.xUnits = "wavenumbers";

        bool read;
        if (!within(upperClass, " XYPOINTS "))
            read = readXyData(s, h);
        else
            read = readXyPoints(s, h);
        if (!read) {
            unreadable(s);
            list_.push_back(std::move(spek));
            return;
        }
        // A block without values skips the axis check and goes into the list with a count of 0.
        if (!s.OrdinatenWerte.empty()) {
            if (file_.peFluorescence && h.dataForm == "(X++(Y..Y))")
                for (double& y : s.OrdinatenWerte)
                    y /= 250.0;
            applyDirection(s);
            applyYUnits(s);
            // Catches what axisFromBounds can produce from poor bounds: equal FIRSTX and LASTX
            // give a step of 0, and a single point makes it divide by n - 1 = 0, which gives
            // infinity or NaN.
            if (s.OrdinatenWerte.size() < 2 || !std::isfinite(s.dX) || s.dX == 0 || !std::isfinite(s.StartX))
                throw ReadError(fileName_ + ": the x axis of block " + std::to_string(block + 1) +
                                " has no step (" + std::to_string(s.OrdinatenWerte.size()) +
                                " values); the file can not be read");
        }
        // Up to here AnzahlWerte may still hold the NPOINTS of the header; from now on it is the
        // number of values really stored.
        s.AnzahlWerte = static_cast<std::int32_t>(s.OrdinatenWerte.size());
        s.LinienArt = static_cast<std::uint8_t>(PenStyle::Solid);
        list_.push_back(std::move(spek));
    }

    // Drops the values read so far but keeps the header data. The caller still appends the
    // spectrum, so the reading goes on with the next block.
    void unreadable(Spek_Type& s)
    {
        s.OrdinatenWerte.clear();
        s.AnzahlWerte = 0;
        ShowMessage(jcampUnreadableMessage(fileName_));
    }

    void readHeader(Spek_Type& s, BlockHeader& h, int block)
    {
        // Runs to the next data label whatever stands in between, so an end label of the previous
        // block or the leading labels of a file with several blocks are read as part of this
        // header.
        while (!text_.atEnd()) {
            const std::string_view line = text_.take();
            s.LogText.push_back(textOf(line));
            // A cheap test first, which spares table lines the cleaned copy. One '#' is enough
            // here, because cleaning turns "# #" into "##".
            if (line.find('#') == std::string_view::npos)
                continue; // no label
            const std::string clean = cleaned(line);
            if (clean.find("##") == std::string::npos)
                continue;
            applyLabels(s, h, block, line, clean);
            // A data label inside a "$$" comment starts nothing.
            if (isDataLabel(clean) && isDataLabel(cleaned(cutComment(line))))
                return;
        }
    }

    // The tests are independent and a repeated label overwrites the earlier one, so the order of
    // the lines counts: ##XUNITS= uses the axis that ##DATATYPE= has set, and ##TIME= needs a date
    // before it.
    void applyLabels(Spek_Type& s, BlockHeader& h, int block, std::string_view line, const std::string& clean)
    {
        if (contains(clean, "##DATACLASS=")) {
            std::string v = plainValue(line);
            std::erase(v, '#');
            std::erase(v, '=');
            // A class emptied by the data type test below stays empty here. Only ##XYPAIRS= or
            // ##XYPOINTS= sets it again.
            if (!h.dataClass.empty())
                h.dataClass = v;
        }
        if (contains(clean, "##TITLE=")) {
            const std::string v = withoutQuotes(cutComment(rawValue(line)));
            if (!v.empty() && v != " ") {
                // A block that repeats the first title keeps its "subfile" legend, as equal titles
                // would not tell the spectra apart. When the second block does so, the first is
                // renamed to "subfile 1" to match. The size check makes sure that the last entry
                // comes from this file.
                if (v != file_.firstTitle) {
                    s.Text1 = textOf(v);
                } else if (block == 1 && list_.size() > listStart_) {
                    list_.back()->Text1 = fileBaseName(fileName_) + " - subfile 1";
                }
                if (block == 0)
                    file_.firstTitle = v;
            }
        }
        if (contains(clean, "##SAMPLEDESCRIPTION")) {
            const std::string v = withoutQuotes(cutComment(rawValue(line)));
            // Added once only; the text in Text1 itself shows that it is already there.
            if (!v.empty() && !contains(s.Text1.str(), "Sample Description: "))
                s.Text1 = s.Text1 + ", Sample Description: " + textOf(v);
        }
        if (contains(clean, "##DATATYPE=")) {
            const std::string v = withoutQuotes(cutComment(rawValue(line)));
            const std::string u = asciiUpper(v);
            if (contains(u, "RAMAN")) {
                s.xachse = xunit::RamanShift;
                s.Methode = method::Raman;
            }
            if (contains(u, "INFRARED")) {
                s.xachse = xunit::Wavenumber;
                s.Methode = method::Ftir;
            }
            // Must follow the INFRARED test: "NEAR INFRARED SPECTRUM" matches both, and the later
            // assignment has to win.
            if (contains(u, "NEAR INFRARED")) {
                s.xachse = xunit::Nanometer;
                s.Methode = method::Nir;
            }
            if (contains(u, "FTIR"))
                s.Methode = method::Ftir;
            if (contains(u, "UV-VISIBLE") || contains(u, "UV-VIS") || contains(u, "UV/VIS") ||
                contains(u, "ULTRAVIOLET"))
                s.Methode = method::UvVis;
            if (contains(u, "TERAHERTZ"))
                s.Methode = 7; // as the JCAMP-DX export writes terahertz spectra
            s.Text2 = textOf(v);
            const std::string l = asciiLower(v);
            if (contains(l, "nmr") || contains(l, "mass"))
                h.dataClass.clear();
        }
        if (contains(clean, "##DATAPROCESSING=")) {
            const std::string_view v = rawValue(line);
            if (!v.empty())
                s.Text2 = s.Text2 + ", " + textOf(v);
        }
        if (contains(clean, "##SPECTROMETERDATASYSTEM="))
            s.Text3 = textOf(rawValue(line));
        if (contains(clean, "##DATE="))
            s.Datum = textOf(replaced(replaced(std::string(rawValue(line)), '.', '/'), '-', '/'));
        // A time that comes before any date is dropped, and a later date label replaces date and
        // time together.
        if (contains(clean, "##TIME=") && !s.Datum.empty())
            s.Datum = s.Datum + " " + textOf(rawValue(line));
        if (contains(clean, "##LONGDATE="))
            s.Datum = textOf(replaced(std::string(rawValue(line)), '-', '/'));
        if (contains(clean, "##ORIGIN="))
            file_.origin = std::string(rawValue(line));
        // The count has several uses before readBlock replaces it: divisor of the step, line limit
        // in readValueLines and a mere memory hint in readXppYY.
        if (contains(clean, "##NPOINTS=")) {
            const std::string v = plainValue(line);
            if (IsIntegerText(v))
                if (const auto n = tryStrToInt(v))
                    s.AnzahlWerte = *n;
        }
        double v;
        if (contains(clean, "##FIRSTX=") && numberValue(line, v)) {
            s.StartX = v;
            file_.firstX = v;
        }
        if (contains(clean, "##LASTX=") && numberValue(line, v))
            file_.lastX = v;
        if (contains(clean, "##XFACTOR=") && numberValue(line, v))
            h.xFactor = v;
        if (contains(clean, "##YFACTOR=") && numberValue(line, v))
            h.yFactor = v;
        if (contains(clean, "##XUNITS=")) {
            std::string u = plainValue(line);
            // In capitals this would be "NANOMETERS (NM)", which occurs in none of the unit lists
            // as one piece.
            if (u == "Nanometers (nm)")
                u = "NANOMETERS";
            // An empty units label falls back on the axis that the data type implies, provided
            // ##DATATYPE= came first.
            if (u.empty() && (s.xachse == xunit::Wavenumber || s.xachse == xunit::RamanShift))
                u = "WAVENUMBERS";
            else if (u.empty() && s.xachse == xunit::Nanometer)
                u = "NANOMETERS";
            file_.xUnits = u;
        }
        if (contains(clean, "##YUNITS="))
            file_.yUnits = plainValue(line);
        if (contains(clean, "##XYDATA="))
            h.dataForm = std::string(trimBlanks(cutComment(rawValue(line))));
        if (contains(clean, "##XYPAIRS=") || contains(clean, "##XYPOINTS=")) {
            h.dataForm = std::string(trimBlanks(cutComment(rawValue(line))));
            // The label overrides any ##DATACLASS=, so these tables go to readXyPoints.
            h.dataClass = "xypoints";
        }
    }

    // The axis from FIRSTX, LASTX and n points: wavelength-like units rising, wavenumbers
    // falling. Units of neither kind keep the file's own direction.
    void axisFromBounds(Spek_Type& s, std::string_view rising, std::string_view falling, double n) const
    {
        // With FIRSTX 400, LASTX 4000 and 1801 points, nanometers give a start of 400 and a step
        // of 3600 / 1800 = 2, wavenumbers a start of 4000 and a step of -2. The ordinates are not
        // touched here; applyDirection turns them when the start has become the last x.
        const std::string u = asciiUpper(file_.xUnits);
        const double f = file_.firstX, l = file_.lastX;
        const bool isRising = within(u, rising), isFalling = within(u, falling);
        if (isRising) {
            s.xachse = xunit::Nanometer;
            if (l > f) {
                s.StartX = f;
                s.dX = (l - f) / (n - 1);
            } else {
                s.dX = (f - l) / (n - 1);
                s.StartX = l;
            }
        }
        if (isFalling) {
            // Raman spectra carry wavenumber units too, so the axis set from the data type is
            // kept.
            if (s.xachse != xunit::RamanShift)
                s.xachse = xunit::Wavenumber;
            if (l > f) {
                s.dX = -(l - f) / (n - 1);
                s.StartX = l;
            } else {
                s.StartX = f;
                s.dX = -(f - l) / (n - 1);
            }
        }
        // Tests the wide lists, not the ones passed in: units that a caller left out of its rising
        // list keep the axis they already have.
        if (!isRising && !isFalling && !within(u, WavelengthUnits) && !within(u, WavenumberUnits)) {
            s.StartX = f;
            s.dX = (l - f) / (n - 1);
        }
    }

    bool readXyData(Spek_Type& s, const BlockHeader& h)
    {
        // A first axis from the header alone, and the final one for tables of single values or
        // pairs. readXppYY replaces it where the table itself shows its bounds.
        axisFromBounds(s, WavelengthUnits, WavenumberUnits, s.AnzahlWerte);
        const std::string_view form = h.dataForm;
        const std::string_view formStart = trimBlanks(form);
        if (contains(form, "(XY..XY)"))
            return readValueLines(s, h, true);
        // Only the beginning is compared, because "(X++(Y..Y))" contains "(Y..Y)" as well.
        if (formStart.starts_with("(Y..Y)") || formStart.starts_with("( Y..Y )"))
            return readValueLines(s, h, false);
        if (contains(form, "(X++(Y..Y))"))
            return readXppYY(s, h);
        return true; // a form the program does not know: no values
    }

    // At most n lines of one value each (the y of "x y" lines, or a y alone), ending early
    // at a label or the end of the file.
    bool readValueLines(Spek_Type& s, const BlockHeader& h, bool pairs)
    {
        // NPOINTS is a hard limit for these forms and the divisor of the step, so a missing count,
        // which is 0, ends here too.
        if (s.AnzahlWerte < 2)
            throw ReadError(fileName_ + ": the table holds " + std::to_string(s.AnzahlWerte) +
                            " points (NPOINTS) without a step; the file can not be read");
        bool ok = true;
        for (std::int64_t k = 0; k < s.AnzahlWerte && !text_.atEnd(); ++k) {
            const std::string_view line = text_.peek();
            if (contains(line, "##"))
                break;
            text_.take();
            // After a bad number the lines are still taken, up to the count or the next label, so
            // that the next header does not begin in the middle of this table.
            if (!ok)
                continue;
            std::string_view y;
            if (pairs) {
                const std::string_view fields = separatedFields(line, buffer_);
                // The x is ignored, as the axis comes from the header. "400.0 0.12" gives 0.12;
                // the comma is tried only when no blank is left, so "400,12" gives 12.
                const auto blank = fields.find(' ');
                const auto comma = fields.find(',');
                if (blank != std::string_view::npos)
                    y = trimBlanks(fields.substr(blank + 1));
                else if (comma != std::string_view::npos)
                    y = trimBlanks(fields.substr(comma + 1));
            } else {
                y = trimBlanks(line);
            }
            double v;
            if (!tryReadNumber(y, v))
                ok = false;
            else
                s.OrdinatenWerte.push_back(v * h.yFactor);
        }
        return ok;
    }

    // Moves past the lines of a table that cannot be read, to the next label.
    void skipToLabel()
    {
        // The label line is only looked at, not taken, and is left for the next header.
        while (!text_.atEnd() && !contains(text_.peek(), "##"))
            text_.take();
    }

    // Decodes the table line by line, each line continuing from the state of the one before, and
    // notes the abscissas of the first and the last line. From these the real bounds follow, which
    // take the place of FIRSTX and LASTX.
    bool readXppYY(Spek_Type& s, const BlockHeader& h)
    {
        if (contains(file_.origin, "WinLab") || contains(file_.origin, "PE")) {
            s.Text4 = PerkinElmerJcampTag;
            const std::string t2 = asciiUpper(s.Text2.str());
            if (contains(t2, "FLUORESCENCE")) {
                file_.peFluorescence = true;
                s.Methode = method::Fluorescence;
            } else if (contains(t2, "UV/VIS") || contains(t2, "ULTRAVIOLET")) {
                s.Methode = method::UvVis;
            }
        }
        // Bounds the duplicate counts of a hostile file; real tables come nowhere near it.
        const std::size_t maxValues = 16 * text_.size() + 16;
        std::vector<double>& out = s.OrdinatenWerte;
        // A negative count would become a huge size in the cast. NPOINTS only guides the memory
        // here; the vector grows past it if the lines hold more.
        if (s.AnzahlWerte > 0) {
            out.reserve(std::min<std::size_t>(static_cast<std::size_t>(s.AnzahlWerte), text_.size()));
            // As far as the text can hold values (two characters each), so that a count that
            // promises more costs no memory.
            const std::size_t likely = std::min<std::size_t>(out.capacity(), text_.size() / 2);
            const platform::WritableRange values{out.data(), likely * sizeof(double)};
            // In whole huge pages where the system offers them: a step per 2 MiB instead of
            // one per 4 KiB page.
            platform::adviseHugePages(values.data, values.bytes);
            platform::prepareForWriting({&values, 1});
        }
        AsdfState state;
        AsdfLine line;
        bool haveFirst = false;
        double firstX = 0, lineX = 0;
        std::size_t lineIndex = 0, lineCount = 0;
        while (!text_.atEnd()) {
            const std::string_view raw = text_.peek();
            if (contains(raw, "##"))
                break;
            if (text_.atLastLine()) {
                // A file that ends without its end label: its last line may be cut short.
                text_.skipToEnd();
                break;
            }
            // raw stays valid, because the line is already cut and take() only moves the position.
            text_.take();
            std::string_view data = raw;
            if (std::memchr(raw.data(), '$', raw.size())) {
                data = cutComment(raw);
                // No "$$" is left after the cut, so this is a single '$'. Such a line is passed
                // over without changing the decoder's state.
                if (contains(data, "$"))
                    continue;
            }
            const std::size_t before = out.size();
            const AsdfStatus status = decodeAsdfLine(data, h.yFactor, state, out, line, maxValues);
            if (status == AsdfStatus::Empty)
                continue;
            // A failed check value counts like an unreadable character: the whole table is given
            // up, not just this line.
            if (status != AsdfStatus::Ok) {
                skipToLabel();
                return false;
            }
            lineX = line.x * h.xFactor;
            // A line that starts with the check value has its abscissa at the previous ordinate.
            // After five values, a line with the check value and four new ones has index 5 - 1 = 4
            // and count 4 + 1 = 5.
            lineIndex = before - line.checked;
            lineCount = line.values + line.checked;
            if (!haveFirst) {
                firstX = lineX;
                haveFirst = true;
            }
        }
        if (!haveFirst)
            return true;
        // The x of the last value, from the steps the line abscissas show.
        const double step = lineIndex > 0 ? (lineX - firstX) / static_cast<double>(lineIndex) : 0.0;
        // With a first x of 400 and a last line at 392 with index 4, the step is -2; its five
        // ordinates end at 392 + 4 * -2 = 384, the x of the ninth value.
        const double lastX = lineX + static_cast<double>(lineCount > 0 ? lineCount - 1 : 0) * step;
        // A table of one line shows no step, so lastX equals firstX and the bounds of the header
        // stay in force.
        if (lastX != firstX) {
            file_.firstX = firstX;
            file_.lastX = lastX;
        }
        s.AnzahlWerte = static_cast<std::int32_t>(std::min<std::size_t>(out.size(), INT32_MAX));
        // Uses the number of decoded values, not NPOINTS, so that start and step fit the bounds
        // just found.
        axisFromBounds(s, WavelengthUnitsOfData, WavenumberUnits, static_cast<double>(out.size()));
        return true;
    }

    bool readXyPoints(Spek_Type& s, const BlockHeader& h)
    {
        axisFromBounds(s, WavelengthUnits, WavenumberUnitsOfPoints, s.AnzahlWerte);
        // Any other form yields an empty spectrum without a message; the lines are skipped to
        // reach the next label.
        if (!contains(h.dataForm, "(XY..XY)")) {
            skipToLabel();
            return true;
        }
        std::vector<double> xs, ys;
        bool ok = true;
        while (!text_.atEnd()) {
            const std::string_view raw = text_.peek();
            if (contains(raw, "##"))
                break;
            text_.take();
            // The shortest pair, such as "1 2", takes three characters.
            if (!ok || raw.size() <= 2)
                continue;
            const std::string_view fields = separatedFields(cutComment(raw), buffer_);
            const auto blank = fields.find(' ');
            // Without a blank, substr(0, npos) makes the whole line the x, and the y text is
            // empty.
            const std::string_view xText = fields.substr(0, blank);
            const std::string_view yText =
                blank == std::string_view::npos ? std::string_view() : trimBlanks(fields.substr(blank + 1));
            if (yText.find(';') == std::string_view::npos) {
                const double x = readNumber(xText);
                double y;
                if (!tryReadNumber(yText, y)) {
                    ok = false;
                    continue;
                }
                xs.push_back(x * h.xFactor);
                ys.push_back(y * h.yFactor);
                continue;
            }
            // Groups "x y;" each give a point; text after the last ';' is no group.
            std::string_view rest = fields;
            // "1 2; 3 4; 5" gives the points (1, 2) and (3, 4); the 5 stays in rest and is
            // dropped. Empty groups, as in ";;", are passed over.
            for (auto semi = rest.find(';'); semi != std::string_view::npos; semi = rest.find(';')) {
                const std::string_view group = trimBlanks(rest.substr(0, semi));
                rest.remove_prefix(semi + 1);
                if (group.empty())
                    continue;
                const auto gBlank = group.find(' ');
                const double x = readNumber(group.substr(0, gBlank));
                const double y = readNumber(gBlank == std::string_view::npos ? std::string_view()
                                                                             : trimBlanks(group.substr(gBlank + 1)));
                xs.push_back(x * h.xFactor);
                ys.push_back(y * h.yFactor);
            }
        }
        if (!ok)
            return false;
        if (!storeResampledPairs(s, xs, ys))
            throw ReadError(fileName_ + ": the XYPOINTS table holds " + std::to_string(xs.size()) +
                            " points without a step; the file can not be read");
        // Replaces LASTX by the x of the last pair, which applyDirection compares with the start
        // of the axis.
        file_.lastX = xs.back();
        return true;
    }

    // Wavenumber axes fall and the others rise; the x code follows the units.
    void applyDirection(Spek_Type& s) const
    {
        const std::string u = asciiUpper(file_.xUnits);
        // The start equals the last x when the table runs against the direction wanted, as for
        // wavenumbers written from 400 to 4000. The exact comparison works for axisFromBounds,
        // which copies the bound instead of calculating it.
        const bool turn = s.StartX == file_.lastX;
        const auto reverse = [&] { std::reverse(s.OrdinatenWerte.begin(), s.OrdinatenWerte.end()); };
        if ((within(u, FallingUnits) || within(u, RisingUnits)) && turn)
            reverse();
        // axisFromBounds gives all rising units the nanometer code; a match here puts the proper
        // one in its place.
        const std::pair<std::string_view, int> codes[] = {{MicrometerUnits, xunit::Micrometer},
                                                          {ElectronVoltUnits, xunit::ElectronVolt},
                                                          {KiloElectronVoltUnits, xunit::KiloElectronVolt},
                                                          {TeraHertzUnits, xunit::TeraHertz}};
        for (const auto& [units, code] : codes)
            if (within(u, units)) {
                s.xachse = code;
                if (turn)
                    reverse();
            }
    }

    void applyYUnits(Spek_Type& s) const
    {
        const std::string u = asciiUpper(file_.yUnits);
        // The later tests win where a text occurs in several lists. "COUNTS" is also part of
        // "COUNTS/S" and ends as counts, and "A" occurs in the arbitrary units too but ends as
        // absorbance.
        if (within(u, IntensityUnits)) {
            s.yachse = yunit::Intensity;
            if (within(u, ArbitraryUnits))
                s.yachse = yunit::ArbitraryUnits;
            if (within(u, CountsPerSecondUnits))
                s.yachse = yunit::CountsPerSecond;
            if (within(u, CountsUnits))
                s.yachse = yunit::Counts;
            if (within(u, Log1RUnits))
                s.yachse = yunit::Log1R;
            if (within(u, KubelkaMunkUnits))
                s.yachse = yunit::KubelkaMunk;
            if (within(u, AbsorbanceUnits))
                s.yachse = yunit::Absorbance;
            // Stands after all the lists, so that "COUNTS", which gets the per-second code only in
            // passing, does not change BelichtungsZeit.
            if (s.yachse == yunit::CountsPerSecond && s.BelichtungsZeit < 1e-6)
                s.BelichtungsZeit = 1000;
            if (contains(u, "MICROMOL/MOL")) {
                s.yachse = yunit::Absorbance;
                s.Konzentration = 1e-5;
                // cd is the product of the two, so it has to be renewed after Konzentration
                // changes.
                s.cd = s.Schichtdicke * s.Konzentration;
                for (double& y : s.OrdinatenWerte)
                    y *= 100.0;
            }
            return;
        }
        if (within(u, EpsilonUnits)) {
            s.Methode = method::UvVis;
            // "EPSILON" alone gives the plain code, "LOGARITHM EPSILON" the logarithmic one.
            s.yachse = contains(u, "LOGARITHM") ? yunit::LogEpsilon : yunit::Epsilon;
            applyStorageConversion(s);
            return;
        }
        // Whatever matched no list above is taken as transmittance, "%T" in percent. "%R" and
        // "REFLECTANCE" are then moved to the reflectance codes, again with the '%' deciding.
        const bool percent = contains(u, "%");
        s.yachse = percent ? yunit::TransmittancePercent : yunit::Transmittance;
        if (within(u, ReflectanceUnits)) {
            s.yachse = percent ? yunit::ReflectancePercent : yunit::Reflectance;
            s.Methode = method::UvVis;
        }
        // Called last, when yachse and Methode have their final values.
        applyStorageConversion(s);
    }

    SpekList& list_;
    const std::string& fileName_;
    // The list may already hold spectra of other files; entries from this index on belong to this
    // one.
    const std::size_t listStart_;
    JcampText text_;
    FileState file_;
    int blockCount_ = 1;
    std::string buffer_; // a data line's fields, reused from line to line
};

} // namespace

std::string jcampUnreadableMessage(const std::string& fileName)
{
    return fileName + "\n\ncan not be read by " + coreSettings().ProductNameText + "!";
}

void LoadJcampBytes(SpekList& list, std::string_view bytes, const std::string& fileName)
{
    // bytes is viewed, not copied, and must stay unchanged until the call returns.
    JcampReader(list, JcampText(bytes), fileName).read();
}

void LoadJcampFile(SpekList& list, const std::string& fileName)
{
    // Read as the lines are taken: a large table never lands in memory as a whole.
    FileWindow file(fileName);
    // The reader keeps a pointer to the window, which therefore has to live until read() is done.
    JcampReader(list, JcampText(file), fileName).read();
}

} // namespace ardeno
