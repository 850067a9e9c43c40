/*
 * Finds the peaks of a spectrum, turns each into a label text and hangs the texts as marks on the
 * chart's series. Custom label lists are read from files into the shared custom peak list; the
 * label builder then picks the entries near a peak, narrowed by the element filter. The mark
 * update needs the view's series to exist already and takes its labels from the spectrum's stored
 * peaks or from a fresh search. Label lists must stay ordered by posindex, because the lookup
 * halves them.
 */
#include "view/PeakLabels.h"

#include "core/CoreSettings.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Statistics.h"
#include "core/Utils.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ardeno {

PeakLabelRunSettings& peakLabelRunSettings()
{
    static PeakLabelRunSettings settings;
    return settings;
}

// One forward pass collects the matches, so the list must be in ascending order of position: the
// first loop skips the entries below the window, the second stops at the first entry above it.
// With a peak at 1000 and a tolerance of 0.01 the window runs from 990 (included) to 1010
// (excluded). A position of zero or below gives an empty window and so no text.
void CreateCustomPeakLabel(std::string& text, double tolerance, double peakposition)
{
    text.clear();
    const std::vector<TCustomPeak>& list = customPeakList();
    if (list.empty())
        return;
    const auto& filter = elementFilter();
    // An empty filter counts as no filter, so every label in the window passes.
    const bool filtered = filter.has_value() && !filter->empty();
    std::size_t k = 0;
    while (k < list.size() && list[k].position < peakposition - peakposition * tolerance)
        ++k;
    for (; k < list.size() && list[k].position < peakposition + peakposition * tolerance; ++k) {
        const std::string& label = list[k].plabel;
        if (filtered) {
            // A label "Na I" is looked up as "Na"; a label without a blank is looked up whole. The
            // binary search needs the filter sorted.
            const std::string first = label.substr(0, label.find(' '));
            if (!std::binary_search(filter->begin(), filter->end(), first))
                continue;
        }
        if (!text.empty())
            text += '\r';
        text += label;
    }
}

std::string peakLabelText(int labelType, double x, double y, bool manual)
{
    const ProgramOptions& o = options();
    const std::string xs = formatG(x, o.Plot_Peaklabels_XDigits);
    const std::string ys = formatG(y, o.Plot_Peaklabels_YDigits);
    switch (labelType) {
    case 0: return manual ? xs + "  \r" + ys : xs + "  " + ys;
    case 1: return xs;
    case 2: return ys;
    default: {
        std::string text;
        CreateCustomPeakLabel(text, o.Plot_Peaklabels_PosTolerance, x);
        if (text.empty() && manual)
            return xs;
        return text;
    }
    }
}

std::vector<TPeak> automaticPeakLabels(const Spek_Type& spek, const Achsdata& achsen)
{
    std::vector<TPeak> labels;
    const int n = static_cast<int>(spek.OrdinatenWerte.size());
    if (n == 0)
        return labels;
    double xa = GetXWert(spek, 0, achsen);
    double xb = GetXWert(spek, n - 1, achsen);
    if (achsen.XTyp == 2)
        std::swap(xa, xb);
    const ProgramOptions& o = options();
    std::vector<int> peaks;
    std::vector<double> positions;
    FindPeaks(spek, 0, o.Plot_Peaklabels_Prominence, xa, xb, o.Plot_Peaklabels_Threshold, peaks, achsen);
    RefinePeaks(spek, peaks, positions, achsen);
    labels.reserve(peaks.size());
    // Stops at the shorter of the two lists, so a peak without a refined position gets no label.
    for (std::size_t i = 0; i < peaks.size() && i < positions.size(); ++i) {
        // The label shows the refined x and the y read there, while posindex stays the index of
        // the found data point. The numbers can therefore differ from those of the point that
        // carries the mark.
        const double x = positions[i];
        const double y = YWertAtX(spek, achsen, x);
        labels.push_back({peaks[i], peakLabelText(o.Plot_Peaklabels_Labeltype, x, y, false)});
    }
    return labels;
}

