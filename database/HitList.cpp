// Hit lists: one sample spectrum compared with every reference entry of the database by
// the definitions of one search group.

#include "database/SpectralDataBase.h"

#include "core/Fitting.h"
#include "core/RowProducts.h"
#include "core/Smoothing.h"
#include "core/Statistics.h"
#include "core/Utils.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace ardeno {

namespace {

// The form of a spectrum a definition compares: the spectrum itself or a transformed copy.
class Compared {
public:
    // For the plain form only a pointer to s is kept, so s must outlive this object. The smoothed
    // and derivative forms are owned by copy_, and a reference got from operator* ends with the
    // object. An unknown form number compares the spectrum itself.
    Compared(const Spek_Type& s, int specType, const Achsdata& axes) : spek_(&s)
    {
        switch (specType) {
        case spectype::Smoothed: QuadraticSmoothSpek(copy_, s, axes); break;
        case spectype::FirstDerivative: DerivativeSpek(copy_, s, 1, axes, true); break;
        case spectype::SecondDerivative: DerivativeSpek(copy_, s, 2, axes, true); break;
        default: return;
        }
        spek_ = copy_.get();
    }
    const Spek_Type& operator*() const { return *spek_; }

private:
    SpekPtr copy_;
    const Spek_Type* spek_;
};

// Counts the stored values, not the AnzahlWerte field, so index limits derived from it stay within
// the data.
int pointCount(const Spek_Type& s) { return static_cast<int>(s.OrdinatenWerte.size()); }

// The points of a similarity comparison: all points of the sample's form, or those from
// the point nearest to the lower to the one nearest to the upper bound of window 1.
struct PointRange {
    int first = 0;
    int count = 0;
};

PointRange similarityRange(const TSearchDefinition& def, const Spek_Type& s, const Achsdata& axes)
{
    // The whole spectrum is taken by index without going through x values; an empty spectrum gives
    // a count of 0.
    if (def.xarea_Type == xareatype::WholeSpectrum)
        return {0, pointCount(s)};
    const SearchWindows w = searchWindows(def, s, axes);
    const AxisConverter conv(s, axes);
    // On an axis that runs downwards the lower bound has the higher index. Indices 120 and 40 are
    // ordered to 40 and 120 and give 81 points, both ends included.
    int i1 = conv.indexOfX(w.lo1), i2 = conv.indexOfX(w.hi1);
    OrderPairInt(i1, i2);
    return {i1, i2 - i1 + 1};
}

// The doubles are compared exactly on purpose: equal grids let values be taken by index, and even
// a tiny difference must go through interpolation.
bool sameGrid(const Spek_Type& a, const Spek_Type& b)
{
    return a.StartX == b.StartX && a.dX == b.dX && a.AnzahlWerte == b.AnzahlWerte && a.xachse == b.xachse;
}

// The reference's values at the sample's points: on the same grid point by point, else
// interpolated at the sample's x.
void referenceValues(const Spek_Type& ref, const Spek_Type& sample, const std::vector<double>& sampleX,
                     PointRange range, const Achsdata& axes, std::span<double> out)
{
    // The first entry of sampleX belongs to point range.first of the sample, and sampleX must hold
    // at least as many entries as out. On equal grids the same index means the same x, so
    // range.first can be used on the reference directly.
    const AxisConverter conv(ref, axes);
    if (sameGrid(ref, sample)) {
        conv.yValues(out, range.first);
        return;
    }
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = conv.yAtX(sampleX[k]);
}

// Peak patterns (search types 1 and 2): the refined positions and heights of the peaks in
// window 1, found as the single-peak types find theirs.
struct PeakPattern {
    std::vector<double> x;
    std::vector<double> height; // relative to the highest peak
};

// Positions and heights are parallel: height[i] is read at the refined x[i], which may lie between
// two points. Division by the largest absolute height keeps the signs and removes the overall
// intensity: 0.2 and 0.8 become 0.25 and 1.
PeakPattern peakPattern(const Spek_Type& s, const Achsdata& axes, const SearchWindows& w)
{
    std::vector<int> peaks;
    FindPeaks(s, 0, 3, w.lo1, w.hi1, 3, peaks, axes);
    PeakPattern p;
    RefinePeaks(s, peaks, p.x, axes);
    const AxisConverter conv(s, axes);
    double top = 0;
    for (const double x : p.x) {
        p.height.push_back(conv.yAtX(x));
        top = std::max(top, std::fabs(p.height.back()));
    }
    for (double& h : p.height)
        h = SafeDiv(h, top);
    return p;
}

// Symmetric in its arguments and 1 for equal non-zero values: 500 against 510 gives 1 - 10/1010,
// about 0.990. For two non-zero values of the same sign the result lies above 0 and reaches at
// most 1.
double closeness(double s, double v) { return 1.0 - std::fabs(SafeDiv(s - v, s + v)); }

// Each sample peak against the nearest reference peak, by the closeness of the single-peak
// types (times that of the relative heights for type 2), summed and divided by the larger
// peak count: 1 for identical patterns, less for shifted, missing or extra peaks.
double patternScore(const PeakPattern& s, const PeakPattern& r, bool heights)
{
    // These two exits also guard the loop below, which reads the reference peak 0 without asking
    // whether there is one.
    if (s.x.empty() && r.x.empty())
        return 1.0;
    if (s.x.empty() || r.x.empty())
        return 0.0;
    double sum = 0;
    // The search runs from the sample's side, and several sample peaks may take the same reference
    // peak. At equal distance the earlier reference peak stays. Two sample peaks met exactly by
    // two of three reference peaks give 2/3, about 0.667.
    for (std::size_t i = 0; i < s.x.size(); ++i) {
        std::size_t best = 0;
        for (std::size_t j = 1; j < r.x.size(); ++j)
            if (std::fabs(r.x[j] - s.x[i]) < std::fabs(r.x[best] - s.x[i]))
                best = j;
        double term = closeness(s.x[i], r.x[best]);
        if (heights)
            term *= closeness(s.height[i], r.height[best]);
        sum += term;
    }
    return sum / static_cast<double>(std::max(s.x.size(), r.x.size()));
}

// The single value of search types 3 to 11.
double searchValue(int type, const Spek_Type& s, const Achsdata& axes, const SearchWindows& w)
{
    // The lowest y of the whole spectrum serves as the zero line of the three ratio types, so a
    // constant offset cancels. With a base of 0.1, averages of 0.5 and 0.3 give 0.4/0.2 = 2. As a
    // lambda it costs nothing for the other types.
    const auto ratioBase = [&] {
        const AxisConverter conv(s, axes);
        double b = 0;
        RangeMinimum(s, axes, b, conv.x(0), conv.x(std::max(pointCount(s) - 1, 0)));
        return b;
    };
    double a1 = 0, a2 = 0;
    switch (type) {
    case searchtype::PeakPosition: return StrongestPeakPosition(s, axes, w.lo1, w.hi1);
    case searchtype::MinimumPosition: return StrongestMinimumPosition(s, axes, w.lo1, w.hi1);
    case searchtype::PeakWidth: return StrongestPeakFWHM(s, axes, w.lo1, w.hi1);
    // The distance is taken between absolute positions and has no sign, so the order of the two
    // windows does not matter: 1000 and 1600 give 600 either way.
    case searchtype::PeakDistance:
        return std::fabs(std::fabs(StrongestPeakPosition(s, axes, w.lo1, w.hi1)) -
                         std::fabs(StrongestPeakPosition(s, axes, w.lo2, w.hi2)));
    case searchtype::MinimumDistance:
        return std::fabs(std::fabs(StrongestMinimumPosition(s, axes, w.lo1, w.hi1)) -
                         std::fabs(StrongestMinimumPosition(s, axes, w.lo2, w.hi2)));
    case searchtype::AverageRatio: {
        const double b = ratioBase();
        return SafeDiv(MeanYInPixelRange(s, axes, w.lo1, w.hi1) - b, MeanYInPixelRange(s, axes, w.lo2, w.hi2) - b);
    }
    case searchtype::MaximumRatio: {
        const double b = ratioBase();
        RangeMaximum(s, axes, a1, w.lo1, w.hi1);
        RangeMaximum(s, axes, a2, w.lo2, w.hi2);
        return SafeDiv(a1 - b, a2 - b);
    }
    case searchtype::MinimumRatio: {
        const double b = ratioBase();
        RangeMinimum(s, axes, a1, w.lo1, w.hi1);
        RangeMinimum(s, axes, a2, w.lo2, w.hi2);
        return SafeDiv(a1 - b, a2 - b);
    }
    case searchtype::PeakWidthRatio:
        // The value is the absolute difference of the two widths: 12 and 9 give 3.
        return std::fabs(std::fabs(StrongestPeakFWHM(s, axes, w.lo1, w.hi1)) -
                         std::fabs(StrongestPeakFWHM(s, axes, w.lo2, w.hi2)));
    default: return 0.0;
    }
}

// The first filter value is held against the sample's Methode; -1 or an empty filter accepts any
// sample. The remaining filter values play no part here.
bool keptFor(const TSearchDefinition& def, const Spek_Type& sample)
{
    const auto& filter = def.SearchDescriptorValues;
    return filter.empty() || filter[0] == -1 || filter[0] == sample.Methode;
}

// Best first; among equal scores the later entry first; a score that is not a number last.
void sortHits(std::vector<THitEntry>& hits)
{
    // Reversing first and then sorting stably puts the later of two equal entries first: A 5, B 7,
    // C 5 becomes C, B, A and then B, C, A.
    std::reverse(hits.begin(), hits.end());
    // A NaN compares false with everything, which would break the ordering the sort relies on. It
    // is ranked as minus infinity, while the stored score stays NaN.
    const auto key = [](double s) { return std::isnan(s) ? -std::numeric_limits<double>::infinity() : s; };
    std::stable_sort(hits.begin(), hits.end(),
                     [&](const THitEntry& a, const THitEntry& b) { return key(a.score) > key(b.score); });
}

} // namespace

