#pragma once
// "Batch Export Data...": every spectrum of the current spectra view written as files of one
// format, one file per spectrum (named after the source file, the legend or a numbered base
// name, beside the sources or in one folder) or all into one file. Names that exist are
// never replaced: the spectrum's number goes behind the name, further numbers where that
// name is taken too.

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace ardeno {

class TFrameSpectra;
class TMainWin;

class TMultiSaveDia : public QDialog {
    Q_OBJECT
public:
    TMultiSaveDia(TMainWin& win, TFrameSpectra& view, QWidget* parent = nullptr);

    QComboBox* SaveType;
    QRadioButton* SingleFiles;   // "export data as": single file(s)
    QRadioButton* MultiFile;     // ... multi-file
    QRadioButton* SameLocation;  // "file location": same location(s)
    QRadioButton* NewLocation;   // ... new location
    QLineEdit* EFileLocation;
    QToolButton* EFileLocationBtn;
    QLineEdit* ESpekname;
    QCheckBox* CheckBoxSpekName;
    QCheckBox* CheckBoxLegends;
    QProgressBar* ExportProgressBar;
    QPlainTextEdit* ExportMemo;
    QPushButton* AdvMetroButton1; // "Export!"
    QPushButton* AdvMetroButton2; // "Close"

    void SaveLocationClick();
    void SaveOutputClick();
    void CheckBoxSpekNameClick();
    // Writes the files; errors are shown and end the export.
    void Export();

private:
    void storeChoices();
    void exportMultiFile();
    void exportSingleFiles();
    void log(const std::string& line);

    TMainWin& win_;
    TFrameSpectra& view_;
    std::string Filepath;
};

void ActionBatchExportExecute(TMainWin& win);

inline constexpr const char* BatchNoFolderText = "Please enter the folder for the exported files.";
// Up to this many single files the log shows each file as it is written; beyond it the lines
// are gathered and shown in blocks of a tenth of the list.
inline constexpr int BatchLogLineByLineMax = 29;

} // namespace ardeno
