#pragma once
// Groups of spectra that the averaging and merging of groups work on (the dialogs and the
// sequence steps alike), found from the legends (a pattern of characters or a running number)
// or the file names (subfiles of one file). Pure functions over texts: a group lists positions
// in the list of legends it was found in, in the order the scan took them (from the last
// remaining entry to the first). Only groups of two or more members are returned; a lone
// spectrum stays where it is.

#include <string>
#include <string_view>
#include <vector>

namespace ardeno {

inline constexpr int GroupKeyFirst = 0, GroupKeyLast = 1;

// The first (position 0) or last (position 1) n characters of a text, cut at character
// boundaries; a shorter text whole.
std::string legendPart(std::string_view text, int position, int n);

// The number in a legend part: its digits '0'..'9' read as a decimal number. A part without
// digits, or with too many, throws ConvertError.
int legendNumber(std::string_view text, int position, int n);

// Groups by a legend part, one per pass while more than one entry remains: the part of the
// first remaining entry is the key; scanning the remaining ones from the last to the first,
// "share the same" (differ false) takes every entry whose part equals the key, "differ only in
// the" every one whose part differs from it and then the first remaining one itself.
std::vector<std::vector<int>> patternGroups(const std::vector<std::string>& legends, bool differ, int position,
                                            int characters);

// Groups by running number in windows start .. start + size - 1, start = 1 + k * size,
// members scanned from the last remaining entry to the first; numbers[i] is the number of
// members[i]. Windows that hold no number are passed over at once (dates in legends make
// numbers in the millions); entries numbered below 1 never join a group.
struct NumberGroup {
    long long start = 1;
    std::vector<int> members;
    std::vector<long long> numbers;
};
std::vector<NumberGroup> numberGroups(const std::vector<std::string>& legends, int size, int position, int characters);

// The entries whose legend contains "subfile", and those grouped by their exact file name.
std::vector<int> subfiles(const std::vector<std::string>& legends);
std::vector<std::vector<int>> subfileGroups(const std::vector<std::string>& legends,
                                            const std::vector<std::string>& fileNames);

// Drops `count` members of a pattern group (members in reverse list order) that come first
// (position 0) or last (position 1) in list order; at most the whole group.
void omitPatternMembers(std::vector<int>& members, int position, int count);

// Drops the members of a number group of window `size` whose number lies in the first
// (position 0) or last (position 1) `count` numbers of the window.
void omitNumberMembers(NumberGroup& group, int size, int position, int count);

} // namespace ardeno
