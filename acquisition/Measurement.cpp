/*
 * Keeps the per-device state of an acquisition page and hands parts of it to the drivers and to
 * live saving. Each checked device gets a spectrometer object and five records, stored at the same
 * index of parallel lists, and SelectDevice points the cursors at one such index. While no device
 * is selected, a template spectrometer stands in and carries the device type and settings from one
 * selection to the next. The cursors own nothing, so whatever empties the lists must also reset
 * them.
 */
#include "acquisition/Measurement.h"

#include "acquisition/AcquisitionHost.h"
#include "acquisition/AvantesDriver.h"
#include "acquisition/ModBusInterface.h"
#include "acquisition/PyxoDriver.h"

#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/Prompts.h"
#include "view/SpectraFrame.h"

#include <algorithm>
#include <cmath>

namespace ardeno {

// The template is current from the start, so Spectrometer is valid before a device is selected.
TMeasurement::TMeasurement() : template_(std::make_unique<TSpectrometer>())
{
    Spectrometer = template_.get();
    if (coreSettings().ModbusAvailable)
        ModBusInterface = std::make_unique<TModBusInterface>();
}

// Defined here because the header only declares TModBusInterface, and deleting it through its
// unique_ptr needs the complete type.
TMeasurement::~TMeasurement() = default;

// Appends to the lists without emptying them, so entries of an earlier selection stay unless
// ClearSelectedDevicesList ran first.
void TMeasurement::FillSelectedDevicesList(const DeviceCheckList& checkList)
{
    const auto count = checkList.items.size();
    if (ShowMessages)
        ShowMessage("FillSelectedDevices, Start: \r\nMainWin.cleAcqDevices.Items.Count: " + std::to_string(count) +
                    "\r\n" + "SelectedDevices.Count: " + std::to_string(SelectedDevices.size()) + "\r\n" +
                    "RawSpecList.Count: " + std::to_string(RawSpecList.size()));
    // SelectDevice moves Spectrometer inside the loop; this reference keeps every new device
    // copying from the spectrometer that was current at the start.
    const TSpectrometer& source = *Spectrometer;
    // The x coefficients belong to one physical device, so they are carried over only when the
    // list offers a single one and it is checked.
    const bool carryCalibration = count == 1 && !checkList.checked.empty() && checkList.checked[0] && UseCalibration;
    for (std::size_t i = 0; i < count; ++i) {
        if (i >= checkList.checked.size() || !checkList.checked[i])
            continue;
        if (ShowMessages)
            ShowMessage("FillSelectedDevices: \r\nMainWin.cleAcqDevices.Items.Count: " + std::to_string(count) +
                        "\r\n" + "MainWin.cleAcqDevices.Checked: " + std::to_string(i));
        auto device = std::make_unique<TSpectrometer>();
        device->DeviceList = source.DeviceList;
        device->DeviceType = source.DeviceType;
        // The index is the position in the check list, not in SelectedDevices: with items 0 and 2
        // checked, the second object sits at position 1 but has DeviceIndex 2.
        device->DeviceIndex = static_cast<int>(i);
        device->DeviceID = i < device->DeviceList.size() ? device->DeviceList[i] : std::string();
        // The laser chosen for the kind stays chosen, so that it connects with the device.
        device->Use_Laser = source.Use_Laser;
        device->Laser_Type = source.Laser_Type;
        device->Parameters.ComPort = source.Parameters.ComPort;
        if (carryCalibration)
            device->Parameters.x_coefficients = source.Parameters.x_coefficients;
        // DeviceCurveIndex searches for exactly this text, so the two spellings must change
        // together.
        const std::string deviceText = "deviceindex=" + std::to_string(i);
        const auto make = [&](int role) {
            SpekPtr s = NewSpek();
            s->Typ = role;
            s->Text2 = deviceText;
            return s;
        };
        SpekPtr raw = make(typ::AcqDevice);
        raw->yachse = yunit::Intensity;
        raw->Text1 = "Raw spectrum";
        raw->Methode = method::Scope;
        RawSpecList.push_back(std::move(raw));
        LiveSpecList.push_back(make(typ::AcqLive));
        DarkSpecList.push_back(make(typ::AcqDark));
        RefSpecList.push_back(make(typ::AcqReference));
        BlankSpecList.push_back(make(typ::AcqBlank));
        SelectedDevices.push_back(std::move(device));
        // Runs after all six lists have grown, since SelectDevice reads them at the same index.
        // The last checked device therefore ends up current.
        SelectDevice(SelectedDevices.size() - 1);
    }
    if (ShowMessages)
        ShowMessage("FillSelectedDevices, final: \r\nSelectedDevices.Count: " + std::to_string(SelectedDevices.size()) +
                    "\r\n" + "RawSpecList.Count: " + std::to_string(RawSpecList.size()));
}

void TMeasurement::SelectDevice(std::size_t k)
{
    // Only the device count is checked; the five record lists must be at least as long. An index
    // out of range leaves the former device current.
    if (k >= SelectedDevices.size())
        return;
    Spectrometer = SelectedDevices[k].get();
    SpecListNumber = static_cast<int>(k);
    RawSpec = RawSpecList[k].get();
    LiveSpec = LiveSpecList[k].get();
    DarkSpec = DarkSpecList[k].get();
    RefSpec = RefSpecList[k].get();
    BlankSpec = BlankSpecList[k].get();
}

void TMeasurement::ClearSelectedDevicesList()
{
    // The first device is moved out and Spectrometer pointed at it before the list is cleared,
    // because Spectrometer may refer to a device that is about to be destroyed.
    if (!SelectedDevices.empty()) {
        // The first device stays as the current spectrometer and keeps the device type.
        template_ = std::move(SelectedDevices.front());
        Spectrometer = template_.get();
    }
    SelectedDevices.clear();
    for (SpekList* list : {&RawSpecList, &LiveSpecList, &DarkSpecList, &RefSpecList, &BlankSpecList})
        list->clear();
    // The records these pointed to were destroyed with their lists.
    RawSpec = LiveSpec = DarkSpec = RefSpec = BlankSpec = nullptr;
    for (SpekList* list : {&MultiTrackLiveSpecList, &MultiTrackDarkSpecList, &MultiTrackRefSpecList,
                           &MultiTrackBlankSpecList})
        list->clear();
    MultiTrackCoeffList.clear();
}

int TMeasurement::DeviceCurveIndex(const SpekList& liveSpectra, int typ, int index, int andorReadMode) const
{
    int found = -1;
    const std::string exact = "deviceindex=" + std::to_string(index);
    const std::string track = "track number=" + std::to_string(index);
    for (std::size_t i = 0; i < liveSpectra.size(); ++i) {
        const Spek_Type& s = *liveSpectra[i];
        if (s.Typ != typ)
            continue;
        // Comparing the whole text keeps device 1 from matching "deviceindex=12". The scan runs on
        // after a match, so the last fitting curve wins.
        const bool match = (andorReadMode == 1 || andorReadMode == 2) ? s.Text2.str().find(track) != std::string::npos
                                                                      : s.Text2 == exact;
        if (match)
            found = static_cast<int>(i);
    }
    return found;
}

void TMeasurement::Terminate()
{
    // Only the Pyxo system's accessory is switched off at the end of a run; a port that fails
    // then does not keep the run from ending.
    if (Spectrometer && Spectrometer->Connected && Spectrometer->DeviceType == devicetype::Pyxo)
        pyxoDriver().PyxoEndAccessory();
}

TFileSaving::Context TMeasurement::savingContext() const
{
    // The device id is that of the current spectrometer, so SelectDevice must have run for the
    // device whose spectrum is saved. The axes are a plain pointer into the view and hold only
    // while it lives; the colour function keeps a QPointer, which turns null with the view, and
    // then returns colour 0.
    TFileSaving::Context c;
    c.devices = static_cast<int>(std::max<std::size_t>(SelectedDevices.size(), 1));
    c.deviceId = Spectrometer ? Spectrometer->DeviceID : std::string();
    if (const TFrameSpectra* view = liveView) {
        c.axes = &view->Achsen;
        c.colour = [view = liveView](int position) { return view ? view->Farbskala(position) : TColor{0}; };
    }
    return c;
}

void TMeasurement::writeWaitingSpectra()
{
    if (FileSafe.waiting() == 0)
        return;
    // ClearLists leaves unwritten spectra in their list when it throws, so showing the message is
    // enough and a later call can try again.
    try {
        FileSafe.ClearLists(savingContext());
    } catch (const std::exception& e) {
        ShowMessage(e.what());
    }
}

std::optional<double> TMeasurement::screeningMinMax() const
{
    if (Spectrometer && Spectrometer->DeviceType == devicetype::Avantes && avantesDriver().AvantesIntensityCalibration)
        return MinMax;
    return std::nullopt;
}

AcquisitionContext TMeasurement::context()
{
    AcquisitionContext c;
    // The driver writes its range straight into this object through the pointer, so the context
    // must not outlive the measurement. Without screening the pointer is null.
    c.RawMinMax = pp_Screening ? &MinMax : nullptr;
    c.Averaging = Averaging;
    c.AverageNumber = AverageNumber;
    c.FirstTickCount = FirstTickCount;
    c.TotalAcquTime = TotalAcquTime;
    c.RunTillAbort = Spectrometer && Spectrometer->RunTillAbort();
    c.ParallelAcquisition = ParallelAcquisition;
    c.AcquisitionMode = AcquisitionMode;
    c.ShowMessages = ShowMessages;
    // Drivers that wait long advance the progress bar of status panel 3.
    c.advanceProgress = [](double fraction) {
        // The fraction is added to the present position, not set: 0.25 of a maximum of 200 moves
        // the bar on by 50.
        AcquisitionHost& host = acquisitionHost();
        host.setProgress(host.progress() + static_cast<int>(std::nearbyint(fraction * host.progressMaximum())));
    };
    return c;
}

} // namespace ardeno
