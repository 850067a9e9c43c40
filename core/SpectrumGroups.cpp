/*
 * Sorts spectra into groups by comparing their legends or file names, and trims the groups
 * afterwards. The grouping functions share one scheme: a list of remaining positions is scanned
 * from its end to its start, and matches move into a group. Scanning downwards means that erasing
 * an entry does not shift those still to be visited. It also leaves the members in descending
 * order, which omitPatternMembers relies on.
 */
#include "core/SpectrumGroups.h"

#include "core/Numbers.h"
#include "core/Text.h"
#include "core/Utils.h"

#include <algorithm>
#include <climits>

namespace ardeno {

// A negative n gives the whole text. For the last characters, the length in bytes of the part to
// skip is found first: "Probe12" with n = 2 has 7 characters, so the first 5 are skipped and "12"
// is left.
std::string legendPart(std::string_view text, int position, int n)
{
    const std::size_t count = utf8Length(text);
    if (n < 0 || count <= static_cast<std::size_t>(n))
        return std::string(text);
    if (position == GroupKeyFirst)
        return std::string(utf8Left(text, static_cast<std::size_t>(n)));
    // The last n characters: skip the first count - n.
    const std::string_view head = utf8Left(text, count - static_cast<std::size_t>(n));
    return std::string(text.substr(head.size()));
}

int legendNumber(std::string_view text, int position, int n)
{
    return StrToInt(DigitsOnly(legendPart(text, position, n)));
}

namespace {

std::vector<int> allPositions(std::size_t n)
{
    std::vector<int> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<int>(i);
    return out;
}

} // namespace

std::vector<std::vector<int>> patternGroups(const std::vector<std::string>& legends, bool differ, int position,
                                            int characters)
{
    std::vector<std::string> parts;
    for (const std::string& l : legends)
        parts.push_back(legendPart(l, position, characters));
    std::vector<int> remaining = allPositions(legends.size());
    std::vector<std::vector<int>> groups;
    while (remaining.size() > 1) {
        // The first remaining entry leaves the list in each pass, either because it matches its
        // own key or in the step after the scan, so the loop ends.
        const std::string key = parts[std::size_t(remaining.front())];
        std::vector<int> group;
        for (std::size_t j = remaining.size(); j-- > 0;) {
            const bool same = parts[std::size_t(remaining[j])] == key;
            if (same != differ) {
                group.push_back(remaining[j]);
                remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(j));
            }
        }
        // The first entry equals its own key, so the scan passed over it and it is still in front.
        // With parts A, B, A the group is positions 1 and 0, and position 2 is left over.
        if (differ) {
            group.push_back(remaining.front());
            remaining.erase(remaining.begin());
        }
        if (group.size() > 1)
            groups.push_back(std::move(group));
    }
    return groups;
}

std::vector<NumberGroup> numberGroups(const std::vector<std::string>& legends, int size, int position, int characters)
{
    // A size below 1 counts as 1, which groups equal numbers.
    const long long g = std::max(size, 1);
    struct Candidate {
        int index;
        long long number;
    };
    std::vector<Candidate> remaining;
    // legendNumber can throw here, so one legend without a number ends the whole call before a
    // group is formed.
    for (std::size_t i = 0; i < legends.size(); ++i)
        remaining.push_back({static_cast<int>(i), legendNumber(legends[i], position, characters)});
    std::vector<NumberGroup> groups;
    long long start = 1;
    while (remaining.size() > 1) {
        // The next window that holds a number.
        long long smallest = LLONG_MAX;
        for (const Candidate& c : remaining)
            if (c.number >= start)
                smallest = std::min(smallest, c.number);
        // Entries numbered below 1 are never taken out of the list, so the size test alone would
        // not end the loop.
        if (smallest == LLONG_MAX)
            break;
        // Integer division moves start by whole windows. With start 1, size 10 and smallest 47, 46
        // / 10 gives 4, so start becomes 41 and the window runs to 50.
        start += (smallest - start) / g * g;
        NumberGroup group;
        group.start = start;
        for (std::size_t j = remaining.size(); j-- > 0;)
            if (remaining[j].number >= start && remaining[j].number < start + g) {
                group.members.push_back(remaining[j].index);
                group.numbers.push_back(remaining[j].number);
                remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(j));
            }
        if (group.members.size() > 1)
            groups.push_back(std::move(group));
        start += g;
    }
    return groups;
}

std::vector<int> subfiles(const std::vector<std::string>& legends)
{
    std::vector<int> out;
    for (std::size_t i = 0; i < legends.size(); ++i)
        if (legends[i].find("subfile") != std::string::npos)
            out.push_back(static_cast<int>(i));
    return out;
}

std::vector<std::vector<int>> subfileGroups(const std::vector<std::string>& legends,
                                            const std::vector<std::string>& fileNames)
{
    std::vector<int> remaining = subfiles(legends);
    std::vector<std::vector<int>> groups;
    while (remaining.size() > 1) {
        // Positions found in the legends index fileNames, so both lists must run in parallel.
        const std::string key = fileNames[std::size_t(remaining.front())];
        std::vector<int> group;
        for (std::size_t j = remaining.size(); j-- > 0;)
            if (fileNames[std::size_t(remaining[j])] == key) {
                group.push_back(remaining[j]);
                remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(j));
            }
        if (group.size() > 1)
            groups.push_back(std::move(group));
    }
    return groups;
}

void omitPatternMembers(std::vector<int>& members, int position, int count)
{
    // A negative count drops nothing. From members 7, 4, 2 a count of 1 drops 2 for GroupKeyFirst,
    // cut from the end, and otherwise 7, cut from the front.
    const std::size_t drop = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, count)), members.size());
    // The members run from the last in list order to the first.
    if (position == GroupKeyFirst)
        members.resize(members.size() - drop);
    else
        members.erase(members.begin(), members.begin() + static_cast<std::ptrdiff_t>(drop));
}

void omitNumberMembers(NumberGroup& group, int size, int position, int count)
{
    const long long g = std::max(size, 1);
    // size must be the one the group was found with. For start 41, size 10 and count 2, the
    // numbers 41 and 42 go for GroupKeyFirst, otherwise 49 and 50. A count of 0 puts high below
    // low, so all members stay.
    const long long low = position == GroupKeyFirst ? group.start : group.start + g - count;
    const long long high = position == GroupKeyFirst ? group.start + count - 1 : group.start + g - 1;
    // Members and numbers are filtered together to keep their indices paired. The result may have
    // fewer than two members, or none.
    NumberGroup kept;
    kept.start = group.start;
    for (std::size_t j = 0; j < group.members.size(); ++j)
        if (group.numbers[j] < low || group.numbers[j] > high) {
            kept.members.push_back(group.members[j]);
            kept.numbers.push_back(group.numbers[j]);
        }
    group = std::move(kept);
}

} // namespace ardeno
