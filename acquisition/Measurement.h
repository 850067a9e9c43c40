#pragma once
// The acquisition state of one acquisition page: settings, the spectrometer objects of the
// selected devices and, per device, its raw, live, dark, reference and blank records.

#include "acquisition/Spectrometer.h"

#include <memory>
#include <string>
#include <vector>

namespace ardeno {

// The device check list of the acquisition ribbon.
struct DeviceCheckList {
    std::vector<std::string> items;
    std::vector<bool> checked;
};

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
    bool RefDivide = false;
    bool Blanksubtract = false;
    bool Averaging = false;
    bool MADSpikeRemoval = false;
    bool pp_CutOff = false, pp_SpikeRem = false, pp_AdvBasel = false, pp_AdvSmooth = false, pp_RamanShift = false,
         pp_Sensitivity = false, pp_Derivative = false, pp_OutputValue = false, pp_Screening = false,
         pp_MixAnalysis = false;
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
    int TrackNumber = 0;
    int SpecListNumber = 0;
    int AVS_MessagespecCounter = 0;
    std::string schtring;

    // Builds the device objects and records of the checked devices of the check list.
    void FillSelectedDevicesList(const DeviceCheckList& checkList);
    void ClearSelectedDevicesList();
    // Makes device k current (Spectrometer, SpecListNumber and the record cursors).
    void SelectDevice(std::size_t k);
    // Index of the last curve of a role (Typ) of a device or track in the live view, -1 if none.
    int DeviceCurveIndex(const SpekList& liveSpectra, int typ, int index, int andorReadMode = 0) const;
    void Terminate();
    // What the drivers read of the running acquisition.
    AcquisitionContext context() const;

private:
    std::unique_ptr<TSpectrometer> template_;
};

} // namespace ardeno