// Sample and references are both read through these axes, so they meet in one unit whatever they
// were stored in. Y is absorbance throughout; x follows the sample, except that Raman shift is
// treated as wavenumber and unlisted units as nanometer.
Achsdata searchAxes(const Spek_Type& sample)
{
    Achsdata a;
    a.YTyp = yunit::Absorbance;
    switch (sample.xachse) {
    case xunit::Nanometer:
    case xunit::Wavenumber:
    case xunit::ElectronVolt:
    case xunit::Micrometer:
    case xunit::KiloElectronVolt:
    case xunit::TeraHertz:
    case xunit::Pixel: a.XTyp = static_cast<std::uint8_t>(sample.xachse); break;
    case xunit::RamanShift: a.XTyp = xunit::Wavenumber; break;
    default: a.XTyp = xunit::Nanometer; break;
    }
    return a;
}

SearchWindows searchWindows(const TSearchDefinition& def, const Spek_Type& spek, const Achsdata& axes)
{
    const AxisConverter conv(spek, axes);
    // The first and last x are ordered because the axis may run downwards; an empty spectrum asks
    // for index 0 rather than -1.
    double wholeLo = conv.x(0), wholeHi = conv.x(std::max(pointCount(spek) - 1, 0));
    OrderPairDouble(wholeLo, wholeHi);
    // Both windows start as the whole spectrum, and a case overwrites only what its definition
    // gives. After Range or Position the second window therefore still spans everything.
    SearchWindows w{wholeLo, wholeHi, wholeLo, wholeHi};
    switch (def.xarea_Type) {
    case xareatype::Range: w.lo1 = def.xarea_1; w.hi1 = def.xarea_2; break;
    case xareatype::TwoRanges:
        w.lo1 = def.xarea_1; w.hi1 = def.xarea_2;
        w.lo2 = def.xarea_3; w.hi2 = def.xarea_4;
        break;
    // A position is a centre and a half width: 1000 and 15 give the window 985 to 1015.
    case xareatype::Position: w.lo1 = def.xarea_1 - def.xarea_2; w.hi1 = def.xarea_1 + def.xarea_2; break;
    case xareatype::TwoPositions:
        w.lo1 = def.xarea_1 - def.xarea_2; w.hi1 = def.xarea_1 + def.xarea_2;
        w.lo2 = def.xarea_3 - def.xarea_4; w.hi2 = def.xarea_3 + def.xarea_4;
        break;
    default: break;
    }
    // Bounds entered the wrong way round, or a negative half width, still end up with lo below hi.
    // The windows are not cut to the ends of the spectrum.
    OrderPairDouble(w.lo1, w.hi1);
    OrderPairDouble(w.lo2, w.hi2);
    return w;
}

