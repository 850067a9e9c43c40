// What outlives a run besides the options: the recent files and folders, the custom colour
// palettes and the mixture-analysis settings, each in its group of the settings store.
//
// Every numbered value is read only while it is there: a count or size edited by hand never
// decides how much is allocated. Writing replaces the whole group, so values of entries
// that no longer exist do not come back at the next start.

#include "shell/MainWin.h"

#include "core/Errors.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Text.h"
#include "platform/OptionsStore.h"
#include "platform/SettingsStore.h"
#include "view/Palettes.h"

#include <string>

namespace ardeno {

using platform::ReadMixAnalysisSettings;
using platform::SettingsStore;
using platform::WriteMixAnalysisSettings;

namespace {

std::string numbered(std::string_view prefix, int i, std::string_view suffix = {})
{
    return std::string(prefix) + std::to_string(i) + std::string(suffix);
}

void syncReporting(SettingsStore& store)
{
    try {
        store.sync();
    } catch (const Error& e) {
        prompts().showError(e.what());
    }
}

} // namespace

void TMainWin::GetRegistryMRU()
{
    const SettingsStore store(SettingsStore::RecentGroup);
    if (!store.readable())
        return;
    // Entry 0 is the most recent and adding puts an entry on top: add from the last one.
    for (int i = MRUList.MaxItems - 1; i >= 0; --i)
        if (const auto folder = store.readText(numbered("filepath", i)); folder && !folder->empty())
            MRUList.AddPath(*folder);
    for (int i = MRUList.MaxItems - 1; i >= 0; --i)
        if (const auto file = store.readText(numbered("filename", i)); file && !file->empty())
            MRUList.Add(*file);
}

void TMainWin::SetRegistryMRU()
{
    SettingsStore store(SettingsStore::RecentGroup);
    store.clear();
    for (int i = 0; i < MRUList.Count(); ++i)
        store.writeText(numbered("filename", i), MRUList.GetString(i));
    for (int i = 0; i < MRUList.PathCount(); ++i)
        store.writeText(numbered("filepath", i), MRUList.GetPathString(i));
    syncReporting(store);
}

void TMainWin::GetRegistryCustomPalettes()
{
    const SettingsStore store(SettingsStore::PalettesGroup);
    const std::optional<int> count = store.readInt("Custom_Palettes_Count");
    if (!store.readable() || !count)
        return;
    std::vector<TCustomPalette>& list = customPalettes();
    // A palette whose name, size or a colour is missing or not of its kind ends the reading;
    // the palettes read before it stay.
    for (int i = 0; i < *count; ++i) {
        const std::optional<std::string> name = store.readText(numbered("CustomPalette", i, "_Name"));
        const std::optional<int> size = store.readInt(numbered("CustomPalette", i, "_Size"));
        if (!name || !size || *size < 0)
            return;
        TCustomPalette palette;
        palette.name = std::string(utf8Left(*name, 24));
        for (int j = 0; j < *size; ++j) {
            const std::optional<int> colour = store.readInt(numbered("CustomPalette", i, "_" + std::to_string(j)));
            if (!colour || *colour < 0 || *colour > 0xFFFFFF)
                return;
            palette.colors.push_back(static_cast<TColor>(*colour));
        }
        list.push_back(std::move(palette));
    }
}

void TMainWin::SetRegistryCustomPalettes()
{
    // The count is written also when it is 0, so that palettes the user deleted stay deleted.
    SettingsStore store(SettingsStore::PalettesGroup);
    store.clear();
    const std::vector<TCustomPalette>& list = customPalettes();
    store.writeInt("Custom_Palettes_Count", static_cast<int>(list.size()));
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const TCustomPalette& p = list[static_cast<std::size_t>(i)];
        store.writeText(numbered("CustomPalette", i, "_Name"), p.name);
        store.writeInt(numbered("CustomPalette", i, "_Size"), static_cast<int>(p.colors.size()));
        for (int j = 0; j < static_cast<int>(p.colors.size()); ++j)
            store.writeInt(numbered("CustomPalette", i, "_" + std::to_string(j)),
                           static_cast<int>(p.colors[static_cast<std::size_t>(j)] & 0xFFFFFF));
    }
    syncReporting(store);
}

void TMainWin::GetRegistryMixAnalysis() { ReadMixAnalysisSettings(mixAnalysis()); }

void TMainWin::SetRegistryMixAnalysis()
{
    try {
        WriteMixAnalysisSettings(mixAnalysis());
    } catch (const Error& e) {
        prompts().showError(e.what());
    }
}

} // namespace ardeno
