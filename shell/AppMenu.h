#pragma once
// The application menu (backstage) of the main window: a menu of eight pages and Exit. The
// pages list items that run commands of the catalogue (an item whose command the program
// does not offer is shown disabled), the recent files and folders, printing with a preview,
// the options page and the about page. An item that runs a command runs it, then closes
// the backstage.

#include "platform/ribbon/Backstage.h"

#include <QPointer>

#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace ardeno {

class TMainWin;
class TFrameSpectra;

namespace platform {
struct ViewLayoutValues;
}

// Pages by their menu tag.
namespace backstage {
inline constexpr int Exit = 0, OpenPage = 1, SaveDataPage = 2, SavePlotPage = 3, RecentPage = 4, NewViewPage = 5,
                     PrintPage = 6, OptionsPage = 7, AboutPage = 8;
}

// The printer entry that writes a PDF file instead of printing.
inline constexpr const char* PrintToPdfEntry = "Print to PDF file";

class TTMSFrame : public platform::Backstage {
    Q_OBJECT
public:
    explicit TTMSFrame(TMainWin& win);
    ~TTMSFrame() override;

    // The page shown: the tag of the chosen menu item; kept between openings.
    int PageID = backstage::OpenPage;
    // Shows page PageID with its contents brought up to date.
    void ChangePage();

    // The recent-files and recent-folders lists, rebuilt from the main window's MRUList.
    void UpdateMRUPolyList();
    void UpdateMRUFolderPolyList();
    QListWidget* recentFiles() const { return recentFiles_; }
    QListWidget* recentFolders() const { return recentFolders_; }
    // Opens recent file or folder number i (0 = most recent).
    void openRecentFile(int i);
    void openRecentFolder(int i);

    // Recolours the pages for the current application style.
    void AdaptStyle();

    // Print page.
    QPrinter& printer() { return *printer_; }
    void Print();
    QPrintPreviewWidget* printPreview() const { return preview_; }

    // Options page: Apply, Keep options permanently (Write Registry), Reset.
    void OptionsApplySettings();
    void OptionSettingsToRegistry();
    void OptionsRestoreSettings();
    // Fills the option controls from the options and the current spectra view.
    void OptionsToControls();
    // Takes the option controls back into the options and applies the look and the plot
    // layout. False when a number field does not hold a number: its text is named and no
    // option changes.
    bool ControlsToOptions();
    // The scrolled list of option sections; each control is named by its stored value.
    QWidget* optionList() const { return optionList_; }

private:
    QWidget* commandPage(int tag, const QString& header, const std::vector<std::pair<const char*, const char*>>& items,
                         bool headerVisible = true);
    QWidget* recentPage();
    QWidget* printPage();
    QWidget* optionsPage();
    QWidget* aboutPage();
    void runCommand(const QString& id);
    void refreshCommandItems();
    void refreshPrintPage();
    void choosePrinter(int index);

    TMainWin& win_;
    std::vector<std::pair<QToolButton*, QString>> commandItems_;
    QListWidget* recentFiles_ = nullptr;
    QListWidget* recentFolders_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    QString queue_; // the chosen printing-system queue; empty for a PDF file
    QPrintPreviewWidget* preview_ = nullptr;
    QComboBox* printers_ = nullptr;
    QSpinBox* copies_ = nullptr;
    QList<QLabel*> captions_;
    QWidget* optionList_ = nullptr;
    template <class T> T* optionControl(const char* name) const;
};

// What Keep options permanently takes from a spectra view instead of the options.
platform::ViewLayoutValues viewLayoutValues(const TFrameSpectra& view);

} // namespace ardeno