std::string markTextOf(const std::vector<TPeak>& list, int pointIndex)
{
    const int n = static_cast<int>(list.size());
    if (n == 0)
        return {};
    // The search starts at the largest power of two that fits, less one: 5 labels give step 4 and
    // index 3. To reach the last label the step halves to 2 and the index becomes min(5, 4) = 4,
    // the hit.
    int step = 1;
    while (step * 2 <= n)
        step *= 2;
    int k = step - 1;
    while (list[static_cast<std::size_t>(k)].posindex != pointIndex) {
        // Halves are rounded to even, so 0.5 becomes 0 and the search ends with an empty text
        // after step 1 instead of looping on.
        step = static_cast<int>(std::nearbyint(step / 2.0));
        if (step == 0)
            return {};
        if (list[static_cast<std::size_t>(k)].posindex < pointIndex)
            k = std::min(k + step, n - 1);
        else
            k = std::max(k - step, 0);
    }
    return list[static_cast<std::size_t>(k)].plabel;
}

// A label with the same posindex stays in front of the new one, and the order that markTextOf
// relies on is kept.
void insertManualPeak(std::vector<TPeak>& peaks, TPeak peak)
{
    const auto at = std::find_if(peaks.begin(), peaks.end(),
                                 [&](const TPeak& p) { return p.posindex > peak.posindex; });
    peaks.insert(at, std::move(peak));
}

// The length is a tenth of the height with a lower limit, and ten less for labels other than type
// 0. A height of 800 gives 80 and 70; a height of 300 falls to the limits, 40 and 25 upwards or
// -55 and -45 downwards.
PeakArrow peakArrow(int labelType, int displayYTyp, int chartHeight)
{
    const bool pointsDown = displayYTyp == 1 || displayYTyp == 6 || displayYTyp == 12 || displayYTyp == 13;
    const double h = chartHeight;
    if (labelType == 0) {
        // Lengths are negative here, so it is min that enforces the least length.
        if (pointsDown)
            return {std::min(-static_cast<int>(std::nearbyint(h / 10)), -55), -5};
        return {std::max(static_cast<int>(std::nearbyint(h / 10)), 40), 5};
    }
    if (pointsDown)
        return {std::min(-static_cast<int>(std::nearbyint(h / 10 - 10)), -45), -5};
    return {std::max(static_cast<int>(std::nearbyint(h / 10)) - 10, 25), 5};
}

// Only exact values match: the darker greys up to 0x808080 give light grey text, the lighter ones
// black.
TColor peakLabelTextColour(TColor chartColour, TColor current)
{
    switch (chartColour) {
    case 0x000000:
    case 0x333333:
    case 0x666666:
    case 0x808080:
        return 0xC0C0C0;
    case 0x999999:
    case 0xA4A0A0:
    case 0xC0C0C0:
    case 0xFFFFFF:
        return 0x000000;
    default:
        return current;
    }
}

namespace {

// No value means the folders have not been scanned yet; an empty list means they were and held no
// label files.
std::optional<std::vector<std::string>>& labelNames()
{
    static std::optional<std::vector<std::string>> names;
    return names;
}

void addNamesOf(const std::string& folder, std::vector<std::string>& names)
{
    // An empty path would make QDir search the current directory.
    if (folder.empty())
        return;
    const QDir dir(QString::fromStdString(folder));
    // Sorting by name keeps the list numbers independent of the order in which the file system
    // returns the files.
    for (const QString& file : dir.entryList({"*_labels.csv"}, QDir::Files, QDir::Name)) {
        const std::string name = file.left(file.indexOf('_')).toStdString();
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
}

} // namespace

std::vector<std::string> customLabelNames()
{
    auto& names = labelNames();
    // The scan runs once, so list numbers keep their meaning until resetCustomLabelNames, even
    // when files are added meanwhile.
    if (!names) {
        names.emplace();
        addNamesOf(coreSettings().ProgramFolder, *names);
        addNamesOf(coreSettings().DataFolder, *names);
    }
    return *names;
}

void resetCustomLabelNames()
{
    labelNames().reset();
}

void FillCustPeakList(int listNumber)
{
    std::vector<TCustomPeak>& list = customPeakList();
    list.clear();
    const std::vector<std::string> names = customLabelNames();
    if (listNumber < 0 || listNumber >= static_cast<int>(names.size()))
        return;
    // The folder settings are joined to this name without a separator, so they must end in one.
    const std::string fileName = names[static_cast<std::size_t>(listNumber)] + "_labels.csv";
    // A copy in the data folder overrides the shipped list.
    std::string path = coreSettings().DataFolder + fileName;
    if (!QFileInfo::exists(QString::fromStdString(path)))
        path = coreSettings().ProgramFolder + fileName;
    if (!QFileInfo::exists(QString::fromStdString(path)))
        return;
    const std::vector<std::string> lines = LoadTextFileLines(path);
    for (std::size_t k = 1; k < lines.size(); ++k) { // the first line is a header
        const std::string& line = lines[k];
        if (line.size() <= 5)
            continue;
        // Without a comma the whole line is the number and the label stays empty. The line
        // "589.0,Na I,D2" gives position 589 and the label "Na I - D2".
        const std::size_t comma = line.find(',');
        std::string number = line.substr(0, comma);
        LocalizeDecimalSeparator(number);
        TCustomPeak peak;
        peak.position = StrToFloat(number);
        if (comma != std::string::npos) {
            std::string rest = line.substr(comma + 1);
            // Going on from c + 3 steps over the three characters just put in.
            for (std::size_t c = rest.find(','); c != std::string::npos; c = rest.find(',', c + 3))
                rest.replace(c, 1, " - ");
            peak.plabel = std::move(rest);
        }
        // Entries keep the order of the file; CreateCustomPeakLabel needs it to be ascending by
        // position.
        list.push_back(std::move(peak));
    }
}

} // namespace ardeno

