#pragma once
// The automatic groups of the averaging and merging dialogs with the legends the dialogs give
// their results and the spectra they mark for removal. The groups themselves are found by
// core/SpectrumGroups.h, which the sequence steps use too; pure functions over texts, so the
// rules are tested without a view.

#include "core/SpectrumGroups.h"

#include <string>
#include <vector>

namespace ardeno::grouping {

inline constexpr int First = GroupKeyFirst, Last = GroupKeyLast;

// One group: the view positions of its members in the order the operation takes them (the
// result carries the legend of the first), and the result's legend.
struct Group {
    std::vector<int> members;
    std::string legend;
};

struct Grouping {
    std::vector<Group> groups;
    std::vector<bool> used; // per view position: went into a group of two or more
};

struct PatternRule {
    int characters = 4;
    int position = Last;
    bool differ = false;    // "differ only in the" instead of "share the same"
    bool omit = false;      // drop omitCount members at omitPosition of each group
    int omitPosition = First;
    int omitCount = 3;
    std::string name;       // the name edit's text
    std::string suffix;     // " - averaged" or " - merged"
};
Grouping patternGroups(const std::vector<std::string>& legends, const PatternRule& rule);

struct NumberRule {
    int groupSize = 10;
    int characters = 2;
    int position = Last;
    bool omit = false;
    int omitPosition = First;
    int omitCount = 3;
    std::string name;
};
// A key without digits throws the conversion error of a text that is no integer.
Grouping numberGroups(const std::vector<std::string>& legends, const NumberRule& rule);

// The spectra whose legend contains "subfile", grouped by file name.
Grouping subfileGroups(const std::vector<std::string>& legends, const std::vector<std::string>& fileNames);

} // namespace ardeno::grouping
