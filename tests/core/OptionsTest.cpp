/*
 * Checks the table of stored options and the functions that fill and validate ProgramOptions. The
 * table tests pin names, order, kinds and guards; others take a spec from findOptionSpec and use
 * its get and set on an options object, or pass it to checkOptionRange. Startup values and reset
 * values both depend on the CoreSettings handed in, which coreFor builds for one edition. The
 * reset test runs setStartupOptions first, changes fields, and then tells apart those that
 * OptionsRestoreSettings keeps from those it sets.
 */
#include "core/CoreSettings.h"
#include "core/Options.h"
#include "core/Text.h"

#include <gtest/gtest.h>

#include <set>

using namespace ardeno;

namespace {

// Only the edition varies between calls. The folders are fixed and end in a slash, and the
// expected paths further down are built on them, so changing one here means changing those texts
// too.
CoreSettings coreFor(int edition)
{
    CoreSettings c;
    c.EditionVariant = edition;
    c.ProgramFolder = "/opt/ardeno/";
    c.DataFolder = "/home/u/Documents/Ardeno/";
    c.SettingsFolder = "/home/u/Documents/Ardeno/Settings/";
    return c;
}

} // namespace

TEST(Options, TheTableHoldsEveryStoredValueOnceInReadingOrder)
{
    // Size and positions are pinned together: an entry inserted in the middle shifts the later
    // indexes, and one added at the end changes the last name. Either change has to be repeated
    // here on purpose.
    const auto& specs = optionSpecs();
    ASSERT_EQ(specs.size(), 160u);
    EXPECT_EQ(specs.front().name, "AppStyle");
    EXPECT_EQ(specs[5].name, "UndoSteps");
    EXPECT_EQ(specs[34].name, "Plot_LayOut_CustBoundXStart");
    EXPECT_EQ(specs[158].name, "Acquire_ASEQ_Settings");
    EXPECT_EQ(specs.back().name, "Acquire_AutoConnect");
    // Names must differ even without regard to case: the store's keys are compared exactly,
    // but a hand-edited file or another platform may not.
    std::set<std::string> upper;
    for (const OptionSpec& s : specs) {
        EXPECT_TRUE(upper.insert(asciiUpper(s.name)).second) << s.name;
        // An empty guard means the option has none. A guard must name an entry of the table, which
        // may be the option itself.
        if (!s.guard.empty()) {
            EXPECT_NE(findOptionSpec(s.guard), nullptr) << s.name << " guarded by " << s.guard;
        }
    }
    // The mixed spellings are kept as they are.
    EXPECT_NE(findOptionSpec("Plot_LayOut_CustomAxisTitles"), nullptr);
    // Lookup is exact in case: this name is found with "Layout", its neighbour above only with
    // "LayOut".
    EXPECT_NE(findOptionSpec("Plot_Layout_ShowYTitle"), nullptr);
    EXPECT_EQ(findOptionSpec("Plot_Layout_CustomAxisTitles"), nullptr);
    EXPECT_EQ(findOptionSpec("MixtureAnalysisPureComponents"), nullptr);
}

TEST(Options, KindsAndGuardsFollowTheTables)
{
    // The rows cover the three forms of guard: the option's own name, none, and another option's
    // name, as with UndoSteps, which hangs on UseUndo. The kind is that of the stored value, which
    // can differ from the field's type: Process_Peakfind_threshold is stored as an integer but
    // held as a double.
    struct Row {
        std::string_view name;
        OptionKind kind;
        std::string_view guard;
    } rows[] = {
        {"AppStyle", OptionKind::Integer, "AppStyle"},
        {"AppColor", OptionKind::Integer, ""},
        {"UndoSteps", OptionKind::Integer, "UseUndo"},
        {"Spektrenordner", OptionKind::Text, ""},
        {"UnknownYAxesType", OptionKind::Integer, "UnknownXAxesType"},
        {"Plot_LayOut_CustomBoundaries", OptionKind::Boolean, "Plot_LayOut_CustomBoundaries"},
        {"Plot_LayOut_CustBoundYEnd", OptionKind::Double, "Plot_LayOut_CustomBoundaries"},
        {"Plot_Peaklabels_Threshold", OptionKind::Double, "Plot_Peaklabels_Threshold"},
        {"Process_NormalizeValue_KeepLegend", OptionKind::Boolean, "Process_NormalizeValue_ValueAt"},
        {"Process_Raman_LaserWavelength", OptionKind::Double, "Process_Raman_RamanStart"},
        {"Process_Calibrate_coeffD", OptionKind::Double, "Process_Calibrate_Jacobian"},
        {"Process_Calibrate_coeffE", OptionKind::Double, "Process_Calibrate_coeffE"},
        {"Process_Peakfind_threshold", OptionKind::Integer, ""},
        {"Process_Resample_NewStepwidth", OptionKind::Double, "Process_Resample_NewStepwidth"},
        {"Process_Schichtdicke_XAnf", OptionKind::Integer, ""},
        {"Process_RemoveScatter_BandWidth", OptionKind::Double, ""},
        {"Identify_CompanyAddress", OptionKind::Text, "Identify_CompanyAddress"},
        {"Acquire_AutoConnect", OptionKind::Boolean, "Acquire_AutoConnect"},
    };
    for (const Row& r : rows) {
        const OptionSpec* s = findOptionSpec(r.name);
        // Fatal, because the pointer is dereferenced in the next lines.
        ASSERT_NE(s, nullptr) << r.name;
        EXPECT_EQ(s->kind, r.kind) << r.name;
        EXPECT_EQ(s->guard, r.guard) << r.name;
    }
}

