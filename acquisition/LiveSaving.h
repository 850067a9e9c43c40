#pragma once
// The settings of live saving (the measurement's FileSafe) and of the names live spectra get
// (its SpectrumNames), edited in the acquisition settings dialog and kept in its file.

#include <string>

namespace ardeno {

class TFileSaving {
public:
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
};

} // namespace ardeno
