#include "core/SpectrumGroups.h"

#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Text.h"
#include "core/Utils.h"

#include <algorithm>

namespace ardeno {

std::string legendPart(const std::string& text, int position, int n)
{
    const std::size_t count = utf8Length(text);
    if (n < 0 || count <= static_cast<std::size_t>(n))
        return text;
    if (position == 0)
        return std::string(utf8Left(text, static_cast<std::size_t>(n)));
    // The last n characters: skip the first count - n.
    const std::string_view head = utf8Left(text, count - static_cast<std::size_t>(n));
    return text.substr(head.size());
}

int legendNumber(const std::string& text, int position, int n)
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

std::vector<std::vector<int>> patternGroups(std::span<const SpekPtr> list, int shareType, int position, int characters)
{
    const auto part = [&](int i) { return legendPart(list[std::size_t(i)]->Text1, position, characters); };
    std::vector<int> remaining = allPositions(list.size());
    std::vector<std::vector<int>> groups;
    while (remaining.size() > 1) {
        const std::string key = part(remaining.front());
        std::vector<int> group;
        for (std::size_t j = remaining.size(); j-- > 0;) {
            const bool same = part(remaining[j]) == key;
            if (same == (shareType == 0)) {
                group.push_back(remaining[j]);
                remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(j));
            }
        }
        if (shareType != 0) {
            group.push_back(remaining.front());
            remaining.erase(remaining.begin());
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

std::vector<NumberGroup> numberGroups(std::span<const SpekPtr> list, int size, int position, int characters)
{
    std::vector<int> remaining = allPositions(list.size());
    std::vector<int> numbers;
    for (const SpekPtr& s : list)
        numbers.push_back(legendNumber(s->Text1, position, characters));
    const int largest = numbers.empty() ? 0 : *std::max_element(numbers.begin(), numbers.end());
    std::vector<NumberGroup> groups;
    size = std::max(size, 1);
    for (long long start = 1; remaining.size() > 1 && start <= largest; start += size) {
        NumberGroup g;
        g.start = static_cast<int>(start);
        for (std::size_t j = remaining.size(); j-- > 0;) {
            const long long n = numbers[std::size_t(remaining[j])];
            if (n >= start && n < start + size) {
                g.members.push_back(remaining[j]);
                remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(j));
            }
        }
        groups.push_back(std::move(g));
    }
    return groups;
}

std::vector<int> subfiles(std::span<const SpekPtr> list)
{
    std::vector<int> out;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->Text1.str().find("subfile") != std::string::npos)
            out.push_back(static_cast<int>(i));
    return out;
}

std::vector<std::vector<int>> subfileGroups(std::span<const SpekPtr> list)
{
    std::vector<int> remaining = subfiles(list);
    std::vector<std::vector<int>> groups;
    while (remaining.size() > 1) {
        const std::string key = list[std::size_t(remaining.front())]->DateiName;
        std::vector<int> group;
        for (std::size_t j = remaining.size(); j-- > 0;)
            if (list[std::size_t(remaining[j])]->DateiName == key) {
                group.push_back(remaining[j]);
                remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(j));
            }
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace ardeno
