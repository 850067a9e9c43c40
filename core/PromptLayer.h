#pragma once
// The bookkeeping of the prompt layer (core/Prompts.h): every prompt goes through one object
// that hands it to the implementation installed and counts the time the user took.

#include "core/Prompts.h"

namespace ardeno {

// The implementation installed by setPrompts; null when none is (the default answers apply).
// A layer that wraps the prompts for a while installs itself over this one and puts it back.
Prompts* installedPrompts();

// The seconds spent so far waiting for the user in prompts (all of them since start): work
// that times itself leaves out the difference across it.
double userWaitSeconds();

// Installed over the prompts in force for its lifetime: passes every question and message on
// and counts the messages, so that a caller can tell whether the work it ran has already
// explained itself to the user (a reader that said why a file failed, a device that said
// why it delivered nothing).
class MessageCounter final : public Prompts {
public:
    MessageCounter() : previous_(installedPrompts()) { setPrompts(this); }
    ~MessageCounter() override { setPrompts(previous_); }
    MessageCounter(const MessageCounter&) = delete;
    MessageCounter& operator=(const MessageCounter&) = delete;

    int messages = 0;

    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
    bool askYesNo(const std::string& text, bool defaultAnswer) override;
    int askChoice(const std::string& title, const std::string& text, const std::vector<std::string>& options,
                  int defaultIndex) override;
    std::optional<std::string> askText(const std::string& title, const std::string& prompt,
                                       const std::string& defaultText) override;
    AxisTypeAnswer askAxisTypes(const AxisTypeQuery& query) override;
    FileDialogAnswer askOpenFileNames(const FileDialogQuery& query) override;
    FileDialogAnswer askSaveFileName(const FileDialogQuery& query) override;
    std::optional<FontChoice> askFont(const FontChoice& font) override;
    int askDataOption(const std::string& fileLabel, const std::vector<std::string>& orders) override;

private:
    Prompts& inner();
    Prompts* previous_;
};

} // namespace ardeno
