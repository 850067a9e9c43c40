// Several devices of a kind that measure at once: all are started, each announces its end,
// and the announcement fetches its spectrum into the device's raw record. The live update
// waits for all of them, bounded in time.

#include "acquisition/AcquisitionHost.h"
#include "acquisition/Measurement.h"

#include "core/Errors.h"
#include "core/EventPump.h"
#include "core/Prompts.h"
#include "core/Utils.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>

namespace ardeno {

namespace {

std::mutex receiverMutex;
MeasurementReadyReceiver& receiverSlot()
{
    static MeasurementReadyReceiver receiver;
    return receiver;
}

} // namespace

void setMeasurementReadyReceiver(MeasurementReadyReceiver receiver)
{
    const std::lock_guard lock(receiverMutex);
    receiverSlot() = std::move(receiver);
}

void postMeasurementReady(int status, long long handle)
{
    MeasurementReadyReceiver receiver;
    {
        const std::lock_guard lock(receiverMutex);
        receiver = receiverSlot();
    }
    if (!receiver)
        throw std::logic_error("postMeasurementReady: no receiver installed");
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [receiver, status, handle]() { receiver(status, handle); },
        Qt::QueuedConnection);
}

ParallelMeasurement* TMeasurement::parallelDriver() const
{
    DeviceDriver* d = Spectrometer ? driverFor(Spectrometer->DeviceType) : nullptr;
    return d ? d->parallel() : nullptr;
}

void TMeasurement::StartParallelAcquisition()
{
    ParallelMeasurement* p = parallelDriver();
    if (!ParallelAcquisition || !p)
        return;
    if (ShowMessages) {
        std::string text = "StartParallelAcquisition for: \r\n";
        for (std::size_t k = SelectedDevices.size(); k-- > 0;)
            text += "DeviceIndex: " + std::to_string(SelectedDevices[k]->DeviceIndex) +
                    " DeviceID: " + SelectedDevices[k]->DeviceID + "\r\n";
        ShowMessage(text);
    }
    for (std::size_t k = SelectedDevices.size(); k-- > 0;) {
        SelectDevice(k);
        if (ShowMessages)
            ShowMessage("StartAcquisitionAvantes \r\nwith Spectrometer.DeviceIndex: " +
                        std::to_string(Spectrometer->DeviceIndex));
        p->startMeasurement(Spectrometer->DeviceIndex, context());
    }
}

int TMeasurement::parallelWaitLimit() const
{
    const double exposure = Spectrometer ? Spectrometer->Parameters.FloatExposureTime() : 0;
    const int averages = Averaging ? std::max(AverageNumber, 1) : 1;
    return static_cast<int>(std::min(exposure * averages, 3.6e6)) + ParallelWaitMarginMs;
}

bool TMeasurement::runParallelAcquisition()
{
    AVS_MessagespecCounter = 0;
    StartParallelAcquisition();
    const int devices = static_cast<int>(SelectedDevices.size());
    const double exposure = Spectrometer->Parameters.FloatExposureTime();
    const int step = std::max(1, static_cast<int>(std::nearbyint(exposure / 20)));
    const int limit = parallelWaitLimit();
    const double start = TickCountMs();
    AcquisitionHost& host = acquisitionHost();
    while (AVS_MessagespecCounter < devices) {
        if (TickCountMs() - start > limit)
            throw Error(acqtext::parallelTimeout(devices - AVS_MessagespecCounter, limit));
        Delay(step);
        const double share = TotalAcquTime > 0 ? (exposure / 20) / TotalAcquTime : 0;
        host.setProgress(host.progress() + static_cast<int>(std::nearbyint(host.progressMaximum() * share)));
    }
    if (ShowMessages)
        ShowMessage("PlotUpdateLiveSpec, all " + std::to_string(AVS_MessagespecCounter) +
                    " spectra retrieved from: " + std::to_string(devices) + " devices");
    return true;
}

void TMeasurement::MeasurementReady(int status, long long handle)
{
    if (status != 0)
        return;
    ParallelMeasurement* p = parallelDriver();
    if (ShowMessages)
        ShowMessage("message came");
    if (ParallelAcquisition && p) {
        const int index = p->deviceOfHandle(handle);
        std::size_t j = SelectedDevices.size();
        for (std::size_t k = 0; k < SelectedDevices.size(); ++k)
            if (index >= 0 && SelectedDevices[k]->DeviceIndex == index)
                j = k;
        if (j < SelectedDevices.size())
            fetchParallel(*p, j);
    }
    if (ShowMessages)
        ShowMessage("increasing AVS_MessagespecCounter from " + std::to_string(AVS_MessagespecCounter));
    ++AVS_MessagespecCounter;
}

void TMeasurement::fetchParallel(ParallelMeasurement& p, std::size_t j)
{
    SelectDevice(j);
    const int index = Spectrometer->DeviceIndex;
    if (ShowMessages)
        ShowMessage("l found, spectrometer at j=" + std::to_string(j) + "\r\n" + "Device_Index: " +
                    std::to_string(index) + "\r\n" + "SelDeviceIndex: " + std::to_string(j) + "\r\n");
    Spek_Type& r = *RawSpec;
    r.Zeit = (TickCountMs() - FirstTickCount) / 1000.0;
    int first = 0, last = -1;
    p.pixelRange(index, first, last);
    const long long n = static_cast<long long>(last) - first + 1;
    // A range the device cannot have would divide by zero or read past its pixels.
    if (n < 2 || n > p.pixelCount(index)) {
        ShowMessage(acqtext::NoParallelData);
        return;
    }
    std::vector<double> wl, values;
    if (!p.scopeData(index, static_cast<int>(n), wl, values) || wl.size() != static_cast<std::size_t>(n) ||
        values.size() != static_cast<std::size_t>(n)) {
        ShowMessage(acqtext::NoParallelData);
        return;
    }
    if (ShowMessages)
        ShowMessage("spectrum retrieved");
    r.xachse = xunit::Nanometer;
    r.BelichtungsZeit = p.integrationTime(index);
    std::string date = DateTimeToStr(NowDateTime());
    std::replace(date.begin(), date.end(), '/', '-');
    std::replace(date.begin(), date.end(), '\\', '-');
    r.Datum = date;
    r.Text4 = "avantes_acquired";
    // Onto an equidistant grid from the first pixel's wavelength to the last one's.
    const auto count = static_cast<std::size_t>(n);
    r.StartX = wl.front();
    r.dX = (wl.back() - wl.front()) / static_cast<double>(n - 1);
    r.OrdinatenWerte.assign(count, 0.0);
    const bool rising = wl.back() >= wl.front();
    std::size_t seg = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const double x = r.StartX + static_cast<double>(k) * r.dX;
        const auto before = [&](double a, double b) { return rising ? a <= b : a >= b; };
        while (seg + 2 < count && !before(x, wl[seg + 1]))
            ++seg;
        const double x0 = wl[seg], x1 = wl[seg + 1];
        r.OrdinatenWerte[k] =
            x1 == x0 ? values[seg] : values[seg] + (values[seg + 1] - values[seg]) * (x - x0) / (x1 - x0);
    }
    r.AnzahlWerte = static_cast<std::int32_t>(count);
    if (r.dX < 0) {
        r.StartX += static_cast<double>(n - 1) * r.dX;
        r.dX = -r.dX;
        std::reverse(r.OrdinatenWerte.begin(), r.OrdinatenWerte.end());
    }
    r.PixelWerte.clear();
    r.WlWerte.clear();
}

} // namespace ardeno
