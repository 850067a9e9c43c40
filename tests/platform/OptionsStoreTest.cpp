/*
 * Writes program options to a settings file in a temporary root and reads them back, or puts a
 * hand-written file there and checks what the reader makes of it. Most checks start from fresh
 * startup options, so a value that was not read shows as unchanged. Tests that walk the table of
 * option specs cover a new option without being edited, while the others pin single rules for
 * guards, ranges and failures. The root has to be set up before a store is opened on it.
 */
#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/Options.h"
#include "platform/OptionsStore.h"
#include "platform/SettingsStore.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace ardeno;
using platform::SettingsStore;

namespace {

// Returns a new copy at each call, so a test can change one and still compare with untouched
// startup values.
ProgramOptions startupOptions()
{
    ProgramOptions o;
    setStartupOptions(o, coreSettings());
    return o;
}

// Creates the folder first, since a fresh settings root need not contain it. A failed ASSERT
// leaves only this helper and the calling test runs on, though it is marked as failed.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// A value of the option's kind, inside its range, that differs from `start`.
OptionValue otherValue(const OptionSpec& spec, const OptionValue& start, int index)
{
    switch (spec.kind) {
    case OptionKind::Boolean:
        return !std::get<bool>(start);
    case OptionKind::Text:
        // The index and the name make the text unique, so two mixed-up keys would show. The
        // non-ASCII letters and the line break test the escaping in the file.
        return "value " + std::to_string(index) + " of " + std::string(spec.name) + " µ\r\nä";
    case OptionKind::Integer: {
        const int s = std::get<int>(start);
        // Without a range the added offset alone makes the value differ from the start.
        if (spec.range == OutOfRange::None)
            return s + 1000 + index;
        // Takes the first of maximum, minimum and middle that differs from the start. A range of 1
        // to 200 starting at 200 would give 1. The start itself comes back only if the three agree
        // with it.
        for (double candidate : {spec.max, spec.min, std::floor((spec.min + spec.max) / 2)})
            if (static_cast<int>(candidate) != s)
                return static_cast<int>(candidate);
        return s;
    }
    case OptionKind::Double: {
        const double s = std::get<double>(start);
        // Thirds have no short decimal form, so the value survives only if it is written with full
        // precision.
        if (spec.range == OutOfRange::None)
            return s + 0.1 + index / 3.0;
        // One third into the range; if the start happens to lie there, the maximum is taken.
        const double mid = spec.min + (spec.max - spec.min) / 3.0;
        return mid != s ? mid : spec.max;
    }
    }
    return start;
}

std::string describe(const OptionValue& v)
{
    // For failure messages only. to_string gives doubles six decimals, so two values that differ
    // can look the same.
    return std::visit([](const auto& x) {
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>)
            return x;
        else
            return std::to_string(x);
    }, v);
}

} // namespace

TEST(OptionsStore, AFirstStartKeepsEveryStartupValue)
{
    test::ScopedSettingsRoot root;
    SettingsStore store(SettingsStore::OptionsGroup);
    ProgramOptions o = startupOptions();
    // The new root holds no settings, so found stays false and the loop below shows that the
    // options were left as they were.
    const auto result = platform::RegistryGetOptions(store, o);
    EXPECT_FALSE(result.found);
    EXPECT_FALSE(result.appStyleRead);
    const ProgramOptions fresh = startupOptions();
    for (const OptionSpec& spec : optionSpecs())
        EXPECT_EQ(spec.get(o), spec.get(fresh)) << spec.name;
    EXPECT_EQ(o.Plot_Layout_ColorPalette, -1);
}

