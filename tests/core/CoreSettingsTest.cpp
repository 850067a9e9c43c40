/*
 * Checks the shared core settings, the optional features and the file filter of the open dialog.
 * The settings tests work on global state that initCoreSettings() sets up, so they call it first
 * and once more at the end, which leaves the default edition to whichever test runs next. The
 * filter tests go from the exact texts of the list to splitting its patterns and matching file
 * names.
 */
#include "core/CoreSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace ardeno;

TEST(CoreSettings, VersionNumbersAndStartValues)
{
    initCoreSettings();
    EXPECT_EQ(fileversion::SpectrumList, 88.0);
    EXPECT_EQ(fileversion::Database, 64.0);
    EXPECT_EQ(fileversion::Sequence, 112.0);
    EXPECT_EQ(fileversion::AcquisitionSettings, 148.0);
    EXPECT_EQ(SpeedOfLight, 299792.458);
    const CoreSettings& s = coreSettings();
    EXPECT_EQ(s.EditionVariant, 7);
    EXPECT_EQ(s.ProductNameText, "Ardeno");
    EXPECT_FALSE(s.ShortcutsEnabled);
    EXPECT_FALSE(s.MscReferenceLoaded);
    EXPECT_EQ(ownListExtension(), ".tqd");
    // The edition passed here decides the extension of own lists; the call without an argument
    // below goes back to the default.
    initCoreSettings(edition::Tamsorin);
    EXPECT_EQ(ownListExtension(), ".qel");
    initCoreSettings();
}

// Each feature option sets its own flags and no other; an unknown name sets nothing.
TEST(CoreSettings, FeatureOptionsSetTheirFlags)
{
    using Flag = bool CoreSettings::*;
    const std::vector<std::pair<std::string, std::vector<Flag>>> cases = {
        {"screening", {&CoreSettings::ScreeningAvailable}},
        {"rkv", {&CoreSettings::RkvSystem}},
        {"galvane", {&CoreSettings::GalvaneAvailable}},
        {"modbus", {&CoreSettings::ModbusAvailable}},
        {"mix", {&CoreSettings::MixAnalysisAvailable, &CoreSettings::PendrixAvailable}},
        {"laser", {&CoreSettings::OxxiusLaserAvailable}},
        {"no-such-option", {}},
    };
    // Every flag named in the cases, so that each case also checks the flags its option must leave
    // alone.
    const std::vector<Flag> all = {&CoreSettings::ScreeningAvailable, &CoreSettings::RkvSystem,
                                   &CoreSettings::GalvaneAvailable,   &CoreSettings::ModbusAvailable,
                                   &CoreSettings::MixAnalysisAvailable, &CoreSettings::PendrixAvailable,
                                   &CoreSettings::OxxiusLaserAvailable};
    // The unknown name is a case but no option: seven cases, six names.
    EXPECT_EQ(featureOptionNames().size(), cases.size() - 1);
    for (const auto& [name, flags] : cases) {
        initCoreSettings();
        // A copy, so enabling the option below cannot change the values compared against.
        CoreSettings before = coreSettings();
        EXPECT_EQ(enableFeatureOption(name), !flags.empty()) << name;
        for (Flag f : all) {
            const bool named = std::find(flags.begin(), flags.end(), f) != flags.end();
            // A flag must be on if the option names it and must otherwise keep its earlier value,
            // so a flag that starts switched on does not count as an error.
            EXPECT_EQ(coreSettings().*f, named || before.*f) << name;
        }
    }
    initCoreSettings();
}

TEST(OpenFilter, KeepsTheExactTextsAndOrder)
{
    const auto& f = openDialogFilter();
    ASSERT_GE(f.size(), 60u);
    EXPECT_EQ(f.front().description, "all spectral file types (*.*)");
    EXPECT_EQ(f[1].description, "Agilent Cary 630 FTIR Microlab ASCII files (*.asp)");
    EXPECT_EQ(f.back().description, "Yokogawa NR800  (*.sp2)");
    EXPECT_TRUE(openDialogFilterText().starts_with("all spectral file types (*.*)|*.ASC;*.SCN;"));
}

TEST(OpenFilter, PatternsSplitAtSeparatorsAndMatchWithoutCase)
{
    // A colon separates patterns too, and the blanks around a pattern are dropped.
    EXPECT_EQ(filterPatterns("*.SPA: *.SPG"), (std::vector<std::string>{"*.SPA", "*.SPG"}));
    EXPECT_EQ(filterPatterns(" *.SPK"), (std::vector<std::string>{"*.SPK"}));
    EXPECT_TRUE(wildcardMatchNoCase("*.ASC", "probe.asc"));
    // The second star may match nothing, which lets *.0* take a name ending in .0.
    EXPECT_TRUE(wildcardMatchNoCase("*.0*", "sample.0"));
    // A pattern has to cover the whole name: *.SP leaves the c of .spc unmatched.
    EXPECT_FALSE(wildcardMatchNoCase("*.SP", "file.spc"));
    EXPECT_TRUE(isSpectralFileName("Probe.Tqd"));
    EXPECT_TRUE(isSpectralFileName("x.sig")); // listed as ":*.SIG"
    EXPECT_TRUE(isSpectralFileName("a.procspec"));
    EXPECT_FALSE(isSpectralFileName("notes.doc"));
}
