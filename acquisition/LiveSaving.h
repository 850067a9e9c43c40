#pragma once
// Live saving (the measurement's FileSafe): the live spectra of a run are collected and
// written in batches, each batch to one file whose name is built from the saving settings.
// The names live spectra get when custom naming is on (the measurement's SpectrumNames).
// Both are edited in the acquisition settings dialog and kept in its file.

#include "core/Spectrum.h"

#include <functional>
#include <string>

namespace ardeno {

struct Achsdata;

// One reading of the clock, as the names use it.
struct LiveClock {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
};
using LiveClockFunction = std::function<LiveClock()>;
// The local date and time now.
LiveClock liveClockNow();

// Texts of live saving.
namespace livesavingtext {
// A batch that could not be written: the file, the reason, and that the spectra wait.
std::string batchNotWritten(const std::string& fileName, const std::string& reason);
inline constexpr const char* UnknownFileType = "unknown file type";
inline constexpr const char* OutsideFolder = "the name leads outside the saving folder";
} // namespace livesavingtext

class TFileSaving {
public:
    // Filepath starts as the program's documents folder.
    TFileSaving();
    TFileSaving(const TFileSaving&) = delete;
    TFileSaving& operator=(const TFileSaving&) = delete;

    int CurrentList = 0;                           // the list that receives the next spectrum
    SpekList SpecList0, SpecList1;
    std::string Filepath;                          // folder of the batch files
    std::string Filename_stem = "my_acquired_spectra";
    std::string Separator = "_";
    int Filetype = 81;                             // 21 CSV, 28 JCAMP-DX, 30 GRAMS SPC, 81 list file
    int batchsize = 10;                            // spectra per selected device in one file
    int Incr_digits = 3;
    int GlobalCounter = 0;                         // file number
    bool AppendID = false, AppendDate = true, AppendTime = true;
    bool AutoIncrement = false;
    bool DisplaySpectra = true;
    LiveClockFunction clock = liveClockNow;

    // What a batch needs to know of the running acquisition.
    struct Context {
        int devices = 1;                           // selected devices
        std::string deviceId;                      // the device whose spectrum is handed in
        const Achsdata* axes = nullptr;            // the live view's display axes
        std::function<TColor(int)> colour;         // the live view's colour of a 1-based position
    };

    // Stores a copy of a live spectrum; writes the batch when it holds batchsize spectra per
    // device. A batch that cannot be written stays in its list, is written with the next one,
    // and the error (naming the file) goes on to the caller.
    void AddSpek(const Spek_Type& in, const Context& context);
    // The file name (without folder) of the batch being written; each part made valid for a
    // file name.
    std::string CreateFilename(const std::string& deviceId) const;
    // The whole path of a batch: the next free name in Filepath (an earlier batch is never
    // replaced). Throws when the name would leave the folder.
    std::string batchPath(const std::string& deviceId) const;
    // Writes the spectra that wait (a shorter file), then empties both lists.
    void ClearLists(const Context& context);
    // Empties both lists without writing.
    void discardLists();
    std::size_t waiting() const { return SpecList0.size() + SpecList1.size(); }

private:
    void writeList(SpekList& list, const Context& context);
};

class TSpectrumNaming {
public:
    std::string SpecName_stem = "Live Spectrum ";
    int Incr_digits = 3;
    int Incr_mcNumbering = 0; // 0 by acquisition, 1 by device read
    int GlobalCounter = 0;
    int AcquisitionCounter = 0;
    bool CustomNaming = false;
    bool AppendID = false, AppendDate = true, AppendTime = true;
    bool AutoIncrement = false;
    LiveClockFunction clock = liveClockNow;

    // The legend of the live spectrum being processed (devices: the selected devices).
    std::string CreateSpectrumName(const std::string& deviceId, int devices) const;
};

} // namespace ardeno
