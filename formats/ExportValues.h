#pragma once
// What the single-spectrum writers (JCAMP-DX, SPC, RRUFF) share: the values of a spectrum
// that are written, the y values in the unit the exchange formats expect, and numbers with a
// point as decimal separator whatever the program's setting.

#include "core/Spectrum.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ardeno {

struct Achsdata;

// The number of points written of s: its value count, no more than it stores. A spectrum
// without values is refused with an Error naming it, before anything is built or written.
std::size_t valueCountToSave(const Spek_Type& s);

// The display y code whose values the JCAMP-DX and SPC exports write for a record of y
// unit yachse (viewCode for units without a rule).
int exportYCode(int yachse, int viewCode);

// The first n y values of s in the export's y code, through the value access with a copy of
// the view's axes (achsen).
std::vector<double> exportYValues(const Spek_Type& s, const Achsdata& achsen, std::size_t n);

// A number in F(p, d), and in G(p), with a point as decimal separator.
void appendPointF(std::string& out, double v, int p, int d);
void appendPointG(std::string& out, double v, int p);

// A record's date text (Datum) read as a local date and time: the program's date-time form,
// dd.MM.yyyy[ hh:mm], dd/MM/yyyy[ hh:mm[:ss]], yyyy/MM/dd[ hh:mm[:ss]], yyyy-MM-dd[ hh:mm:ss]
// and the system locale's forms. Empty for an empty text or one that none of them reads.
struct DatumParts {
    int year, month, day, hour, minute, second;
};
std::optional<DatumParts> parseDatum(const std::string& datum);
// The same as a date-time value (days since 1899-12-30).
double dateTimeValue(const DatumParts& d);

// The Error text of a spectrum without values.
inline constexpr std::string_view NoValuesToSaveText = "holds no values to save";

} // namespace ardeno
