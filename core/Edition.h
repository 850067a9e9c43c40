#pragma once
// The edition constants: product texts, settings key paths and the flags that show or
// hide devices and features. Set once before the first window exists; never changed.

#include <string>

namespace ardeno {

struct EditionConstants {
    std::string ProductName = "Ardeno";        // window caption, dialog titles, file dialogs
    std::string ProductNameInFiles = "Ardeno"; // written into exported files and printouts
    std::string ProductFolderName = "Ardeno";  // folder below the documents folder
    // Groups of the settings store.
    std::string RegistryOptionsPath = "SOFTWARE\\Quellmark\\Ardeno\\Options";
    std::string RegistryRecentPath = "SOFTWARE\\Quellmark\\Ardeno\\Recent";
    std::string RegistryPalettesPath = "SOFTWARE\\Quellmark\\Ardeno\\Palettes";
    // Sound files of live screening; the desktop's sound theme on Linux.
    std::string SoundFolder = "/usr/share/sounds/";

    bool ShowOceanOptics = true;
    bool ShowBrennix = true;
    bool ShowAndorCam = true;
    bool ShowUsbWebcam = true;
    bool ShowPyxo = false;
    bool ShowWasatch = true;
    bool ShowAvantes = true;
    bool ShowGalvane = false;
    bool ShowRKV = false;
    bool ShowDeviceDetails = false;
    bool RKVSystem = false;
    bool DisableDevices = false;
    bool QELDeviceBranding = false;
    bool GalvaneBranding = false;
    bool LaserControl = false;
    bool ModbusInterface = false;
    bool ScreeningFeature = false;
    bool MixAnalysisFeature = false;
    bool BrennixSystem = false;
    std::string DefaultDeviceSettingsFile;
};

// The constants of this build.
const EditionConstants& editionConstants();

// Title of the application.
inline constexpr const char* ApplicationTitle = "Ardeno - Brimwell software for optical spectroscopy";

} // namespace ardeno
