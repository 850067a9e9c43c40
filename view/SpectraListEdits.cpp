/*
 * Turns dialog input into list orders and legends, and applies such changes to a view's spectra
 * and their chart series. The helpers for lines, sort keys and row moves work on plain values, and
 * the positions they yield can be handed to reorderSpectra. That function moves the spectra within
 * Spektren and rebuilds the chart's series to match, while the removing functions go through
 * RemoveSpectrum, from the back when several may go. Colouring resolves the shared settings, then
 * computes the bounds, then writes the colours. Spectrum and series indices can differ, so the
 * removing and colouring code translates them with seriesOfSpectrum.
 */
#include "view/SpectraListEdits.h"

#include "view/FlipThrough.h"
#include "view/Palettes.h"
#include "view/SpectraFrame.h"

#include "platform/Colors.h"
#include "core/Statistics.h"
#include "platform/chart/Chart.h"

#include <QCollator>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ardeno {

using platform::chart::LineSeries;

QString numberedLine(int number, const QString& legend)
{
    return QString::number(number) + "- " + legend;
}

// Dashes within the legend do no harm, as the number's own dash comes first: "12- a-b" gives 12.
// Without a dash the text before it is empty, which fails to convert and gives 0, as "abc- x"
// does.
int lineNumber(const QString& line)
{
    const qsizetype dash = line.indexOf('-');
    bool ok = false;
    const int n = line.left(dash < 0 ? 0 : dash).trimmed().toInt(&ok);
    return ok ? n : 0;
}

QStringList numberedLines(const TFrameSpectra& view)
{
    QStringList lines;
    lines.reserve(qsizetype(view.Spektren.size()));
    int n = 0;
    for (const SpekPtr& s : view.Spektren)
        lines.append(numberedLine(++n, QString::fromStdString(s->Text1.str())));
    return lines;
}

// The id travels inside the sorted text: keys "b" and "a" become "b%#&-0" and "a%#&-1", which sort
// to {1, 0}. If ids is shorter than keys, the keys beyond its end carry their positions.
std::vector<int> sortedPositions(const QStringList& keys, bool descending, const std::vector<int>& ids)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const QString separator = QString::fromLatin1(SortKeySeparator);
    std::vector<std::pair<QCollatorSortKey, QString>> texts;
    texts.reserve(std::size_t(keys.size()));
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const int id = std::size_t(k) < ids.size() ? ids[std::size_t(k)] : int(k);
        const QString text = keys[k] + separator + QString::number(id);
        texts.emplace_back(collator.sortKey(text), text);
    }
    // The collation keys were computed once per text, so the sort only compares finished keys.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    std::vector<int> order;
    order.reserve(texts.size());
    for (const auto& t : texts) {
        const qsizetype at = t.second.lastIndexOf(separator);
        order.push_back(t.second.mid(at + separator.size()).toInt());
    }
    // Reversing the finished order also turns equal keys round, so their positions come back in
    // the opposite order.
    if (descending)
        std::reverse(order.begin(), order.end());
    return order;
}

// The leading zero makes text order follow the number: 25.4 gives "025", which sorts before "100",
// where "25" would come after it.
QString temperatureSortKey(double temperature)
{
    const QString text = QString::number(static_cast<long long>(std::nearbyint(temperature)));
    return text.size() == 2 ? "0" + text : text;
}

QString wavelengthSortKey(double wavelength)
{
    return QString::number(static_cast<long long>(std::nearbyint(wavelength)));
}

// With A B C D E, rows 1 and 3 and target 4, D is taken first (target 3), then B (target 2). That
// leaves A C E, and inserting at 2 gives A C B D E: the moved rows stand in front of E, as asked.
QStringList moveRowsTo(QStringList items, std::vector<int> selectedRows, int target)
{
    std::sort(selectedRows.begin(), selectedRows.end());
    selectedRows.erase(std::unique(selectedRows.begin(), selectedRows.end()), selectedRows.end());
    // A row outside the list must not reach takeAt, and a repeated one would take out a neighbour
    // that had slid into its place.
    std::erase_if(selectedRows, [&](int r) { return r < 0 || r >= items.size(); });
    if (selectedRows.empty())
        return items;
    if (target < 0 || target > items.size())
        target = int(items.size());
    QStringList moved;
    // Taken out from the last to the first; each one before the target moves it down.
    for (auto it = selectedRows.rbegin(); it != selectedRows.rend(); ++it) {
        moved.prepend(items.takeAt(*it));
        if (*it < target)
            --target;
    }
    for (qsizetype k = 0; k < moved.size(); ++k)
        items.insert(target + k, moved[k]);
    return items;
}

