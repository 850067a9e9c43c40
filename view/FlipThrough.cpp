/*
 * Works out which run of consecutive spectra a view shows while flipping and makes the chart's
 * series match it. planFlipWindow compares the old window with the slider's range and returns a
 * plan; UpdateFlipping carries that plan out, then moves the current spectrum, the axes and the
 * plot calculation along. RedrawFlipWindow skips the plan and the slider and redraws from the
 * view's own FlipStart and FlipEnd. Window numbers count from 1 and list indexes from 0, hence the
 * many "- 1", and a window of 0 and 0 means that none is set.
 */
#include "view/FlipThrough.h"

#include "view/AwSlider.h"
#include "view/PeakLabels.h"

#include <algorithm>
#include <cmath>

namespace ardeno {

namespace {

// In the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

FlipWindowPlan planFlipWindow(TAwSlider& slider, int count, int interval, int flipStart, int flipEnd)
{
    FlipWindowPlan plan;
    interval = std::max(interval, 1);
    slider.setMaxValue(count);
    int oldStart = 0, oldEnd = -1;
    if (flipStart == 0 || flipEnd == 0) {
        plan.rebuild = true;
        slider.setMinData(1);
        slider.setMaxData(slider.MinData() + interval - 1);
    } else if (flipEnd > count || flipStart > count) {
        // Spectra were removed: a window of the interval's size ending at the last one.
        plan.rebuild = true;
        slider.setMaxData(count);
        slider.setMinData(count - interval + 1);
    } else {
        oldStart = std::clamp(flipStart, 1, count);
        oldEnd = std::clamp(flipEnd, oldStart, count);
    }
    // Without a rebuild the slider's data range was left alone, so this picks up where the user
    // has put it.
    plan.FlipStart = roundHalfEven(slider.MinData());
    plan.FlipEnd = roundHalfEven(slider.MaxData());
    if (plan.rebuild)
        return plan;

    const int ns = plan.FlipStart, ne = plan.FlipEnd;
    if (ne < oldStart || ns > oldEnd) {
        // No overlap: everything goes, from the last spectrum down.
        for (int i = oldEnd; i >= oldStart; --i)
            plan.remove.push_back(i - 1);
        for (int i = ns; i <= ne; ++i)
            plan.addBack.push_back(i - 1);
        return plan;
    }
    // The windows overlap from here on. Going from 3..5 to 4..6 removes index 2 and adds index 5
    // at the back; going from 3..5 to 2..4 removes index 4 and puts index 1 in addFront. Removing
    // from the highest number down leaves the positions of the lower series unchanged.
    for (int i = oldEnd; i > ne; --i)
        plan.remove.push_back(i - 1);
    for (int i = std::min(ns - 1, oldEnd); i >= oldStart; --i)
        plan.remove.push_back(i - 1);
    for (int i = ns; i < oldStart; ++i)
        plan.addFront.push_back(i - 1);
    for (int i = oldEnd + 1; i <= ne; ++i)
        plan.addBack.push_back(i - 1);
    return plan;
}

int flipSliderInterval(const TAwSlider& slider)
{
    return roundHalfEven(slider.MaxData()) - roundHalfEven(slider.MinData()) + 1;
}

void flipJumpRight(TAwSlider& slider, int interval)
{
    // MaxData is read back after being set, and the branch depends on that value. With interval 3,
    // a window of 4..6 and MaxValue 10 it becomes 7..9; if MaxData reads back as 10, MinData
    // becomes 8, so the window keeps its size at the end of the list.
    slider.setMaxData(slider.MaxData() + interval);
    if (slider.MaxData() < slider.MaxValue())
        slider.setMinData(slider.MinData() + interval);
    else
        slider.setMinData(slider.MaxData() - interval + 1);
}

void flipJumpLeft(TAwSlider& slider, int interval)
{
    slider.setMinData(slider.MinData() - interval);
    if (slider.MinData() > slider.MinValue())
        slider.setMaxData(slider.MaxData() - interval);
    else
        slider.setMaxData(slider.MinData() + interval - 1);
}

void flipIntervalChanged(TAwSlider& slider, int interval)
{
    // The first spectrum stays and the last one moves: from 4 with interval 5 the window runs to
    // 8. Once the end reaches MaxValue, the start is counted back from it instead.
    slider.setMaxData(slider.MinData() + interval - 1);
    if (slider.MaxData() >= slider.MaxValue())
        slider.setMinData(slider.MaxData() - interval + 1);
}

void configureFlippingSlider(TAwSlider& slider)
{
    slider.setObjectName("FlippingSlider");
    slider.setFiltered(false);
    slider.setValueType(TValueType::vtInteger);
    slider.setMinValue(1);
}

} // namespace ardeno

// ---- the view's side -----------------------------------------------------------------------

#include "view/SpectraFrame.h"

#include "core/Options.h"

#include "platform/chart/Chart.h"

namespace ardeno {

void followSpectrumAxes(TFrameSpectra& view, const Spek_Type& spek)
{
    view.Achsen.XTyp = static_cast<std::uint8_t>(displayXTypeOf(spek.xachse, view.Achsen.XTyp));
    view.Achsen.YTyp = static_cast<std::uint8_t>(displayYTypeOf(spek.yachse, view.Achsen.YTyp));
}

namespace {

void freeAllSeries(TFrameSpectra& view)
{
    view.SpectraChart->clearSeries();
    view.AutomaticPeaks.clear();
}

void addSeriesOf(TFrameSpectra& view, int spectrum)
{
    // An index outside the list adds nothing.
    if (spectrum >= 0 && spectrum < static_cast<int>(view.Spektren.size()))
        view.ChartAddSpectrum(view.Spektren[static_cast<std::size_t>(spectrum)].get(), true);
}

} // namespace

void RedrawFlipWindow(TFrameSpectra& view)
{
    const int n = static_cast<int>(view.Spektren.size());
    if (!view.Flipping || view.FlipStart <= 0 || view.FlipEnd <= 0 || n == 0)
        return;
    freeAllSeries(view);
    // At least one spectrum exists here, so FlipEnd stays at 1 or more and the clamp below has
    // valid bounds. A window of 4..6 with five spectra left becomes 4..5.
    view.FlipEnd = std::min(view.FlipEnd, n);
    view.FlipStart = std::clamp(view.FlipStart, 1, view.FlipEnd);
    for (int i = view.FlipStart; i <= view.FlipEnd; ++i)
        addSeriesOf(view, i - 1);
}

void UpdateFlipping(TFrameSpectra& view, TAwSlider& slider)
{
    const int n = static_cast<int>(view.Spektren.size());
    if (view.Flipping && n > 0) {
        const FlipWindowPlan plan =
            planFlipWindow(slider, n, options().Plot_FlipThrough_Interval, view.FlipStart, view.FlipEnd);
        // Series in front of the kept ones cannot be inserted: draw the window anew then.
        if (plan.rebuild || !plan.addFront.empty()) {
            freeAllSeries(view);
            view.FlipStart = plan.FlipStart;
            view.FlipEnd = plan.FlipEnd;
            for (int i = plan.FlipStart; i <= plan.FlipEnd; ++i)
                addSeriesOf(view, i - 1);
        } else {
            for (int spectrum : plan.remove)
                view.RemovePlotSpectrum(spectrum); // maps through the old window
            view.FlipStart = plan.FlipStart;
            view.FlipEnd = plan.FlipEnd;
            for (int spectrum : plan.addBack)
                addSeriesOf(view, spectrum);
        }
        view.Frame_SpekNummer = view.FlipEnd - 1;
        if (view.PeakLabels_an)
            peakLabelRunSettings().labelledSpectrum = view.FlipEnd - 1;
        followSpectrumAxes(view, *view.Spektren[static_cast<std::size_t>(view.FlipEnd - 1)]);
        view.ReCalcPlotSpectra();
        return;
    }
    // A window that is still set while Flipping is off means flipping has just ended. With no
    // window set, the call leaves the chart alone.
    if (!view.Flipping && (view.FlipStart > 0 || view.FlipEnd > 0) && n > 0) {
        view.FlipStart = view.FlipEnd = 0;
        freeAllSeries(view);
        for (int i = 0; i < n; ++i)
            addSeriesOf(view, i);
        followSpectrumAxes(view, *view.Spektren.back());
        view.ReCalcPlotSpectra();
        view.Frame_SpekNummer = n - 1;
        view.Setachsen();
    }
    // Also reached with an empty list. The zeros make the next planFlipWindow start with a
    // rebuild.
    view.FlipStart = view.FlipEnd = 0;
}

} // namespace ardeno
