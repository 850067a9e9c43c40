/*
 * Checks the scores and the order of hit lists for the search types of the spectral database, on
 * spectra made from Gaussian curves whose peaks, widths and heights are known. Most tests add
 * references, describe a search in a TSearchDefinition, run CalcHitList with a sample and look
 * scores up by db_ID, which follows the order of adding. Expected numbers come from numpy or from
 * the formula written beside them. The faster path needs two steps in order: CreateRefArrays
 * stores prepared values in the entries, then CalcHitListPreArray scores them, and both paths must
 * agree.
 */
#include "core/Options.h"
#include "database/SpectralDataBase.h"
#include "support/SimilarityDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

// A peak of height 1 at c with standard deviation s and no area scaling, so factors in front of it
// are peak heights directly.
double gauss(double x, double c, double s) { return std::exp(-0.5 * ((x - c) / s) * ((x - c) / s)); }
double sampleCurve(double x) { return 0.05 + gauss(x, 500, 10) + 0.5 * gauss(x, 560, 8); }

// The function receives both the x value and the index, so a curve can depend on the position in
// the array, as the noise of reference 3 does. The method defaults to 0, which matters for
// definitions that filter on it.
SpekPtr makeSpek(double start, double dx, int n, const std::function<double(double, int)>& f, int methode = 0,
                 const std::string& legend = "s")
{
    SpekPtr p = NewSpek();
    p->xachse = xunit::Nanometer;
    p->yachse = yunit::Absorbance;
    p->Methode = methode;
    p->StartX = start;
    p->dX = dx;
    p->Text1 = legend;
    for (int i = 0; i < n; ++i)
        p->OrdinatenWerte.push_back(f(start + i * dx, i));
    p->AnzahlWerte = n;
    return p;
}

// 201 points from 400 to 600 in steps of 1, so the index is x - 400: the main peak at 500 is at
// index 100.
SpekPtr sample() { return makeSpek(400, 1, 201, [](double x, int) { return sampleCurve(x); }); }

// The references of the similarity table, db_ID = index.
void addReferences(TSpectralDataBase& db)
{
    db.AddRefEntry(sample());                                                              // 0 identical
    db.AddRefEntry(makeSpek(400, 1, 201, [](double x, int) {
        return 0.05 + gauss(x, 505, 10) + 0.5 * gauss(x, 565, 8);                          // 1 shifted by 5 nm
    }));
    // A factor and an offset do not change a Pearson correlation, so this one must score 100 like
    // the identical reference.
    db.AddRefEntry(makeSpek(400, 1, 201, [](double x, int) { return 2 * sampleCurve(x) + 0.1; })); // 2 scaled
    db.AddRefEntry(makeSpek(400, 1, 201, [](double x, int i) {
        return sampleCurve(x) + 0.02 * std::sin(1.7 * i);                                  // 3 noisy
    }));
    db.AddRefEntry(makeSpek(400, 1, 201, [](double x, int) { return 0.05 + gauss(x, 450, 12); })); // 4 other
    // This grid runs from 400.25 to 400.25 + 399 * 0.5 = 599.75, so the sample points 400 and 600
    // lie just outside and have no value to interpolate.
    db.AddRefEntry(makeSpek(400.25, 0.5, 400, [](double x, int) { return sampleCurve(x); })); // 5 other grid
}

using test::similarity;

// Gives access by identifier independent of rank. The order of the hits is lost here, so tests
// that care about it look at the list itself.
std::map<int, double> scoresOf(const std::vector<THitEntry>& hits)
{
    std::map<int, double> m;
    for (const THitEntry& h : hits)
        m[h.db_ID] = h.score;
    return m;
}

// Equal neighbours are accepted; which of them comes first is checked by the tests on equal
// scores.
void expectSorted(const std::vector<THitEntry>& hits)
{
    for (std::size_t i = 1; i < hits.size(); ++i)
        EXPECT_GE(hits[i - 1].score, hits[i].score) << "at " << i;
}

// 100 x Pearson correlation from numpy.corrcoef over the reference's non-zero span (the
// interpolated reference 5 reads 0 at the two sample points beyond its ends).
struct SimilarityCase {
    const char* name;
    int xareaType;
    double x1, x2;
    std::vector<double> expected; // by db_ID
};

