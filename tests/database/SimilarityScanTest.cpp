// The prepared similarity search scans one block of reference rows. Its scores must be the
// correlation coefficients of the arrays (CorrelationCoefficient), in the same order, and a
// search of several samples at once must give each sample what a search of it alone gives.

#include "core/Fitting.h"
#include "database/SpectralDataBase.h"
#include "support/SimilarityDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

SpekPtr curve(double start, double dx, int n, double centre, double width, double offset, int methode = 0)
{
    SpekPtr p = NewSpek();
    p->xachse = xunit::Nanometer;
    p->yachse = yunit::Absorbance;
    p->Methode = methode;
    p->StartX = start;
    p->dX = dx;
    for (int i = 0; i < n; ++i) {
        const double x = start + i * dx;
        p->OrdinatenWerte.push_back(offset + std::exp(-0.5 * std::pow((x - centre) / width, 2)) +
                                    0.01 * std::sin(0.9 * i + centre));
    }
    p->AnzahlWerte = n;
    return p;
}

// References the scan and the single-reference path treat apart: rows on the sample's grid,
// interpolated rows, rows with zeros at either end (a shorter range), a constant row, a row
// of zeros, and one with a large offset (little variation on a large mean).
void addReferences(TSpectralDataBase& db)
{
    for (int k = 0; k < 40; ++k)
        db.AddRefEntry(curve(400, 1, 301, 450 + 5 * k, 8 + k % 7, 0.02 * (k % 5)));
    db.AddRefEntry(curve(430.5, 0.5, 300, 520, 10, 0.1)); // covers part of the sample: zeros beyond
    db.AddRefEntry(curve(380, 2, 80, 600, 15, 0.0));      // another grid, covering it all
    SpekPtr padded = curve(400, 1, 301, 500, 12, 0.3);
    for (int i = 0; i < 30; ++i)
        padded->OrdinatenWerte[static_cast<std::size_t>(i)] = padded->OrdinatenWerte[300 - static_cast<std::size_t>(i)] = 0;
    db.AddRefEntry(std::move(padded));
    SpekPtr flat = curve(400, 1, 301, 500, 12, 0);
    std::fill(flat->OrdinatenWerte.begin(), flat->OrdinatenWerte.end(), 0.25);
    db.AddRefEntry(std::move(flat));
    SpekPtr zeros = curve(400, 1, 301, 500, 12, 0);
    std::fill(zeros->OrdinatenWerte.begin(), zeros->OrdinatenWerte.end(), 0.0);
    db.AddRefEntry(std::move(zeros));
    db.AddRefEntry(curve(400, 1, 301, 520, 9, 1000.0));
}

using test::similarity;

// The same hits in the same order, bit for bit.
void expectSameHits(const std::vector<THitEntry>& a, const std::vector<THitEntry>& b, const std::string& what)
{
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].db_ID, b[i].db_ID) << what << ", hit " << i;
        EXPECT_EQ(a[i].score, b[i].score) << what << ", hit " << i;
    }
}

struct ScanCase {
    const char* name;
    int xareaType;
    double x1, x2;
};

const ScanCase kScanCases[] = {
    {"whole_spectrum", xareatype::WholeSpectrum, -1, -1},
    {"range_450_to_600", xareatype::Range, 450, 600},
};

class SimilarityScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(SimilarityScan, ScoresAreTheCorrelationOfTheArraysInTheSameOrder)
{
    TSpectralDataBase db;
    addReferences(db);
    TSearchDefinition def = similarity(GetParam().xareaType, GetParam().x1, GetParam().x2);
    const SpekPtr s = curve(400, 1, 301, 520, 10, 0.05);
    db.CreateRefArrays(*s, def);

    // The sample array as the search forms it: its own values over the window.
    std::vector<double> sampleArray;
    const Achsdata axes = searchAxes(*s);
    const AxisConverter conv(*s, axes);
    int i1 = conv.indexOfX(def.xarea_1), i2 = conv.indexOfX(def.xarea_2);
    if (def.xarea_Type == xareatype::WholeSpectrum)
        i1 = 0, i2 = s->AnzahlWerte - 1;
    for (int i = std::min(i1, i2); i <= std::max(i1, i2); ++i)
        sampleArray.push_back(conv.y(i));

