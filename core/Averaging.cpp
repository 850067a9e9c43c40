#include "core/Averaging.h"

#include "core/Arithmetic.h"
#include "core/Errors.h"
#include "core/Fitting.h"
#include "core/Prompts.h"
#include "core/Utils.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ardeno {

double robustMean(std::span<double> values)
{
    const double med = MedianOfDoubles(values);
    std::vector<double> dist(values.size());
    for (std::size_t j = 0; j < values.size(); ++j)
        dist[j] = std::abs(values[j] - med);
    std::vector<double> sortedDist = dist;
    const double s = MedianOfDoubles(sortedDist) * 1.4862;
    double sum = 0;
    for (std::size_t j = 0; j < values.size(); ++j)
        sum += dist[j] <= 10 * s ? values[j] : med;
    return sum / static_cast<double>(values.size());
}

namespace {
bool sameGrid(const Spek_Type& a, const Spek_Type& b)
{
    return a.StartX == b.StartX && a.dX == b.dX && a.xachse == b.xachse && a.xtransformtype == b.xtransformtype;
}
} // namespace

void AverageSpektren(SpekPtr& result, std::span<const SpekPointer> list, int kind, Achsdata achsen)
{
    if (list.empty())
        throw ListIndexError(0);
    const Spek_Type& first = *list[0];
    result = CopySpekWithLists(first);
    if (first.OrdinatenWerte.empty())
        return;

    // The range all entries share, on the grid of the entry that last narrowed it.
    double lo = GetXWert(first, 0, achsen);
    double hi = GetXWert(first, static_cast<int>(first.OrdinatenWerte.size()) - 1, achsen);
    const Spek_Type* g = &first;
    for (std::size_t e = 1; e < list.size(); ++e) {
        const Spek_Type& s = *list[e];
        double cl = 0, ch = 0;
        CommonXRange(*g, s, cl, ch, achsen);
        if (cl > ch || s.OrdinatenWerte.empty())
            throw Error(std::string(arithtext::NoCommonRange));
        OrderPairDouble(lo, hi);
        if (cl > lo) {
            lo = cl;
            g = &s;
        }
        if (ch < hi) {
            hi = ch;
            g = &s;
        }
    }
    if (lo > hi)
        throw Error(std::string(arithtext::NoCommonRange));
    SetXAxisFromRange(*result, *g, achsen, lo, hi);
    result->dX = g->dX;
    int i0 = IndexOfX(*g, achsen, hi);
    int i1 = IndexOfX(*g, achsen, lo);
    OrderPairInt(i0, i1);

    const std::size_t n = list.size();
    std::vector<AxisConverter> conv;
    std::vector<bool> onGrid;
    conv.reserve(n);
    for (const SpekPointer s : list) {
        conv.emplace_back(*s, achsen);
        onGrid.push_back(sameGrid(*s, *g));
    }
    const AxisConverter gConv(*g, achsen), resultConv(*result, achsen);
    std::vector<double> v(n);
    result->OrdinatenWerte.reserve(static_cast<std::size_t>(i1 - i0 + 1));
    for (int k = i0; k <= i1; ++k) {
        const double x = gConv.x(k);
        double value = 0;
        switch (kind) {
        case averagekind::Mean:
            for (const AxisConverter& c : conv)
                value += c.yAtX(x);
            value /= static_cast<double>(n);
            break;
        case averagekind::Median:
            for (std::size_t j = 0; j < n; ++j)
                v[j] = conv[j].yAtX(x);
            value = MedianOfDoubles(v);
            break;
        default:
            // Repeated scans share one grid and are read point by point; an entry on another
            // grid is read at the same x, so every entry contributes the value at that x.
            for (std::size_t j = 0; j < n; ++j)
                v[j] = onGrid[j] ? conv[j].y(k) : conv[j].yAtX(x);
            value = robustMean(v);
        }
        result->OrdinatenWerte.push_back(resultConv.store(value));
    }
    result->AnzahlWerte = static_cast<std::int32_t>(result->OrdinatenWerte.size());
    // The pixel and wavelength lists of the grid's points, so that point k of every list stays
    // one point.
    if (g != &first) {
        result->xtransformtype = g->xtransformtype;
        result->Wl_dX = g->Wl_dX;
    }
    CutParallelLists(*result, *g, i0, result->AnzahlWerte);
}