// The range is given with its larger end first and must work as 480 to 520. The position 500 ± 20
// describes the same window, which is why both rows expect the same numbers.
const SimilarityCase kSimilarityCases[] = {
    {"whole_spectrum", xareatype::WholeSpectrum, -1, -1,
     {100.0, 90.73379505830465, 100.0, 99.86784047108873, -32.23645639956198, 99.9999964857134}},
    {"range_480_to_520", xareatype::Range, 520, 480,
     {100.0, 73.7864197878912, 100.0, 99.88578446495526, -53.13970978073665, 99.9999990747312}},
    {"position_500_plus_minus_20", xareatype::Position, 500, 20,
     {100.0, 73.7864197878912, 100.0, 99.88578446495526, -53.13970978073665, 99.9999990747312}},
};

class SimilarityTest : public ::testing::TestWithParam<SimilarityCase> {};

TEST_P(SimilarityTest, ScoresAreTheCorrelationInPerCentForBothPaths)
{
    const SimilarityCase& c = GetParam();
    TSpectralDataBase db;
    addReferences(db);
    TSearchDefinition def = similarity(c.xareaType, c.x1, c.x2);
    const SpekPtr s = sample();

    std::vector<THitEntry> direct;
    db.CalcHitList(*s, {&def}, direct);
    ASSERT_EQ(direct.size(), c.expected.size());
    expectSorted(direct);
    for (const auto& [id, score] : scoresOf(direct))
        EXPECT_NEAR(score, c.expected[static_cast<std::size_t>(id)], 1e-9) << "db_ID " << id;
    // Reference 4 has its peak at 450, away from both sample peaks. Its correlation is negative
    // and stays negative in the score, so it comes last.
    EXPECT_EQ(direct.back().db_ID, 4);

    // The prepared arrays give the same hits, in the same order.
    std::vector<THitEntry> prepared;
    // The arrays depend on the sample and on the definition, so they have to be made with the same
    // pair that is searched with afterwards.
    db.CreateRefArrays(*s, def);
    db.CalcHitListPreArray(*s, {&def}, prepared);
    ASSERT_EQ(prepared.size(), direct.size());
    for (std::size_t i = 0; i < direct.size(); ++i) {
        EXPECT_EQ(prepared[i].db_ID, direct[i].db_ID);
        EXPECT_DOUBLE_EQ(prepared[i].score, direct[i].score);
    }
}

// The case name becomes part of the test name. It must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Windows, SimilarityTest, ::testing::ValuesIn(kSimilarityCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HitList, EqualScoresPutTheLaterEntryFirst)
{
    TSpectralDataBase db;
    // Entries 0, 1 and 3 are identical to the sample and entry 2 is not. With the later entry
    // first among equals, the order is 3, 1, 0 and then 2.
    for (int k = 0; k < 4; ++k)
        db.AddRefEntry(k == 2 ? makeSpek(400, 1, 201, [](double x, int) { return 0.05 + gauss(x, 450, 12); })
                              : sample());
    TSearchDefinition def = similarity();
    std::vector<THitEntry> hits;
    db.CalcHitList(*sample(), {&def}, hits);
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].db_ID, 3);
    EXPECT_EQ(hits[1].db_ID, 1);
    EXPECT_EQ(hits[2].db_ID, 0);
    EXPECT_EQ(hits[3].db_ID, 2);
}

TEST(HitList, SortingManyReferencesKeepsTheOrderRule)
{
    // Scores that repeat in a cycle of seven: descending, later entries first among equals.
    TSpectralDataBase db;
    for (int k = 0; k < 300; ++k) {
        // For k = 0 to 6 the shifts are 0, 3, 6, 2, 5, 1, 4, and then they repeat. Equal scores
        // are thus spread over the whole list, about 43 for each shift.
        const double shift = (k * 3) % 7;
        db.AddRefEntry(makeSpek(400, 1, 201, [shift](double x, int) {
            return 0.05 + gauss(x, 500 + shift, 10) + 0.5 * gauss(x, 560, 8);
        }));
    }
    TSearchDefinition def = similarity();
    std::vector<THitEntry> hits;
    db.CalcHitList(*sample(), {&def}, hits);
    ASSERT_EQ(hits.size(), 300u);
    for (std::size_t i = 1; i < hits.size(); ++i) {
        ASSERT_GE(hits[i - 1].score, hits[i].score);
        if (hits[i - 1].score == hits[i].score) {
            // Strictly greater: among equal scores the identifiers fall, and no entry appears
            // twice.
            ASSERT_GT(hits[i - 1].db_ID, hits[i].db_ID);
        }
    }
    EXPECT_EQ(hits[0].db_ID, 294); // the last of the unshifted ones
}

