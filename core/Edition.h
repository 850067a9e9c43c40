#pragma once
// The edition constants: product texts, settings key paths and the flags that show or
// hide devices and features. One table per edition code; the code the program starts with
// is chosen when it is built (CMake option ARDENO_EDITION, default 7), and the table of
// the code set by initCoreSettings is the one in force. Tests switch editions by setting
// the code; nothing needs rebuilding.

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

    // The firm the edition is made for (about page): name, postal address, mail, web site.
    std::string FirmName = "Quellmark Spectroscopy";
    std::string FirmAddress = "Am Quellberg 12\n35037 Marburg\nGermany";
    std::string FirmMail = "info@quellmark.example";
    std::string FirmWeb = "https://www.quellmark.example";
};

// The constants of an edition code (0 and unknown codes: those of 7, this build's edition).
const EditionConstants& editionConstants(int editionVariant);
// The constants of the edition in force (coreSettings().EditionVariant).
const EditionConstants& editionConstants();

// The edition code this program was built for (ARDENO_EDITION).
int builtEdition();

// Title of the application.
inline constexpr const char* ApplicationTitle = "Ardeno - Brimwell software for optical spectroscopy";

} // namespace ardeno
