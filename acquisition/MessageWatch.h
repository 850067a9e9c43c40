#pragma once
// Tells whether a message was shown while it lived: a device that delivered nothing and said
// why has a fault, one that delivered nothing silently (no frame yet) has not. Every prompt
// goes on to the prompts installed before.

#include "core/Prompts.h"

namespace ardeno {

class MessageWatch : public Prompts {
public:
    MessageWatch() : outer_(prompts()) { setPrompts(this); }
    ~MessageWatch() override { setPrompts(&outer_); }
    MessageWatch(const MessageWatch&) = delete;
    MessageWatch& operator=(const MessageWatch&) = delete;

    bool messageShown() const { return shown_; }

    void showMessage(const std::string& text) override
    {
        shown_ = true;
        outer_.showMessage(text);
    }
    void showError(const std::string& text) override
    {
        shown_ = true;
        outer_.showError(text);
    }
    bool askYesNo(const std::string& text, bool defaultAnswer) override { return outer_.askYesNo(text, defaultAnswer); }
    int askChoice(const std::string& title, const std::string& text, const std::vector<std::string>& options,
                  int defaultIndex) override
    {
        return outer_.askChoice(title, text, options, defaultIndex);
    }
    std::optional<std::string> askText(const std::string& title, const std::string& prompt,
                                       const std::string& defaultText) override
    {
        return outer_.askText(title, prompt, defaultText);
    }
    AxisTypeAnswer askAxisTypes(const AxisTypeQuery& query) override { return outer_.askAxisTypes(query); }
    FileDialogAnswer askOpenFileNames(const FileDialogQuery& query) override { return outer_.askOpenFileNames(query); }
    FileDialogAnswer askSaveFileName(const FileDialogQuery& query) override { return outer_.askSaveFileName(query); }
    std::optional<FontChoice> askFont(const FontChoice& font) override { return outer_.askFont(font); }

private:
    Prompts& outer_;
    bool shown_ = false;
};

} // namespace ardeno