TEST(HitList, OtherMethodKeepsNoDefinitionAndLeavesTheListAlone)
{
    TSpectralDataBase db;
    addReferences(db);
    TSearchDefinition def = similarity();
    def.SearchDescriptorValues = {method::Raman};
    // A hit that no search could have produced here, since there is no entry 77. It must still be
    // there afterwards, because a search without a fitting definition does not touch the list.
    std::vector<THitEntry> hits = {{77, 1.5}};
    db.CalcHitList(*sample(), {&def}, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].db_ID, 77);
}

TEST(HitList, DescriptorFilterDropsEntriesWithOtherValues)
{
    TSpectralDataBase db;
    db.AddDescriptor(std::make_unique<TDescriptor>(MethodDescriptor()));
    // Both descriptors are added before the references, so the entries have a value for each of
    // them and index 1 can be assigned below.
    db.AddDescriptor(std::make_unique<TDescriptor>(TDescriptor{"colour", {"red", "green", "blue"}}));
    addReferences(db);
    db.Entry(1)->DescriptorValues[1] = 2;
    db.Entry(3)->DescriptorValues[1] = 2;
    db.Entry(4)->DescriptorValues[1] = 1;
    TSearchDefinition def = similarity();
    // -1 leaves the method open and 2 selects "blue". Entries 1 and 3 have it, and the noisy entry
    // 3 scores higher than the shifted entry 1.
    def.SearchDescriptorValues = {-1, 2};
    std::vector<THitEntry> hits;
    db.CalcHitList(*sample(), {&def}, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].db_ID, 3);
    EXPECT_EQ(hits[1].db_ID, 1);

    // No passing entry: no hit, the list stays as it was.
    def.SearchDescriptorValues = {-1, 0};
    db.CalcHitList(*sample(), {&def}, hits);
    EXPECT_EQ(hits.size(), 2u);
}

TEST(HitList, WindowOutsideTheSpectrumScoresZero)
{
    TSpectralDataBase db;
    addReferences(db);
    // The spectra end at 600, so the window contains no points. The entries are still listed, with
    // a score of 0, and not left out.
    TSearchDefinition def = similarity(xareatype::Range, 1000, 1100);
    std::vector<THitEntry> hits;
    db.CalcHitList(*sample(), {&def}, hits);
    ASSERT_EQ(hits.size(), 6u);
    for (const THitEntry& h : hits)
        EXPECT_EQ(h.score, 0.0) << h.db_ID;
}

TEST(HitList, ReferenceArraysFollowTheWindowAndTheFilter)
{
    TSpectralDataBase db;
    db.AddDescriptor(std::make_unique<TDescriptor>(MethodDescriptor()));
    db.AddDescriptor(std::make_unique<TDescriptor>(TDescriptor{"colour", {"red", "green"}}));
    addReferences(db);
    db.Entry(0)->DescriptorValues[1] = 1;
    db.Entry(3)->DescriptorValues[1] = 1;
    const SpekPtr s = sample();

    // A first search over a narrow window for colour "green" only ...
    TSearchDefinition narrow = similarity(xareatype::Range, 490, 510);
    // Entries 0 and 3 are "green". The others are filtered out and must get no array, as the check
    // on entry 1 shows.
    narrow.SearchDescriptorValues = {-1, 1};
    db.CreateRefArrays(*s, narrow);
    // Both ends of the window belong to it: 490 to 510 in steps of 1 are 21 points, and likewise
    // 450 to 550 are 101.
    EXPECT_EQ(db.Entry(0)->yarray.size(), 21u);
    EXPECT_TRUE(db.Entry(1)->yarray.empty());

    // ... then one over a wider window for all colours: every array is made afresh.
    TSearchDefinition wide = similarity(xareatype::Range, 450, 550);
    db.CreateRefArrays(*s, wide);
    std::vector<THitEntry> prepared, direct;
    db.CalcHitListPreArray(*s, {&wide}, prepared);
    db.CalcHitList(*s, {&wide}, direct);
    ASSERT_EQ(prepared.size(), 6u);
    for (std::size_t i = 0; i < direct.size(); ++i) {
        EXPECT_EQ(prepared[i].db_ID, direct[i].db_ID);
        EXPECT_DOUBLE_EQ(prepared[i].score, direct[i].score);
    }
    for (const auto& e : db.EntryList())
        EXPECT_EQ(e->yarray.size(), 101u);

    // The same search again keeps the arrays; a changed first reference does not.
    const double* kept = db.Entry(2)->yarray.data();
    db.CreateRefArrays(*s, wide);
    // The same address shows that the array was left in place. The pointer is just compared, as it
    // may no longer be valid once the arrays are made again.
    EXPECT_EQ(db.Entry(2)->yarray.data(), kept);
    // Index 100 is x = 500. In the prepared array, which starts at 450, the same point has index
    // 50.
    db.Entry(0)->Spektrum->OrdinatenWerte[100] += 1;
    db.CreateRefArrays(*s, wide);
    EXPECT_EQ(db.Entry(0)->yarray[50], sampleCurve(500) + 1);
}