    std::vector<THitEntry> hits;
    db.CalcHitListPreArray(*s, {&def}, hits);
    ASSERT_EQ(hits.size(), static_cast<std::size_t>(db.EntryCount()));
    std::map<int, double> expected;
    for (const auto& e : db.EntryList())
        expected[e->db_ID] = 100.0 * CorrelationCoefficient(sampleArray, e->yarray);
    for (std::size_t i = 0; i < hits.size(); ++i) {
        EXPECT_NEAR(hits[i].score, expected[hits[i].db_ID], 1e-9) << "db_ID " << hits[i].db_ID;
        if (i > 0) {
            EXPECT_GE(hits[i - 1].score, hits[i].score);
        }
    }
    EXPECT_EQ(hits.front().db_ID, 40); // the reference with the sample's peak and width

    // The search without prepared arrays gives the same bits.
    std::vector<THitEntry> direct;
    db.CalcHitList(*s, {&def}, direct);
    expectSameHits(direct, hits, "without prepared arrays");
}

INSTANTIATE_TEST_SUITE_P(Windows, SimilarityScan, ::testing::ValuesIn(kScanCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimilarityScan, SeveralSamplesAtOnceGiveWhatEachGivesAlone)
{
    TSpectralDataBase db;
    addReferences(db);
    TSearchDefinition def = similarity(xareatype::WholeSpectrum, -1, -1);
    std::vector<SpekPtr> owned;
    for (int k = 0; k < 7; ++k)
        owned.push_back(curve(400, 1, 301, 455 + 11 * k, 9, 0.01 * k));
    owned.push_back(curve(400, 2, 151, 500, 9, 0)); // other points: searched on its own
    owned.push_back(curve(400, 1, 301, 500, 9, 0, method::Raman));
    db.CreateRefArrays(*owned.front(), def);
    std::vector<const Spek_Type*> samples;
    for (const auto& p : owned)
        samples.push_back(p.get());
    samples.insert(samples.begin() + 3, nullptr);

    std::vector<std::vector<THitEntry>> together;
    db.CalcHitListsPreArray(samples, {&def}, together);
    ASSERT_EQ(together.size(), samples.size());
    for (std::size_t k = 0; k < samples.size(); ++k) {
        std::vector<THitEntry> alone;
        if (samples[k])
            db.CalcHitListPreArray(*samples[k], {&def}, alone);
        expectSameHits(together[k], alone, "sample " + std::to_string(k));
    }
}

TEST(SimilarityScan, EntriesOutsideTheFilterKeepTheirArraysAndScores)
{
    TSpectralDataBase db;
    db.AddDescriptor(std::make_unique<TDescriptor>(MethodDescriptor()));
    db.AddDescriptor(std::make_unique<TDescriptor>(TDescriptor{"colour", {"red", "green"}}));
    addReferences(db);
    for (int k = 0; k < db.EntryCount(); k += 3)
        db.Entry(k)->DescriptorValues[1] = 1;
    const SpekPtr s = curve(400, 1, 301, 520, 10, 0.05);
    TSearchDefinition all = similarity(xareatype::WholeSpectrum, -1, -1);
    db.CreateRefArrays(*s, all);
    std::vector<std::vector<double>> before;
    for (const auto& e : db.EntryList())
        before.emplace_back(e->yarray.begin(), e->yarray.end());

    TSearchDefinition green = similarity(xareatype::Range, 480, 560);
    green.SearchDescriptorValues = {-1, 1};
    db.CreateRefArrays(*s, green);
    for (int k = 0; k < db.EntryCount(); ++k) {
        const std::vector<double> now(db.Entry(k)->yarray.begin(), db.Entry(k)->yarray.end());
        if (k % 3 == 0)
            EXPECT_EQ(now.size(), 81u) << k;
        else
            EXPECT_EQ(now, before[static_cast<std::size_t>(k)]) << k;
    }
    // The whole-spectrum search over the kept arrays still gives their correlations.
    std::vector<THitEntry> hits, direct;
    db.CalcHitListPreArray(*s, {&all}, hits);
    db.CalcHitList(*s, {&all}, direct);
    const AxisConverter conv(*s, searchAxes(*s));
    std::vector<double> sampleArray(301);
    conv.yValues(sampleArray);
    for (const THitEntry& h : hits) {
        const TRefEntry& e = *db.ReferenceEntry(h.db_ID);
        EXPECT_NEAR(h.score, 100.0 * CorrelationCoefficient(sampleArray, e.yarray), 1e-9) << h.db_ID;
    }
    ASSERT_EQ(hits.size(), direct.size());
}

} // namespace