TEST(OptionsStore, EveryOptionSurvivesWriteAndNextStart)
{
    test::ScopedSettingsRoot root;
    // The correction files must exist to be taken on reading.
    const QString korr = root.folder() + "/korr µ.tqd", lamp = root.folder() + "/lamp.tqd";
    writeFile(korr, "x");
    writeFile(lamp, "x");

    ProgramOptions written = startupOptions();
    int index = 0;
    // Changes each option in the table; the index grows with it and keeps the unbounded values
    // apart.
    for (const OptionSpec& spec : optionSpecs())
        spec.set(written, otherValue(spec, spec.get(written), index++));
    // The generated texts name no existing file and would be refused on reading, so real files
    // take their place.
    written.KorrSpekFilename = korr.toStdString();
    written.LampSpekFilename = lamp.toStdString();
    // Each pass writes with one decimal separator and reads with the other, so a number stored in
    // the user's own notation would come back wrong.
    for (const char separator : {',', '.'}) {
        {
            // The inner block ends the writing store and its separator before the reading side
            // starts, as at a real restart.
            test::ScopedSeparators writingSeparator(separator);
            SettingsStore store(SettingsStore::OptionsGroup);
            platform::RegistrySetOptions(store, written);
        }
        test::ScopedSeparators readingSeparator(separator == ',' ? '.' : ',');
        SettingsStore store(SettingsStore::OptionsGroup);
        ProgramOptions read = startupOptions();
        const auto result = platform::RegistryGetOptions(store, read);
        EXPECT_TRUE(result.found);
        EXPECT_TRUE(result.appStyleRead);
        EXPECT_TRUE(result.korrSpekFileFound);
        EXPECT_TRUE(result.lampSpekFileFound);
        // The generated values stay inside their ranges, so a name in either list would mean that
        // the reader disagrees with the table.
        EXPECT_TRUE(result.clamped.empty());
        EXPECT_TRUE(result.ignored.empty());
        // Checks the test itself: an option still at its startup value would pass the comparison
        // even if it had not been stored.
        const ProgramOptions start = startupOptions();
        for (const OptionSpec& spec : optionSpecs()) {
            EXPECT_EQ(spec.get(read), spec.get(written)) << spec.name << " = " << describe(spec.get(read));
            EXPECT_NE(spec.get(read), spec.get(start)) << spec.name << " was not changed by the test";
        }
    }
}

