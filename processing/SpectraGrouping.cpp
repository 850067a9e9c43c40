/*
 * Turns the groups found by the core's grouping functions into named results for averaging and
 * merging. Each builder marks a group's spectra as used, drops members where its rule asks for
 * that, then derives the legend from the first member that is left. The functions work on texts
 * and positions alone and share no state.
 */
#include "processing/SpectraGrouping.h"

namespace ardeno::grouping {

namespace {

// Legends of the first member: the result of an average or merge carries it.
const std::string& resultLegend(const std::vector<std::string>& legends, const std::vector<int>& members)
{
    return legends[static_cast<std::size_t>(members.front())];
}

void markUsed(Grouping& out, const std::vector<int>& members)
{
    for (int m : members)
        out.used[static_cast<std::size_t>(m)] = true;
}

} // namespace

Grouping patternGroups(const std::vector<std::string>& legends, const PatternRule& rule)
{
    Grouping out;
    out.used.assign(legends.size(), false);
    for (std::vector<int>& members : ardeno::patternGroups(legends, rule.differ, rule.position, rule.characters)) {
        // Marked before the omission, so omitted members count as used too, even when nothing of
        // the group is left.
        markUsed(out, members);
        if (rule.omit)
            omitPatternMembers(members, rule.omitPosition, rule.omitCount);
        if (members.empty())
            continue;
        // Taken before members is moved away below, and after the omission, since the first
        // remaining member supplies the key.
        const std::string k = legendPart(resultLegend(legends, members), rule.position, rule.characters);
        out.groups.push_back({std::move(members), (rule.position == Last ? rule.name + k : k + rule.name) + rule.suffix});
    }
    return out;
}

Grouping numberGroups(const std::vector<std::string>& legends, const NumberRule& rule)
{
    Grouping out;
    out.used.assign(legends.size(), false);
    // At least 1, so the range in the name never ends before it starts: start 10 and size 10 give
    // "10 - 19", whatever was omitted.
    const long long size = std::max(1, rule.groupSize);
    for (NumberGroup& g : ardeno::numberGroups(legends, rule.groupSize, rule.position, rule.characters)) {
        markUsed(out, g.members);
        if (rule.omit)
            omitNumberMembers(g, rule.groupSize, rule.omitPosition, rule.omitCount);
        if (g.members.empty())
            continue;
        const std::string& legend = resultLegend(legends, g.members);
        std::string name;
        if (rule.position == Last) {
            const std::string key = legendPart(legend, Last, rule.characters);
            name = legend.substr(0, legend.size() - key.size()) + " " + std::to_string(g.start) + " - " +
                   std::to_string(g.start + size - 1) + " - averaged";
        } else {
            name = legendPart(legend, First, rule.characters) + rule.name;
        }
        out.groups.push_back({std::move(g.members), std::move(name)});
    }
    return out;
}

Grouping subfileGroups(const std::vector<std::string>& legends, const std::vector<std::string>& fileNames)
{
    Grouping out;
    out.used.assign(legends.size(), false);
    for (std::vector<int>& members : ardeno::subfileGroups(legends, fileNames)) {
        markUsed(out, members);
        std::string base = resultLegend(legends, members);
        // Without the marker find gives npos and the whole legend stays; "run A - subfile 3"
        // becomes "run A - merged".
        base = base.substr(0, base.find("- subfile"));
        while (!base.empty() && base.back() == ' ')
            base.pop_back();
        out.groups.push_back({std::move(members), base + " - merged"});
    }
    return out;
}

} // namespace ardeno::grouping
