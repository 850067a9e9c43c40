#pragma once
// The acquisition state of one acquisition page: settings, the spectrometer objects of the
// selected devices and, per device, its raw, live, dark, reference and blank records; and
// the steps of live acquisition that work on them: process a raw spectrum into the live
// spectrum of the measurement mode, post-process it, and show it in the live view.

#include "acquisition/LiveSaving.h"
#include "acquisition/Spectrometer.h"
#include "core/MultiFit.h"

#include <QPointer>

#include <exception>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ardeno {

class TFrameSpectra;
class TModBusInterface;
struct TServerItem;

// The device check list of the acquisition ribbon.
struct DeviceCheckList {
    std::vector<std::string> items;
    std::vector<bool> checked;
};

// Texts of the live acquisition.
namespace acqtext {
inline constexpr const char* NoDarkSpectrum = "Dark subtraction not possible: \r\nno dark spectrum present!";
inline constexpr const char* DarkDifferingInSize = "dark spectrum differing in size: \r\nplease acquire new dark spectrum";
inline constexpr const char* ReferenceDifferingInSize =
    "Reference spectrum differing in size: \r\nplease acquire new reference spectrum";
inline constexpr const char* NoBlankSpectrum = "Blank subtraction not possible: \r\nno blank spectrum present!";
inline constexpr const char* BlankDifferingInSize =
    "Blank spectrum differing in size: \r\nplease acquire new blank spectrum";
inline constexpr const char* CalibrationNotApplicable =
    "Calibration cannot be applied: please execute calibration first!";
inline constexpr const char* CutOffNotSet = "Cut off spectrum part not possible. Please set parameters first!";
inline constexpr const char* RamanNeedsWavelength =
    "Raman shift transformation only for spectrum with\r\nx axis type : wavelength";
inline constexpr const char* ParallelTimeout =
    "Parallel acquisition: not every spectrometer delivered its spectrum in time";
inline constexpr const char* TrackOutsideRead = "Track not in the camera read: the live spectrum is left as it was";
// The message of a ratio mode (1, 2, 6) without a reference spectrum.
std::string noReferenceText(int mode);
// The message of choosing a ratio mode without a reference spectrum.
std::string modeNeedsReferenceText(int mode);
} // namespace acqtext

// A record that holds a spectrum (dark, reference and blank records start empty).
inline bool hasSpectrum(const Spek_Type* s)
{
    return s && s->AnzahlWerte > 0 && !s->OrdinatenWerte.empty();
}

class TMeasurement {
public:
    TMeasurement();
    ~TMeasurement();
    TMeasurement(const TMeasurement&) = delete;
    TMeasurement& operator=(const TMeasurement&) = delete;

    int BurstCount = 50;
    int LoopTime = 1000;
    int TotalAcquTime = 0;
    int MeasMode = 5;         // y code: 5 intensity, 1 transmittance, 2 absorbance, 6 reflectance
    int AcquisitionMode = 0;  // 0 single shot, 1 continuous, 2 additive, 3 burst, 4 loop
    std::vector<std::unique_ptr<TSpectrometer>> SelectedDevices;
    SpekList MultiTrackLiveSpecList, MultiTrackDarkSpecList, MultiTrackRefSpecList, MultiTrackBlankSpecList;
    std::vector<std::vector<double>> MultiTrackCoeffList;
    SpekList RawSpecList, LiveSpecList, DarkSpecList, RefSpecList, BlankSpecList;
    // The device-type template, or after connecting the current device (a cursor into
    // SelectedDevices then).
    TSpectrometer* Spectrometer = nullptr;
    bool DarkSubtract = false;
    bool RefDivide = false;   // follows the measurement mode: set in the ratio modes
    bool Blanksubtract = false;
    bool Averaging = false;
    bool MADSpikeRemoval = false;
    bool pp_CutOff = false, pp_SpikeRem = false, pp_AdvBasel = false, pp_AdvSmooth = false, pp_RamanShift = false,
         pp_Sensitivity = false, pp_Derivative = false, pp_OutputValue = false, pp_Screening = false,
         pp_MixAnalysis = false;
    // Gas-analyser calibration data, read by the mixture analysis.
    TPendrix PendrixData;
    // The Modbus server interface, where the edition offers it.
    std::unique_ptr<TModBusInterface> ModBusInterface;
    // Live updates that brought a new spectrum.
    int FreshPasses = 0;
    bool Acquiring = false;
    bool UseCalibration = false;
    bool MergeMultichannel = false;
    bool ParallelAcquisition = false;
    bool ShowMessages = false;
    bool LiveSaving = false;
    int AverageNumber = 1;
    int AverageUpdate = -1;
    // Cursors on the current device's records (not owners).
    SpekPointer RawSpec = nullptr, LiveSpec = nullptr, DarkSpec = nullptr, RefSpec = nullptr, BlankSpec = nullptr;
    double FirstTickCount = 0;
    // Largest minus smallest raw count of the last scan, written by the Avantes driver while
    // screening with its intensity calibration.
    double MinMax = 0;
    int TrackNumber = 0;
    int SpecListNumber = 0;
    int AVS_MessagespecCounter = 0;
    std::string schtring;
    // Live saving and the names of live spectra.
    TFileSaving FileSafe;
    TSpectrumNaming SpectrumNames;
    // The screening settings file named in the acquisition settings (loaded when live
    // screening is switched on).
    std::string ScreeningSettingsFile;

