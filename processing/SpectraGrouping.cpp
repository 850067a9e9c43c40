#include "processing/SpectraGrouping.h"

#include "core/Numbers.h"
#include "core/Utils.h"

#include <algorithm>
#include <climits>

namespace ardeno::grouping {

namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Legends of the first member: the result of an average or merge carries it.
const std::string& resultLegend(const std::vector<std::string>& legends, const Group& g)
{
    return legends[static_cast<std::size_t>(g.members.front())];
}

} // namespace

std::string legendKey(std::string_view legend, int n, int position)
{
    // Count characters, not bytes.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < legend.size(); ++i)
        if (!continuation(legend[i]))
            starts.push_back(i);
    const std::size_t count = starts.size();
    const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, n)), count);
    if (take == count)
        return std::string(legend);
    if (position == First)
        return std::string(legend.substr(0, starts[take]));
    return std::string(legend.substr(starts[count - take]));
}

Grouping patternGroups(const std::vector<std::string>& legends, const PatternRule& rule)
{
    Grouping out;
    out.used.assign(legends.size(), false);
    std::vector<int> candidates(legends.size());
    for (std::size_t i = 0; i < legends.size(); ++i)
        candidates[i] = static_cast<int>(i);
    auto key = [&](int i) { return legendKey(legends[static_cast<std::size_t>(i)], rule.characters, rule.position); };
    while (candidates.size() > 1) {
        const int reference = candidates.front();
        const std::string refKey = key(reference);
        Group g;
        for (std::size_t k = candidates.size(); k-- > 0;) {
            const int c = candidates[k];
            const bool same = key(c) == refKey;
            if (same != rule.differ || c == reference) {
                g.members.push_back(c);
                candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));
            }
        }
        if (g.members.size() < 2)
            continue;
        for (int m : g.members)
            out.used[static_cast<std::size_t>(m)] = true;
        if (rule.omit) {
            const std::size_t drop = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, rule.omitCount)),
                                                           g.members.size());
            // The members run from the last in view order to the first.
            if (rule.omitPosition == First)
                g.members.resize(g.members.size() - drop);
            else
                g.members.erase(g.members.begin(), g.members.begin() + static_cast<std::ptrdiff_t>(drop));
        }
        if (g.members.empty())
            continue;
        const std::string k = legendKey(resultLegend(legends, g), rule.characters, rule.position);
        g.legend = (rule.position == Last ? rule.name + k : k + rule.name) + rule.suffix;
        out.groups.push_back(std::move(g));
    }
    return out;
}

Grouping numberGroups(const std::vector<std::string>& legends, const NumberRule& rule)
{
    Grouping out;
    out.used.assign(legends.size(), false);
    const long long size = std::max(1, rule.groupSize);
    struct Candidate {
        int index;
        long long number;
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < legends.size(); ++i)
        candidates.push_back(
            {static_cast<int>(i), StrToInt(DigitsOnly(legendKey(legends[i], rule.characters, rule.position)))});

    long long b = 1;
    while (candidates.size() > 1) {
        // The next window that holds a number: empty windows give no group, so the start
        // jumps over them (legends ending in a date would otherwise take millions of passes).
        long long smallest = LLONG_MAX;
        for (const Candidate& c : candidates)
            if (c.number >= b)
                smallest = std::min(smallest, c.number);
        if (smallest == LLONG_MAX)
            break;
        b += (smallest - b) / size * size;
        Group g;
        std::vector<long long> numbers;
        for (std::size_t k = candidates.size(); k-- > 0;)
            if (candidates[k].number >= b && candidates[k].number < b + size) {
                g.members.push_back(candidates[k].index);
                numbers.push_back(candidates[k].number);
                candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));
            }
        if (g.members.size() >= 2) {
            for (int m : g.members)
                out.used[static_cast<std::size_t>(m)] = true;
            if (rule.omit) {
                const long long kOmit = rule.omitCount;
                Group kept;
                for (std::size_t j = 0; j < g.members.size(); ++j) {
                    const long long n = numbers[j];
                    const bool dropped = rule.omitPosition == Last ? (b + size - kOmit <= n && n <= b + size)
                                                                   : (b <= n && n < b + kOmit);
                    if (!dropped)
                        kept.members.push_back(g.members[j]);
                }
                g.members = std::move(kept.members);
            }
            if (!g.members.empty()) {
                const std::string& legend = resultLegend(legends, g);
                if (rule.position == Last) {
                    const std::string key = legendKey(legend, rule.characters, Last);
                    g.legend = legend.substr(0, legend.size() - key.size()) + " " + std::to_string(b) + " - " +
                               std::to_string(b + size - 1) + " - averaged";
                } else {
                    g.legend = legendKey(legend, rule.characters, First) + rule.name;
                }
                out.groups.push_back(std::move(g));
            }
        }
        b += size;
    }
    return out;
}

Grouping subfileGroups(const std::vector<std::string>& legends, const std::vector<std::string>& fileNames)
{
    Grouping out;
    out.used.assign(legends.size(), false);
    std::vector<int> candidates;
    for (std::size_t i = 0; i < legends.size(); ++i)
        if (legends[i].find("subfile") != std::string::npos)
            candidates.push_back(static_cast<int>(i));
    while (candidates.size() > 1) {
        const std::string& file = fileNames[static_cast<std::size_t>(candidates.front())];
        Group g;
        for (auto it = candidates.begin(); it != candidates.end();)
            if (fileNames[static_cast<std::size_t>(*it)] == file) {
                g.members.push_back(*it);
                it = candidates.erase(it);
            } else {
                ++it;
            }
        if (g.members.size() < 2)
            continue;
        for (int m : g.members)
            out.used[static_cast<std::size_t>(m)] = true;
        std::string base = resultLegend(legends, g);
        base = base.substr(0, base.find("- subfile"));
        while (!base.empty() && base.back() == ' ')
            base.pop_back();
        g.legend = base + " - merged";
        out.groups.push_back(std::move(g));
    }
    return out;
}

} // namespace ardeno::grouping