TEST(Options, StartupValuesDependOnTheEdition)
{
    ProgramOptions o;
    o.File_FilenameAsLegendtext = true; // only the unit initialisation sets it
    // Different from the expected 10, so the check below proves that the value was overwritten.
    o.UndoSteps = 3;
    setStartupOptions(o, coreFor(edition::Brimwell));
    EXPECT_TRUE(o.File_FilenameAsLegendtext);
    EXPECT_EQ(o.UndoSteps, 10);
    EXPECT_EQ(o.AppStyle, 11);
    // One byte per colour component, lowest first: 219, 125 and 21 make 0x157DDB.
    EXPECT_EQ(o.AppColor, 219 + 125 * 256 + 21 * 65536);
    // The data folder with "Data" appended and no closing slash; the three other spectrum folders
    // start out equal to it.
    EXPECT_EQ(o.Speicherordner, "/home/u/Documents/Ardeno/Data");
    EXPECT_EQ(o.Spektrenordner, o.Speicherordner);
    EXPECT_EQ(o.KorrSpekOrdner, o.Speicherordner);
    EXPECT_EQ(o.LampSpekOrdner, o.Speicherordner);
    EXPECT_EQ(o.Plot_Layout_ColorPalette, -1);
    EXPECT_EQ(o.UnknownXAxesType, 1);
    EXPECT_EQ(o.UnknownYAxesType, 2);
    EXPECT_EQ(o.Process_Resample_NewStart, 300);
    EXPECT_EQ(o.Process_Resample_NewEnd, 900);
    EXPECT_FALSE(o.Process_Raman_FullRangeCutoff);
    EXPECT_EQ(o.IdentifySettings.name, "Your Name");
    EXPECT_EQ(o.IdentifySettings.address, "Your-Street XX\r\nXXXX Yourtown\r\nYourCountry\r\nwww.yourcompany.com");
    EXPECT_EQ(o.IdentifySettings.logofilename, "/opt/ardeno/yourlogo.png");
    EXPECT_EQ(o.RemoveScatterSettings.Ramanshift, 3378);
    EXPECT_EQ(o.RemoveScatterSettings.solvent, "Water");
    EXPECT_EQ(o.Plot_FlipThrough_Threshold, 200);
    EXPECT_TRUE(o.Plot_FlipThrough_Automatic);

    // The same object is filled again, so every value checked here must replace what the previous
    // edition left. The resampling axes take the same numbers as the axes for unknown files, 5 and
    // 9, and the range becomes -500 to 2000 instead of 300 to 900.
    setStartupOptions(o, coreFor(edition::Kwp));
    EXPECT_EQ(o.UnknownXAxesType, 5);
    EXPECT_EQ(o.UnknownYAxesType, 9);
    EXPECT_EQ(o.Process_Resample_NewXAxis, 5);
    EXPECT_EQ(o.Process_Resample_NewYAxis, 9);
    EXPECT_EQ(o.Process_Resample_NewStart, -500);
    EXPECT_EQ(o.Process_Resample_NewEnd, 2000);
    EXPECT_TRUE(o.Process_Raman_FullRangeCutoff);

    setStartupOptions(o, coreFor(edition::Tamsorin));
    EXPECT_EQ(o.IdentifySettings.name, "QEL Ltd.");
    EXPECT_EQ(o.IdentifySettings.logofilename, "/opt/ardeno/qel_logo.png");
}

