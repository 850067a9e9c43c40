/*
 * Lets code that knows just the Prompts interface ask the user through Qt. The parent set here
 * serves every prompt and can be changed between calls. Each override returns after its dialog has
 * closed, so the answer is complete when the caller gets it.
 */
#pragma once
// Prompts shown as Qt message boxes and input dialogs.

#include "core/Prompts.h"

#include <QPointer>
#include <QWidget>

namespace ardeno::platform {

class QtPrompts : public Prompts {
public:
    void setParent(QWidget* parent) { parent_ = parent; }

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
    QWidget* parentWidget() const;
    // Not owned; a guarded pointer, so a parent destroyed earlier reads as null instead of
    // dangling.
    QPointer<QWidget> parent_;
};

} // namespace ardeno::platform
