#include "platform/Application.h"

#include "core/Prompts.h"

#include <cstdio>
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
    if (text.empty())
        text = UnexpectedErrorText;
    // Shown outside the handler, so that a message box's own loop runs with the handler gone.
    // A handler that fails again while its message shows (a paint event, say) does not stack
    // one message box on the other: that failure goes to standard error.
    static bool showing = false;
    if (showing) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return false;
    }
    struct Showing {
        Showing() { showing = true; }
        ~Showing() { showing = false; }
    } guard;
    prompts().showError(text);
    return false;
}

} // namespace ardeno::platform
