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

// Installed over the prompts in force for its lifetime, and passes every question and
// message on to them (the default answers when none are installed). A layer overrides what
// it adds: a count, a file name in front of a message.
class PromptsLayer : public Prompts {
public:
    PromptsLayer() : previous_(installedPrompts()) { setPrompts(this); }
    ~PromptsLayer() override { setPrompts(previous_); }
    PromptsLayer(const PromptsLayer&) = delete;
    PromptsLayer& operator=(const PromptsLayer&) = delete;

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

protected:
    Prompts& inner();

private:
    Prompts* previous_;
};

// Counts the messages shown while it lives, so that a caller can tell whether the work it ran
// has already explained itself to the user (a reader that said why a file failed, a device
// that said why it delivered nothing).
class MessageCounter final : public PromptsLayer {
public:
    int messages = 0;

    void showMessage(const std::string& text) override
    {
        ++messages;
        PromptsLayer::showMessage(text);
    }
    void showError(const std::string& text) override
    {
        ++messages;
        PromptsLayer::showError(text);
    }
};

} // namespace ardeno
