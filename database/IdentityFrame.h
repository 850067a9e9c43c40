#pragma once
// The identification view: the page of one spectral database. Four pages on a pager with
// its tabs on the left: the database structure (name, folders, descriptors and their
// values), its content (the reference spectra with their descriptor values and a plot of
// them), the search definitions, and the search execution (the loaded sample spectra, their
// searches, hits and a plot of a sample with its hits).
//
// The grids are the editing surface: the database receives descriptors, value assignments
// and definitions only when it is saved (SaveDatabase). Grid rows are addressed as in the
// grids themselves, fixed rows counted in.
//
// The view acts on its own two plots, "FrameRefSpectra" + n and "FrameSampleSpectra" + n,
// whichever page is active; the main window follows its page changes through the host it
// installs (IdentityViewHost).

#include "database/SpectralDataBase.h"

#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;

namespace ardeno {

namespace platform {
class FolderEdit;
class StringGrid;
} // namespace platform

class TFrameIdentity;
class TFrameSpectra;

// What an identification view asks of the main window. The main window installs its own when
// it is created; using a view while none is installed is a wiring fault (std::logic_error).
class IdentityViewHost {
public:
    virtual ~IdentityViewHost() = default;
    // The view's active page changed: the current spectra view and the view kind follow it.
    virtual void identityPageChanged(TFrameIdentity& view) = 0;
    // A plot of the view changed: the ribbon states are derived anew.
    virtual void identityPlotChanged(TFrameIdentity& view) = 0;
};
void setIdentityViewHost(IdentityViewHost* host);
IdentityViewHost& identityViewHost();

// Messages of the view.
inline constexpr const char* NoReferenceEntriesText = "Nothing to display: no reference entries present";
inline constexpr const char* NoSearchDefinedText =
    "No search defined yet.\r\nPlease define a search in \"Search Definition\" tab\r\n and activate it by saving the database";
inline constexpr const char* NothingToUnloadText = "Nothing to unload. Please load database and sample files first!";
inline constexpr const char* NothingToSearchAgainstText = "Nothing to search against: no reference entries found!";
inline constexpr const char* NoSampleSpectraText = "Nothing to search: no sample spectra loaded!";
inline constexpr const char* NoSearchNameText = "Nothing to search: no search name selected!";
inline constexpr const char* NoHitsText = "Nothing to display: no hits found!";
inline constexpr const char* DescriptionPlaceholder = "description text...";
// Before the reason of a database save that failed (no file of the three was changed).
inline constexpr const char* DatabaseNotSavedText = "The database was not saved; its files are unchanged.\r\n";

class TFrameIdentity : public QWidget {
    Q_OBJECT
public:
    explicit TFrameIdentity(QWidget* parent = nullptr);
    ~TFrameIdentity() override;

    // Pages of the pager, in order.
    enum Page { StructurePage = 0, ContentPage = 1, SearchDefinitionPage = 2, SearchExecutionPage = 3 };

    // Column at which the descriptor columns begin (sample grid: descriptor k >= 1 stands in
    // column 9 + k - 1; the method has its own column 6).
    static constexpr int RefGridNonDescriptorColumns = 4;
    static constexpr int SearchGridNonDescriptorColumns = 14;
    static constexpr int SampleGridNonDescriptorColumns = 9;

    // One line per spectrum of the reference plot: its db_ID, in plot order.
    std::vector<std::string> ListRefSpectraPlot;
    // One line per curve of the sample plot, in plot order: "SampleSpek" lines for sample
    // spectra, "RefSpek" lines ending with the hit's db_ID.
    std::vector<std::string> ListSampleSpectraPlot;
    std::unique_ptr<TSpectralDataBase> SpecDB;

    // ---- components ----------------------------------------------------------------------
    QTabWidget* AdvOfficePager1 = nullptr;
    QWidget* aopDBStructure = nullptr;
    QWidget* aopDBContent = nullptr;
    QWidget* aopSearchDefinition = nullptr;
    QWidget* aopSearchExecution = nullptr;
    QGroupBox* AdvPanel1 = nullptr;
    QGroupBox* AdvPanel2 = nullptr;
    QGroupBox* AdvPanel3 = nullptr;
    QGroupBox* apRefSpectraPlot = nullptr;
    QGroupBox* apRefSpectraGrid = nullptr;
    QGroupBox* apSearchDefGrid = nullptr;
    QGroupBox* apSampleSpectraPlot = nullptr;
    QGroupBox* apSampleSpectraGrid = nullptr;
    QLineEdit* aeDataBaseName = nullptr;
    QPlainTextEdit* mDatabaseDescription = nullptr;
    platform::FolderEdit* adeDataBaseDefinition = nullptr;
    platform::FolderEdit* adeDataBaseContent = nullptr;
    platform::FolderEdit* adeSampleFilesDirectory = nullptr;
    platform::StringGrid* sgDescriptorGrid = nullptr;
    platform::StringGrid* asgRefspectraGrid = nullptr;
    platform::StringGrid* asgSearchDefGrid = nullptr;
    platform::StringGrid* asgSampleSpectraGrid = nullptr;
    QSplitter* AdvSplitterContentPanel = nullptr;
    QSplitter* AdvSplitterSamplePanel = nullptr;
    TFrameSpectra* FrameRefSpectra = nullptr;
    TFrameSpectra* FrameSampleSpectra = nullptr;