// Transforms and resamples the reference spectra during the call, so it needs no preparation by
// CreateRefArrays.
void TSpectralDataBase::CalcHitList(const Spek_Type& sample, const std::vector<PSearchDefinition>& group,
                                    std::vector<THitEntry>& hitList) const
{
    calcHits(sample, group, hitList, false);
}

// Similarity definitions read the arrays the entries hold, so CreateRefArrays must have run for a
// matching sample grid and definition. Other search types still work on the reference spectra
// themselves.
void TSpectralDataBase::CalcHitListPreArray(const Spek_Type& sample, const std::vector<PSearchDefinition>& group,
                                            std::vector<THitEntry>& hitList) const
{
    calcHits(sample, group, hitList, true);
}

void TSpectralDataBase::CalcHitListsPreArray(std::span<const Spek_Type* const> samples,
                                             const std::vector<PSearchDefinition>& group,
                                             std::vector<std::vector<THitEntry>>& hitLists) const
{
    // New lists start empty, but a list already present keeps its content when its sample is null
    // or gets no hit, because calcHits writes only a result that has hits.
    hitLists.resize(samples.size());
    // One similarity definition: the samples' arrays against all rows in one scan, a few
    // samples per pass over the rows.
    const bool oneSimilarity = group.size() == 1 && group[0] && group[0]->SearchType == searchtype::SpectralSimilarity;
    std::vector<std::size_t> scanned;
    std::vector<std::vector<double>> arrays;
    std::vector<std::optional<SampleSide>> sides;
    // Several definitions, or none prepared as rows, skip the shared scan; the loop at the end
    // then lets calcHits do the work for one sample at a time.
    if (oneSimilarity && refRows_ > 0) {
        const TSearchDefinition& def = *group[0];
        for (std::size_t k = 0; k < samples.size(); ++k) {
            if (!samples[k] || !keptFor(def, *samples[k]))
                continue;
            const Achsdata axes = searchAxes(*samples[k]);
            const Compared form(*samples[k], def.SpecType, axes);
            const PointRange range = similarityRange(def, *form, axes);
            // The scan needs vectors exactly as long as the rows. A sample with another number of
            // points is left to calcHits.
            if (static_cast<std::size_t>(range.count) != refCount_)
                continue;
            std::vector<double> a(refCount_);
            AxisConverter(*form, axes).yValues(a, range.first);
            arrays.push_back(std::move(a));
            scanned.push_back(k);
        }
    }
    std::vector<double> products;
    if (!scanned.empty()) {
        std::vector<SampleSide> centred;
        // The reserve is required: vectors keeps pointers to values inside these elements, and a
        // reallocation while filling would move them.
        centred.reserve(arrays.size());
        std::vector<const double*> vectors;
        for (const auto& a : arrays) {
            centred.emplace_back(a);
            vectors.push_back(centred.back().whole().values.data());
        }
        // One row of results per reference, one column per scanned sample. With 3 samples,
        // reference row 4 and sample column 1 lie at index 4 * 3 + 1 = 13.
        products.resize(refRows_ * vectors.size());
        rowProducts(refValues_.data(), refCount_, refMeans_, vectors, refCount_, products.data());
    }
    // The index j walks through scanned in step with k, which works because scanned was filled in
    // ascending order. If sample 1 of four was left out, scanned is {0, 2, 3} and k = 2 meets j =
    // 1.
    for (std::size_t k = 0, j = 0; k < samples.size(); ++k) {
        if (!samples[k])
            continue;
        const bool inScan = j < scanned.size() && scanned[j] == k;
        // The pointer starts at the sample's own column and the stride is the number of columns,
        // so calcHits can step from row to row. Without a column it gets null and makes its own
        // products.
        calcHits(*samples[k], group, hitLists[k], true, inScan ? products.data() + j : nullptr,
                 inScan ? scanned.size() : 1);
        j += inScan ? 1 : 0;
    }
}

