#pragma once
// What every reader does the same way: the fields each record gets, the column separator and
// number reading of text tables, the equidistant grid with its default cd, the stored form of
// the y values, the direction of the x axis and the four-value minimum. Readers state only
// what is particular to their format and call these for the rest.

#include <core/FileIO.h>
#include <core/Resample.h> // the grid and the axis direction every reader gives its table
#include <core/Spectrum.h>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ardeno {

// The file name without folder and extension ("C:/a/b.c.csv" gives "b.c"); with extensions 2
// a second extension goes too ("b").
std::string fileBaseName(std::string_view path, int extensions = 1);
// The file name's extension in upper case, without its dot ("" for a name without one).
std::string upperExtension(std::string_view path);
// A date-time value (days since 1899-12-30, local time) in the locale's short date and time form.
std::string dateTimeText(double value);
// The modification time of the file as dateTimeText; empty when the file is missing.
std::string fileDateText(const std::string& path);

// A new record with the fields every reader sets alike: DateiName (the path as given), the
// legend (the file name without folder and extension), Datum (the file's modification time),
// Typ and the source tag Text4.
SpekPtr newReaderRecord(const std::string& path, int typ, std::string_view tag);

// An offset or count read from a file, refused (ReadError) when negative.
std::uint64_t fileOffset(std::int64_t value);

// Tells the user that a file's content is not the format its extension names: the file name,
// an empty line, then the reader's text (for example "is no recognized OMNIC file!!").
void showUnrecognizedFile(const std::string& path, std::string_view text);

// The companion file of path with another extension (without "."), looked for beside it in the
// letter case of path's own extension ("lib.LbD" looks for "lib.LbT"), then in lower case, then
// in upper case. Empty when none exists.
std::string companionFile(const std::string& path, std::string_view extension);

// Cuts a text into lines, as views into it. Lines end at LF, CR LF or a lone CR; a line end at
// the very end of the text starts no further line. The next LF is remembered, so a text with
// only CRs is cut in one pass too.
class TextLineCutter {
public:
    explicit TextLineCutter(std::string_view text, std::size_t from = 0) : text_(text), pos_(from) {}
    // The next line; false after the last.
    bool next(std::string_view& line);
    // Where the next line starts.
    std::size_t offset() const { return pos_; }

private:
    std::string_view text_;
    std::size_t pos_;
    std::size_t lf_ = static_cast<std::size_t>(-1); // the next LF at or after pos_, or the end
};

// All lines of a text.
std::vector<std::string_view> textLineViews(std::string_view text);

// A text file's bytes as UTF-8: a UTF-8 or UTF-16 byte order mark is honoured (and dropped),
// anything else is read as Windows-1252.
std::string decodeTextBytes(std::string_view bytes);

// The lines of a text file as the readers index them. Asking for a line past the end throws
// the list's index error, as the string lists of the instrument programs did.
class FileLines {
public:
    explicit FileLines(std::string_view bytes) : text_(decodeTextBytes(bytes)), lines_(textLineViews(text_)) {}
    explicit FileLines(std::span<const std::uint8_t> bytes)
        : FileLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) {}
    FileLines(const FileLines&) = delete; // the lines point into text_
    FileLines& operator=(const FileLines&) = delete;

    long long size() const { return static_cast<long long>(lines_.size()); }
    std::string_view operator[](long long i) const;
    // The line, or an empty one past the end.
    std::string_view lineOrEmpty(long long i) const;
    // The first line from `from` on that contains word; -1 when none does.
    long long find(std::string_view word, long long from) const;
    const std::vector<std::string_view>& lines() const { return lines_; }

private:
    std::string text_;
    std::vector<std::string_view> lines_;
};


// The lines of a text, cut only as far as they are asked for: a line by its index (the lines
// before it are kept), and the lines from an index to the end walked without being kept, so a
// long data part costs no index.
class TextLineIndex {
public:
    explicit TextLineIndex(std::string_view text) : text_(text), cutter_(text) {}
    TextLineIndex(const TextLineIndex&) = delete;
    TextLineIndex& operator=(const TextLineIndex&) = delete;

