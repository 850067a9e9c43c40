#pragma once
// The acquisition settings file (.tqas): the values of the acquisition settings dialog as a
// plain record, written and read as a stream of keyed entries. The entries carry no length,
// so a reader must know every key's layout; the version written into the header says which
// optional fields an entry holds.
//
// The record is the dialog's state: reading changes only what the file holds and leaves the
// rest as it was, so the dialog hands its current values in and shows what comes back (also
// after a read error: the entries read before the damaged one keep their new values).

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ardeno {

inline constexpr const char* AcqSettingsMagic = "TQAcquisitionSettings";
inline constexpr double AcqSettingsVersion = 148.0;
inline constexpr const char* NotAcqSettingsFileText = "not an acquisition settings file";

// Most defective pixels an Avantes block holds.
inline constexpr int MaxDefectPixels = 30;
// Bounds on the Andor block's counts (tracks of a camera, boundary rows of its random tracks).
inline constexpr int MaxTrackRecords = 256;
inline constexpr int MaxRandomTrackRows = 512;

struct AcqLiveSaving {
    bool on = false;
    std::string folder;
    int saveType = 3; // 0 GRAMS SPC, 1 JCAMP-DX, 2 CSV, 3 the program's list file
    int batchSize = 10;
    bool displaySpectra = true;
    std::string stem;
    bool appendDeviceId = false, appendDate = false, appendTime = false;
    bool autoIncrement = false;
    int startValue = 1;
    int digits = 3;
    int separator = 0; // "_", "-", " "
    friend bool operator==(const AcqLiveSaving&, const AcqLiveSaving&) = default;
};

struct AcqSpectrumNames {
    bool custom = true;
    std::string stem = "Live Spectrum ";
    bool appendDeviceId = false, appendDate = false, appendTime = false;
    bool autoIncrement = false;
    int startValue = 1;
    int digits = 3;
    int mcNumbering = 0; // 0 per acquisition, 1 total count
    friend bool operator==(const AcqSpectrumNames&, const AcqSpectrumNames&) = default;
};

struct AcqPostProcessing {
    bool useXAxisCal = true;
    bool cutOff = false, spikeRemoval = false, baseline = false, smooth = false, output = false,
         derivative = false, raman = false, sensitivity = false, screening = false;
    std::string screeningFile;
    bool mixAnalysis = false;
    friend bool operator==(const AcqPostProcessing&, const AcqPostProcessing&) = default;
};

struct WebcamBlock {
    int roiStartX = 0, roiStartY = 0, roiEndX = 0, roiEndY = 0;
    bool flip = false, spectrumRoi = false, setWlRange = false;
    int wlStart = 0, wlEnd = 0;
    int format = 0;
    friend bool operator==(const WebcamBlock&, const WebcamBlock&) = default;
};

struct BrennixBlock {
    bool tempComp = true;
    bool showBlackPixels = false;
    int xTiming = 2; // resolution level - 1
    friend bool operator==(const BrennixBlock&, const BrennixBlock&) = default;
};

struct AvantesBlock {
    int startPixel = 0, stopPixel = 0;
    bool correctDD = true;
    int triggerMode = 0, triggerSource = 0, triggerType = 0;
    int flashesPerScan = 0;
    double laserDelay = 0, laserWidth = 0, laserWl = 0;
    bool correctNL = false, coolingEnabled = false;
    int coolingTemp = 5;
    std::vector<std::string> defectPixels; // the lines of the memo
    bool correctSens = true;
    friend bool operator==(const AvantesBlock&, const AvantesBlock&) = default;
};

struct OceanOpticsBlock {
    bool corrDetNonlinearity = false, corrElectricalDark = true, maskDarkPixels = true, strobeLamp = false;
    int externalTriggerMode = 0;
    friend bool operator==(const OceanOpticsBlock&, const OceanOpticsBlock&) = default;
};

struct AndorBlock {
    int detectorTemp = -60;
    int readoutMode = 0; // 0 FVB, 1 single track, 2 multi track, 3 random track
    int centre = 0, height = 0;
    int shutterMode = 4, shutterType = 1;
    int openingTime = 300, closingTime = 300;
    double laserSlope = 0, laserThreshold = 0;
    bool tecOn = true;
    int hsSpeed = 0, preAmpGain = 0;
    bool flipX = false;
    bool indivCalibration = false, mergeTracks = false;
    int trackNumber = 2;
    std::vector<std::array<double, 5>> trackCoefficients;
    std::vector<int> randomTracks; // bottom, top row per track
    friend bool operator==(const AndorBlock&, const AndorBlock&) = default;
};

struct WasatchBlock {
    bool badPixels = true, tecOn = false;
    double tecValue = 10;
    bool laserRunning = false;
    int laserPower = 30;
    friend bool operator==(const WasatchBlock&, const WasatchBlock&) = default;
};

struct AseqBlock {
    int calibration = 0; // 0 device-internal, 1 own calibration on pixel data
    bool reversed = false;
    int externalTrigger = 0, triggerFront = 0;
    bool darkSubtraction = true, sensitivityCorrection = false;
    friend bool operator==(const AseqBlock&, const AseqBlock&) = default;
};

struct AcqSettings {
    int exposureTime = 100;
    double floatExposureTime = 100.0;
    int acquisitionMode = 0;
    int loopTime = 10;
    bool averaging = false;
    int averagesNumber = 1;
    int targetXAxis = 0; // 0 wavelength, 1 wavenumbers, 2 Raman shift
    bool jacobian = false;
    int polynomOrder = 1; // 0 linear .. 3 4th order; the file holds order + 2 coefficients
    std::array<double, 5> coefficients{};
    bool mergeMultiChannel = false;
    bool madSpikeRemoval = false;
    // Laser connection (editions with laser control).
    bool laserUse = false;
    int connectionType = 0;
    std::string comPort = "none";
    int comPortIndex = -1;      // files of version 64 and below name the port by list index
    bool comPortRead = false;   // the file named a port (by name or index)
    AcqLiveSaving liveSaving;
    AcqSpectrumNames spectrumNames;
    AcqPostProcessing postProcessing;
    WebcamBlock webcam;
    BrennixBlock brennix;
    AvantesBlock avantes;
    OceanOpticsBlock oceanOptics;
    AndorBlock andor;
    WasatchBlock wasatch;
    AseqBlock aseq;
    friend bool operator==(const AcqSettings&, const AcqSettings&) = default;
};

// What decides the file's optional entries besides the record.
struct AcqSettingsWriteOptions {
    int deviceType = -1;          // selects the device block; types without one write none
    double version = AcqSettingsVersion; // older versions for files of earlier programs (tests)
    bool laserBlock = false;      // the laser connection entries
    bool madSpikeRemoval = false; // the edition's spike removal is the MAD one
};

struct AcqSettingsReadOptions {
    bool madSpikeRemoval = false; // the edition's spike removal is the MAD one
    bool laserPort = false;       // a port named in the file is taken (laser control)
};

// The file's bytes. The folder of live saving is written as it stands in the record.
std::vector<std::uint8_t> encodeAcqSettings(const AcqSettings& s, const AcqSettingsWriteOptions& options);

// Fills s from a file's bytes. Returns false, with s unchanged, when the bytes do not start
// with the file's magic. A file that ends inside an entry, a count beyond its bound or what
// remains, a coefficient count outside 2..5 and a key of no known entry throw ReadError;
// the entries read before keep their values in s. Indexes out of range leave their field.
bool decodeAcqSettings(AcqSettings& s, std::span<const std::uint8_t> bytes, const AcqSettingsReadOptions& options);

// The calibration part of a file: target axis, Jacobian and the coefficients; the reading
// ends after the "coefficients" entry. Same errors as decodeAcqSettings.
bool decodeAcqCoefficients(AcqSettings& s, std::span<const std::uint8_t> bytes);

// The file type codes of live saving by list index (GRAMS SPC, JCAMP-DX, CSV, list file).
int liveSavingFileType(int saveType);
// The list index of a file type code; -1 for other codes.
int saveTypeOfFileType(int code);
// "_", "-", " " by index.
const char* separatorText(int index);

} // namespace ardeno
