#pragma once
// What every test program sets up: the default core values, point decimal separator, a
// temporary data folder, and scripted prompts.

#include "core/Prompts.h"

#include <QTemporaryDir>

#include <deque>
#include <string>
#include <vector>

namespace ardeno::test {

void installTestEnvironment();

// Answers questions from a queue (or with their defaults when it is empty) and records
// every text shown.
class ScriptedPrompts : public Prompts {
public:
    std::vector<std::string> shown;     // every message and question (choices with a text), in order
    std::deque<bool> yesNoAnswers;
    std::deque<int> choiceAnswers;
    std::vector<std::vector<std::string>> choiceOptions; // the options of every choice, in order
    std::vector<std::string> choiceTitles;
    std::deque<std::optional<std::string>> textAnswers;
    std::vector<AxisTypeQuery> axisQueries; // every axis-type query, as it was opened
    std::deque<AxisTypeAnswer> axisAnswers;
    std::vector<FileDialogQuery> fileDialogs; // every file dialog, as it was opened
    std::deque<FileDialogAnswer> fileAnswers; // empty: the dialog is cancelled
    std::vector<FontChoice> fontDialogs;      // the font each font dialog opened on
    std::deque<std::optional<FontChoice>> fontAnswers; // empty: the dialog is cancelled

    void showMessage(const std::string& text) override { shown.push_back(text); }
    bool askYesNo(const std::string& text, bool defaultAnswer) override;
    int askChoice(const std::string& title, const std::string& text, const std::vector<std::string>& options,
                  int defaultIndex) override;
    std::optional<std::string> askText(const std::string& title, const std::string& prompt,
                                       const std::string& defaultText) override;
    // Records the query and its labels in shown; answers from axisAnswers, else as the
    // program without a user (Cancel with the selection as opened).
    AxisTypeAnswer askAxisTypes(const AxisTypeQuery& query) override;
    // Records the query in fileDialogs; answers from fileAnswers, else Cancel.
    FileDialogAnswer askOpenFileNames(const FileDialogQuery& query) override;
    FileDialogAnswer askSaveFileName(const FileDialogQuery& query) override;
    std::optional<FontChoice> askFont(const FontChoice& font) override;

private:
    FileDialogAnswer fileDialog(const FileDialogQuery& query);
};

// The scripted prompts installed for the whole test program; reset between tests by
// ScopedPrompts.
ScriptedPrompts& scriptedPrompts();

// Clears the scripted prompts for one test and restores them afterwards.
class ScopedPrompts {
public:
    ScopedPrompts();
    ~ScopedPrompts();
    ScriptedPrompts* operator->() { return &prompts_; }
    ScriptedPrompts& operator*() { return prompts_; }

private:
    ScriptedPrompts prompts_;
};

// Pins the decimal, thousands and list separators for one scope.
class ScopedSeparators {
public:
    explicit ScopedSeparators(char decimal);
    ~ScopedSeparators();

private:
    char decimal_, thousands_, list_;
};

// An environment variable set for one scope and removed afterwards: the simulated vendor
// libraries read their scene and failure switches from the environment at each call.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const char* name, const char* value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;
    void set(const char* value);

private:
    const char* name_;
};

// Points the settings store at a fresh temporary folder for one scope (an empty settings
// file, as at a first start) and restores the previous folder afterwards.
class ScopedSettingsRoot {
public:
    ScopedSettingsRoot();
    ~ScopedSettingsRoot();
    QString folder() const { return dir_.path(); }
    QString filePath() const;

private:
    QTemporaryDir dir_;
    QString previous_;
};

// Starts a save of path (or nothing, when empty) in a child process that ends before
// finishing it, as a save does when the program is killed; returns the child's process id,
// which no process has now.
int saveKilledHalfWay(const std::string& path);

// The shared sample folder, or empty when it is absent (tests then skip).
std::string samplesDir();

} // namespace ardeno::test