    // Whether line i exists.
    bool has(std::size_t i);
    // Line i; past the last line the list index error.
    std::string_view operator[](std::size_t i);
    // The number of lines (cuts the whole text).
    std::size_t count();
    // Calls visit(line, index) for each line from `first` to the end until it returns false.
    template <class Visit>
    void forEachFrom(std::size_t first, Visit&& visit)
    {
        if (first > 0 && !has(first - 1))
            return;
        std::size_t k = first;
        for (; k < kept_.size(); ++k)
            if (!visit(kept_[k], k))
                return;
        TextLineCutter rest(text_, cutter_.offset());
        for (std::string_view line; rest.next(line); ++k)
            if (!visit(line, k))
                return;
    }
    std::string_view text() const { return text_; }

private:
    std::string_view text_;
    TextLineCutter cutter_; // stands at the line after the kept ones
    std::vector<std::string_view> kept_;
};

// Bytes of a text file as UTF-8: plain ASCII, as nearly every file is, is used where it lies;
// other text is decoded into store (decodeTextBytes).
std::string_view utf8TextOf(std::string_view bytes, std::string& store);

// A text file in memory as UTF-8 (utf8TextOf); converted text lets the file's bytes go. A
// missing file throws FileOpenError.
class TextFile {
public:
    explicit TextFile(const std::string& path);
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    std::string_view text() const { return text_; }
    // Gives the memory of the whole pages of text within [from, to) back (FileBytes::
    // releaseRange); nothing may read them again. Text that was converted is kept.
    void releaseRange(const char* from, const char* to);

private:
    FileBytes bytes_;
    std::string converted_;
    std::string_view text_;
};

// The text without its leading blanks.
std::string_view withoutLeadingBlanks(std::string_view s);
// Whether the text, its ASCII letters upper-cased, contains the (upper-case) word.
bool containsUpperCased(std::string_view s, std::string_view upperWord);

// The column separator of a text table, judged on one sample line: "," when it holds both
// "." and ","; else ";" when it holds ";"; else a tab; else a blank; else the fallback.
char detectColumnSeparator(std::string_view sampleLine, char fallback = '\t');
// The separator judged on line `wanted` without its leading blanks. A text too short for that
// line is judged on its last data line: the last line that is not blank before the first line
// holding the end mark of the data (compared upper-cased), or before the end of the text.
char separatorOfSampleLine(TextLineIndex& lines, std::size_t wanted, std::string_view endMark = {},
                           char fallback = '\t');
// Whether the line's first field (the text before the separator, leading blanks removed, "0"
// before a leading decimal character, cut at the decimal character) is a whole number: the
// test that tells a table's first number line from the header above it. A line without the
// separator has no first field.
bool firstFieldIsWholeNumber(std::string_view line, char separator);
// A line that is empty, the separator alone or two separators: it holds no pair.
bool isSeparatorsOnly(std::string_view line, char separator);

// A number text as the readers convert it: leading blanks removed, "0" before a leading
// separator, the decimal point or comma taken as the program's decimal separator. A text
// that does not convert throws the conversion error.
double readNumber(std::string_view text);
// A line or field as the instrument programs cleaned it before reading numbers from it:
// trailing and leading blanks removed, "0" put before a leading decimal separator.
std::string cleanedNumberText(std::string_view text);
bool tryReadNumber(std::string_view text, double& value);

