/*
 * Computes the correlation of a sample with references in parts that can be reused. referenceStats
 * reduces a reference to its non-zero range, mean and squares; SampleSide::over centres the sample
 * for such a range and keeps the result. The correlation methods join both sides with a product
 * that is either passed in or formed here for a single array.
 */
#include "database/Similarity.h"

#include "core/RowProducts.h"

#include <algorithm>
#include <cmath>

namespace ardeno {

namespace {

// The mean as CorrelationCoefficient sums it: each value divided by the count.
double meanOver(std::span<const double> v, std::size_t first, std::size_t last)
{
    const double count = static_cast<double>(last - first + 1);
    double m = 0;
    for (std::size_t i = first; i <= last; ++i)
        m += v[i] / count;
    return m;
}

} // namespace

ReferenceStats referenceStats(std::span<const double> y)
{
    ReferenceStats st;
    const std::size_t n = y.size();
    std::size_t i0 = 0;
    while (i0 < n && y[i0] == 0.0)
        ++i0;
    if (i0 == n)
        return st;
    std::size_t i1 = n - 1;
    // Needs no lower bound, as y[i0] is non-zero and stops it. For {0, 0, 2, 4, 0} the range is 2
    // to 3, the mean 3 and the squares 2.
    while (y[i1] == 0.0)
        --i1;
    st.first = i0;
    st.last = i1;
    st.empty = false;
    st.mean = meanOver(y, i0, i1);
    for (std::size_t i = i0; i <= i1; ++i) {
        const double d = y[i] - st.mean;
        st.squares += d * d;
    }
    return st;
}

const CentredSample& SampleSide::over(std::size_t first, std::size_t last)
{
    // Map nodes stay put, so references returned earlier survive the adding of further ranges.
    auto [it, made] = centred_.try_emplace({first, last});
    CentredSample& c = it->second;
    if (!made || x_.empty())
        return c;
    const double m = meanOver(x_, first, last);
    c.values.resize(x_.size());
    for (std::size_t i = 0; i < x_.size(); ++i)
        c.values[i] = x_[i] - m;
    for (std::size_t i = first; i <= last; ++i)
        c.squares += c.values[i] * c.values[i];
    return c;
}

double SampleSide::correlation(const ReferenceStats& st, double product)
{
    if (st.empty)
        return 0.0;
    const CentredSample& c = over(st.first, st.last);
    // The small term avoids a division by zero when either side is constant over the range.
    return product / (std::sqrt(c.squares * st.squares) + 1e-20);
}

double SampleSide::correlation(std::span<const double> y)
{
    if (y.size() > x_.size())
        y = y.first(x_.size());
    // The shortened side has its own cache, and the recursion ends there because both lengths are
    // now equal.
    if (y.size() < x_.size()) // compared over the shorter array
        return SampleSide(x_.first(y.size())).correlation(y);
    const ReferenceStats st = referenceStats(y);
    if (st.empty)
        return 0.0;
    const CentredSample& c = over(st.first, st.last);
    return correlation(st, dotProduct(y.data() + st.first, st.mean, c.values.data() + st.first, st.last - st.first + 1));
}

} // namespace ardeno