    // The live view of the page (set by the acquisition view).
    QPointer<TFrameSpectra> liveView;
    // A live update runs (it may wait for devices while other work runs): a second one,
    // closing the page and disconnecting wait for it to end.
    bool PassRunning = false;
    // A device reported a fault during a pass of this run: the run ends after that pass, so
    // the fault is told once. Cleared when a run starts.
    bool DeviceFault = false;

    // Builds the device objects and records of the checked devices of the check list.
    void FillSelectedDevicesList(const DeviceCheckList& checkList);
    void ClearSelectedDevicesList();
    // Makes device k current (Spectrometer, SpecListNumber and the record cursors).
    void SelectDevice(std::size_t k);
    // Index of the last curve of a role (Typ) of a device or track in the live view, -1 if none.
    int DeviceCurveIndex(const SpekList& liveSpectra, int typ, int index, int andorReadMode = 0) const;
    int DeviceCurveIndex(int typ, int index) const;
    void Terminate();
    // What the drivers read of the running acquisition (and where they leave MinMax).
    AcquisitionContext context();
    // The raw count range the screening's noise test takes instead of the spectrum's own:
    // MinMax while the current device is an Avantes spectrometer with its intensity
    // calibration in use, else none.
    std::optional<double> screeningMinMax() const;

    // The progress interval of averaging (AverageUpdate) from the averages and the exposure.
    void UpdateAveraging();
    // The current live record from the current raw record: copy, legend, calibration,
    // measurement mode, blank. False when nothing was copied (a track outside the read).
    bool ProcessRawSpec();
    // The switched-on live processing steps on the current live record.
    void PostProcessLiveSpec();
    // One live update: with acquire, reads every selected device; then processes each raw
    // spectrum and shows it in the live view by the acquisition mode.
    void PlotUpdateLiveSpec(bool acquire);
    // Device and laser status of the current spectrometer.
    void UpdateStatus();
    // Starts every selected device that measures by itself (parallel acquisition); returns
    // how many started.
    int StartParallelAcquisition();
    // A device's ready notice (wparam 0: success; handle: the library's handle of the device):
    // reads its spectrum into its raw record and counts the notice.
    void MeasurementReady(int wparam, int handle);
    // The reads of one pass in parallel: starts the devices and waits, bounded, until every
    // started one has reported. Which devices delivered.
    std::vector<bool> AcquireParallel();
    // The devices that delivered in the running parallel pass.
    std::vector<bool> ParallelDelivered;

    // What live saving needs of the running acquisition (devices, current device, live view).
    TFileSaving::Context savingContext() const;
    // Writes the spectra of an incomplete batch (settings applied, page closed); a failure
    // is shown and the spectra stay in their list.
    void writeWaitingSpectra();

    // Dark, reference and blank spectra of every selected device.
    void UpdateDarkSpec();
    void UpdateRefSpec();
    void UpdateBlankSpec();
    void PlotUpdateDarkSpec();
    void PlotUpdateRefSpec();
    void PlotUpdateBlankSpec();
    void FreeDarkSpec();
    void FreeRefSpec();
    void FreeBlankSpec();
    // The per-track lists brought to the track count of a multi-track or random-track read.
    void UpdateMultiTrackSpectraList(const TrackReadout& readout);

    // The track layout of the current spectrometer's reads.
    TrackReadout trackReadout() const;

    // Modbus: the action bound to an item a master wrote, the value of an item a master is
    // about to read (null: nothing), and the span factors from the stored zero and span
    // spectra.
    void TriggerModBusAction(TServerItem* item);
    void UpdateModBusValue(TServerItem* item);
    void PendrixSpanCalibration();

private:
    // The live record in a list entry and the cursor (a step replaced it).
    void replaceLive(SpekPtr replacement);
    bool calibrate(Spek_Type& spek);
    void showLive(Spek_Type& live, int curve);
    bool mergeLive(bool tracks, bool save, std::exception_ptr& error);
    bool displayLive() const;
    void saveLive(const Spek_Type& live, std::exception_ptr& error);
    void finishPass(bool drawn);
    enum class Role { Dark, Reference, Blank };
    void updateStored(Role role);
    void plotStored(Role role);
    void freeStored(Role role);

    std::unique_ptr<TSpectrometer> template_;
};

} // namespace ardeno
