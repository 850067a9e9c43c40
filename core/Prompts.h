#pragma once
// How code below the widgets talks to the user. The program installs a Qt implementation at
// start-up; tests install a scripted one; without either, every question takes its default
// answer and messages go to standard error (the developer tools run that way).

#include "core/Errors.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ardeno {

// The axis-type query of the text readers: the file's name and folder, a group of x axis
// types and a group of y axis types (or, for multi-column exports, of columns), and a check
// box that keeps the answer for all further files.
inline constexpr std::string_view AxisQueryCaption = "axis type query";
inline constexpr std::string_view AxisQueryXGroup = "X Axis Type";
inline constexpr std::string_view AxisQueryYGroup = "Y Axis Type";
inline constexpr std::string_view AxisQuerySameForAll = "use same axis types for all files";
inline constexpr std::string_view AxisQueryApply = "Apply";
inline constexpr std::string_view AxisQueryCancel = "Cancel";

struct AxisTypeQuery {
    std::string fileLabel; // the file's name with its caption, above the groups
    std::string pathLabel; // the file's folder with its caption
    std::vector<std::string> xItems, yItems;
    int xIndex = -1, yIndex = -1; // preselected items; -1 selects none
    bool sameForAll = false;      // the check box as the dialog opens
};

// How the query ended. The selection and the check box are reported however it ended.
struct AxisTypeAnswer {
    bool applied = false; // Apply; false for Cancel or any other way of closing
    int xIndex = -1, yIndex = -1;
    bool sameForAll = false;
};

// A file dialog: its caption, the folder it starts in (empty: the current one), the filter
// ("description (*.a *.b);;description (*.c)") and, for saving, the proposed name.
struct FileDialogQuery {
    std::string objectName; // the dialog's name ("OpenSpek", "SaveSpec")
    std::string caption;
    std::string folder;
    std::string filter;
    std::string fileName;   // proposed name (save dialogs)
    int filterIndex = 0;    // filter entry chosen at first (0-based)
    bool pickFolders = false; // an open dialog that chooses one folder instead of files
};

// The file names chosen (empty when cancelled) and the filter entry in force (0-based).
struct FileDialogAnswer {
    std::vector<std::string> fileNames;
    int filterIndex = 0;
};

// A font as the font dialog edits it: name, size in points, colour ($BBGGRR), character
// set and style.
struct FontChoice {
    std::string name;
    int size = 8;
    int color = 0;
    int charset = 1; // the default character set
    bool bold = false, italic = false, underline = false, strikeOut = false;
    friend bool operator==(const FontChoice&, const FontChoice&) = default;
};

class Prompts {
public:
    virtual ~Prompts() = default;
    // A plain message box with one OK button.
    virtual void showMessage(const std::string& text) = 0;
    // A warning or error box.
    virtual void showError(const std::string& text) { showMessage(text); }
    // Yes/No question.
    virtual bool askYesNo(const std::string& text, bool defaultAnswer) = 0;
    // One of several buttons or list entries; returns the index chosen, or -1 for cancel.
    virtual int askChoice(const std::string& title, const std::string& text,
                          const std::vector<std::string>& options, int defaultIndex) = 0;
    // A line of text; nullopt for cancel.
    virtual std::optional<std::string> askText(const std::string& title, const std::string& prompt,
                                               const std::string& defaultText) = 0;
    // The axis-type query. Without a user to ask it ends as Cancel with the selection as given.
    virtual AxisTypeAnswer askAxisTypes(const AxisTypeQuery& query);
    // Open dialog for existing files (several at once) and save dialog for one name. Without
    // a user to ask both end as Cancel.
    virtual FileDialogAnswer askOpenFileNames(const FileDialogQuery& query);
    virtual FileDialogAnswer askSaveFileName(const FileDialogQuery& query);
    // The font dialog, opened on a font; the font chosen, or nullopt when cancelled (as
    // without a user to ask).
    virtual std::optional<FontChoice> askFont(const FontChoice& font);
    // The column order of a text table ("Choose data option!"): fileLabel names the file (or
    // the clipboard), orders the column orders in answer order. The index chosen with OK,
    // else -1. By default asked as askChoice with the caption, "spectrum file: " + fileLabel
    // and the group caption on a second line.
    virtual int askDataOption(const std::string& fileLabel, const std::vector<std::string>& orders);
};

// The column-order question: its caption, the file line and the group of orders.
inline constexpr std::string_view ChooseDataOptionTitle = "Choose data option!";
inline constexpr std::string_view ChooseDataOptionFileLabel = "spectrum file:";
inline constexpr std::string_view ChooseDataOptionGroupCaption = "sequence of data columns";

// Takes every default answer; writes messages to standard error.
class DefaultAnswerPrompts : public Prompts {
public:
    void showMessage(const std::string& text) override;
    bool askYesNo(const std::string& text, bool defaultAnswer) override;
    int askChoice(const std::string& title, const std::string& text, const std::vector<std::string>& options,
                  int defaultIndex) override;
    std::optional<std::string> askText(const std::string& title, const std::string& prompt,
                                       const std::string& defaultText) override;
};

// The installed implementation (never null).
Prompts& prompts();
// Installs p (not owned; nullptr restores the default-answer implementation).
void setPrompts(Prompts* p);

// Shorthand for the common message box.
inline void ShowMessage(const std::string& text) { prompts().showMessage(text); }

// Runs work that calls the core; an error of ours is shown and ends the work.
template <class F>
void runReported(F&& work)
{
    try {
        work();
    } catch (const Error& e) {
        ShowMessage(e.what());
    }
}

// Title of the choice of one spectrum out of a list (askChoice): the dialog shows its
// options in a drop-down list instead of a row of buttons.
inline constexpr std::string_view ChooseSpectrumTitle = "Choose spectrum";

} // namespace ardeno