// Single values: score = 100 (1 - |s - v| / (s + v)).
TEST(HitList, PeakPositionScoresTheRelativeDistance)
{
    TSpectralDataBase db;
    db.AddRefEntry(makeSpek(400, 1, 201, [](double x, int) { return 0.05 + gauss(x, 510, 10); }));
    db.AddRefEntry(makeSpek(400, 1, 201, [](double x, int) { return 0.05 + gauss(x, 500, 10); }));
    db.AddRefEntry(makeSpek(400, 1, 201, [](double, int) { return 0.05; })); // no peak: -1
    TSearchDefinition def;
    def.SearchType = searchtype::PeakPosition;
    def.xarea_Type = xareatype::Range;
    def.xarea_1 = 450;
    def.xarea_2 = 550;
    const SpekPtr s = makeSpek(400, 1, 201, [](double x, int) { return 0.05 + gauss(x, 500, 10); });
    std::vector<THitEntry> hits;
    db.CalcHitList(*s, {&def}, hits);
    const auto m = scoresOf(hits);
    // Sample 500 against reference 510: the distance is 10 and the sum 1010, which gives about
    // 99.01.
    EXPECT_NEAR(m.at(0), 100 * (1 - 10.0 / 1010), 1e-6);
    EXPECT_NEAR(m.at(1), 100, 1e-9);
    // A missing peak counts as position -1: the distance is 501 and the sum 499, so the score is
    // about -0.4. Scores below 0 are not raised to 0.
    EXPECT_NEAR(m.at(2), 100 * (1 - 501.0 / 499), 1e-6);
    EXPECT_EQ(hits[0].db_ID, 1);

    // Neither spectrum has a peak: -1 and -1 score 1.
    const SpekPtr flat = makeSpek(400, 1, 201, [](double, int) { return 0.05; });
    db.CalcHitList(*flat, {&def}, hits);
    EXPECT_NEAR(scoresOf(hits).at(2), 100, 1e-12);
}

TEST(HitList, PeakDistanceAndWidthCompareTwoWindows)
{
    const auto twoPeaks = [](double c2, double width) {
        return makeSpek(400, 1, 201, [=](double x, int) { return 0.05 + gauss(x, 480, 8) + gauss(x, c2, width); });
    };
    TSpectralDataBase db;
    db.AddRefEntry(twoPeaks(550, 8)); // distance 70
    db.AddRefEntry(twoPeaks(540, 8)); // distance 60, as the sample
    db.AddRefEntry(twoPeaks(540, 16));
    TSearchDefinition def;
    def.SearchType = searchtype::PeakDistance;
    def.xarea_Type = xareatype::TwoRanges;
    def.xarea_1 = 460;
    def.xarea_2 = 500;
    def.xarea_3 = 520;
    def.xarea_4 = 575;
    std::vector<THitEntry> hits;
    db.CalcHitList(*twoPeaks(540, 8), {&def}, hits);
    auto m = scoresOf(hits);
    // The sample's peaks are 60 apart and the reference's 70, so 10 is divided by 130 and the
    // score is about 92.3.
    EXPECT_NEAR(m.at(0), 100 * (1 - 10.0 / 130), 1e-6);
    EXPECT_NEAR(m.at(1), 100, 1e-9);

    // Widths: the same windows as positions ± half widths.
    def.SearchType = searchtype::PeakWidthRatio;
    // The first window is 480 ± 20, that is 460 to 500, and the second 545 ± 30, that is 515 to
    // 575.
    def.xarea_Type = xareatype::TwoPositions;
    def.xarea_1 = 480;
    def.xarea_2 = 20;
    def.xarea_3 = 545;
    def.xarea_4 = 30;
    db.CalcHitList(*twoPeaks(540, 8), {&def}, hits);
    m = scoresOf(hits);
    EXPECT_NEAR(m.at(1), 100, 1e-9);
    // The second peak of entry 2 is twice as wide, so the width ratios differ by a factor of two.
    // The formula then gives about 66.7, whichever width is divided by the other.
    EXPECT_LT(m.at(2), 90);
    EXPECT_NE(hits[0].db_ID, 2);
}

