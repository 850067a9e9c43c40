#pragma once
// RRUFF mineral-database text files (.rruff) of one spectrum: four header lines (name,
// locality, sample identifier, chemistry), the points from the last to the first as
// "x, y" (x F(8, 3) in the spectrum's own unit, y F(7, 5) in the view's y unit, always with
// a point as decimal separator), and "##END= ". Windows-1252, every line ended by CR LF.

#include "core/Spectrum.h"

#include <string>

namespace ardeno {

struct Achsdata;

// The four header values and the information text of the export dialog.
struct RruffFields {
    std::string name, locality, sample, chemistry;
    std::string info;
};

// Fills the fields for spectrum s: from the RRUFF header the record kept (Text2, Text3) when
// copyValues is set and s was read from a RRUFF file (a key that is absent leaves its field
// as it was); otherwise the defaults (the file name without folder and extension, "none",
// "SAMP001", "unknown").
void FillRruffFields(RruffFields& fields, const Spek_Type& s, bool copyValues);

// The file's bytes. A spectrum without values throws an Error naming it.
std::string encodeRruffText(const Spek_Type& s, const Achsdata& achsen, const RruffFields& fields);
// Writes them; the file is replaced only when the new one is complete.
void SaveRruffFile(const Spek_Type& s, const std::string& fileName, const Achsdata& achsen,
                   const RruffFields& fields);

inline constexpr std::string_view NoRruffDataText = "no RRUFF data available!";

} // namespace ardeno
