#include "view/FlipThrough.h"

#include "view/AwSlider.h"

#include <algorithm>
#include <cmath>

namespace ardeno {

namespace {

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
