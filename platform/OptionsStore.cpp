/*
 * Moves options between ProgramOptions and the settings store, driven by the table from
 * optionSpecs: a spec gives the stored name, the kind, an optional guard name and access to the
 * field. Reading takes a stored value only if its guard is present and checkOptionRange accepts
 * it; a refused value leaves the field as it was. Writing goes through the same table. The mixture
 * analysis settings bypass the table and use fixed names in the same group.
 */
#include "platform/OptionsStore.h"

#include "platform/SettingsStore.h"

#include "core/FileIO.h"

#include <QDebug>

namespace ardeno::platform {

namespace {

std::optional<OptionValue> readValue(const SettingsStore& store, const OptionSpec& spec)
{
    switch (spec.kind) {
    case OptionKind::Boolean:
        if (auto v = store.readBool(spec.name))
            return OptionValue(*v);
        break;
    case OptionKind::Integer:
        if (auto v = store.readInt(spec.name))
            return OptionValue(*v);
        break;
    case OptionKind::Double:
        if (auto v = store.readDouble(spec.name))
            return OptionValue(*v);
        break;
    case OptionKind::Text:
        if (auto v = store.readText(spec.name))
            return OptionValue(std::move(*v));
        break;
    }
    return std::nullopt;
}

// The type held by value must match spec.kind: std::get throws std::bad_variant_access otherwise,
// which would end a save before the remaining options are written.
void writeValue(SettingsStore& store, const OptionSpec& spec, const OptionValue& value)
{
    switch (spec.kind) {
    case OptionKind::Boolean:
        store.writeBool(spec.name, std::get<bool>(value));
        break;
    case OptionKind::Integer:
        store.writeInt(spec.name, std::get<int>(value));
        break;
    case OptionKind::Double:
        store.writeDouble(spec.name, std::get<double>(value));
        break;
    case OptionKind::Text:
        store.writeText(spec.name, std::get<std::string>(value));
        break;
    }
}


} // namespace

// Reads just the two appearance options, by the same guard and range rules as RegistryGetOptions,
// but without logging or reporting what it skips. With an unreadable store or no group, o stays
// untouched.
void RegistryGetAppStyle(SettingsStore& store, ProgramOptions& o)
{
    if (!store.readable() || !store.groupExists())
        return;
    for (const std::string_view name : {std::string_view("AppStyle"), std::string_view("AppColor")}) {
        const OptionSpec* spec = findOptionSpec(name);
        if (!spec || (!spec->guard.empty() && !store.contains(spec->guard)) || !store.contains(spec->name))
            continue;
        std::optional<OptionValue> value = readValue(store, *spec);
        bool clamped = false;
        if (value && checkOptionRange(*spec, *value, clamped))
            spec->set(o, *value);
    }
}

void RegistryGetAppStyle(ProgramOptions& o)
{
    SettingsStore store(SettingsStore::OptionsGroup);
    RegistryGetAppStyle(store, o);
}

OptionsReadResult RegistryGetOptions(SettingsStore& store, ProgramOptions& o)
{
    OptionsReadResult result;
    if (!store.readable()) {
        qWarning().noquote() << "Settings file could not be read, options keep their defaults:" << store.filePath();
        return result;
    }
    if (!store.groupExists())
        return result; // first start: the start-up defaults stay
    // Tells only that the group exists; it stays true even if every stored value is refused below.
    result.found = true;

    for (const OptionSpec& spec : optionSpecs()) {
        if (!spec.guard.empty() && !store.contains(spec.guard))
            continue;
        // Absence is tested before reading so that a missing entry is not listed as ignored; that
        // list is for entries that exist but cannot be used.
        if (!store.contains(spec.name)) {
            // An unguarded text that is missing reads as empty; other kinds keep their value.
            if (spec.kind == OptionKind::Text && spec.guard.empty())
                spec.set(o, std::string());
            continue;
        }
        std::optional<OptionValue> value = readValue(store, spec);
        bool clamped = false;
        if (!value || !checkOptionRange(spec, *value, clamped)) {
            result.ignored.emplace_back(spec.name);
            continue;
        }
        // A value moved into its range is still used; its name is only noted for the report.
        if (clamped)
            result.clamped.emplace_back(spec.name);

        // A file that is gone leaves the field as it was and its found flag false, without an
        // entry in the ignored list.
        if (spec.name == "KorrSpekFilename" || spec.name == "LampSpekFilename") {
            // Taken only when the file still exists.
            if (!fileExists(std::get<std::string>(*value)))
                continue;
            (spec.name == "KorrSpekFilename" ? result.korrSpekFileFound : result.lampSpekFileFound) = true;
        }
        if (spec.name == "AppStyle")
            result.appStyleRead = true;
        if (spec.name == "AppColor")
            result.appColorRead = true;
        spec.set(o, *value);
    }
    for (const std::string& name : result.clamped)
        qWarning().noquote() << "Stored option out of range, moved into it:" << QString::fromStdString(name);
    for (const std::string& name : result.ignored)
        qWarning().noquote() << "Stored option not usable, default kept:" << QString::fromStdString(name);
    return result;
}

OptionsReadResult RegistryGetOptions()
{
    SettingsStore store(SettingsStore::OptionsGroup);
    return RegistryGetOptions(store, options());
}

void RegistrySetOptions(SettingsStore& store, const ProgramOptions& o, const ViewLayoutValues* view)
{
    // The view's layout goes into a copy, so saving does not change the options in use. Only the
    // fields named here come from the view; any other layout field is saved from o until it is
    // added to this list.
    ProgramOptions written = o;
    if (view) {
        TPlotLayout& p = written.PlotLayout;
        const TPlotLayout& v = view->layout;
        p.LegendShow = v.LegendShow;
        p.LegendFloat = v.LegendFloat;
        p.LegendTransparent = v.LegendTransparent;
        p.ShowXTitle = v.ShowXTitle;
        p.ShowYtitle = v.ShowYtitle;
        p.ShowGrid = v.ShowGrid;
        p.ChartColor = v.ChartColor;
        p.AxesFontName = v.AxesFontName;
        p.AxesFontSize = v.AxesFontSize;
        p.LegendeFontName = v.LegendeFontName;
        p.LegendeFontSize = v.LegendeFontSize;
        p.DefaultLineWidth = v.DefaultLineWidth;
        p.CustomAxesTitles = v.CustomAxesTitles;
        p.CustomXAxisText = v.CustomXAxisText;
        p.CustomYAxisText = v.CustomYAxisText;
        written.Plot_Layout_ColorPalette = view->DefaultPalette;
    }
    // Guards play no part in writing: every option of the table is stored, also one whose guard
    // the store lacks.
    for (const OptionSpec& spec : optionSpecs())
        writeValue(store, spec, spec.get(written));
    store.sync();
}

void RegistrySetOptions(const ViewLayoutValues* view)
{
    SettingsStore store(SettingsStore::OptionsGroup);
    RegistrySetOptions(store, options(), view);
}

// Each entry stands alone: a missing one leaves that field of m as the caller set it, so m needs
// its defaults beforehand.
void ReadMixAnalysisSettings(TMixAnalysis& m)
{
    const SettingsStore store(SettingsStore::OptionsGroup);
    if (const auto v = store.readText("MixtureAnalysisPureComponents"))
        m.PureComponents = *v;
    if (const auto v = store.readInt("MixtureAnalysisRegressionMethod"))
        m.regressionmethod = *v;
    if (const auto v = store.readInt("MixtureAnalysisPercentageType"))
        m.PercentageType = *v;
}

// Names and group must match those in ReadMixAnalysisSettings, or the saved values are not found
// again.
void WriteMixAnalysisSettings(const TMixAnalysis& m)
{
    SettingsStore store(SettingsStore::OptionsGroup);
    store.writeText("MixtureAnalysisPureComponents", m.PureComponents);
    store.writeInt("MixtureAnalysisRegressionMethod", m.regressionmethod);
    store.writeInt("MixtureAnalysisPercentageType", m.PercentageType);
    store.sync();
}

} // namespace ardeno::platform
