#pragma once
// The program's application object. An exception that leaves an event handler (a timer's
// tick, a click, a queued call) ends at the event loop's boundary: its text is shown through
// the program's message path and the loop goes on, instead of the exception ending the
// program. main() and the test programs create this object, so both behave alike.

#include <QApplication>

namespace ardeno::platform {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// What notify() shows for an exception that carries no text of ours.
inline constexpr const char* UnexpectedErrorText = "Unexpected error";

} // namespace ardeno::platform
