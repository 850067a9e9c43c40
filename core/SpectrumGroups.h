#pragma once
// Groups of spectra that the averaging and merging of groups work on, found from the legends
// (a pattern of characters or a running number) or the file names (subfiles of one file).
// A group lists positions in the list it was found in, in the order its members were found.

#include "core/Spectrum.h"

#include <span>
#include <string>
#include <vector>

namespace ardeno {

// The first (position 0) or last (position 1) n characters of a text; a shorter text whole.
std::string legendPart(const std::string& text, int position, int n);

// The number in a legend part: its digits '0'..'9' read as a decimal number. A part without
// digits, or with too many, throws ConvertError.
int legendNumber(const std::string& text, int position, int n);

// Groups by a legend part, one per pass while more than one spectrum remains: the part of the
// first remaining spectrum is the key; scanning the remaining ones from the last to the first,
// shareType 0 takes every spectrum whose part equals the key, shareType 1 every one whose part
// differs from it and then the first remaining one itself. Groups of one member are returned
// too (callers drop them).
std::vector<std::vector<int>> patternGroups(std::span<const SpekPtr> list, int shareType, int position, int characters);

// Groups by running number: group k (from 0) holds, scanning from the last remaining spectrum
// to the first, those numbered start .. start + size - 1 with start = 1 + k * size. Passes end
// when at most one spectrum remains or the start passes the largest number (spectra numbered
// below 1 never join a group).
struct NumberGroup {
    int start = 1;
    std::vector<int> members;
};
std::vector<NumberGroup> numberGroups(std::span<const SpekPtr> list, int size, int position, int characters);

// The subfile spectra (legend containing "subfile") grouped by their exact file name, each
// group scanned from the last remaining spectrum to the first; subfiles() gives them all.
std::vector<int> subfiles(std::span<const SpekPtr> list);
std::vector<std::vector<int>> subfileGroups(std::span<const SpekPtr> list);

} // namespace ardeno
