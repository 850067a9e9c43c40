#pragma once
// Live screening: the program-wide screening values and criteria, the verdict on one spectrum
// (CalcScreeningResult) and the screening settings file (.tqss).
//
// A criterion expects a peak within Position ± Tolerance (display x units) whose width lies in
// [FHHM_min, FWHM_max]; its side is the desired (green) or undesired (red) verdict.

#include "core/Axes.h"
#include "core/Spectrum.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ardeno {

class ByteReader;

namespace peaktype {
inline constexpr int Plain = -1, Present = 0, Absent = 1, Exclusive = 2;
}

struct TScreeningPeak {
    double Position = 0;
    double Tolerance = 0;
    double FHHM_min = 0;
    double FWHM_max = 0;
    double indiv_threshold = -1.0; // percent; -1 when the criterion has none
    int peaktype = peaktype::Plain;
    bool Desired = false;
    std::string Text; // the user's hint

    bool operator==(const TScreeningPeak&) const = default;
};

// The program-wide screening values. The four switches are set by nothing in the program;
// they exist for the screening display.
struct ScreeningValues {
    double ScreeningThreshold = 1.0; // percent, lower limit of peak finding
    int ScreeningProminence = 2;
    int ScreeningNoiseFloor = 100;   // counts
    int ScreeningResultRate = 700;   // ms; kept and stored only
    std::string ScreeningDesiredName = "natural";
    std::string ScreeningUndesiredName = "artificial";
    std::string ScreeningDesiredSound = "no sound";
    std::string ScreeningUndesiredSound = "chord.wav";
    bool PlayDesiredSound = false;
    bool PlayUndesiredSound = false;
    bool DriveStatusLight = false;
    bool ShowFWHM = false;
    std::vector<TScreeningPeak> ScreeningPeakList;
};

ScreeningValues& screeningValues();
// Back to the defaults with an empty criteria list (start-up and the options' restore-defaults).
void ResetScreeningValues();

inline constexpr const char* NoSoundName = "no sound";
// Texts are cut to this many bytes.
inline constexpr std::size_t ScreeningTextLength = 50;

namespace screeningresult {
inline constexpr int Desired = 0, Undesired = 1, Both = 2, NoResult = 3, Noise = 4;
}

struct TScreeningResult {
    int Result = screeningresult::NoResult;
    std::string DesiredValues;
    std::string UndesiredValues;
};

// Screens spek against the criteria of values (at least one). achsen: the display axes of the
// view showing it. acquisitionMinMax: the raw count range of the last scan when the
// acquisition's intensity calibration is in use (the noise measure, and no least peak height).
TScreeningResult CalcScreeningResult(const Spek_Type& spek, Achsdata achsen, const ScreeningValues& values,
                                     std::optional<double> acquisitionMinMax = std::nullopt);

// Plays sound files. The program installs the desktop's player at start; tests install one
// that records.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const std::string& file) = 0;
};
void setSoundPlayer(SoundPlayer* player);
// The installed player; none installed is a wiring fault (std::logic_error).
SoundPlayer& soundPlayer();

// The sound files offered: "no sound", then the .wav files of the edition's sound folder.
std::vector<std::string> screeningSoundList();
// Plays a sound of the sound folder when it is one of the listed files; "no sound" and
// names that are not listed play nothing. True when played.
bool playScreeningSound(const std::string& name);

// ---- the settings file ------------------------------------------------------------------------

inline constexpr std::string_view ScreeningMagic = "TQScreeningSettings";

// The content of a settings file as the dialog shows it. Fields a file did not reach (or whose
// version lacks them) stay empty. rows: one per criteria row, a row with Position <= 0 is empty.
struct ScreeningFile {
    double version = 80.0;
    std::optional<double> threshold;
    std::optional<int> prominence, noiseFloor, resultRate;
    std::optional<std::string> desiredName, undesiredName, desiredSound, undesiredSound;
    std::vector<TScreeningPeak> rows;
    // Whether the criteria were reached (the grid's rows are then replaced).
    bool rowsRead = false;
};

// Reads a settings file into file as far as it goes. False when the magic is not the one of
// these files (nothing else read). A file that ends early throws ReadError with file keeping
// what was read before; a criteria count that the bytes left cannot hold throws Error.
bool ReadScreeningSettings(ByteReader& in, ScreeningFile& file);
// The current version with every row (empty rows as position 0).
std::vector<std::uint8_t> WriteScreeningSettings(const ScreeningFile& file);

} // namespace ardeno
