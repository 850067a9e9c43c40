#pragma once
// The two text tables of the save dispatcher, written in Windows-1252 with CR LF line ends
// and the program's decimal separator:
//
// DAT: every spectrum resampled onto one x grid in the view's display units, x in two or
// three units, then one y column per spectrum (tab-separated). The grid runs over the chart's
// bottom axis range with the step of the finest, the coarsest or the first spectrum (option
// ASCII_Schrittweite); a cell outside a spectrum's own x range is "-". For 1/cm, eV and keV
// the rows run from the axis maximum downwards.
//
// CSV: every spectrum on its own points in its own units, in columns separated by the list
// separator: a legend line, a time line when any spectrum has a clock time (PerkinElmer SP
// records), a unit line, then the values. Spectra on one common x axis share the first
// spectrum's x column; otherwise each has its own x and y columns.

#include "core/Spectrum.h"

#include <span>
#include <string>
#include <string_view>

namespace ardeno {

struct Achsdata;

// The DAT table's bytes. axisMin and axisMax are the chart's bottom axis range in display
// units; stepOption is ASCII_Schrittweite (0 step 1, 1 the finest step, 2 the coarsest).
// A step of 0 and more than DatMaxRows rows are refused with an Error before anything is built.
std::string encodeDatTable(std::span<const Spek_Type* const> list, const Achsdata& achsen, double axisMin,
                           double axisMax, int stepOption);
inline constexpr long long DatMaxRows = 10'000'000;

// How a CSV table is written. The defaults are the save dispatcher's table.
struct CsvTableRules {
    // A record whose Text4 is "derivative" is labelled "Derivative" and keeps its stored
    // values (6 significant digits in the first column, 5 in further ones); otherwise it is
    // labelled and converted by its y unit like any other record.
    bool derivatives = true;
    // Further columns of transmittance, absorbance, epsilon, log(epsilon) and intensity are
    // labelled in lower case; otherwise like the first column ("Absorbance" ...).
    bool lowerCaseFurtherLabels = true;
    // The records that set the table's length (their longest record's point count, and a
    // time line when one of them has a clock time); empty: the written records. Lines below
    // a written record's end hold two separators; a time line the written records do not
    // have is an empty last line.
    std::span<const Spek_Type* const> lengthOf;
};

// The batch export's CSV tables: no derivative rule and the first column's labels throughout.
inline CsvTableRules batchCsvRules(std::span<const Spek_Type* const> lengthOf)
{
    return {.derivatives = false, .lowerCaseFurtherLabels = false, .lengthOf = lengthOf};
}

// The CSV table's bytes. An epsilon value of a record without concentration and path length,
// or a log(epsilon) of a value that is not above 0, throws MathError naming the spectrum.
std::string encodeCsvTable(std::span<const Spek_Type* const> list, const CsvTableRules& rules = {});

// The column separator of CSV tables: the list separator, unless it equals the decimal
// separator (then ' ' or ',' beside a '.', ';' beside a ',').
char csvSeparator();

// Writes the tables to fileName; the file is replaced only when the new one is complete.
void SaveDatFile(std::span<const Spek_Type* const> list, const std::string& fileName, const Achsdata& achsen,
                 double axisMin, double axisMax, int stepOption);
void SaveCsvFile(std::span<const Spek_Type* const> list, const std::string& fileName,
                 const CsvTableRules& rules = {});

// Texts shared by the text tables and the clipboard table.
// x title of an x unit code ("Wavelength [nm]" ...; empty for other codes).
std::string_view xAxisTitle(int xachse);
// The clock time of a record's date text: the 8 characters that begin two characters before
// its first ':' (from its start when there is none).
std::string clockTimeText(std::string_view datum);
// A record's y values in its own unit from the stored values: the fraction or percent of
// transmittance and reflectance, epsilon and log(epsilon) from the stored absorbance, counts
// per second from counts; records whose Text4 is "derivative" (unless derivativeRule is
// false) and units without a rule (outside 1..13) keep the stored value. Epsilon of a record without concentration and path
// length, and log(epsilon) of a value that is not above 0, throw MathError naming the
// spectrum's legend.
class OwnUnitValues {
public:
    explicit OwnUnitValues(const Spek_Type& spek, bool derivativeRule = true);
    double operator()(std::size_t k) const;
    // The record's unit has a rule (or the record is a derivative).
    bool defined() const { return kind_ != Kind::Undefined; }
    bool derivative() const { return derivative_; }

private:
    enum class Kind { Stored, Fraction, Percent, Epsilon, LogEpsilon, PerSecond, Undefined };
    const Spek_Type& spek_;
    Kind kind_ = Kind::Stored;
    double divisor_ = 1;
    bool derivative_ = false;
};

} // namespace ardeno