// Uses a product from the scan where it is valid for the entry and computes the correlation
// directly where it is not. Products are found by the place of the entry's array in the common
// block, so the block must not have moved since the scan.
double TSpectralDataBase::preparedSimilarity(SampleSide& side, const TRefEntry& entry, const double* products,
                                             std::size_t productStride) const
{
    const std::span<const double> y = entry.yarray;
    // std::less orders pointers even when they belong to different arrays, where the plain <
    // operator gives no guaranteed order.
    const std::less<const double*> before;
    const double* block = refValues_.data();
    // Arrays that entries kept from an earlier preparation lie behind the refRows_ rows and have
    // no product, so they fail this test, as does a sample of another length.
    const bool inBlock = products && refCount_ > 0 && y.size() == refCount_ && side.size() == refCount_ &&
                         !before(y.data(), block) && before(y.data(), block + refRows_ * refCount_);
    if (!inBlock)
        return side.correlation(y);
    // The distance from the start of the block gives the row: with 500 points per row, an offset
    // of 1500 values is row 3.
    const auto row = static_cast<std::size_t>(y.data() - block) / refCount_;
    const ReferenceStats& st = refStats_[row];
    if (st.empty)
        return 0.0;
    // The scan multiplied complete rows, so its product fits only if the statistics cover the row
    // from the first to the last point.
    if (st.first == 0 && st.last + 1 == refCount_)
        return side.correlation(st, products[row * productStride]);
    // For a part of the row the sample is centred again over the same points and the product is
    // formed there alone: first 20 and last 479 make 460 values.
    const CentredSample& c = side.over(st.first, st.last);
    return side.correlation(st, dotProduct(y.data() + st.first, st.mean, c.values.data() + st.first, st.last - st.first + 1));
}