void MergeSpektren(SpekPtr& result, std::span<const SpekPointer> list, Achsdata achsen)
{
    if (list.size() < 2)
        throw ListIndexError(static_cast<long long>(list.size()));
    achsen.YTyp = yunit::Absorbance;

    // Entries in order of their start x; descending axes walk from the highest start down.
    std::vector<double> starts;
    std::vector<SpekPointer> order;
    for (const SpekPointer s : list) {
        starts.push_back(s->StartX);
        order.push_back(s);
    }
    HeapSortWithObjects(starts, order);
    const double dir = list[0]->dX > 0 ? 1.0 : -1.0;
    if (dir < 0)
        std::reverse(order.begin(), order.end());

    // The finest step by magnitude, in the walking direction.
    double step = list[0]->dX;
    for (std::size_t e = 1; e < list.size(); ++e)
        if (std::abs(list[e]->dX) < std::abs(step))
            step = list[e]->dX;
    step = dir * std::abs(step);

    result = CopySpekWithLists(*order[0]);
    result->dX = step;
    if (!(std::abs(step) > 0) || !std::isfinite(step)) {
        ShowMessage(std::string(averagetext::MergeNoStep));
        return;
    }
    for (const SpekPointer s : order)
        if (s->OrdinatenWerte.empty())
            return;
    const auto lastX = [](const Spek_Type& s) {
        return s.StartX + static_cast<double>(s.OrdinatenWerte.size() - 1) * s.dX;
    };
    // The walk goes to the farthest end of any entry (the start of one that runs against the
    // walk counts too); a tiny step over a wide range would never finish.
    const double start = result->StartX;
    double span = 0;
    for (const SpekPointer s : order)
        span = std::max({span, dir * (s->StartX - start), dir * (lastX(*s) - start)});
    if (!(span / std::abs(step) <= MaxMergePoints)) {
        ShowMessage(std::string(averagetext::MergeTooManyPoints));
        return;
    }

    auto& out = result->OrdinatenWerte;
    const auto w = [&] { return start + static_cast<double>(out.size()) * step; };
    const auto before = [&](double x) { return dir * (w() - x) < 0; }; // w not yet at x

    for (std::size_t p = 0; p + 1 < order.size(); ++p) {
        const Spek_Type& K = *order[p];
        const Spek_Type& J = *order[p + 1];
        const AxisConverter kc(K, achsen), jc(J, achsen);
        const int nK = static_cast<int>(K.OrdinatenWerte.size());
        double kLow = kc.x(0);
        double kHigh = kc.x(nK - 1);
        OrderPairDouble(kLow, kHigh);
        double cl = 0, ch = 0;
        CommonXRange(K, J, cl, ch, achsen);
        const double overlapLow = std::max(kLow, cl);
        const double overlapHigh = std::min(kHigh, ch);
        // Spectra that only touch at one point (or do not overlap) are not cross-faded.
        const bool fade = overlapHigh > overlapLow;
        const double fadeStart = dir > 0 ? overlapLow : overlapHigh;
        const double width = overlapHigh - overlapLow;
        const double kLast = lastX(K);
        while (before(kLast)) {
            const double x = w();
            double value = kc.yAtX(x);
            if (fade && dir * (x - fadeStart) >= 0) {
                const double t = std::min(std::abs(x - fadeStart) / width, 1.0);
                value = value * (1 - t) + jc.yAtX(x) * t;
            }
            out.push_back(value);
        }
        // A gap is bridged by the straight line between the facing end points.
        const double kLastY = kc.y(nK - 1);
        const double jFirstY = jc.yAtX(J.StartX);
        while (before(J.StartX))
            out.push_back(LinearInterpolate(kLast, kLastY, J.StartX, jFirstY, w()));
    }
    const Spek_Type& L = *order.back();
    const AxisConverter lc(L, achsen);
    const double lLast = lastX(L);
    while (before(lLast))
        out.push_back(lc.yAtX(w()));
    result->AnzahlWerte = static_cast<std::int32_t>(out.size());
    // Lists of the first entry's points hold no value for the points merged from the others:
    // they are kept only where they cover the whole result.
    CutParallelLists(*result, *order[0], 0, result->AnzahlWerte);
}

} // namespace ardeno