// ---- marks of the view's series ------------------------------------------------------------

#include "view/SpectraFrame.h"

#include "platform/Colors.h"
#include "platform/chart/Chart.h"

namespace ardeno {

void UpdatePeakLabelMarks(TFrameSpectra& view)
{
    using platform::chart::LineSeries;
    platform::chart::Chart& chart = *view.SpectraChart;
    const ProgramOptions& o = options();
    const int seriesCount = chart.seriesCount();
    // The lists are indexed by series number below, so there must be one for each series; surplus
    // lists are kept.
    if (static_cast<int>(view.AutomaticPeaks.size()) < seriesCount)
        view.AutomaticPeaks.resize(static_cast<std::size_t>(seriesCount));
    const TColor background = platform::fromQColor(chart.backgroundColor);
    int height = chart.height();
    // Stacked spectra share the height: 600 pixels and 4 series give 150 each.
    if (view.Stacked && seriesCount > 0)
        height = static_cast<int>(std::nearbyint(static_cast<double>(height) / seriesCount));
    const PeakArrow arrow = peakArrow(o.Plot_Peaklabels_Labeltype, view.Achsen.YTyp, height);

    for (int k = 0; k < seriesCount; ++k) {
        LineSeries& series = *chart.series(k);
        const int spectrum = view.spectrumOfSeries(k);
        // Reset before the checks, so a series that is no longer labelled loses its old marks.
        series.markTexts.clear();
        series.marks.visible = false;
        if (!view.PeakLabels_an || spectrum < 0 || spectrum >= static_cast<int>(view.Spektren.size()))
            continue;
        if (!o.Plot_Peaklabels_AllSpectra && spectrum != peakLabelRunSettings().labelledSpectrum)
            continue;
        Spek_Type& spek = *view.Spektren[static_cast<std::size_t>(spectrum)];


        {
            auto& m = series.marks;
            m.background = chart.backgroundColor;
            m.transparent = peakLabelRunSettings().transparent;
            m.frame = false;
            m.textColor = platform::toQColor(peakLabelTextColour(background, platform::fromQColor(m.textColor)));
            m.arrowColor = series.color;
            m.arrowWidth = 2;
            m.arrowLength = arrow.length;
            m.calloutDistance = arrow.calloutDistance;
            m.angle = o.Plot_Peaklabels_Angle;
            m.clipped = true;
            m.visible = true;
        }
        // This is a reference: with ManualLabels an empty list in the spectrum is filled with the
        // automatic labels, and these stay in its Peaks. A manual list that has entries is left as
        // it is.
        std::vector<TPeak>& list = view.ManualLabels ? spek.Peaks : view.AutomaticPeaks[static_cast<std::size_t>(k)];
        if (!view.ManualLabels)
            list.clear();
        if (list.empty())
            list = automaticPeakLabels(spek, view.Achsen);
        for (const TPeak& peak : list) {
            QString text = QString::fromStdString(peak.plabel);
            text.replace('\r', '\n');
            // Of two labels with the same posindex the later one is shown.
            series.markTexts[peak.posindex] = text;
        }
    }
    chart.update();
}

} // namespace ardeno
