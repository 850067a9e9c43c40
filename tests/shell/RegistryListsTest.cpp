// Recent files, custom palettes and the mixture values over two lifetimes of the main
// window, as a user closes the program and starts it again.

#include "ShellFixture.h"

#include "acquisition/AcquisitionFrame.h"
#include "platform/SettingsStore.h"
#include "platform/ribbon/ViewPager.h"
#include "shell/AppMenu.h"
#include "shell/Commands.h"
#include "view/Palettes.h"

#include <QListWidget>

using namespace ardeno;
using platform::SettingsStore;

namespace {

// The settings outlast each window, and customPalettes() and mixAnalysis() are reached without
// one. A test can therefore change values, close the window, start again and see what the new
// window makes of them.
class RegistryLists : public test::ShellFixture {
protected:
    TMainWin& w() { return *win; }
    // Closes the window as the user does and starts a new one.
    TMainWin& restart()
    {
        // Closing has to come before creating, because the new window reads what the old one
        // stores on closing. Without a window this is a plain start.
        if (win)
            win->close();
        return create();
    }
    static std::vector<std::string> names(const char* group)
    {
        return SettingsStore(group).names();
    }
};

TEST_F(RegistryLists, RecentFilesComeBackInTheirOrder)
{
    create();
    const std::string a = writeTqd("a.tqd", 1), b = writeTqd("b.tqd", 1), c = writeTqd("c.tqd", 1);
    for (const std::string& f : {c, b, a}) { // a is opened last: the most recent
        // Each file is handed over in path and opened by a call of its own, so the opening order
        // is c, b, a and the stored numbering is the reverse: a is 0, b is 1, c is 2.
        win->path = {QString::fromStdString(f)};
        ActionFileOpenExecute(*win);
    }
    restart();
    const SettingsStore store(SettingsStore::RecentGroup);
    EXPECT_EQ(store.readText("filename0"), a);
    EXPECT_EQ(store.readText("filename1"), b);
    EXPECT_EQ(store.readText("filename2"), c);
    // The three files share one folder, so the folder list has a single entry, not one for each
    // file.
    EXPECT_EQ(store.readText("filepath0"), path(""));
    EXPECT_EQ(win->MRUList.FilenameList, (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(win->MRUList.FilepathList, (std::vector<std::string>{path("")}));
    // The backstage lists them once the window shows: a header and three files.
    win->show();
    EXPECT_EQ(win->FileMenuFrame->recentFiles()->count(), 4);
}

TEST_F(RegistryLists, ARecentListLengthOfFiveReadsFiveOfTenEntries)
{
    {
        // Everything is stored before create(), since the list takes its length and its entries
        // from the settings while the window starts.
        SettingsStore recent(SettingsStore::RecentGroup);
        for (int i = 0; i < 10; ++i) {
            recent.writeText("filename" + std::to_string(i), "/d" + std::to_string(i) + "/f.csv");
            recent.writeText("filepath" + std::to_string(i), "/d" + std::to_string(i) + "/");
        }
        SettingsStore(SettingsStore::OptionsGroup).writeInt("File_MRUCount", 5);
    }
    create();
    ASSERT_EQ(win->MRUList.Count(), 5);
    EXPECT_EQ(win->MRUList.GetString(0), "/d0/f.csv");
    EXPECT_EQ(win->MRUList.GetString(4), "/d4/f.csv");
    EXPECT_EQ(win->MRUList.GetPathString(4), "/d4/");
    // Writing keeps only what the list holds.
    restart();
    // Entry 5 was stored above, so its absence shows that closing removes old entries past the end
    // of the list.
    EXPECT_FALSE(SettingsStore(SettingsStore::RecentGroup).contains("filename5"));
}

TEST_F(RegistryLists, PalettesPersistIncludingTheirDeletion)
{
    create();
    // The index goes into the name and the last colour, so palette 3 has to come back as "palette
    // 3" ending in colour 3.
    for (int i = 0; i < 4; ++i)
        customPalettes().push_back({"palette " + std::to_string(i), {0x0000FF, 0x00FF00, TColor(i)}});
    restart();
    // The four palettes are still in memory when the new window reads the four stored ones;
    // appending them would give 8.
    ASSERT_EQ(customPalettes().size(), 4u) << "read once, not added to what was there";
    EXPECT_EQ(customPalettes()[3].name, "palette 3");
    EXPECT_EQ(customPalettes()[3].colors, (std::vector<TColor>{0x0000FF, 0x00FF00, 3}));

    // Two left: the values of palettes 2 and 3 go with them.
    customPalettes().resize(2);
    restart();
    EXPECT_EQ(customPalettes().size(), 2u);
    // The prefix is searched for in each name, so a leftover name, size or colour value is found
    // alike.
    for (const std::string& n : names("Palettes"))
        EXPECT_EQ(n.find("CustomPalette2"), std::string::npos) << n;

    // None left: the next start finds none.
    customPalettes().clear();
    restart();
    EXPECT_TRUE(customPalettes().empty());
    EXPECT_EQ(SettingsStore(SettingsStore::PalettesGroup).readInt("Custom_Palettes_Count"), 0);
}

struct EditedPalettes {
    const char* name;
    int count;        // Custom_Palettes_Count as edited by hand
    int size1;        // _Size of palette 1
    bool colourOfPalette1Missing;
    // A bad palette 1 gives 1 and not 2: palette 2 is intact but is no longer reached.
    std::size_t read; // palettes read
};

class HandEditedPalettes : public RegistryLists, public ::testing::WithParamInterface<EditedPalettes> {};

// Counts and sizes never decide what is allocated: reading goes while values are there; a
// missing or bad value ends the reading with the palettes read before it.
TEST_P(HandEditedPalettes, AreReadOnlyAsFarAsTheirValuesGo)
{
    const EditedPalettes& c = GetParam();
    {
        SettingsStore p(SettingsStore::PalettesGroup);
        p.writeInt("Custom_Palettes_Count", c.count);
        for (int i = 0; i < 3; ++i) {
            const std::string k = "CustomPalette" + std::to_string(i);
            // The first 24 characters are "a very long palette name", which is what has to be read
            // back.
            p.writeText(k + "_Name", "a very long palette name beyond 24 characters");
            p.writeInt(k + "_Size", i == 1 ? c.size1 : 2);
            p.writeInt(k + "_0", 255);
            // The size still says 2 here, so a second colour is expected and not found.
            if (!(i == 1 && c.colourOfPalette1Missing))
                p.writeInt(k + "_1", 65280);
        }
    }
    create();
    EXPECT_EQ(customPalettes().size(), c.read);
    if (!customPalettes().empty()) {
        EXPECT_EQ(customPalettes()[0].name, "a very long palette name");
    }
}

// With the huge count, reading stops at palette 3, which has no values, and keeps three. With the
// huge size, palette 1 runs out after two colours and is dropped, so palette 0 alone remains.
const EditedPalettes editedPalettes[] = {
    {"AsWritten", 3, 2, false, 3},
    {"HugeCountThreeStored", 2000000000, 2, false, 3},
    {"HugeSize", 3, 2000000000, false, 1},
    {"NegativeSize", 3, -5, false, 1},
    {"MissingColour", 3, 2, true, 1},
    {"NegativeCount", -1, 2, false, 0},
};
INSTANTIATE_TEST_SUITE_P(Values, HandEditedPalettes, ::testing::ValuesIn(editedPalettes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryLists, MixtureValuesStayAtTheirDefaultsUntilStored)
{
    create();
    mixAnalysis().regressionmethod = 7;
    win->GetRegistryMixAnalysis();
    EXPECT_EQ(mixAnalysis().regressionmethod, 7) << "missing values leave the fields alone";
    restart();
    EXPECT_EQ(mixAnalysis().PureComponents, "");
    // Closing did not store the 7 either, so the new window is back at the default of 1.
    EXPECT_EQ(mixAnalysis().regressionmethod, 1);
    EXPECT_EQ(mixAnalysis().PercentageType, 0);
    mixAnalysis() = {"/data/pure.tqd", 2, 1};
    win->SetRegistryMixAnalysis();
    // Emptied in between, so that the values checked below have to come from the settings.
    mixAnalysis() = {};
    win->GetRegistryMixAnalysis();
    EXPECT_EQ(mixAnalysis().PureComponents, "/data/pure.tqd");
    EXPECT_EQ(mixAnalysis().regressionmethod, 2);
    EXPECT_EQ(mixAnalysis().PercentageType, 1);
}

TEST_F(RegistryLists, ExitStoresTheListsAndIsRefusedWhileAnAcquisitionRuns)
{
    createShown();
    customPalettes().push_back({"mine", {1, 2}});
    w().CreateViewPage(ViewKind::Acquisition);
    TMeasurement& m = *w().CurrentAcquisitionFrame->Measurement;
    test::startAcquiring(m, 1);

    key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(w().isVisible());
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], ClosingNotSafeText);
    EXPECT_FALSE(SettingsStore(SettingsStore::PalettesGroup).contains("Custom_Palettes_Count"))
        << "nothing written when refused";

    // The measurement is stopped and its device disconnected before the second attempt. The same
    // keys then close the window and its pages and store the one palette.
    m.Acquiring = false;
    m.SelectedDevices.front()->Connected = false;
    key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w().isVisible());
    EXPECT_EQ(w().AdvOfficePager1->pageCount(), 0);
    EXPECT_EQ(SettingsStore(SettingsStore::PalettesGroup).readInt("Custom_Palettes_Count"), 1);
}

} // namespace
