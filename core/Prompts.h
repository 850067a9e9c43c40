#pragma once
// How code below the widgets talks to the user. The program installs a Qt implementation at
// start-up; tests install a scripted one; without either, every question takes its default
// answer and messages go to standard error (the developer tools run that way).

#include <optional>
#include <string>
#include <vector>

namespace ardeno {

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
};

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

} // namespace ardeno
