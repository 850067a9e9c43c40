/*
 * Checks how a capped list of recent files, kept beside a second list of their folders, takes in
 * new names and answers reads. filled() adds numbered files in rising order, so the highest number
 * ends up at position 0. The tests then add further names or read positions and compare both
 * lists.
 */
#include "formats/MRUListing.h"

#include <gtest/gtest.h>

using namespace ardeno;

namespace {

TMRUList filled(int maxItems, int files)
{
    TMRUList mru;
    mru.MaxItems = maxItems;
    // Every file gets a folder of its own, so the folder list grows and drops in step with the
    // file list.
    for (int i = 0; i < files; ++i)
        mru.Add("/data/f" + std::to_string(i) + "/s" + std::to_string(i) + ".spc");
    return mru;
}

} // namespace

TEST(MRUList, NewEntriesGoOnTopAndTheOldestDrops)
{
    TMRUList mru = filled(10, 11);
    ASSERT_EQ(mru.Count(), 10);
    ASSERT_EQ(mru.PathCount(), 10);
    EXPECT_EQ(mru.GetString(0), "/data/f10/s10.spc");
    EXPECT_EQ(mru.GetPathString(0), "/data/f10/");
    EXPECT_EQ(mru.GetString(9), "/data/f1/s1.spc"); // f0 went
    EXPECT_EQ(mru.GetPathString(9), "/data/f1/");
}

TEST(MRUList, KnownNamesKeepTheirPlaceWhateverTheirCase)
{
    TMRUList mru = filled(10, 10);
    const auto before = mru.FilenameList;
    // With f9 on top, f4 sits at 9 - 4 = 5.
    mru.Add("/data/f4/s4.spc"); // at position 5
    mru.Add("/DATA/F4/S4.SPC");
    EXPECT_EQ(mru.FilenameList, before);
    EXPECT_EQ(mru.GetString(5), "/data/f4/s4.spc");
    EXPECT_EQ(mru.PathCount(), 10);
}

TEST(MRUList, TwoFilesOfOneFolderAddOneFolder)
{
    TMRUList mru;
    mru.MaxItems = 10;
    mru.Add("/data/a.spc");
    mru.Add("/data/b.spc");
    EXPECT_EQ(mru.Count(), 2);
    EXPECT_EQ(mru.PathCount(), 1);
    mru.AddPath("/other/");
    EXPECT_EQ(mru.GetPathString(0), "/other/");
    EXPECT_EQ(mru.Count(), 2);
}

TEST(MRUList, LoweredCapacityTrimsOneEntryPerCall)
{
    TMRUList mru = filled(10, 10);
    mru.MaxItems = 5;
    // One entry comes in and one goes out, 10 + 1 - 1 = 10, although the capacity is now 5.
    mru.Add("/new/x.spc");
    EXPECT_EQ(mru.Count(), 10);
    EXPECT_EQ(mru.GetString(0), "/new/x.spc");
    EXPECT_EQ(mru.PathCount(), 10);
}

TEST(MRUList, ZeroCapacityKeepsNothing)
{
    TMRUList mru = filled(0, 3);
    EXPECT_EQ(mru.Count(), 0);
    EXPECT_EQ(mru.PathCount(), 0);
}

TEST(MRUList, OutOfRangeGivesEmptyText)
{
    TMRUList mru = filled(10, 2);
    EXPECT_EQ(mru.GetString(-1), "");
    EXPECT_EQ(mru.GetString(mru.Count()), "");
    EXPECT_EQ(mru.GetPathString(-1), "");
    EXPECT_EQ(mru.GetPathString(mru.PathCount()), "");
    EXPECT_EQ(folderOf("bare.spc"), "");
}