// Common core of the three public calls. It goes definition by definition, prepares the sample
// once and then runs over the entries, adding weighted scores. products, if given, belongs to a
// single similarity definition; productStride is the step between two reference rows in it.
void TSpectralDataBase::calcHits(const Spek_Type& sample, const std::vector<PSearchDefinition>& group,
                                 std::vector<THitEntry>& hitList, bool preArrays, const double* products,
                                 std::size_t productStride) const
{
    const Achsdata axes = searchAxes(sample);
    std::vector<const TSearchDefinition*> kept;
    double impactSum = 0;
    // Only definitions that accept the sample add to impactSum, so those that do not apply to it
    // do not lower its scores.
    for (const PSearchDefinition def : group)
        if (def && keptFor(*def, sample)) {
            kept.push_back(def);
            impactSum += def->Impact;
        }
    if (kept.empty())
        return;

    // Per entry: the sum of the weighted scores of the definitions it passes. An entry that
    // passes none gets no hit.
    const std::size_t n = FEntryList.size();
    std::vector<double> scores(n, 0.0);
    std::vector<char> passed(n, 0);
    std::vector<double> sampleArray, sampleX, refArray;
    for (const TSearchDefinition* def : kept) {
        // A single definition is scaled straight to per cent and its Impact is ignored; with
        // several, the Impact values weight the sum and the division comes at the end.
        const double weight = kept.size() < 2 ? 100.0 : def->Impact;
        // sampleForm has to live through the whole pass, since sc refers to it.
        const Compared sampleForm(sample, def->SpecType, axes);
        const Spek_Type& sc = *sampleForm;
        const SearchWindows sw = searchWindows(*def, sc, axes);
        const int type = def->SearchType;

        PointRange range;
        PeakPattern samplePattern;
        double s = 0;
        std::optional<SampleSide> side;
        std::vector<double> ownProducts;
        const double* defProducts = products;
        std::size_t defStride = productStride;
        if (type == searchtype::SpectralSimilarity) {
            range = similarityRange(*def, sc, axes);
            const AxisConverter conv(sc, axes);
            sampleArray.resize(static_cast<std::size_t>(range.count));
            sampleX.resize(static_cast<std::size_t>(range.count));
            conv.yValues(sampleArray, range.first);
            conv.xValues(sampleX, range.first);
            // side belongs to this pass of the loop and is gone before sampleArray is filled for
            // the next definition.
            side.emplace(sampleArray);
            // Every reference row times the centred sample, in one scan.
            if (preArrays && !defProducts && refRows_ > 0 && refCount_ == sampleArray.size()) {
                // ownProducts is declared outside this block because defProducts points into it
                // while the entries are compared. With one sample there is one column, hence the
                // stride 1.
                ownProducts.resize(refRows_);
                const double* centred = side->whole().values.data();
                rowProducts(refValues_.data(), refCount_, refMeans_, {&centred, 1}, refCount_, ownProducts.data());
                defProducts = ownProducts.data();
                defStride = 1;
            }
        } else if (type == searchtype::PeakPattern || type == searchtype::PeakPatternHeights) {
            samplePattern = peakPattern(sc, axes, sw);
        } else {
            s = searchValue(type, sc, axes, sw);
        }

        for (std::size_t i = 0; i < n; ++i) {
            const TRefEntry& entry = *FEntryList[i];
            // A skipped entry gains nothing from this definition but can still become a hit
            // through another one.
            if (!entry.Spektrum || !passesFilter(*def, entry))
                continue;
            double r = 0;
            if (type == searchtype::SpectralSimilarity && preArrays) {
                r = preparedSimilarity(*side, entry, defProducts, defStride);
            } else {
                // The reference is transformed anew for each comparison; for similarity searches
                // the prepared arrays avoid this cost.
                const Compared refForm(*entry.Spektrum, def->SpecType, axes);
                const Spek_Type& rc = *refForm;
                if (type == searchtype::SpectralSimilarity) {
                    refArray.resize(static_cast<std::size_t>(range.count));
                    referenceValues(rc, sc, sampleX, range, axes, refArray);
                    r = side->correlation(refArray);
                } else if (type == searchtype::PeakPattern || type == searchtype::PeakPatternHeights) {
                    // The windows are worked out from the reference's own range, which differs
                    // from the sample's when a window means the whole spectrum.
                    r = patternScore(samplePattern, peakPattern(rc, axes, searchWindows(*def, rc, axes)),
                                     type == searchtype::PeakPatternHeights);
                } else {
                    r = closeness(s, searchValue(type, rc, axes, searchWindows(*def, rc, axes)));
                }
            }
            scores[i] += r * weight;
            // Passing the filter is what counts, not the score, so an entry scoring 0 is still
            // listed.
            passed[i] = 1;
        }
    }

    std::vector<THitEntry> hits;
    // With Impact 3 and 1 and scores 0.9 and 0.5 the sum is 3.2, and 3.2 / 4 * 100 gives 80. An
    // entry that passed only the first definition is divided by the same 4 and gets 67.5.
    for (std::size_t i = 0; i < n; ++i) {
        if (!passed[i])
            continue;
        // With several definitions the weights are their Impact values: back to per cent of
        // their sum (0 when they add up to 0).
        const double score = kept.size() > 1 ? SafeDiv(scores[i], impactSum) * 100 : scores[i];
        hits.push_back({FEntryList[i]->db_ID, score});
    }
    if (hits.empty())
        return;
    sortHits(hits);
    hitList = std::move(hits);
}