// A data line "x<separator>y" without its leading blanks: x is the text before the first
// separator, y the text after it.
enum class PairLine {
    NoSeparator, // the line does not hold the separator (an empty line neither)
    NoPair,      // the separator alone or twice, or an empty x or y text
    Pair,
};
PairLine splitPairLine(std::string_view line, char separator, std::string_view& x, std::string_view& y);
// Reads "x<separator>y" lines from line `first` into x and y, up to a line that holds the end
// mark (when one is given), a line without the separator, or the end of the text. Lines of
// separators only or with an empty x or y text are passed over. A text that does not convert
// throws the conversion error.
void readPairLines(TextLineIndex& lines, std::size_t first, char separator, std::string_view endMark,
                   std::vector<double>& x, std::vector<double>& y);
// The text without tabs, in buf when it holds any (a text too long for buf stays as it is).
std::string_view withoutTabs(std::string_view s, char (&buf)[128]);
// a / b, with the errors of floating-point division where b is 0 ("Floating point division by
// zero", or "Invalid floating point operation" for 0 / 0).
double floatDivide(double a, double b);

// The stored form of transmittance and reflectance values just read: -log10 of the fraction
// for codes 1 and 6, of the percent / 100 for 12 and 13, 10 at or below 1e-10. Other codes
// keep their values.
void storeTransmittanceForm(Spek_Type& spek);

// The stored form of the values just read, by yachse: transmittance and reflectance as
// -log10 of the fraction (10 at or below 1e-10), epsilon and log(epsilon) as absorbance with
// Konzentration 1e-5. With countsPerSecond, code 10 values are multiplied by the exposure in
// seconds when an exposure other than one second is known.
void applyStorageConversion(Spek_Type& spek, bool countsPerSecond = false);

// Unit labels of instrument headers, upper-cased. x: "NM" gives nanometres, "CM-1" wavenumbers,
// "THZ" (where the format knows it) terahertz and "RAMAN" Raman shift with the Raman method, a
// later match overriding. y: "INT" or "EGY" anywhere gives intensity; then a short label that
// stands within " A ", " %T ", " %R " or " %RC " gives absorbance, transmittance % or
// reflectance % (a longer label such as "TRANSMITTANCE %T" matches none of them).
void applyXUnitLabel(Spek_Type& spek, std::string_view upperLabel, bool withTeraHertz);
void applyYUnitLabel(Spek_Type& spek, std::string_view upperLabel);

// A row of a keyword table: a text contains word, so yachse becomes code.
struct YKeyword {
    std::string_view word;
    int yachse;
};
// Tests the rows in order; the last one whose word the text contains sets yachse.
void applyYKeywords(Spek_Type& spek, std::string_view text, std::initializer_list<YKeyword> rows);

// The method the units imply, in this order: terahertz; nanometres with a uvVis y code:
// UV-VIS; nanometres with a fluorescence y code: fluorescence; wavenumbers with a raman y
// code: Raman; wavenumbers otherwise, unless the method is Raman already: FTIR.
void applyMethodFromUnits(Spek_Type& spek, std::initializer_list<int> uvVis, std::initializer_list<int> fluorescence,
                          std::initializer_list<int> raman);

// Gives dX the direction from StartX to lastX (the file's last x) and then turns the axis as
// applyAxisOrientation does: nanometre, micrometre and terahertz spectra run upward,
// wavenumber and Raman-shift spectra downward.
void orientByLastX(Spek_Type& spek, double lastX);

// Appends the record when it holds at least 4 values; otherwise frees it. Returns whether
// it was appended.
bool appendIfEnoughValues(SpekList& list, SpekPtr spek);

// The values of y on a grid worked out before (see PairGrid) into StartX, dX, AnzahlWerte and
// OrdinatenWerte, with the default cd.
void storeGridValues(Spek_Type& spek, const PairGrid& grid, std::span<const double> y);

// How a table of x, y pairs ends as a record: the pairs on their equidistant grid with the
// default cd, the stored form (see applyStorageConversion), the direction of the axis and the
// four-value minimum. A table without a grid appends nothing. Returns whether it appended.
bool appendTableRecord(SpekList& list, SpekPtr spek, std::vector<double>& x, std::vector<double>& y,
                       bool countsPerSecond = false);

} // namespace ardeno
