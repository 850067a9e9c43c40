#pragma once
// The spectral similarity of a search: the correlation coefficient of a sample array and a
// reference array as CorrelationCoefficient (core/Fitting.h) defines it, over the range from
// the reference's first to its last non-zero value, split so that a database is searched by
// one scan: what depends only on a reference (its range, mean and sum of squares) is worked
// out when its array is made, what depends only on the sample once per search, and the one
// product of the two comes from rowProducts over all references at once.
//
//   r = Sxy / (sqrt(Sxx·Syy) + 1e-20),  Sxy = Σ (x - mx)·(y - my)

#include <cstddef>
#include <map>
#include <span>
#include <utility>
#include <vector>

namespace ardeno {

// A reference array's range of non-zero values [first, last], its mean and its sum of
// squared deviations there. empty: no non-zero value (the correlation is 0).
struct ReferenceStats {
    std::size_t first = 0, last = 0;
    double mean = 0, squares = 0;
    bool empty = true;
};
ReferenceStats referenceStats(std::span<const double> y);

// A sample array centred on its mean over a range, with its sum of squares there.
struct CentredSample {
    std::vector<double> values; // the whole array, centred with the mean of the range
    double squares = 0;
};

// The sample side of a search, its centred forms made once per range asked for.
class SampleSide {
public:
    explicit SampleSide(std::span<const double> x) : x_(x) {}
    std::size_t size() const { return x_.size(); }
    const CentredSample& over(std::size_t first, std::size_t last);
    // Centred over the whole array: what a scan of full-range references multiplies.
    const CentredSample& whole() { return over(0, x_.empty() ? 0 : x_.size() - 1); }

    // The correlation with a reference of these statistics, given the product of the centred
    // sample and the centred reference over the reference's range (Sxy).
    double correlation(const ReferenceStats& st, double product);
    // The correlation with one reference array, on its own.
    double correlation(std::span<const double> y);

private:
    std::span<const double> x_;
    std::map<std::pair<std::size_t, std::size_t>, CentredSample> centred_;
};

} // namespace ardeno
