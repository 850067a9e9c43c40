/*
 * Keeps the one settings object of the program, resets it for an edition, and decides which file
 * names count as spectra. A reset copies the edition's constants into the feature flags, after
 * which build switches or callers can turn further features on by name. One table of file types
 * serves two uses: joined into a single text for a file dialog, and, through its first entry,
 * split into patterns that a file name is matched against. The settings are shared by reference,
 * so a change made anywhere is seen by every later reader.
 */
#include "core/CoreSettings.h"

#include "core/Edition.h"

#include "core/Text.h"

namespace ardeno {

// Created on the first call, so other static objects can use it during their own construction. The
// language makes that creation thread-safe, but reads and writes of the fields are not locked
// here.
CoreSettings& coreSettings()
{
    static CoreSettings settings;
    return settings;
}

void initCoreSettings(int editionVariant)
{
    CoreSettings& s = coreSettings();
    const CoreSettings fresh;
    // Folders are the platform's to set; keep them across a reset of the values.
    std::string program = s.ProgramFolder, data = s.DataFolder, settings = s.SettingsFolder,
                log = s.LogFolder, calibration = s.CalibrationFolder;
    // Overwrites everything, including features turned on earlier by enableFeatureOption, so such
    // calls have to come after initCoreSettings. The folder copies must be taken before this line
    // because s is the shared object itself.
    s = fresh;
    s.ProgramFolder = program;
    s.DataFolder = data;
    s.SettingsFolder = settings;
    s.LogFolder = log;
    s.CalibrationFolder = calibration;
    s.EditionVariant = editionVariant;
    const EditionConstants& e = editionConstants(editionVariant);
    s.ScreeningAvailable = e.ScreeningFeature;
    // Both edition flags must be set; either one alone leaves the feature off.
    s.RkvSystem = e.ShowRKV && e.RKVSystem;
    s.GalvaneAvailable = e.ShowGalvane;
    s.ModbusAvailable = e.ModbusInterface;
    s.MixAnalysisAvailable = e.MixAnalysisFeature;
    // Has no edition constant of its own here and follows the mix analysis; enableFeatureOption
    // keeps the two together in the same way.
    s.PendrixAvailable = s.MixAnalysisAvailable;
    s.OxxiusLaserAvailable = e.LaserControl;
#ifdef ARDENO_SCREENING
    // The build switches come after the edition's values, which would otherwise overwrite them.
    // They can only add a feature to an edition, not take one away.
    enableFeatureOption("screening");
#endif
#ifdef ARDENO_RKV_SYSTEM
    enableFeatureOption("rkv");
#endif
#ifdef ARDENO_GALVANE
    enableFeatureOption("galvane");
#endif
#ifdef ARDENO_MODBUS
    enableFeatureOption("modbus");
#endif
#ifdef ARDENO_MIX_ANALYSIS
    enableFeatureOption("mix");
#endif
#ifdef ARDENO_LASER_CONTROL
    enableFeatureOption("laser");
#endif
}

const std::vector<std::string>& featureOptionNames()
{
    // These names must stay in step with the comparisons in enableFeatureOption: a name listed
    // here but not handled there would be refused.
    static const std::vector<std::string> names = {"screening", "rkv", "galvane", "modbus", "mix", "laser"};
    return names;
}

// Names are compared exactly, including case. An unknown name changes nothing and returns false; a
// known one returns true even if the feature was already on. There is no way to switch a feature
// off here other than a new initCoreSettings.
bool enableFeatureOption(const std::string& name)
{
    CoreSettings& s = coreSettings();
    if (name == "screening")
        s.ScreeningAvailable = true;
    else if (name == "rkv")
        s.RkvSystem = true;
    else if (name == "galvane")
        s.GalvaneAvailable = true;
    else if (name == "modbus")
        s.ModbusAvailable = true;
    else if (name == "mix")
        s.MixAnalysisAvailable = s.PendrixAvailable = true;
    else if (name == "laser")
        s.OxxiusLaserAvailable = true;
    else
        return false;
    return true;
}

std::string ownListExtension()
{
    // Depends on the variant stored at the time of the call, so ask again after initCoreSettings.
    // Variants other than the one tested share the second extension.
    return coreSettings().EditionVariant == edition::Tamsorin ? ".qel" : ".tqd";
}

const std::vector<FileFilterEntry>& openDialogFilter()
{
    // The first entry must stay first: isSpectralFileName takes its patterns from there alone, so
    // a type added only further down can be picked in the dialog but is not recognised by name.
    static const std::vector<FileFilterEntry> table = {
        {"all spectral file types (*.*)",
         "*.ASC;*.SCN;*.SPE;*.SPV;*.SP;*.JDX;*.DX;*.SPK;*.ABS;*.TRM;*.SSM;*.IRR;*.LIB;*.MSA;*.ASF;*.A2R;*.PRN;*.FAK;"
         "*.GGG;*.CSV;*.DAT;*.SPC;*.TRT;*.TAT;*.TTT;*.TIT;*.RRUFF;*.WLS;*.JWS;*.PROCSPEC;*.DSP;*.WL;*.SPA;*.SP2;*.OLS;"
         "*.EP1;*.DPT;*.WSD;*.USD;*.RAS;*.SD;*.NGS;*.SIF;*.KD;*.TXT;*.TQD;*.MDT;*.DSW;*.BSW;*.NIR;*.FS;*.H5;:*.SIG;"
         "*.SPZ;*.0*;*.1*;*.2*;*.3*;*.4*;*.5*;*.6*;*.7*;*.8*;*.9*;*.DR1;*.DR2;*.DR3;*.DR4;*.DR5;*.DR6;*.DR7;*.DR8;"
         "*.DR9;*.UVD;*.IRS;*ARCSPECTRO;*.IDX;*.SPG;*.RAW8;*RWD8;*.TRM8;*.RFL8;*.ABS8;*.IRR8;*.RAW8X;*RWD8X;*.TRM8X;"
         "*.RFL8X;*.ABS8X;*.IRR8X;*.UDS;*.SCO;*.ASD;*.ESP;*.ASP;*.WDF"},
        {"Agilent Cary 630 FTIR Microlab ASCII files (*.asp)", "*.asp"},
        {"Agilent Cary 630 FTIR Microlab binary files (*.a2r)", "*.a2r"},
        {"AIT Analect (*.asf)", "*.asf"},
        {"Amptek XRF spectra (*.mca)", "*.mca"},
        {"Analytik Jena Specord WinAspect (*.dat)", "*.dat"},
        {"ANDOR Solis camera software (*.sif)", "*.SIF"},
        {"ARCoptix Arcspectro software (*.arcspectro)", "*.ARCSPECTRO"},
        {"Ascanis Lambda-SPX, VISIONlite  (*.dsp)", "*.dsp"},
        {"ASD TerraSpec  reflectance spectra (*.asd, *.sco)", "*.ASD;*.SCO"},
        {"Avantes AvaSoft ASCII files(*.trt, *.tat, *.ttt, *.tit)", "*.trt;*.tat;*.ttt;*.tit"},
        {"Avantes AvaSoft v8 binary files(*.raw8, *.rwd8, *.trm8, *.rfl8, *.abs8, *.irr8, )",
         "*.RAW8;*RWD8;*.TRM8;*.RFL8;*.ABS8;*.IRR8;*.RAW8X;*RWD8X;*.TRM8X;*.RFL8X;*.ABS8X;*.IRR8X;"},
        {"Audiodev/ NXT ETA-ARC ASCII files (*.spk)", " *.SPK"},
        {"B&W Tek BWSpec software (*.txt)", "*.txt"},
        {"Beckman Coulter DU 600/7000 (*.scn)", "*.SCN"},
        {"Broadcom QMini Waves (*.spz)", "*.SPZ"},
        {"Bruker OPUS, binary files(*.0, *.1, ..., *.999)", "*.0*;*.1*;*.2*;*.3*;*.4*;*.5*;*.6*;*.7*;*.8*;*.9*"},
        {"Bruker OPUS, data point table (*.dpt)", "*.DPT"},
        {"ColvisTec  (*.wl, *.dat)", "*.WL;*.DAT"},
        {"EMSA/MAS XRF spectral files (ISO 22029) (*.msa)", "*.MSA"},
        {"Edinburgh Instruments spectral files (*.fs)", "*.FS"},
        {"EnSpectr RaPort spectral files (*.esp)", "*.ESP"},
        {"Excel-like comma-separated values (*.csv)", "*.CSV"},
        {"FOSS WinISI, ISIscan NIR spectra (*.nir)", "*.NIR"},
        {"GE/Biochrom Ultrospec 2100 SWIFT II software  (*.wsd)", "*.WSD"},
        {"Hitachi U-1800/2800/3900/4000/4100  (*.uds)", "*.UDS"},
        {"Horiba Datamax  ASCII  (*.prn)", "*.PRN"},
        {"Horiba Labspec Raman spectra (*.ngs)", "*.NGS"},
        {"HP/Agilent 8453 ChemStation kinetic series (*.kd)", "*.KD"},
        {"HP/Agilent 8453 ChemStation spectra(*.sd, *.std)", "*.SD;*.STD"},
        {"IKS XDAP diode array (*.spk)", "*.SPK"},
        {"JASCO SpectraManager (*.jws)", "*.JWS"},
        {"JCAMP-DX 4.24/5.01 optical spectra (*.dx; *.jdx)", "*.DX;*.JDX"},
        {"LabCognition Spectacle ASCII files (*.asc)", "*.ASC"},
        {"LabCognition Spectacle binary files(*.uvd, *.irs)", "*.UVD;*.IRS"},
        {"Milton Roy Spectronic 3000  (*.asc)", "*.ASC"},
        {"Nicolet 5DX FTIR spectrometer (*.dr1, *.dr2, ...)", "*.DR1;*.DR2;*.DR3;*.DR4;*.DR5;*.DR6;*.DR7;*.DR8;*.DR9"},
        {"NT-MDT Spectrum Instruments (*.mdt)", "*.MDT"},
        {"Ocean Optics software (*.procspec)", "*.PROCSPEC"},
        {"Ocean Optics OOI LIBS (*.ols)", "*.OLS"},
        {"OLIS SpectralWorks (*.ols", "*.OLS"},
        {"PerkinElmer, all files (*.sp)", "*.SP"},
        {"Princeton Instruments Winspec 1.6  ASCII  (*.prn)", "*.PRN"},
        {"Renishaw WIRE 4.x  binary Raman files  (*.wdf)", "*.WDF"},
        {"Roper Scientific/Princeton Instruments WinSpec (*.spe)", "*.SPE"},
        {"RRUFF project Raman spectrum  (*.rruff)", "*.RRUFF"},
        {"SHIMADZU HyperIR (*.irs)", "*.irs"},
        {"SHIMADZU LabSolutions (*.spc)", "*.SPC"},
        {"Spectra Vista HR-1024i reflectance files (*.sig)", "*.SIG"},
        {"Ardeno binary files  (*.tqd)", "*.TQD"},
        {"Spectral Industries IrisCC binary HDF5 files  (*.h5)", "*.H5"},
        {"Morlix32 ASCII files  (*.dat)", "*.DAT"},
        {"Morlix32 binary files  (*.spv)", "*.SPV"},
        {"Brennix Calvoro  (*.abs, *.trm, *.ssm, *.irr, *.lib)", "*.abs;*.trm;*.ssm;*.irr;*.lib"},
        {"Brennix Calvoro episodic capture (*.ep1)", "*.ep1"},
        {"THERMO GRAMS (*.spc)", "*.SPC"},
        {"THERMO GRAMS Spectral ID library file(*.idx)", "*.IDX"},
        {"THERMO Mattson WinFIRST (*.ras; *.abs)", "*.ras;*.abs"},
        {"THERMO Noran WinTrace XRF files (*.spc)", "*.spc"},
        {"THERMO Nicolet OMNIC software (*.spa, *.spg)", "*.SPA: *.SPG"},
        {"THERMO Nicolet OMNIC spectral database (*.lbd/ *.lbt)", "*.LBD"},
        {"two-column ASCII  (*.fak, *.txt)", "*.FAK;*.txt"},
        {"USGS digital spectral library v06 (*.asc)", "*.ASC"},
        {"Varian Cary WinUV  (*.dsw, *.bsw)", "*.dsw;*.bsw"},
        {"VWR UV-1600PC  (*.wls)", "*.WLS"},
        {"Yokogawa NR800  (*.sp2)", "*.SP2"},
    };
    return table;
}

std::string openDialogFilterText()
{
    std::string text;
    for (const auto& e : openDialogFilter()) {
        // Descriptions and patterns alternate with a bar between them, as in "A|*.a|B|*.b", with
        // none at the end. A bar inside an entry would shift all the pairs after it.
        if (!text.empty())
            text += '|';
        text.append(e.description);
        text += '|';
        text.append(e.patterns);
    }
    return text;
}

std::vector<std::string> filterPatterns(std::string_view patterns)
{
    std::vector<std::string> out;
    std::string current;
    for (char c : patterns) {
        // Colon and space separate as well as the semicolon, since the table uses them too:
        // "*.SPA: *.SPG" gives "*.SPA" and "*.SPG". Neighbouring separators yield no empty
        // pattern.
        if (c == ';' || c == ':' || c == ' ') {
            if (!current.empty())
                out.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is emptied before the next
            // pattern is collected.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        out.push_back(std::move(current));
    return out;
}

// The whole name has to match, not just a part of it. Instead of recursing, the loop remembers the
// last star and, on a mismatch, lets that star swallow one more character. Example: "*.0*" against
// "A.B.0" fails at "A", then after the first dot at "B", moves mark up to 3, matches ".0" there
// and ends with only the last star left over.
bool wildcardMatchNoCase(std::string_view pattern, std::string_view name)
{
    const std::string p = asciiUpper(pattern), n = asciiUpper(name);
    std::size_t pi = 0, ni = 0, star = std::string::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            // Only the latest star needs remembering: the text before it was matched as early as
            // possible, so retrying an older star could not leave more of the name for the rest.
            mark = ni;
        } else if (star != std::string::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    // The name is used up; stars still left in the pattern match the empty rest, while any other
    // character makes the match fail.
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

bool isSpectralFileName(std::string_view name)
{
    // Split once on the first call and kept, as the table does not change.
    static const std::vector<std::string> all = filterPatterns(openDialogFilter().front().patterns);
    for (const auto& pattern : all)
        if (wildcardMatchNoCase(pattern, name))
            return true;
    return false;
}

} // namespace ardeno
