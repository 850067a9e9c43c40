#pragma once
// The peak table of one spectrum: the peaks (or minima) inside an x range with position,
// height and full width at half maximum, and optionally the known bands near each peak.
// No widgets: the peaks dialog shows it, sequences write it into files.

#include "core/Axes.h"
#include "core/Spectrum.h"

#include <string>

namespace ardeno {

// The peak-search settings of the peaks dialog and the sequence's peak step are
// peakFindSettings() (core/OperationSettings.h).

// The table as lines ended by CR LF: "Spectrum: " + legend, an empty line, the heading, one
// line per peak (columns separated by two tabs), and a closing empty line unless exactly one
// peak was found. xMin and xMax are display x values, 0 meaning "not given"; threshold in
// percent of the y span; tolerance a fraction. intervalSize 0 searches with 40 points.
std::string CreatePeakTableText(const Spek_Type& spek, int intervalSize, bool inverted, double xMin, double xMax,
                                double threshold, bool textLabels, double tolerance, const Achsdata& achsen);

// The column titles of a display: x title (with its tab), y title, FWHM title.
std::string peakTableXTitle(int displayX, int ownX);
std::string peakTableYTitle(int displayY, int ownY);
std::string peakTableWidthTitle(int displayX);

} // namespace ardeno
