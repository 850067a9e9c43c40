/*
 * Lets the user pick one spectrum by its legend, asking only when the list holds more than one,
 * and turns an answer outside the list into -1.
 */
#include "formats/SpectrumChoice.h"

#include "core/Prompts.h"

#include <string>
#include <vector>

namespace ardeno {

int ChooseSpectrum(const SpekList& list)
{
    if (list.size() <= 1)
        return list.empty() ? -1 : 0;
    std::vector<std::string> legends;
    legends.reserve(list.size());
    for (const SpekPtr& s : list)
        legends.push_back(s->Text1.str());
    const int index = prompts().askChoice(std::string(ChooseSpectrumTitle), std::string(), legends, 0);
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? index : -1;
}

} // namespace ardeno
