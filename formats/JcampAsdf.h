#pragma once
// The data lines of a JCAMP-DX (X++(Y..Y)) table: an abscissa followed by ordinates written
// in any of the forms JCAMP-DX 4.24 and 5.01 define, mixed as the standard allows:
//   AFFN  plain numbers between blanks or commas ("4400 68068800 68092800", "1.5E-03")
//   PAC   numbers that start with their sign ("7498.99+1059714498+1066285291")
//   SQZ   the first digit and sign in one character: @ A-I (0, +1..+9), a-i (-1..-9)
//   DIF   a difference to the previous ordinate: % J-R (0, +1..+9), j-r (-1..-9)
//   DUP   the previous token repeated to a count: S-Z (1..8), s (9)
// A line that ends in DIF form is checked by the next one: its first ordinate repeats the
// last ordinate (the y check value), and is not a new point.

#include <cstddef>
#include <string_view>
#include <vector>

namespace ardeno {

// What one line passes to the next.
struct AsdfState {
    double last = 0;         // the last ordinate decoded (before any factor)
    bool haveLast = false;
    bool difPending = false; // the previous line ended in DIF form
};

// One decoded line.
struct AsdfLine {
    double x = 0;              // the abscissa as written (before any factor)
    std::size_t checked = 0;   // 1 when the line began with the y check value of the previous line
    std::size_t values = 0;    // ordinates appended to the output (the check value not counted)
};

enum class AsdfStatus {
    Ok,          // the line was decoded
    Empty,       // nothing but blanks
    Unreadable,  // a character of no form, a DUP without a token before it, an abscissa missing
    CheckFailed, // the y check value differs from the last ordinate, and values follow it
    TooMany,     // the ordinates would exceed maxValues
};

// Decodes one line (its "$$" comment already cut off) and appends its ordinates, each
// multiplied by factor, to out. out may not grow beyond maxValues entries. The state is
// updated only for a line that decodes.
AsdfStatus decodeAsdfLine(std::string_view line, double factor, AsdfState& state, std::vector<double>& out,
                          AsdfLine& result, std::size_t maxValues);

} // namespace ardeno
