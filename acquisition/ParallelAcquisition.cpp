// Several devices of a kind that measures by itself start at once; each announces its end
// with a ready notice, whose handler reads that device's spectrum.

#include "acquisition/AcquisitionHost.h"
#include "acquisition/Measurement.h"

#include "core/EventPump.h"
#include "core/Prompts.h"
#include "core/Utils.h"

#include <algorithm>
#include <cmath>

namespace ardeno {

namespace {
// Time a device may take beyond its exposures before the pass is given up.
constexpr double kMarginMs = 3000;
} // namespace

// Returns how many devices really started, which is the number of ready notices AcquireParallel
// waits for. Devices without a driver or with a failed start are left out.
int TMeasurement::StartParallelAcquisition()
{
    if (!ParallelAcquisition)
        return 0;
    if (ShowMessages) {
        std::string text = "StartParallelAcquisition for: \r\n";
        for (const auto& d : SelectedDevices)
            text += "DeviceIndex: " + std::to_string(d->DeviceIndex) + " DeviceID: " + d->DeviceID + "\r\n";
        ShowMessage(text);
    }
    int started = 0;
    // Runs from the last device to the first: three devices are visited as 2, 1, 0, which leaves
    // the first one selected.
    for (std::size_t k = SelectedDevices.size(); k-- > 0;) {
        SelectDevice(k);
        TSpectrometer& s = *Spectrometer;
        DeviceDriver* driver = driverFor(s.DeviceType);
        if (!driver)
            continue;
        if (!s.Parameters.ParamsDone) {
            driver->parametersChanged(s.DeviceIndex);
            s.Parameters.ParamsDone = true;
        }
        if (ShowMessages)
            ShowMessage("StartAcquisitionAvantes \r\nwith Spectrometer.DeviceIndex: " + std::to_string(s.DeviceIndex));
        if (driver->startMeasurement(s.DeviceIndex, context()))
            ++started;
    }
    return started;
}

std::vector<bool> TMeasurement::AcquireParallel()
{
    const std::size_t count = SelectedDevices.size();
    // Both are reset before any device starts, so that a notice handled early is not wiped out.
    ParallelDelivered.assign(count, false);
    AVS_MessagespecCounter = 0;
    double exposure = 0;
    for (const auto& d : SelectedDevices)
        exposure = std::max(exposure, d->Parameters.FloatExposureTime());
    const int started = StartParallelAcquisition();
    // The wait polls about twenty times per longest exposure, but at least 1 ms apart. An exposure
    // of 1000 ms gives steps of 50 ms, and with 4 averages a deadline 7000 ms ahead.
    const int step = std::max(1, static_cast<int>(std::lround(exposure / 20)));
    const int averages = Averaging ? std::max(AverageNumber, 1) : 1;
    const double deadline = TickCountMs() + exposure * averages + kMarginMs;
    AcquisitionHost& host = acquisitionHost();
    // The counter rises in MeasurementReady, so this loop depends on that handler running during
    // Delay.
    while (AVS_MessagespecCounter < started) {
        if (TickCountMs() > deadline) {
            ShowMessage(acqtext::ParallelTimeout);
            Acquiring = false;
            break;
        }
        Delay(step);
        host.setProgress(host.progress() +
                         static_cast<int>(std::lround(SafeDiv(host.progressMaximum() * (exposure / 20), TotalAcquTime))));
    }
    // Advances by the number of selected devices, including those that delivered nothing.
    SpectrumNames.GlobalCounter += static_cast<int>(count);
    std::vector<bool> delivered = ParallelDelivered;
    delivered.resize(count, false);
    return delivered;
}

void TMeasurement::MeasurementReady(int wparam, int handle)
{
    // Such a notice is not counted either, so it does not bring the wait closer to its end.
    if (wparam != 0)
        return;
    if (ShowMessages)
        ShowMessage("message came");
    if (ParallelAcquisition) {
        for (std::size_t j = 0; j < SelectedDevices.size(); ++j) {
            TSpectrometer& s = *SelectedDevices[j];
            DeviceDriver* driver = driverFor(s.DeviceType);
            // The handle identifies the device that finished; a negative index is never accepted
            // as a match.
            if (!driver || driver->deviceOfReadyNotice(handle) != s.DeviceIndex || s.DeviceIndex < 0)
                continue;
            SelectDevice(j);
            if (driver->readFinished(*RawSpec, s.DeviceIndex, context())) {
                s.StampRawSpec(*this);
                if (j < ParallelDelivered.size())
                    ParallelDelivered[j] = true;
            }
            break;
        }
    }
    // Counts notices, not spectra: a failed read still counts, and its entry in ParallelDelivered
    // stays false.
    ++AVS_MessagespecCounter;
}

} // namespace ardeno