// ---- legends ----------------------------------------------------------------------------

QStringList replaceInLegends(const QStringList& lines, const QString& find, const QString& by)
{
    const qsizetype hash = find.indexOf('#');
    const QString p = hash < 0 ? find : find.left(hash);
    if (p.isEmpty())
        return lines;
    // Every "#" in find counts, also those behind other text, and that text is otherwise ignored:
    // "a#b#" searches for "a" and deletes two characters.
    const qsizetype skip = hash < 0 ? 0 : find.count('#');
    QStringList out = lines;
    for (QString& line : out) {
        // This search respects case and decides whether the line is touched at all; the
        // replacement below ignores case. With find "ab##" and by "X", "ab12 AB" first becomes "ab
        // AB", then "X X".
        const qsizetype at = line.indexOf(p, 0, Qt::CaseSensitive);
        if (at < 0)
            continue;
        if (skip > 0)
            line.remove(at + p.size(), skip);
        line.replace(p, by, Qt::CaseInsensitive);
    }
    return out;
}

std::optional<QStringList> legendLinesFor(QStringList lines, int count)
{
    // The last line is dropped only when there is exactly one too many, so an empty legend of the
    // last spectrum survives when the count already fits.
    if (lines.size() == count + 1 && lines.back().isEmpty())
        lines.removeLast();
    if (lines.size() != count)
        return std::nullopt;
    return lines;
}

// ---- changes of a view's list -----------------------------------------------------------

void reorderSpectra(TFrameSpectra& view, const std::vector<int>& order)
{
    SpekList& list = view.Spektren;
    const std::size_t before = list.size();
    SpekList reordered;
    reordered.reserve(list.size());
    std::vector<std::size_t> from; // the old position of each new one
    from.reserve(list.size());
    // Moving an entry out leaves a null behind, which marks it as taken: a position repeated in
    // order is skipped here, and the next loop finds what is left. Order {2, 0} for three spectra
    // gives from = {2, 0, 1}.
    for (int k : order)
        if (k >= 0 && k < static_cast<int>(list.size()) && list[std::size_t(k)]) {
            reordered.push_back(std::move(list[std::size_t(k)]));
            from.push_back(std::size_t(k));
        }
    // Whatever the order left out stays, behind the others.
    for (std::size_t k = 0; k < list.size(); ++k)
        if (list[k]) {
            reordered.push_back(std::move(list[k]));
            from.push_back(k);
        }
    list = std::move(reordered);

    view.BeginUpdate();
    // A stacked view is stacked again afterwards, each series on its own band axis.
    const bool stacked = view.Stacked;
    // Unstacking comes before the curves are taken and the series freed; stacking again has to
    // wait until the new series exist.
    if (stacked)
        view.SetStacked(false);
    platform::chart::Chart& chart = *view.SpectraChart;
    // Series k draws spectrum k when every spectrum has one: the new series of a spectrum
    // takes over its old series' curve (values and drawing), which ReCalcPlotSpectra then
    // finds up to date, so that only the order and the colours are new.
    std::vector<std::unique_ptr<LineSeries>> curves;
    // The size test on from fails if the list held null entries, since those are dropped; the
    // spectra then get series without an old curve.
    if (!view.Flipping && chart.seriesCount() == static_cast<int>(before) && from.size() == before) {
        curves.resize(before);
        for (std::size_t k = 0; k < before; ++k) {
            curves[k] = std::make_unique<LineSeries>();
            // The curves are taken in old series order and before clearSeries, which frees the
            // series they come from.
            curves[k]->takeCurve(*chart.series(static_cast<int>(k)));
        }
    }
    chart.clearSeries();
    // These peaks are indexed by series, so old entries would end up on the wrong curves.
    view.AutomaticPeaks.clear();
    if (view.Flipping) {
        RedrawFlipWindow(view);
    } else {
        // from leads from the new position to the old curve: with {2, 0, 1}, the spectrum now at 1
        // takes curves[0].
        for (std::size_t k = 0; k < list.size(); ++k)
            view.ChartAddSpectrum(list[k].get(), false, curves.empty() ? nullptr : curves[from[k]].get());
    }
    if (stacked)
        view.SetStacked(true);
    view.EndUpdate();
}