TEST(HitList, MinimumPositionAndDistance)
{
    // A level of 1 with two dips of depth 0.5. They are the smallest values in their windows, so
    // the minimum searches have a clear answer.
    const auto dips = [](double c1, double c2) {
        return makeSpek(400, 1, 201, [=](double x, int) { return 1.0 - 0.5 * gauss(x, c1, 8) - 0.5 * gauss(x, c2, 8); });
    };
    TSpectralDataBase db;
    db.AddRefEntry(dips(470, 540));
    db.AddRefEntry(dips(460, 540));
    TSearchDefinition def;
    def.SearchType = searchtype::MinimumPosition;
    def.xarea_Type = xareatype::Range;
    def.xarea_1 = 420;
    def.xarea_2 = 500;
    std::vector<THitEntry> hits;
    db.CalcHitList(*dips(460, 540), {&def}, hits);
    auto m = scoresOf(hits);
    // Minima at 470 and 460 are 10 apart with a sum of 930, which gives about 98.9. For the
    // distances below, 70 against 80 gives 10 / 150 and about 93.3.
    EXPECT_NEAR(m.at(0), 100 * (1 - 10.0 / 930), 1e-6);
    EXPECT_NEAR(m.at(1), 100, 1e-9);

    // The window 420 to 500 set above stays in use as the first of the two, so just the second is
    // added here.
    def.SearchType = searchtype::MinimumDistance;
    def.xarea_Type = xareatype::TwoRanges;
    def.xarea_3 = 510;
    def.xarea_4 = 580;
    db.CalcHitList(*dips(460, 540), {&def}, hits);
    m = scoresOf(hits);
    EXPECT_NEAR(m.at(0), 100 * (1 - 10.0 / 150), 1e-6);
    EXPECT_NEAR(m.at(1), 100, 1e-9);
}

// Ratios of window values above the spectrum's minimum; expected values from numpy over
// the same references (windows 490..510 and 550..570).
struct RatioCase {
    const char* name;
    int searchType;
    std::vector<double> expected; // db_ID 0..4
};

// Taking the ratio above the minimum cancels the offset and the factor of reference 2, which
// therefore scores 100 in each row. The peaks of reference 1, at 505 and 565, are still inside the
// windows, so its maximum ratio is unchanged while average and minimum differ.
const RatioCase kRatioCases[] = {
    {"average", searchtype::AverageRatio,
     {100.0, 98.89332084218016, 100.0, 98.7617905490346, 5.1036952442018446e-11}},
    {"maximum", searchtype::MaximumRatio, {100.0, 100.0, 100.0, 97.82251255005441, 8.615330671091215e-11}},
    // Reference 4's second window holds its minimum: the ratio is 0, and so is the score.
    {"minimum", searchtype::MinimumRatio, {100.0, 82.62324307868398, 100.0, 97.89784652159813, 0.0}},
};

class RatioTest : public ::testing::TestWithParam<RatioCase> {};

TEST_P(RatioTest, ScoresTheRatioAgainstTheSample)
{
    const RatioCase& c = GetParam();
    TSpectralDataBase db;
    addReferences(db);
    // The expected lists end at db_ID 4. With entry 5 left in, the lookup by identifier would read
    // past their end.
    db.RemoveRefEntry(5);
    TSearchDefinition def;
    def.SearchType = c.searchType;
    def.xarea_Type = xareatype::TwoRanges;
    def.xarea_1 = 490;
    def.xarea_2 = 510;
    def.xarea_3 = 550;
    def.xarea_4 = 570;
    std::vector<THitEntry> hits;
    db.CalcHitList(*sample(), {&def}, hits);
    ASSERT_EQ(hits.size(), 5u);
    for (const auto& [id, score] : scoresOf(hits))
        EXPECT_NEAR(score, c.expected[static_cast<std::size_t>(id)], 1e-8) << "db_ID " << id;
}

