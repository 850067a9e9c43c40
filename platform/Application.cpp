#include "platform/Application.h"

#include "core/Prompts.h"

#include <exception>
#include <string>

namespace ardeno::platform {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    std::string text;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
        text = UnexpectedErrorText;
    }
    // Shown outside the handler, so that a message box's own loop runs with the handler gone.
    prompts().showError(text.empty() ? std::string(UnexpectedErrorText) : text);
    return false;
}

} // namespace ardeno::platform