TEST(Options, ResetSetsFactoryValuesAndKeepsTheKeptOnes)
{
    // Two editions are run because the resampling range and the axis type after a reset still
    // depend on the edition.
    for (int edition : {edition::Brimwell, edition::Kwp}) {
        CoreSettings core = coreFor(edition);
        ProgramOptions o;
        // Startup values are the starting point because some differ from the reset values: the
        // palette goes from -1 to 0 and the flip-through threshold from 200 to 50. Those fields
        // need no change of their own before the reset.
        setStartupOptions(o, core);
        // Values Reset keeps.
        o.AppStyle = 14;
        // Differs from the startup colour, so a reset that touched it would be noticed.
        o.AppColor = 0x123456;
        o.General_FontScaling = true;
        o.KorrSpekFilename = "/x/korr.tqd";
        o.File_MRUCount = 20;
        o.File_FilenameAsLegendtext = true;
        o.Process_Calibrate_coeffE = 1.5;
        o.IdentifySettings.NormalizeResultSpectraPlot = true;
        o.IdentifySettings.Tabtype = 2;
        o.PlotLayout.GridType = 1;
        o.Acquire_ASEQ_Settings = "a.tqas";
        // Values Reset sets.
        o.UndoSteps = 77;
        // Differs from the expected 10, so a reset that skipped this field would be noticed.
        o.Process_Smooth_SavitskySize = 31;
        o.AllViewsY = true;
        o.Acquire_AutoConnect = true;
        o.PlotLayout.LegendeFontName = "Arial";

        OptionsRestoreSettings(o, core);
        EXPECT_EQ(o.AppStyle, 14);
        EXPECT_EQ(o.AppColor, 0x123456);
        EXPECT_TRUE(o.General_FontScaling);
        EXPECT_EQ(o.KorrSpekFilename, "/x/korr.tqd");
        EXPECT_EQ(o.File_MRUCount, 20);
        EXPECT_TRUE(o.File_FilenameAsLegendtext);
        EXPECT_EQ(o.Process_Calibrate_coeffE, 1.5);
        EXPECT_TRUE(o.IdentifySettings.NormalizeResultSpectraPlot);
        EXPECT_EQ(o.IdentifySettings.Tabtype, 2);
        EXPECT_EQ(o.PlotLayout.GridType, 1);
        EXPECT_EQ(o.Acquire_ASEQ_Settings, "a.tqas");

        EXPECT_EQ(o.UndoSteps, 10);
        EXPECT_EQ(o.Process_Smooth_SavitskySize, 10);
        EXPECT_FALSE(o.AllViewsY);
        EXPECT_FALSE(o.Acquire_AutoConnect);
        EXPECT_EQ(o.PlotLayout.LegendeFontName, "Verdana");
        EXPECT_EQ(o.Plot_Layout_ColorPalette, 0);
        EXPECT_EQ(o.Plot_FlipThrough_Threshold, 50);
        EXPECT_FALSE(o.Plot_FlipThrough_Automatic);
        EXPECT_FALSE(o.Process_Baseline_treatall);
        EXPECT_FALSE(o.Process_Baseline_indivBaseline);
        EXPECT_EQ(o.Process_Baseline_BaselineType, 0);
        EXPECT_EQ(o.Process_Smooth_SmoothType, 0);
        // Not the read-only program folder: the user's data folder.
        EXPECT_EQ(o.Spektrenordner, "/home/u/Documents/Ardeno/Data");
        EXPECT_EQ(o.Speicherordner, "/home/u/Documents/Ardeno/Data");
        // The core settings are passed to the reset as well, and their settings folder has to come
        // through unchanged.
        EXPECT_EQ(core.SettingsFolder, "/home/u/Documents/Ardeno/Settings/");
        EXPECT_EQ(o.IdentifySettings.name, "Brennix, Inc.");
        EXPECT_EQ(o.IdentifySettings.logofilename, "");
        // The loop variable does not hide the namespace of the same name, because a name before ::
        // is looked up only among namespaces and types.
        const bool kwp = edition == edition::Kwp;
        EXPECT_EQ(o.Process_Resample_NewStart, kwp ? -500 : 300);
        EXPECT_EQ(o.Process_Resample_NewEnd, kwp ? 2000 : 900);
        EXPECT_EQ(o.UnknownXAxesType, kwp ? 5 : 1);
    }
}