TEST(HitList, AverageOverAHugeWindowEndsAndCountsTheWholeWindow)
{
    // Mean of the sample over 490..510 (numpy) divided by a window of 2e12 + 1 whole x values.
    TSpectralDataBase db;
    db.AddRefEntry(makeSpek(400, 1, 201, [](double x, int) { return sampleCurve(x); }));
    db.AddRefEntry(makeSpek(400, 1, 201, [](double x, int) { return 0.05 + 1.2 * gauss(x, 500, 10) + 0.5 * gauss(x, 560, 8); }));
    TSearchDefinition def;
    def.SearchType = searchtype::AverageRatio;
    def.xarea_Type = xareatype::TwoRanges;
    def.xarea_1 = 490;
    def.xarea_2 = 510;
    // Stepping through 2e12 x values one by one would not finish in useful time, so the average
    // has to be limited to the part where the spectrum has values and still divide by the full
    // count.
    def.xarea_3 = -1e12;
    def.xarea_4 = 1e12;
    std::vector<THitEntry> hits;
    db.CalcHitList(*sample(), {&def}, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_NEAR(scoresOf(hits).at(0), 100, 1e-9);
    EXPECT_LT(scoresOf(hits).at(1), 100);
    // This end is far beyond any 64-bit integer, so the number of x values cannot be held in one.
    // The identical reference must still score 100.
    def.xarea_4 = 1e300;
    db.CalcHitList(*sample(), {&def}, hits);
    EXPECT_NEAR(scoresOf(hits).at(0), 100, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RatioTest, ::testing::ValuesIn(kRatioCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HitList, PeakPatternsScoreOneForIdenticalAndRelativeHeightsForScaledCopies)
{
    // Parameters are the centre of the second peak, its height relative to the first, and a factor
    // for the whole curve including the baseline.
    const auto pattern = [](double c2, double h2, double k) {
        return makeSpek(400, 1, 201, [=](double x, int) { return k * (0.05 + gauss(x, 480, 8) + h2 * gauss(x, c2, 8)); });
    };
    TSpectralDataBase db;
    db.AddRefEntry(pattern(540, 0.5, 1)); // identical
    db.AddRefEntry(pattern(540, 0.5, 3)); // scaled
    db.AddRefEntry(pattern(550, 0.5, 1)); // second peak moved
    db.AddRefEntry(pattern(540, 0.9, 1)); // second peak higher
    // Both types accept a scaled copy and notice a moved peak. They differ on entry 3, where the
    // second peak has height 0.9 instead of 0.5: the plain pattern ignores that, the one with
    // heights does not.
    for (const int type : {searchtype::PeakPattern, searchtype::PeakPatternHeights}) {
        TSearchDefinition def;
        def.SearchType = type;
        std::vector<THitEntry> hits;
        db.CalcHitList(*pattern(540, 0.5, 1), {&def}, hits);
        const auto m = scoresOf(hits);
        EXPECT_NEAR(m.at(0), 100, 1e-9) << type;
        EXPECT_NEAR(m.at(1), 100, 1e-6) << type;
        EXPECT_LT(m.at(2), 100 - 1e-3) << type;
        if (type == searchtype::PeakPattern) {
            EXPECT_NEAR(m.at(3), 100, 1e-6);
        } else {
            EXPECT_LT(m.at(3), 90);
        }
    }
}

TEST(HitList, TransformedFormsRankAsTheirFormImplies)
{
    // A sloped baseline spoils the original's correlation but not the second derivative's.
    TSpectralDataBase db;
    // The added slope rises from 0 at 400 to 0.8 at 600. The first derivative turns it into a
    // constant, which a correlation ignores, and the second derivative removes it.
    db.AddRefEntry(makeSpek(400, 1, 201, [](double x, int) { return sampleCurve(x) + 0.004 * (x - 400); }));
    db.AddRefEntry(makeSpek(400, 1, 201, [](double x, int) {
        return 0.05 + gauss(x, 506, 10) + 0.5 * gauss(x, 566, 8);
    }));
    db.AddRefEntry(sample());
    const SpekPtr s = sample();
    std::map<int, std::map<int, double>> byForm;
    for (const int form : {spectype::Original, spectype::Smoothed, spectype::FirstDerivative, spectype::SecondDerivative}) {
        TSearchDefinition def = similarity(xareatype::Range, 440, 580);
        def.SpecType = form;
        std::vector<THitEntry> hits;
        db.CalcHitList(*s, {&def}, hits);
        byForm[form] = scoresOf(hits);
        EXPECT_NEAR(byForm[form].at(2), 100, 1e-9) << form;
    }
    EXPECT_LT(byForm[spectype::Original].at(0), 90);
    EXPECT_GT(byForm[spectype::FirstDerivative].at(0), 99.9);
    EXPECT_GT(byForm[spectype::SecondDerivative].at(0), 99.9);
    // In the original form the slope hides the match. In the second derivative the sloped copy has
    // to rank above the reference whose peaks are shifted by 6.
    EXPECT_GT(byForm[spectype::SecondDerivative].at(0), byForm[spectype::SecondDerivative].at(1));
}

TEST(HitList, WeightedGroupsAverageByImpact)
{
    TSpectralDataBase db;
    db.AddRefEntry(makeSpek(400, 1, 201, [](double x, int) { return 0.05 + gauss(x, 510, 10); }));
    const SpekPtr s = makeSpek(400, 1, 201, [](double x, int) { return 0.05 + gauss(x, 500, 10); });
    TSearchDefinition sim = similarity();
    sim.Impact = 100;
    TSearchDefinition peak;
    peak.SearchType = searchtype::PeakPosition;
    peak.Impact = 50;
    // numpy.corrcoef of the two curves.
    const double r = 0.731435851870717;
    std::vector<THitEntry> hits;
    db.CalcHitList(*s, {&sim, &peak}, hits);
    ASSERT_EQ(hits.size(), 1u);
    // The mean of the single scores weighted by impact: (73.14 + 49.50) / 150 is about 81.77 per
    // cent.
    EXPECT_NEAR(hits[0].score, (100 * r + 50 * (1 - 10.0 / 1010)) / 150 * 100, 1e-6);

    // A definition of another method is not kept: the similarity alone, weight 100.
    peak.SearchDescriptorValues = {method::Nir};
    // The dropped definition takes its impact out of the divisor as well, so the result is not
    // 73.14 / 150. The new score also shows that a search with hits replaces the old list, since
    // 81.77 would otherwise still be on top.
    db.CalcHitList(*s, {&sim, &peak}, hits);
    EXPECT_NEAR(hits[0].score, 100 * r, 1e-9);

    // Impact values adding up to 0 give 0.
    peak.SearchDescriptorValues = {};
    sim.Impact = 0;
    peak.Impact = 0;
    // Here the divisor is 0, and the score must be 0 and not NaN, which would also upset the
    // sorting.
    db.CalcHitList(*s, {&sim, &peak}, hits);
    EXPECT_EQ(hits[0].score, 0.0);
}

TEST(HitList, EntryPassingOnlyTheSecondDefinitionGetsItsWeightedScore)
{
    TSpectralDataBase db;
    db.AddDescriptor(std::make_unique<TDescriptor>(MethodDescriptor()));
    db.AddDescriptor(std::make_unique<TDescriptor>(TDescriptor{"colour", {"red", "green"}}));
    db.AddRefEntry(sample());
    db.AddRefEntry(sample());
    db.Entry(0)->DescriptorValues[1] = 0;
    db.Entry(1)->DescriptorValues[1] = 1;
    TSearchDefinition first = similarity();
    // Entry 1 is "green" and fails this filter, so it enters the hit list through the second
    // definition, which has no filter.
    first.SearchDescriptorValues = {-1, 0};
    first.Impact = 60;
    TSearchDefinition second = similarity();
    second.Impact = 40;
    std::vector<THitEntry> hits;
    db.CalcHitList(*sample(), {&first, &second}, hits);
    const auto m = scoresOf(hits);
    EXPECT_NEAR(m.at(0), 100, 1e-9);
    // A definition that the entry does not pass counts as 0 but keeps its weight: (60 * 0 + 40 *
    // 1) / 100 gives 40. This differs from a definition of another method, which is left out with
    // its weight.
    EXPECT_NEAR(m.at(1), 40, 1e-9);
}

} // namespace