// Going from the highest number down keeps the remaining ones valid: removing 2 before 5 would
// make the old number 5 number 4. A repeat left in would remove the spectrum that moved up.
void removeSpectraNumbers(TFrameSpectra& view, std::vector<int> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it)
        if (*it >= 1 && *it <= static_cast<int>(view.Spektren.size()))
            view.RemoveSpectrum(*it - 1);
}

int removeHiddenSpectra(TFrameSpectra& view)
{
    int removed = 0;
    view.BeginUpdate();
    // Backwards, so that a removal leaves the indices still to be visited unchanged. The series is
    // looked up anew for every spectrum, as removals change the chart.
    for (int k = static_cast<int>(view.Spektren.size()) - 1; k >= 0; --k) {
        const int series = view.seriesOfSpectrum(k);
        const LineSeries* s = series >= 0 ? view.SpectraChart->series(series) : nullptr;
        if (s && !s->active) {
            view.RemoveSpectrum(k);
            ++removed;
        }
    }
    view.EndUpdate();
    return removed;
}

bool removeLastSpectrum(TFrameSpectra& view)
{
    const int n = static_cast<int>(view.Spektren.size());
    if (n == 0)
        return false;
    // FlipEnd counts from 1 and is capped at the list size: FlipEnd 5 of 8 spectra removes index
    // 4.
    const int last = view.Flipping && view.FlipEnd >= 1 ? std::min(view.FlipEnd, n) : n;
    view.RemoveSpectrum(last - 1);
    return true;
}

// ---- colouring by a property ------------------------------------------------------------

ColorizeSettings resolvedColorizeSettings(const TFrameSpectra& view, const ColorizeSettings& s)
{
    platform::chart::Chart& chart = *view.SpectraChart;
    // An automatic axis gets its range from the curves when the chart is drawn.
    if (chart.bottomAxis().automatic())
        chart.updateCache();
    const double lo = chart.bottomAxis().minimum(), hi = chart.bottomAxis().maximum();
    // This is the overload taking the axis limits, not a call of this function itself.
    return resolvedColorizeSettings(s, lo, hi);
}

double colorizeValue(const TFrameSpectra& view, const ColorizeSettings& s, int index)
{
    // For a kind read at one x, Position serves as both ends of the range. The index is not
    // checked here, so callers must pass a valid one.
    const bool atX = colorizeKindAtX(s.ParamKind);
    return CalcOutputValue(*view.Spektren[std::size_t(index)], s.ParamKind, view.Achsen, atX ? s.Position : s.Range1,
                           atX ? s.Position : s.Range2);
}

// The values depend on Position and the range, so the settings must be resolved first, as
// colorizeSpectra does. One automatic end is enough to have the property of every spectrum
// computed.
void updateAutomaticBounds(const TFrameSpectra& view, ColorizeSettings& s)
{
    const bool autoMin = s.MinType == 0, autoMax = s.MaxType == 0;
    if (!(autoMin || autoMax) || view.Spektren.empty())
        return;
    double lowest = colorizeValue(view, s, 0), highest = lowest;
    for (int k = 1; k < static_cast<int>(view.Spektren.size()); ++k) {
        const double v = colorizeValue(view, s, k);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    if (autoMin)
        s.MinValue = lowest;
    if (autoMax)
        s.MaxValue = highest;
    if (s.MidType == 1)
        s.MidNumber = (lowest + highest) / 2;
}

void colorizeSpectra(TFrameSpectra& view)
{
    if (view.Spektren.empty())
        return;
    ColorizeSettings& s = colorizeSettings();
    // s refers to the program-wide settings, so the resolved values and the bounds are stored
    // there and outlast this call.
    s = resolvedColorizeSettings(view, s);
    updateAutomaticBounds(view, s);
    for (int k = 0; k < static_cast<int>(view.Spektren.size()); ++k) {
        const TColor colour = view.Farbskala(k);
        // The colour is kept in the spectrum as well as in its line, so a spectrum without a
        // series still has it.
        view.Spektren[std::size_t(k)]->Farbe = colour;
        const int series = view.seriesOfSpectrum(k);
        if (LineSeries* line = series >= 0 ? view.SpectraChart->series(series) : nullptr)
            line->color = platform::toQColor(colour);
    }
    view.SpectraChart->changed();
}

} // namespace ardeno
