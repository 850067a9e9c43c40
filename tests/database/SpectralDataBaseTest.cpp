/*
 * Exercises the lists that the spectral database keeps: reference entries, descriptors, samples
 * and searches. Reference entries are removed by list position but looked up by an ID that stays
 * with them, and several checks turn on that difference. The text IDs of entries and samples are
 * cut out of a legend or file name by the global identification options, so tests that depend on
 * the rule first set those options through a guard that puts the old ones back. The spectra carry
 * just texts and a method, as no check here needs ordinate values.
 */
#include "core/Errors.h"
#include "core/Options.h"
#include "database/SpectralDataBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ardeno;

namespace {

SpekPtr spekWith(const std::string& legend, int methode = method::Raman, const std::string& file = "")
{
    SpekPtr p = NewSpek();
    p->Text1 = legend;
    p->Methode = methode;
    p->DateiName = file;
    return p;
}

// The identification options for one scope.
class ScopedIdentify {
public:
    // The old settings are copied in the initialiser, before the body overwrites them. The
    // destructor restores them even when a failed ASSERT leaves the test early, so one test's rule
    // does not reach the next.
    explicit ScopedIdentify(const TIdentify& settings) : saved_(options().IdentifySettings)
    {
        options().IdentifySettings = settings;
    }
    ~ScopedIdentify() { options().IdentifySettings = saved_; }

private:
    TIdentify saved_;
};

TEST(SpectralDataBase, EntriesGetAscendingIDsThatAreNeverReused)
{
    TSpectralDataBase db;
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(db.AddRefEntry(spekWith("r" + std::to_string(k)))->db_ID, k);
    // The argument is a list position; it equals the ID here because nothing was removed before.
    // Nine entries remain, yet the next ID is 10, so IDs come neither from the count nor from the
    // gap at 5.
    db.RemoveRefEntry(5);
    EXPECT_EQ(db.EntryCount(), 9);
    EXPECT_EQ(db.AddRefEntry(spekWith("a"))->db_ID, 10);
    // Removing the last entry does not hand its ID to the next one.
    db.RemoveRefEntry(db.EntryCount() - 1);
    EXPECT_EQ(db.AddRefEntry(spekWith("b"))->db_ID, 11);
    // Ten entries are left at positions 0 to 9, so 10 is one past the end.
    EXPECT_THROW(db.RemoveRefEntry(10), ListIndexError);
    EXPECT_THROW(db.RemoveSearches(0), ListIndexError);
    EXPECT_THROW(db.RemoveSample(-1), ListIndexError);
}

TEST(SpectralDataBase, NewEntryTakesTheMethodAndUnassignedValues)
{
    ScopedIdentify ids(TIdentify{});
    TSpectralDataBase db;
    db.AddDescriptor(std::make_unique<TDescriptor>(MethodDescriptor()));
    db.AddDescriptor(std::make_unique<TDescriptor>(TDescriptor{"class", {"a", "b"}}));
    db.AddDescriptor(std::make_unique<TDescriptor>(TDescriptor{"colour", {"red"}}));
    const PRefEntry e = db.AddRefEntry(spekWith("calcite_01", method::Ftir));
    // The values follow the descriptor order: the spectrum's method for the first, -1 for the two
    // that have no value assigned yet.
    EXPECT_EQ(e->DescriptorValues, (std::vector<std::int32_t>{method::Ftir, -1, -1}));
    // With default options the ID is the first eight of the legend's ten characters.
    EXPECT_EQ(e->RefID, "calcite_");
    EXPECT_TRUE(e->yarray.empty());
    EXPECT_EQ(db.Descriptor(0)->name, "method");
    EXPECT_EQ(db.Descriptor(0)->values[method::Terahertz], "THz");
    db.RemoveDescriptors();
    EXPECT_EQ(db.DescriptorCount(), 0);
}

struct IdCase {
    const char* name;
    // By the rows below, 0 takes the folder name, 1 the file name without its last extension and 2
    // the legend; the unknown code 5 gives an empty ID.
    int source;
    // Counts characters: 3 of "µµµµ" is "µµµ", although each takes two bytes in UTF-8. In
    // separator mode a text shorter than this stays whole, as "ab_c" does with 8.
    int charNumber;
    // With fixedLength, firstPart chooses the leading or trailing characters ("sample_A" or
    // "e_AB1234"). Without it, fromBeginning chooses the text before or after the separator
    // ("sample" or "AB1234").
    bool fixedLength, firstPart, fromBeginning;
    const char* separator;
    const char* legend;
    const char* file;
    const char* expected;
};

// The legend "sample_AB1234" has 13 characters, its first "_" is the 7th.
const IdCase kIdCases[] = {
    {"separator_from_beginning", 2, 8, false, true, true, "_", "sample_AB1234", "", "sample"},
    {"fixed_length_last_part", 2, 8, true, false, true, "_", "sample_AB1234", "", "e_AB1234"},
    {"fixed_length_first_part", 2, 8, true, true, true, "_", "sample_AB1234", "", "sample_A"},
    {"separator_to_end", 2, 8, false, true, false, "_", "sample_AB1234", "", "AB1234"},
    {"short_text_unchanged", 2, 8, false, true, true, "_", "ab_c", "", "ab_c"},
    {"separator_absent", 2, 4, false, true, true, "#", "sample_AB1234", "", "sample_AB1234"},
    {"empty_separator_absent", 2, 4, false, true, false, "", "sample_AB1234", "", "sample_AB1234"},
    {"characters_not_bytes", 2, 3, true, false, true, "_", "µµµµ", "", "µµµ"},
    {"folder_name", 0, 20, true, true, true, "_", "x", "/data/quartz set/q1.spc", "quartz set"},
    {"folder_of_windows_name", 0, 20, true, true, true, "_", "x", "C:\\spectra\\basalt\\b.spc", "basalt"},
    {"no_folder", 0, 20, true, true, true, "_", "x", "b.spc", ""},
    {"file_name", 1, 20, true, true, true, "_", "x", "/data/set/quartz.v2.spc", "quartz.v2"},
    {"unknown_source", 5, 20, true, true, true, "_", "x", "/data/set/q.spc", ""},
};

class CreateIDTest : public ::testing::TestWithParam<IdCase> {};

TEST_P(CreateIDTest, MakesTheIDByTheOptions)
{
    const IdCase& c = GetParam();
    TIdentify t;
    t.ID_source = c.source;
    t.CharNumber = c.charNumber;
    t.FixedLength = c.fixedLength;
    t.FirstPart = c.firstPart;
    t.FromBeginning = c.fromBeginning;
    // Both ends get the same separator, so one column serves a row whichever of the two its mode
    // reads.
    t.CharStringBeginning = c.separator;
    t.CharStringEnd = c.separator;
    ScopedIdentify ids(t);
    TSpectralDataBase db;
    EXPECT_EQ(db.CreateID(*spekWith(c.legend, 0, c.file)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, CreateIDTest, ::testing::ValuesIn(kIdCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpectralDataBase, SamplesGroupByIDAndSkipKnownLegends)
{
    TIdentify t;
    t.CharNumber = 4;
    t.FixedLength = false;
    t.FromBeginning = true;
    ScopedIdentify ids(t);
    TSpectralDataBase db;
    SpekPtr a = spekWith("probe1_a"), b = spekWith("probe1_b"), c = spekWith("probe1_a"), d = spekWith("probe2_a");
    // A stored spectrum is moved out of the caller's pointer, which is why a is empty below. The
    // third call is refused because "probe1" already holds the legend "probe1_a".
    EXPECT_TRUE(db.AddSampleSpec(a));
    EXPECT_TRUE(db.AddSampleSpec(b));
    EXPECT_FALSE(db.AddSampleSpec(c));
    EXPECT_TRUE(db.AddSampleSpec(d));
    EXPECT_FALSE(a);
    ASSERT_TRUE(c); // skipped: still the caller's
    ASSERT_EQ(db.SamplesCount(), 2);
    const PSample first = db.Sample(0);
    EXPECT_EQ(first->SampleID, "probe1");
    EXPECT_TRUE(first->DbName.empty());
    ASSERT_EQ(first->SpecResultsList.size(), 2u);
    EXPECT_TRUE(first->SpecResultsList[1]->SearchName.empty());
    EXPECT_TRUE(first->SpecResultsList[1]->HitList.empty());

    EXPECT_EQ(db.SampleEntry("probe2"), db.Sample(1));
    EXPECT_EQ(db.SampleEntry("Probe2"), nullptr);
    EXPECT_EQ(db.SampleSpecResult("probe1", "probe1_b"), first->SpecResultsList[1].get());
    EXPECT_EQ(db.SampleSpecResult("probe1", "probe1_c"), nullptr);
    EXPECT_EQ(db.SampleSpecResult("probe9", "probe1_a"), nullptr);
    db.RemoveSample(0);
    EXPECT_EQ(db.SampleEntry("probe1"), nullptr);
}

TEST(SpectralDataBase, ReferenceEntryFindsEveryPresentIDAndNothingElse)
{
    // Every size from 0 to 40 is tried, which covers the empty list, a single entry, and even and
    // odd counts.
    for (int n = 0; n <= 40; ++n) {
        TSpectralDataBase db;
        for (int k = 0; k < 2 * n; ++k)
            db.AddRefEntry(spekWith("r"));
        // Remove every other entry: IDs 1, 3, 5 ... with gaps.
        for (int k = 0; k < n; ++k)
            db.RemoveRefEntry(k);
        // Each removal shifts the later entries down, so position k holds the next even ID. For n
        // = 3 the IDs 0 to 5 become 1 2 3 4 5, then 1 3 4 5, then 1 3 5.
        ASSERT_EQ(db.EntryCount(), n);
        for (int k = 0; k < n; ++k) {
            const PRefEntry e = db.ReferenceEntry(2 * k + 1);
            ASSERT_NE(e, nullptr) << "n " << n << " id " << 2 * k + 1;
            EXPECT_EQ(e->db_ID, 2 * k + 1);
            EXPECT_EQ(db.ReferenceSpectrum(2 * k + 1), e->Spektrum.get());
        }
        for (const int absent : {-5, 0, 2 * n, 2 * n + 1, 1000})
            EXPECT_EQ(db.ReferenceEntry(absent), nullptr) << "n " << n << " id " << absent;
        EXPECT_EQ(db.ReferenceSpectrum(2 * n), nullptr);
    }
}

TEST(SpectralDataBase, SearchGroupCollectsDefinitionsByName)
{
    TSpectralDataBase db;
    for (const char* name : {"quartz", "Quartz", "quartz", "mica"}) {
        auto d = std::make_unique<TSearchDefinition>();
        d->Name = name;
        db.AddSearch(std::move(d));
    }
    const auto group = db.SearchGroup("quartz");
    // Names compare with case, so "Quartz" stays out, and the group keeps the order of the list.
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(group[0], db.Search(0));
    EXPECT_EQ(group[1], db.Search(2));
    EXPECT_TRUE(db.SearchGroup("basalt").empty());
    db.RemoveSearches(0);
    EXPECT_EQ(db.SearchesCount(), 3);
    EXPECT_EQ(db.SearchGroup("quartz").size(), 1u);
}

} // namespace
