#pragma once
// The spectra of a view as one tab-separated table for pasting into a spreadsheet: a legend
// line, time lines when a spectrum has a clock time (PerkinElmer SP records) or a time since
// the first spectrum, the axis titles, then the values. Spectra on one common x axis (the
// same start, step and number of points) share one x column; otherwise each spectrum has
// its own x and y columns. Every cell is followed by a tab and every line by CR LF.
//
// A spectrum transformed from pixels or wavelengths is written in the view's units when the
// view shows wavelength or pixels and the spectrum is stored in another unit; every other
// spectrum in its own units.

#include "core/Spectrum.h"

#include <span>
#include <string>

namespace ardeno {

struct Achsdata;

// The table as UTF-8 text; empty for no spectra. Epsilon values of a record without
// concentration and path length and log(epsilon) of a value that is not above 0 throw
// MathError naming the spectrum.
std::string buildClipboardTable(std::span<const Spek_Type* const> spectra, const Achsdata& achsen);

} // namespace ardeno