TEST(Options, CustomBoundariesIsOneStoredFlagForTwo)
{
    const OptionSpec& s = *findOptionSpec("Plot_LayOut_CustomBoundaries");
    ProgramOptions o;
    o.AllViewsY = true;
    // Only AllViewsY changes between the two reads, so the stored flag must follow it. Writing is
    // wider: set puts the value into both AllViewsX and AllViewsY.
    EXPECT_EQ(std::get<bool>(s.get(o)), true);
    o.AllViewsY = false;
    EXPECT_EQ(std::get<bool>(s.get(o)), false);
    s.set(o, true);
    EXPECT_TRUE(o.AllViewsX && o.AllViewsY);
}

TEST(Options, PeakfindThresholdIsStoredRoundedHalfToEven)
{
    const OptionSpec& s = *findOptionSpec("Process_Peakfind_threshold");
    ProgramOptions o;
    // Ties go to the even neighbour: 7.5 gives 8 but 6.5 gives 6 and 0.5 gives 0, where rounding
    // half up would give 7 and 1. The first pair fixes the type for the braced ones after it.
    for (auto [held, stored] : {std::pair{7.5, 8}, {6.5, 6}, {5.4, 5}, {0.5, 0}}) {
        o.Process_Peakfind_threshold = held;
        EXPECT_EQ(std::get<int>(s.get(o)), stored) << held;
    }
    // The setter takes the stored integer and the field holds it as a double, so a fraction does
    // not survive storing and loading: 7.5 comes back as 8.
    s.set(o, 8);
    EXPECT_EQ(o.Process_Peakfind_threshold, 8.0);
}

TEST(Options, RangeCheckClampsKeepsOrFallsBack)
{
    // There are three outcomes. A value outside its limits may be moved to the nearest one, as
    // 1000 undo steps become 100; it may be replaced, as AppStyle 20 becomes 11; or it is refused,
    // as smooth type 4 is. For refused rows, expected is a filler. NaN and infinity are refused,
    // while -1e300 passes because it is finite.
    struct Row {
        const char* name;
        OptionValue stored;
        bool accepted;
        OptionValue expected;
    } rows[] = {
        {"UndoSteps", 0, true, 1},
        {"UndoSteps", 100, true, 100},
        {"UndoSteps", 1000, true, 100},
        {"Process_Smooth_MovAveSize", 1, true, 2},
        {"Process_Smooth_SavitskySize", -5, true, 2},
        {"Process_Smooth_SavitskyOrder", 9, true, 5},
        {"File_MRUCount", 0, true, 1},
        {"Plot_Peaklabels_Threshold", 0.2, true, 1.0},
        {"Plot_Peaklabels_PosTolerance", 0.5, true, 0.05},
        {"Process_Peakfind_threshold", 250, true, 100},
        {"AppStyle", 19, true, 19},
        {"AppStyle", 20, true, 11},
        {"AppStyle", -1, true, 11},
        {"Process_Smooth_SmoothType", 4, false, 0},
        {"Identify_PageFormat", 9, false, 0},
        {"UnknownXAxesType", 0, false, 0},
        {"UnknownYAxesType", 13, true, 13},
        {"Plot_Layout_ColorPalette", -1, true, -1},
        {"Plot_Layout_ColorPalette", 16, false, 0},
        {"Process_Raman_LaserWavelength", std::numeric_limits<double>::quiet_NaN(), false, 0.0},
        {"Process_Cutoff_XAnf", std::numeric_limits<double>::infinity(), false, 0.0},
        {"Process_Cutoff_XAnf", -1e300, true, -1e300},
        {"Plot_Layout_LegendeFont", std::string("Arial"), true, std::string("Arial")},
    };
    for (Row& r : rows) {
        const OptionSpec* s = findOptionSpec(r.name);
        ASSERT_NE(s, nullptr) << r.name;
        bool clamped = false;
        // The check changes its argument in place, so it works on a copy and the stored value
        // remains for comparison.
        OptionValue v = r.stored;
        EXPECT_EQ(checkOptionRange(*s, v, clamped), r.accepted) << r.name;
        if (r.accepted) {
            EXPECT_EQ(v, r.expected) << r.name;
            // The flag must be set exactly when the value changed, which includes replacement by a
            // default. The NaN row never gets here; as NaN is unequal to itself, it would look
            // changed.
            EXPECT_EQ(clamped, v != r.stored) << r.name;
        }
    }
}
