#pragma once
// Mixture analysis: how much of each known pure component a spectrum contains, by a
// multilinear regression without a constant term against the component spectra. The
// analysis dialog analyses every spectrum of the current view and shows a table of
// percentages; the settings dialog only chooses the component file and the method for the
// live analysis of acquired spectra. Neither changes the view.

#include "core/Axes.h"
#include "core/MultiFit.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace ardeno {

class TFrameSpectra;

namespace platform {
class RadioGroup;
}

namespace mixtext {
inline constexpr const char* Caption = "mixture analysis by multilinear regression (only known components)";
inline constexpr const char* NoComponentsIn = "No component spectra could be read from ";
inline constexpr const char* Samples = "samples";
inline constexpr const char* NotFitted = " --";
inline constexpr const char* NoZeroSpectrum = "The gas analysis has no zero spectrum";
inline constexpr const char* NoZeroSpectrumFile = "The gas analysis has no zero spectrum: ";
inline constexpr const char* ZeroSpectrumUnreadable = "The zero spectrum could not be read from ";
} // namespace mixtext

// The gas-analyser data of the current acquisition view, null when there is none.
using PendrixSource = std::function<const TPendrix*()>;

// One row of percentages for a sample: the factors of the fitted components (all of them
// when every component is ticked, else the ticked ones, negative factors then 0), gas
// corrections applied when pendrix is given, written as cells in the chosen form
// (0 relative, 1 absolute) with " --" for an unticked component. A sample without mean
// and spread gives 0 for every component. Throws MathError for a singular system.
std::vector<std::string> MixAnalysisRow(const SpekList& components, const std::vector<bool>& ticked,
                                        const Spek_Type& sample, const Achsdata& achsen, int method,
                                        int percentageType, const TPendrix* pendrix);

// The spectrum the gas analysis fits, in the spectrum's own units over its whole range: the
// zero spectrum subtracted, then twice a moving average over 4 points and the subtraction of
// the adaptive baseline (coarseness 3, offset 0; the user's baseline options stay as they
// are), and finally its Gaussian model by the program-wide deconvolution settings. An empty
// zero spectrum throws Error (NoZeroSpectrum); the routines' own errors pass through.
SpekPtr GasAnalysisSpectrum(const Spek_Type& spectrum, const Spek_Type& zero);

// The composition of one spectrum as the main window's mixture result shows it: the header
// "relative | absolute" and per component its legend and the relative and absolute shares
// in percent. The spectrum is fitted in its own units against every component (negative
// factors 0, gas corrections applied when pendrix is given); a spectrum without mean and
// spread gives 0 for every component. While pendrix's AnalysisRunning is set, the spectrum
// first goes through GasAnalysisSpectrum with pendrix's ZeroSpec and the shares are stored
// as its gas results (percentageType 1: absolute shares). Empty without components; throws
// MathError for a singular system.
std::string MixAnalysisResultText(const SpekList& components, const Spek_Type& spectrum, int method,
                                  TPendrix* pendrix, int percentageType = 0);

// Reads the components of a file into PureComponentSpectra and remembers the file in the
// settings; the components held before are replaced only when the file gave spectra. A file
// that gives none is said so (false).
bool LoadPureComponents(const std::string& file);

// What both dialogs share: the component file, its components to tick, the method and the
// percentage type.
class TMixAnalysisBase : public QDialog {
    Q_OBJECT
public:
    TMixAnalysisBase(std::string openFilter, QWidget* parent);

    QLabel* lPureComponentsFilename = nullptr;
    QListWidget* clbKnownSpectra = nullptr;
    QPushButton* ambLoadComponents = nullptr;
    platform::RadioGroup* aorg_RegressionMethod = nullptr;
    platform::RadioGroup* aorgPercentageType = nullptr;

    // LoadPureComponents, then the check list follows.
    bool LoadKnownSpectra(const std::string& file);
    // Which components are ticked (one per PureComponentSpectra entry).
    std::vector<bool> tickedComponents() const;

protected:
    void showEvent(QShowEvent* event) override;
    virtual void FormActivate();
    // The components changed: the check list (and the analysis grid) follow them.
    virtual void componentsChanged();
    void chooseFile();
    // The dialog's layout with the shared controls placed; the dialog adds its own below.
    QVBoxLayout* sharedLayout();

    std::string openFilter_;
};

class TMixAnalysisDia : public TMixAnalysisBase {
    Q_OBJECT
public:
    TMixAnalysisDia(TFrameSpectra* view, std::string openFilter, PendrixSource pendrix, QWidget* parent = nullptr);

    QTableWidget* sgAnalysisResults = nullptr;
    QPushButton* AnalyzeButton = nullptr;
    QPushButton* AdvMetroButton3 = nullptr; // "Copy Results"

    void AnalyzeClick();
    // The grid as tab-separated rows ended by CR LF.
    std::string resultsText() const;
    void done(int result) override;

protected:
    void FormActivate() override;
    void componentsChanged() override;

private:
    QPointer<TFrameSpectra> view_;
    PendrixSource pendrix_;
};

class TMixAnalysisSettingsDia : public TMixAnalysisBase {
    Q_OBJECT
public:
    explicit TMixAnalysisSettingsDia(std::string openFilter, QWidget* parent = nullptr);
    QPushButton* ambApply = nullptr;
};

} // namespace ardeno
