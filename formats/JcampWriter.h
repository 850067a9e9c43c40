#pragma once
// JCAMP-DX 5.01 export: one spectrum as a single labelled block with its y values in the
// tabular form X++(Y..Y), ten to a line, as plain decimal numbers. Every number is written
// with a point as decimal separator, the text in Windows-1252 with CR LF line ends.
//
// The y values are those of the spectrum's own unit as the view's value access gives them
// (transmittance and reflectance as fractions, epsilon, log epsilon, counts per second);
// x values are the spectrum's own (StartX, dX in the unit of xachse).

#include "core/Spectrum.h"

#include <string>

namespace ardeno {

struct Achsdata;

// Appends the block of s, from "##TITLE=" to "##END=", in Windows-1252. achsen are the
// current view's display axes (a copy is used; the y code follows the spectrum's unit).
// A spectrum without values throws an Error naming it; nothing is appended then.
void appendJcampBlock(std::string& out, const Spek_Type& s, const Achsdata& achsen);

// Writes s to fileName as a JCAMP-DX file; the file is replaced only when the new one is complete.
void SaveJcampFile(const Spek_Type& s, const std::string& fileName, const Achsdata& achsen);

} // namespace ardeno
