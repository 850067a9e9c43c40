/*
 * Replaces the process-wide state a test could depend on: folders, settings root, number
 * separators and the prompts object. installTestEnvironment sets the common ground once; the
 * scoped classes change one part of it and set it back in their destructors, though not all of
 * them to the value found before. Scripted prompts record what they are asked and answer from
 * queues, one entry per question, so tests queue answers before running the code that asks.
 */
#include "support/TestEnvironment.h"

#include "core/CoreSettings.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "platform/Platform.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QIcon>
#include <QStandardPaths>

#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace ardeno::test {

void installTestEnvironment()
{
    QStandardPaths::setTestModeEnabled(true);
    // Test mode moves the user's data folders; the system's icon themes stay where they are.
    QStringList iconPaths = QIcon::themeSearchPaths();
    // Read from the environment, with the usual system folders as default, because the test mode
    // set above affects what QStandardPaths reports.
    for (const QString& d : qEnvironmentVariable("XDG_DATA_DIRS", "/usr/local/share:/usr/share").split(':'))
        iconPaths.append(d + "/icons");
    QIcon::setThemeSearchPaths(iconPaths);
    initCoreSettings();
    // Comes after initCoreSettings so that these fixed separators are the ones that stand,
    // whatever the machine's locale.
    numberSettings() = NumberSettings{'.', ',', ','};
    // Static, because the folders set below lie inside it and must last until the process ends.
    static QTemporaryDir dir;
    platform::initFolders(dir.path() + "/Ardeno");
    // No test reads or writes the user's own settings file.
    platform::setSettingsRoot(dir.path() + "/config");
    initOptions();
    setPrompts(&scriptedPrompts());
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char* name, const char* value) : name_(name)
{
    set(value);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    // Removes the variable instead of restoring it: a value it had before the scope is lost.
    qunsetenv(name_);
}

void ScopedEnvironmentVariable::set(const char* value)
{
    qputenv(name_, value);
}

// The old root is saved in the initialiser, before the body replaces it, so nested scopes unwind
// correctly.
ScopedSettingsRoot::ScopedSettingsRoot() : previous_(platform::settingsRoot())
{
    platform::setSettingsRoot(dir_.path());
}

ScopedSettingsRoot::~ScopedSettingsRoot()
{
    platform::setSettingsRoot(previous_);
}

QString ScopedSettingsRoot::filePath() const
{
    return dir_.path() + "/Quellmark/Ardeno.conf";
}

ScriptedPrompts& scriptedPrompts()
{
    // One object for the whole process; answers left in its queues would meet the next test's
    // questions.
    static ScriptedPrompts p;
    return p;
}

bool ScriptedPrompts::askYesNo(const std::string& text, bool defaultAnswer)
{
    shown.push_back(text);
    // With one queued false and a default of true, the first question gets false and the second
    // true.
    if (yesNoAnswers.empty())
        return defaultAnswer;
    const bool a = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return a;
}

int ScriptedPrompts::askChoice(const std::string& title, const std::string& text,
                               const std::vector<std::string>& options, int defaultIndex)
{
    if (!text.empty())
        shown.push_back(text);
    // Titles and options are recorded on every call and so share an index; shown skips empty texts
    // and may be shorter.
    choiceTitles.push_back(title);
    choiceOptions.push_back(options);
    if (choiceAnswers.empty())
        return defaultIndex;
    const int a = choiceAnswers.front();
    choiceAnswers.pop_front();
    return a;
}

std::optional<std::string> ScriptedPrompts::askText(const std::string&, const std::string& prompt,
                                                    const std::string& defaultText)
{
    shown.push_back(prompt);
    if (textAnswers.empty())
        return defaultText;
    auto a = textAnswers.front();
    textAnswers.pop_front();
    return a;
}

AxisTypeAnswer ScriptedPrompts::askAxisTypes(const AxisTypeQuery& query)
{
    shown.push_back(query.fileLabel + "\n" + query.pathLabel);
    axisQueries.push_back(query);
    if (axisAnswers.empty())
        return Prompts::askAxisTypes(query);
    const AxisTypeAnswer a = axisAnswers.front();
    axisAnswers.pop_front();
    return a;
}

// Open and save dialogs share one queue and one record, so answers must be queued in the order the
// dialogs appear, whichever kind they are.
FileDialogAnswer ScriptedPrompts::fileDialog(const FileDialogQuery& query)
{
    fileDialogs.push_back(query);
    if (fileAnswers.empty())
        return Prompts::askOpenFileNames(query);
    FileDialogAnswer a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

FileDialogAnswer ScriptedPrompts::askOpenFileNames(const FileDialogQuery& query)
{
    return fileDialog(query);
}

FileDialogAnswer ScriptedPrompts::askSaveFileName(const FileDialogQuery& query)
{
    return fileDialog(query);
}

std::optional<FontChoice> ScriptedPrompts::askFont(const FontChoice& font)
{
    fontDialogs.push_back(font);
    // Without a queued answer the result is no font, unlike the questions above that fall back to
    // a default.
    if (fontAnswers.empty())
        return std::nullopt;
    std::optional<FontChoice> answer = std::move(fontAnswers.front());
    fontAnswers.pop_front();
    return answer;
}

ScopedPrompts::ScopedPrompts()
{
    setPrompts(&prompts_);
}

ScopedPrompts::~ScopedPrompts()
{
    // Puts back the shared prompts, not the ones active before, so the end of an inner scope also
    // ends the effect of an outer one.
    setPrompts(&scriptedPrompts());
}

ScopedSeparators::ScopedSeparators(char decimal)
{
    NumberSettings& n = numberSettings();
    decimal_ = n.DecimalSeparator;
    thousands_ = n.ThousandSeparator;
    list_ = n.ListSeparator;
    n.DecimalSeparator = decimal;
    // The other two follow from the decimal sign so that neither equals it: ',' gives '.' and ';',
    // while '.' gives ',' for both.
    n.ThousandSeparator = decimal == ',' ? '.' : ',';
    n.ListSeparator = decimal == ',' ? ';' : ',';
}

ScopedSeparators::~ScopedSeparators()
{
    NumberSettings& n = numberSettings();
    n.DecimalSeparator = decimal_;
    n.ThousandSeparator = thousands_;
    n.ListSeparator = list_;
}

int saveKilledHalfWay(const std::string& path)
{
    // The child leaves by _exit, so the writer's destructor does not run, nor do those of statics
    // such as the temporary folder shared with the parent, which would delete it. An empty path
    // just yields the id of a process that has ended.
    const pid_t child = ::fork();
    if (child == 0) {
        if (!path.empty()) {
            AtomicFileWriter w(path);
            w.write(std::string_view("half of the new content"));
            ::_exit(0); // no destructor runs, as when killed
        }
        ::_exit(0);
    }
    // Waiting ensures the child is gone before its id is returned.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

std::string samplesDir()
{
    std::error_code ec;
    const std::filesystem::path p(ARDENO_SAMPLES_DIR);
    // The error_code forms report a missing folder without throwing; the result is then empty,
    // which callers must check.
    if (std::filesystem::is_directory(p, ec))
        return std::filesystem::canonical(p, ec).string();
    return {};
}

} // namespace ardeno::test