TEST(OptionsStore, WritesExactlyTheStoredNamesAndLeavesTheMixtureValues)
{
    test::ScopedSettingsRoot root;
    {
        SettingsStore store(SettingsStore::OptionsGroup);
        // This value is not in the option table, so writing the options must neither remove nor
        // change it.
        store.writeInt("MixtureAnalysisRegressionMethod", 2);
        platform::RegistrySetOptions(store, startupOptions());
    }
    SettingsStore store(SettingsStore::OptionsGroup);
    std::vector<std::string> expected;
    for (const OptionSpec& spec : optionSpecs())
        expected.emplace_back(spec.name);
    expected.emplace_back("MixtureAnalysisRegressionMethod");
    // Sorted to match the order in which the store gives its names.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(store.names(), expected);
    EXPECT_EQ(store.readInt("MixtureAnalysisRegressionMethod"), 2);

    // Reads the raw text, because a round trip through the store would not notice a renamed key or
    // another notation. LayOut and Layout both occur in the stored names and have to stay as they
    // are.
    QFile f(root.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    EXPECT_TRUE(file.contains("[Options]"));
    EXPECT_TRUE(file.contains("\nPlot_LayOut_CustomAxisTitles=false"));
    EXPECT_TRUE(file.contains("\nPlot_Layout_ShowYTitle=true"));
    EXPECT_TRUE(file.contains("\nProcess_Schichtdicke_brechindex=1.4914"));
    EXPECT_TRUE(file.contains("\nUndoSteps=10"));
}

TEST(OptionsStore, GuardsDecideWhatIsRead)
{
    // Some options are read only if another key, their guard, is in the file. Each case leaves out
    // a guard or a member and states what must then hold.
    struct Case {
        const char* what;
        QByteArray file;
        std::function<void(const ProgramOptions&, const platform::OptionsReadResult&)> check;
    } cases[] = {
        {"UndoSteps without UseUndo", "[Options]\nUndoSteps=50\nStartMaximised=true\n",
         [](const ProgramOptions& o, const auto& r) {
             // UseUndo is missing, so the stored 50 is skipped and the startup value 10 stays.
             // StartMaximised, in the same file, is still read.
             EXPECT_EQ(o.UndoSteps, 10);
             EXPECT_TRUE(o.UseUndo);
             EXPECT_TRUE(o.StartMaximised);
             EXPECT_FALSE(r.appStyleRead);
             EXPECT_EQ(o.AppStyle, 11);
         }},
        {"UseUndo and UndoSteps", "[Options]\nUseUndo=false\nUndoSteps=50\n",
         [](const ProgramOptions& o, const auto&) {
             EXPECT_FALSE(o.UseUndo);
             EXPECT_EQ(o.UndoSteps, 50);
         }},
        {"calibration group without its first value", "[Options]\nProcess_Calibrate_coeffA=2\nProcess_Calibrate_coeffE=3\n",
         [](const ProgramOptions& o, const auto&) {
             // The group's first value is missing, so the stored 2 is ignored and coefficient A
             // stays at 0.
             EXPECT_EQ(o.Process_Calibrate_coeffA, 0);
             EXPECT_EQ(o.Process_Calibrate_coeffE, 3); // its own guard
         }},
        {"y axis code guarded by the x axis code", "[Options]\nUnknownYAxesType=9\n",
         [](const ProgramOptions& o, const auto&) { EXPECT_EQ(o.UnknownYAxesType, 2); }},
        {"custom boundaries into both flags", "[Options]\nPlot_LayOut_CustomBoundaries=true\nPlot_LayOut_CustBoundXEnd=900.5\n",
         [](const ProgramOptions& o, const auto&) {
             // One stored flag sets both the x and the y option.
             EXPECT_TRUE(o.AllViewsX);
             EXPECT_TRUE(o.AllViewsY);
             EXPECT_EQ(o.Plot_LayOut_CustBoundXEnd, 900.5);
             EXPECT_EQ(o.Plot_LayOut_CustBoundXStart, 0); // missing member keeps its value
         }},
        {"missing unguarded text reads as empty, other kinds stay", "[Options]\nAppStyle=12\n",
         [](const ProgramOptions& o, const auto& r) {
             EXPECT_TRUE(r.appStyleRead);
             EXPECT_EQ(o.AppStyle, 12);
             // Text without a guard is emptied when its key is missing, whereas the numbers below
             // keep their startup values.
             EXPECT_EQ(o.Spektrenordner, "");
             EXPECT_EQ(o.PlotLayout.LegendeFontName, "");
             EXPECT_EQ(o.KorrSpekFilename, "");
             EXPECT_EQ(o.IdentifySettings.name, "Your Name"); // own guard
             EXPECT_EQ(o.UndoSteps, 10);
             EXPECT_EQ(o.Process_Smooth_SavitskySize, 10);
         }},
        {"peak-finding threshold read as a whole number", "[Options]\nProcess_Peakfind_threshold=8\n",
         [](const ProgramOptions& o, const auto&) { EXPECT_EQ(o.Process_Peakfind_threshold, 8.0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new root for each case keeps one case's file from reaching the next.
        test::ScopedSettingsRoot root;
        writeFile(root.filePath(), c.file);
        SettingsStore store(SettingsStore::OptionsGroup);
        ProgramOptions o = startupOptions();
        const auto r = platform::RegistryGetOptions(store, o);
        EXPECT_TRUE(r.found);
        c.check(o, r);
    }
}

TEST(OptionsStore, HandEditedValuesOutOfRangeAreClampedOrIgnored)
{
    test::ScopedSettingsRoot root;
    // Mixes values outside their range with text that is no number, nan and inf. The reader either
    // corrects such a value and lists it as clamped, or keeps the earlier one and lists it as
    // ignored.
    writeFile(root.filePath(), "[Options]\n"
                               "UseUndo=true\n"
                               "UndoSteps=0\n"
                               "Process_Smooth_MovAveSize=1\n"
                               "Process_Smooth_SavitskySize=100000\n"
                               "Process_Smooth_SavitskyOrder=abc\n"
                               "Process_Smooth_SmoothType=7\n"
                               "Process_Spike_MaxWidth=1\n"
                               "File_MRUCount=-3\n"
                               "AppStyle=42\n"
                               "Identify_PageFormat=12\n"
                               "Identify_CharNumbers=0\n"
                               "Plot_Peaklabels_Threshold=nan\n"
                               "Process_Raman_RamanStart=150\n"
                               "Process_Raman_LaserWavelength=\"532,5\"\n"
                               "Process_Cutoff_XAnf=inf\n"
                               "Plot_Layout_AchsenFontSize=2147483647\n"
                               "Plot_Layout_LegendeFontSize=0\n"
                               "Plot_Layout_BackgroundColor=16777216\n"
                               "AppColor=-16777201\n");
    SettingsStore store(SettingsStore::OptionsGroup);
    ProgramOptions o = startupOptions();
    const auto r = platform::RegistryGetOptions(store, o);
    // Limits that hold here: 0 undo steps become 1, and a window of 100000 becomes 200.
    EXPECT_EQ(o.UndoSteps, 1);
    EXPECT_EQ(o.Process_Smooth_MovAveSize, 2);
    EXPECT_EQ(o.Process_Smooth_SavitskySize, 200);
    // "abc" is not a number, so the startup value 3 stays; it is listed as ignored, not as
    // clamped.
    EXPECT_EQ(o.Process_Smooth_SavitskyOrder, 3);
    EXPECT_EQ(o.Process_Smooth_SmoothType, 1);
    EXPECT_EQ(o.Process_Spike_MaxWidth, 2);
    EXPECT_EQ(o.File_MRUCount, 1);
    // 42 ends at 11 although 12 is accepted in another test, so this value does not go to the
    // nearest limit. It is still listed as clamped.
    EXPECT_EQ(o.AppStyle, 11);
    EXPECT_EQ(o.IdentifySettings.pageformat, 0);
    EXPECT_EQ(o.IdentifySettings.CharNumber, 2);
    EXPECT_EQ(o.Plot_Peaklabels_Threshold, 5);
    // The comma is accepted as a decimal separator, so the quoted 532,5 reads as 532.5.
    EXPECT_EQ(o.Process_Raman_LaserWavelength, 532.5);
    // inf is refused like nan above, and -1 is the value from before the read.
    EXPECT_EQ(o.Process_Cutoff_XAnf, -1);
    EXPECT_EQ(o.PlotLayout.AxesFontSize, 200);
    EXPECT_EQ(o.PlotLayout.LegendeFontSize, 1);
    // 16777216 is 0x1000000, one above the largest 24-bit colour. The result looks the same as
    // clamping would, so only the list of ignored names below tells the two apart.
    EXPECT_EQ(o.PlotLayout.ChartColor, 0xFFFFFF);
    EXPECT_EQ(o.AppColor, 1408475);
    auto has = [](const std::vector<std::string>& list, const char* name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    // The two lists separate corrected values from dropped ones, which the values alone do not
    // always show.
    for (const char* name : {"UndoSteps", "Process_Smooth_MovAveSize", "Process_Smooth_SavitskySize",
                             "Process_Spike_MaxWidth", "File_MRUCount", "AppStyle", "Identify_CharNumbers",
                             "Plot_Layout_AchsenFontSize", "Plot_Layout_LegendeFontSize"})
        EXPECT_TRUE(has(r.clamped, name)) << name;
    for (const char* name : {"Process_Smooth_SavitskyOrder", "Process_Smooth_SmoothType", "Identify_PageFormat",
                             "Plot_Peaklabels_Threshold", "Process_Cutoff_XAnf", "Plot_Layout_BackgroundColor",
                             "AppColor"})
        EXPECT_TRUE(has(r.ignored, name)) << name;
}

// The style read on its own before the window is built gives what the whole read gives.
TEST(OptionsStore, TheStyleReadAloneMatchesTheWholeRead)
{
    // Covers a valid style with and without a colour, values out of range, text in place of a
    // number, a colour on its own, a foreign group and a file that does not parse.
    const char* files[] = {
        "[Options]\nAppStyle=9\n",
        "[Options]\nAppStyle=10\nAppColor=40960\n",
        "[Options]\nAppStyle=42\nAppColor=-16777201\n",
        "[Options]\nAppStyle=abc\nAppColor=16777215\n",
        "[Options]\nAppColor=255\n",
        "[Other]\nAppStyle=9\n",
        "not a settings file \x01\x02",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        test::ScopedSettingsRoot root;
        writeFile(root.filePath(), file);
        SettingsStore store(SettingsStore::OptionsGroup);
        // Two separate copies, so that neither read can hide what the other one misses.
        ProgramOptions whole = startupOptions(), alone = startupOptions();
        platform::RegistryGetOptions(store, whole);
        platform::RegistryGetAppStyle(store, alone);
        EXPECT_EQ(alone.AppStyle, whole.AppStyle);
        EXPECT_EQ(alone.AppColor, whole.AppColor);
    }
}

TEST(OptionsStore, CorrectionFilesAreTakenOnlyWhenTheyExist)
{
    test::ScopedSettingsRoot root;
    const QString existing = root.folder() + "/lamp.tqd";
    writeFile(existing, "x");
    writeFile(root.filePath(), "[Options]\nKorrSpekFilename=" + root.folder().toUtf8() + "/gone.tqd\nLampSpekFilename=" +
                                   existing.toUtf8() + "\n");
    SettingsStore store(SettingsStore::OptionsGroup);
    ProgramOptions o = startupOptions();
    // Not a startup value, so the check can tell a path that was kept from one that was reset.
    o.KorrSpekFilename = "/earlier/korr.tqd";
    const auto r = platform::RegistryGetOptions(store, o);
    EXPECT_FALSE(r.korrSpekFileFound);
    EXPECT_EQ(o.KorrSpekFilename, "/earlier/korr.tqd");
    EXPECT_TRUE(r.lampSpekFileFound);
    EXPECT_EQ(o.LampSpekFilename, existing.toStdString());
}

TEST(OptionsStore, WritingTakesThePlotLayoutFromTheView)
{
    test::ScopedSettingsRoot root;
    ProgramOptions o = startupOptions();
    o.AllViewsY = true; // only the y flag: written as true
    o.Process_Peakfind_threshold = 7.5;
    // The view's layout differs from the options in several members, so the stored values show
    // which of the two was used.
    platform::ViewLayoutValues view;
    view.layout.LegendShow = false;
    view.layout.CustomAxesTitles = true; // the view has a custom y title only
    view.layout.CustomYAxisText = "Counts µ";
    view.layout.ChartColor = 0x333333;
    view.layout.AxesFontName = "Arial";
    view.layout.DefaultLineWidth = 3;
    view.DefaultPalette = 4;
    {
        SettingsStore store(SettingsStore::OptionsGroup);
        // With a view given, its layout and palette are written in place of those in the options.
        platform::RegistrySetOptions(store, o, &view);
    }
    SettingsStore store(SettingsStore::OptionsGroup);
    EXPECT_EQ(store.readBool("Plot_Layout_ShowLegend"), false);
    EXPECT_EQ(store.readBool("Plot_LayOut_CustomAxisTitles"), true);
    EXPECT_EQ(store.readText("Plot_LayOut_CustomYLabel"), "Counts µ");
    EXPECT_EQ(store.readInt("Plot_Layout_BackgroundColor"), 0x333333);
    EXPECT_EQ(store.readText("Plot_Layout_AchsenFont"), "Arial");
    EXPECT_EQ(store.readInt("Plot_Spectra_LineWidth"), 3);
    EXPECT_EQ(store.readInt("Plot_Layout_ColorPalette"), 4);
    // The file has a single flag for both axes, and the y flag alone is enough to set it.
    EXPECT_EQ(store.readBool("Plot_LayOut_CustomBoundaries"), true);
    // The threshold is stored as a whole number, so 7.5 is rounded to 8 and the fraction is lost.
    EXPECT_EQ(store.readInt("Process_Peakfind_threshold"), 8);
    // The options themselves are not changed by writing.
    EXPECT_TRUE(o.PlotLayout.LegendShow);
    ProgramOptions read = startupOptions();
    platform::RegistryGetOptions(store, read);
    // Only the y flag was set before writing, but the single stored flag switches both on when
    // read.
    EXPECT_TRUE(read.AllViewsX && read.AllViewsY);
    EXPECT_EQ(read.Process_Peakfind_threshold, 8.0);
    EXPECT_FALSE(read.PlotLayout.LegendShow);
}

TEST(OptionsStore, AWriteThatFailsReachesTheCaller)
{
    test::ScopedSettingsRoot root;
    // A plain file takes the name needed for the settings folder, so the folder cannot be created
    // and the write has to throw.
    writeFile(root.folder() + "/Quellmark", "not a folder");
    SettingsStore store(SettingsStore::OptionsGroup);
    EXPECT_THROW(platform::RegistrySetOptions(store, startupOptions()), FileCreateError);
}

TEST(OptionsStore, ADamagedSettingsFileLeavesTheDefaults)
{
    test::ScopedSettingsRoot root;
    // The group header lacks its closing bracket, so the whole file counts as unreadable and the
    // two values after it are not used.
    writeFile(root.filePath(), "[Options\nUseUndo=false\nUndoSteps=5\n");
    SettingsStore store(SettingsStore::OptionsGroup);
    EXPECT_FALSE(store.readable());
    ProgramOptions o = startupOptions();
    // An unreadable file is reported like a missing one, and the options keep their startup
    // values.
    EXPECT_FALSE(platform::RegistryGetOptions(store, o).found);
    EXPECT_TRUE(o.UseUndo);
    EXPECT_EQ(o.UndoSteps, 10);
    // Writing over it is refused rather than silently dropping what the file holds.
    EXPECT_THROW(platform::RegistrySetOptions(store, o), FileCreateError);
}
