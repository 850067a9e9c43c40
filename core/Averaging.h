#pragma once
// One spectrum from a list: the point-by-point mean, median or robust mean (AverageSpektren),
// or the join of spectra that cover neighbouring or overlapping x ranges, cross-faded where
// they overlap and bridged by a straight line across gaps (MergeSpektren). Both follow the
// conventions of core/Arithmetic.h and leave the legend as it was (callers name the result).

#include "core/Axes.h"
#include "core/Spectrum.h"

#include <span>
#include <string_view>

namespace ardeno {

namespace averagekind {
inline constexpr int Mean = 0, Median = 1, RobustMean = 2;
}

namespace averagetext {
inline constexpr std::string_view MergeNoStep = "Merging not possible: a spectrum has no x step!";
inline constexpr std::string_view MergeTooManyPoints = "Merging not possible: the merged spectrum would have too many points!";
}

// The average of list (at least one entry) over the x range all entries share, on the grid
// of the entry that last narrowed that range. kind: averagekind.
void AverageSpektren(SpekPtr& result, std::span<const SpekPointer> list, int kind, Achsdata achsen);

// The join of list (at least two entries), on the finest step of the entries, in order of
// their start x. An entry without an x step (dX 0), or a join of more than MaxMergePoints
// points, is refused: the message is shown and the result holds no values.
inline constexpr double MaxMergePoints = 1e7;
void MergeSpektren(SpekPtr& result, std::span<const SpekPointer> list, Achsdata achsen);

// The robust mean of values: values further than 10 * 1.4862 * MAD from the median count as
// the median. Reorders values. At least one value.
double robustMean(std::span<double> values);

} // namespace ardeno