// Gives the entries that pass the filter their values at the sample's points, side by side in one
// block that the scans can run over. Entries that do not pass keep the array they had.
void TSpectralDataBase::CreateRefArrays(const Spek_Type& sample, const TSearchDefinition& def)
{
    const Achsdata axes = searchAxes(sample);
    const Compared sampleForm(sample, def.SpecType, axes);
    const Spek_Type& sc = *sampleForm;
    const PointRange range = similarityRange(def, sc, axes);
    RefArraysKey key;
    // The key describes what the arrays depend on from the sample and definition: the x values,
    // their unit, the form and the filter. It does not cover the reference spectra, which is why
    // the first entry is checked by value below.
    key.x.resize(static_cast<std::size_t>(range.count));
    AxisConverter(sc, axes).xValues(key.x, range.first);
    key.xTyp = axes.XTyp;
    key.specType = def.SpecType;
    key.filter = def.SearchDescriptorValues;

    // Reuse: arrays made for the same points, form and filter, every passing entry holding
    // one, and the first entry's array what it would be now (it passes the filter).
    if (key == refArraysKey_ && !FEntryList.empty()) {
        const TRefEntry& first = *FEntryList.front();
        bool reuse = first.Spektrum && !first.yarray.empty() && passesFilter(def, first);
        for (std::size_t i = 0; reuse && i < FEntryList.size(); ++i) {
            const TRefEntry& e = *FEntryList[i];
            if (e.Spektrum && passesFilter(def, e) && e.yarray.size() != key.x.size())
                reuse = false;
        }
        if (reuse) {
            std::vector<double> fresh(key.x.size());
            const Compared refForm(*first.Spektrum, def.SpecType, axes);
            referenceValues(*refForm, sc, key.x, range, axes, fresh);
            // The comparison is exact, as the same calculation on an unchanged spectrum repeats
            // its values. Only the first entry is tested this way.
            if (std::equal(fresh.begin(), fresh.end(), first.yarray.begin(), first.yarray.end()))
                return;
        }
    }

    // One block of rows for the entries that pass, then the arrays the others keep.
    refArraysKey_ = {};
    const std::size_t count = key.x.size();
    std::vector<TRefEntry*> passing, keeping;
    std::size_t kept = 0;
    for (const auto& e : FEntryList) {
        // An entry without a spectrum, or one the filter rejects, goes to keeping only if it holds
        // an array; kept sums up the room those arrays need.
        if (e->Spektrum && passesFilter(def, *e)) {
            passing.push_back(e.get());
        } else if (!e->yarray.empty()) {
            keeping.push_back(e.get());
            kept += e->yarray.size();
        }
    }
    std::vector<double> values;
    // The old buffer may be reused only if no entry keeps an array, since kept arrays still point
    // into it and must be readable until they are copied.
    if (keeping.empty())
        values.swap(refValues_); // rewritten in place: every row is made afresh
    values.resize(passing.size() * count + kept);
    // Kept arrays follow the rows: three rows of 500 points, then arrays of 400 and 500 values,
    // start at 1500 and 1900 and end at 2400.
    std::size_t at = passing.size() * count;
    for (TRefEntry* e : keeping) {
        std::copy(e->yarray.begin(), e->yarray.end(), values.begin() + static_cast<std::ptrdiff_t>(at));
        at += e->yarray.size();
    }
    refStats_.assign(passing.size(), ReferenceStats{});
    refMeans_.assign(passing.size(), 0.0);
    for (std::size_t k = 0; k < passing.size(); ++k) {
        // The row is filled in place. Its statistics and mean are stored under the same row
        // number, which is how preparedSimilarity finds them.
        const std::span<double> row(values.data() + k * count, count);
        const Compared refForm(*passing[k]->Spektrum, def.SpecType, axes);
        referenceValues(*refForm, sc, key.x, range, axes, row);
        refStats_[k] = referenceStats(row);
        refMeans_[k] = refStats_[k].mean;
    }
    // From here until the spans are set again, the yarray members still refer to the former
    // storage, so nothing may read values through them.
    refValues_.swap(values);
    refRows_ = passing.size();
    refCount_ = count;
    for (std::size_t k = 0; k < passing.size(); ++k)
        passing[k]->yarray = std::span<const double>(refValues_.data() + k * count, count);
    at = passing.size() * count;
    // Same order and lengths as in the copying loop, so the offsets agree. Only the length is
    // taken from the old span before it is replaced.
    for (TRefEntry* e : keeping) {
        const std::size_t n = e->yarray.size();
        e->yarray = std::span<const double>(refValues_.data() + at, n);
        at += n;
    }
    // Stored last, when rows, statistics and spans agree. The key was cleared before the rebuild
    // so that one broken off midway is not taken for finished arrays.
    refArraysKey_ = std::move(key);
}

} // namespace ardeno
