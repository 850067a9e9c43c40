#include "core/Prompts.h"

#include <cstdio>

namespace ardeno {
namespace {
Prompts* installed = nullptr;
}

AxisTypeAnswer Prompts::askAxisTypes(const AxisTypeQuery& query)
{
    return AxisTypeAnswer{false, query.xIndex, query.yIndex, query.sameForAll};
}

FileDialogAnswer Prompts::askOpenFileNames(const FileDialogQuery& query)
{
    return FileDialogAnswer{{}, query.filterIndex};
}

FileDialogAnswer Prompts::askSaveFileName(const FileDialogQuery& query)
{
    return FileDialogAnswer{{}, query.filterIndex};
}

std::optional<FontChoice> Prompts::askFont(const FontChoice&)
{
    return std::nullopt;
}

int Prompts::askDataOption(const std::string& fileLabel, const std::vector<std::string>& orders)
{
    return askChoice(std::string(ChooseDataOptionTitle),
                     std::string(ChooseDataOptionFileLabel) + " " + fileLabel + "\n" +
                         std::string(ChooseDataOptionGroupCaption),
                     orders, 0);
}

void DefaultAnswerPrompts::showMessage(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
}

bool DefaultAnswerPrompts::askYesNo(const std::string&, bool defaultAnswer)
{
    return defaultAnswer;
}

int DefaultAnswerPrompts::askChoice(const std::string&, const std::string&, const std::vector<std::string>&,
                                    int defaultIndex)
{
    return defaultIndex;
}

std::optional<std::string> DefaultAnswerPrompts::askText(const std::string&, const std::string&,
                                                         const std::string& defaultText)
{
    return defaultText;
}

Prompts& prompts()
{
    static DefaultAnswerPrompts fallback;
    return installed ? *installed : fallback;
}

void setPrompts(Prompts* p)
{
    installed = p;
}

} // namespace ardeno