    // ---- set-up --------------------------------------------------------------------------
    // Builds the view: captions, grids, the two plots (numbered pageNumber) and a new
    // database holding the method descriptor.
    void InitialConfigure(int pageNumber);
    void AdaptStyle();
    // Frees the database and the plots' spectra (the page closes).
    void Release();

    // The plot of the active page: the reference plot on the content page, the sample plot on
    // the execution page; on the other pages the one shown last (null before any).
    TFrameSpectra* currentPlot() const;
    // Whether the active page shows a plot (the view then counts as a spectra view).
    bool plotPageActive() const;
    int activePage() const;
    void setActivePage(int page);
    void AdvOfficePager1Change();

    // ---- database --------------------------------------------------------------------------
    // Replaces the database by the one of the structure file and its companion files and
    // shows it; a companion that does not exist is skipped. A reader's error is raised after
    // the grids show what was read.
    void OpenDatabase(const std::string& structureFile);
    // Appends the definitions of a search definitions file (when it exists).
    void OpenSearchDefinition(const std::string& fileName);
    // Takes descriptors, entries and definitions from the grids and writes the three files.
    // Every grid is read before the first file is written: a cell that cannot be read raises
    // its error with nothing written.
    void SaveDatabase(const std::string& structureFile);
    void AddRefEntriesToGrid();
    void AddSearchesToGrid();
    void ReadDescriptorsFromGrid();
    void SetRefGridDescriptorColumns();
    void SetSearchGridDescriptorColumns();
    void SetSampleGridDescriptorColumns();

    // ---- search execution ------------------------------------------------------------------
    void AddSamplesToGrid();
    void ExecuteDatabaseSearch();
    void PlotShowSpecResult(PSpecResult result, bool CalcAxes);
    void PlotRemoveSpecResult(PSpecResult result);
    void UnloadSearchResults();

    // ---- handlers ----------------------------------------------------------------------------
    void asgRefspectraGridCheckBoxClick(int col, int row, bool state);
    void asgSearchDefGridCheckBoxClick(int col, int row, bool state);
    void asgSearchDefGridComboChange(int col, int row, const QString& text);
    void asgSearchDefGridComboDropDown(int col, int row);
    void asgSampleSpectraGridCheckBoxClick(int col, int row, bool state);
    void adeDataBaseContentChange();
    void AdvSplitterSamplePanelDblClick();

    // The texts of one row of the sample grid for a hit (reference ID, name, method) and
    // whether the reference entry exists.
    struct HitTexts {
        QString refID, name, method;
        bool found = false;
    };
    HitTexts hitTexts(const THitEntry& hit) const;

    // ---- reports ----------------------------------------------------------------------------
    // The whole sample grid as one spreadsheet in the report folder; the file's name, empty
    // when the user kept an existing file of that name.
    std::string SaveSampleGridToExcelFile();
    // One spreadsheet per sample of the database, in its order: the two header rows and the
    // sample's rows. The names of the files written.
    std::vector<std::string> SaveSingleSamplesGridToExcelFiles();
    // One PDF report per sample of the database, in its order; a name already taken gets the
    // next free one. The names of the files written.
    std::vector<std::string> SaveSingleSamplesGridToPDFFiles();
    // First and last grid row of a sample's rows ({-1, -1} when it is not listed).
    std::pair<int, int> sampleBlock(const std::string& sampleID) const;
    // Reports go to the sample folder when it exists, else to the spectra folder.
    std::string reportFolder() const;
    // A report's name: the whole-grid name for an empty sample ID, else the sample's.
    std::string reportFileName(const std::string& sampleID, const char* extension) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Behaviours;
    std::unique_ptr<Behaviours> behaviours_;
    int pageNumber_ = 0;
    TFrameSpectra* lastPlot_ = nullptr;

    void buildStructurePage();
    void buildContentPage();
    void buildSearchDefinitionPage();
    void buildSearchExecutionPage();
    void setUpDescriptorGrid();
    void setUpRefGrid();
    void setUpSearchGrid();
    void setUpSampleGrid();
    void newDatabase();
    void clearReferencePlot();
    // The reference grid's check box of a data row: shows or hides that reference.
    void showReference(int row);
    void hideReference(int row);
    void finishPlot(TFrameSpectra& plot);
    void writeSearchRow(int row, const TSearchDefinition& def);
    void writeHitRow(int row, const THitEntry& hit);
    void writeBestScore(int row, double score);
    // Searches the spectrum of a grid row; what it could not do goes into problems.
    void searchRow(int row, std::vector<std::string>& problems);
    QString sampleLine(const TSpecResult& result) const;
    void setSampleGridGrouped(bool grouped);
    // The texts of the header rows and of the rows first..last, from the sample ID column on.
    std::vector<std::vector<std::string>> sampleGridRows(int firstRow, int lastRow) const;
};

// Display x and y types from a spectrum's axis codes (other codes leave the type as it is).
void displayTypesFromSpectrum(Achsdata& achsen, const Spek_Type& spek);

// A spectrum's file name as a report prints it: the name without its folder, a long one
// shortened to its first and last 20 characters.
std::string reportSpectrumName(const std::string& dateiName);

// The method text of a method code, empty for -1 and codes outside.
std::string methodText(int methode);

} // namespace ardeno
