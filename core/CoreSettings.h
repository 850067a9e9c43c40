#pragma once
// Program-wide values owned by the core: constants, the version numbers of the program's
// own files, start values of flags and options, the edition, the folders and the filter of
// the open dialog. Set once at start (initCoreSettings) before any window exists; the
// options among them are then overwritten from the settings store.

#include <string>
#include <string_view>
#include <vector>

namespace ardeno {

// km/s: a wavelength in nm divides it to give THz.
inline constexpr double SpeedOfLight = 299792.458;

// Version numbers written into the program's own files.
namespace fileversion {
inline constexpr double SpectrumList = 88.0;        // own list file, 6-byte real
inline constexpr double SpectrumListEarlier = 80.0; // accepted by the reader
inline constexpr double Morlix32[] = {32.0, 48.0, 64.0};
inline constexpr double Morlix32Written = 64.0;
inline constexpr double Database = 64.0;
inline constexpr double Sequence = 112.0;
inline constexpr double AcquisitionSettings = 148.0;
inline constexpr double Screening = 80.0;
inline constexpr int PaletteHeader = 32;
} // namespace fileversion

// Program version shown in the window caption and in exports ("saved by Ardeno v.1.2.15").
inline constexpr std::string_view ProgramVersionText = "1.2.15";

// Edition codes tested by the code; this build is the Brimwell edition (7).
namespace edition {
inline constexpr int None = 0, Pyxo = 1, Strovane = 2, Kwp = 4, Tamsorin = 5, Marev = 6, Brimwell = 7;
}

struct CoreSettings {
    int EditionVariant = edition::Brimwell;
    std::string ProductNameText = "Ardeno";

    // The stored options (UnknownXAxesType, File_FilenameAsLegendtext ...) live in
    // core/Options.h.

    // Command shortcuts are handled only while the pointer is over a spectra chart.
    bool ShortcutsEnabled = false;

    // Correction spectra loaded (freed at shutdown).
    bool EmissionCorrectionLoaded = false;
    bool ExcitationCorrectionLoaded = false;
    bool MscReferenceLoaded = false;

    // Range dialogs open; the chart's mouse handling reads them.
    bool AreaUnderCurveDiaActive = false;
    bool CenterOfGravityDiaActive = false;
    bool ExtractDataDiaActive = false;
    bool CutOffDiaActive = false;
    bool CalibrateDiaActive = false;
    bool SpectraPropertiesDiaActive = false;
    bool PeriodicSystemDiaActive = false;

    // Folders, each with a trailing '/'. ProgramFolder holds the shipped read-only
    // resources; DataFolder is the user's documents folder + "Ardeno".
    std::string ProgramFolder;
    std::string DataFolder;
    std::string SettingsFolder;
    std::string LogFolder;
    std::string CalibrationFolder;
    // The folder last used for acquisition and screening settings files (empty: SettingsFolder).
    std::string AcqSettingsFolder;

    // Screening commands and values are offered (the edition's flag, or the build option
    // ARDENO_SCREENING).
    bool ScreeningAvailable = false;
    // The program runs the RKV Raman system: its device command and the ribbon layout with the
    // laser power (the edition's flags, or the build option ARDENO_RKV_SYSTEM).
    bool RkvSystem = false;
    // The Galvane Optics spectrometer's device command is offered (the edition's flag, or the
    // build option ARDENO_GALVANE).
    bool GalvaneAvailable = false;
    // The program is a Modbus server for a process controller (the edition's flag, or the
    // build option ARDENO_MODBUS).
    bool ModbusAvailable = false;
    // The live mixture analysis is offered: its Acquire-tab switch, settings command and
    // settings-dialog check (the edition's mixture-analysis flag, or the build option
    // ARDENO_MIX_ANALYSIS).
    bool MixAnalysisAvailable = false;
    // Gas-analyser data: the live mixture switch also runs the gas analysis, and acquired
    // spectra take the gas cell's temperature (set with MixAnalysisAvailable).
    bool PendrixAvailable = false;
    // The Oxxius laser is driven: its settings page, connect with the spectrometer, and the
    // laser, shutter and power controls of the Acquire tab (the edition's laser-control flag,
    // or the build option ARDENO_LASER_CONTROL).
    bool OxxiusLaserAvailable = false;
};

CoreSettings& coreSettings();

// Sets every value to its start value for the given edition. The options have their own
// start (core/Options.h: initOptions).
void initCoreSettings(int editionVariant = edition::Brimwell);

// The build options that offer a feature whatever the edition, by the name a developer tool
// takes: screening (ARDENO_SCREENING), rkv (ARDENO_RKV_SYSTEM), galvane (ARDENO_GALVANE),
// modbus (ARDENO_MODBUS), mix (ARDENO_MIX_ANALYSIS), laser (ARDENO_LASER_CONTROL).
const std::vector<std::string>& featureOptionNames();
// Sets the flags the named build option sets at start (after initCoreSettings); false for an
// unknown name.
bool enableFeatureOption(const std::string& name);

// The own list file's extension for the current edition: ".qel" (Tamsorin) or ".tqd".
std::string ownListExtension();

// One entry of the open dialog's filter: description and ";"-separated patterns, exact texts.
struct FileFilterEntry {
    std::string_view description;
    std::string_view patterns;
};
const std::vector<FileFilterEntry>& openDialogFilter();
// The filter as one text, description|patterns|description|patterns...
std::string openDialogFilterText();
// The patterns of one entry as single wildcards ("*.ASC"): split at ';', ':' and blanks.
std::vector<std::string> filterPatterns(std::string_view patterns);
// Whether a file name matches one wildcard, without regard to case ('*' and '?').
bool wildcardMatchNoCase(std::string_view pattern, std::string_view name);
// Whether a file name matches any pattern of the "all spectral file types" entry.
bool isSpectralFileName(std::string_view name);

} // namespace ardeno
