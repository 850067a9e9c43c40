#pragma once
// Peak labels of the spectra view: the label texts of found peaks, the lookup of custom
// labels (element lines and the like) from a user list, the text of a mark at a point, and
// the custom label lists themselves (files name + "_labels.csv", shipped read-only in the
// program folder; a copy in the data folder takes precedence).
//
// The stored settings (label type, digits, prominence, angle, threshold, tolerance, all
// spectra) are options (core/Options.h, Plot_Peaklabels_*); the two below are not stored.

#include "core/Axes.h"
#include "core/Spectrum.h"

#include <string>
#include <vector>

namespace ardeno {

struct PeakLabelRunSettings {
    bool transparent = false;  // label boxes transparent
    int labelledSpectrum = 0;  // spectrum labelled without "all spectra"; -1: none chosen yet
};
PeakLabelRunSettings& peakLabelRunSettings();

// The custom label text of a peak at x (display units): every entry of the program-wide
// custom peak list within x * tolerance, one line each (joined by CR), element filter
// applied; empty when nothing matches.
void CreateCustomPeakLabel(std::string& text, double tolerance, double peakposition);

// The label of a peak at (x, y) by label type: 0 x and y, 1 x, 2 y, 3 and above the custom
// label. A label added by hand puts x and y on two lines and falls back to the x text when
// no custom label matches.
std::string peakLabelText(int labelType, double x, double y, bool manual);

// The automatic labels of a spectrum: the peak search over its whole range in the display
// units of achsen, positions refined, one TPeak per peak with its label.
std::vector<TPeak> automaticPeakLabels(const Spek_Type& spek, const Achsdata& achsen);

// The text of the mark at a point: the label whose posindex is pointIndex in a list ordered
// by posindex (searched by halving), or empty.
std::string markTextOf(const std::vector<TPeak>& list, int pointIndex);

// Inserts a manual label before the first label with a larger posindex.
void insertManualPeak(std::vector<TPeak>& peaks, TPeak peak);

// Arrow of the marks: length in pixels (negative points down, for transmittance and
// reflectance displays where peaks point down) and callout distance.
struct PeakArrow {
    int length = 0;
    int calloutDistance = 0;
};
// chartHeight: the chart's height, or in stacked mode its height per spectrum.
PeakArrow peakArrow(int labelType, int displayYTyp, int chartHeight);

// Text colour of the labels on a chart colour (TColor); other colours keep `current`.
TColor peakLabelTextColour(TColor chartColour, TColor current);

// The names of the custom label lists: for every file "*_labels.csv" of the program folder
// (then of the data folder, names not yet listed) the text before its first "_".
std::vector<std::string> customLabelNames();
// Forgets the names found (tests; a new program folder).
void resetCustomLabelNames();
// Replaces the program-wide custom peak list by the list number `listNumber` (index into
// customLabelNames). The first line is a header; each further line longer than 5 characters
// is "position,label[,more]" (further commas become " - "). A position that does not convert
// throws ConvertError; the list then holds the lines before it. An unknown list number or a
// missing file leaves the list empty.
void FillCustPeakList(int listNumber);

} // namespace ardeno

namespace ardeno {

class TFrameSpectra;

// The peak-label step of the view's drawn spectra (after ReCalcPlotSpectra, as the main
// window's UpdatePeakLabels does): with PeakLabels_an, every labelled spectrum's series
// shows its labels (manual ones from the record's Peaks with ManualLabels, else the
// automatic ones, found anew); other series show none.
void UpdatePeakLabelMarks(TFrameSpectra& view);

} // namespace ardeno
