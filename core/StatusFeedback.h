#pragma once
// What work below the widgets shows of itself besides messages: the busy cursor and the text of
// a status panel of the main window. The main window installs both when it is created; tools
// without a window install their own. Using them while nothing is installed is a wiring fault
// and throws std::logic_error.

#include <functional>
#include <string>

namespace ardeno {

struct StatusFeedback {
    // true puts the busy cursor on top of the current one; false takes it off again.
    std::function<void(bool busy)> busyCursor;
    // Writes text into status panel `panel` (counted from 0) of the main window.
    std::function<void(int panel, const std::string& text)> statusPanel;
};

StatusFeedback& statusFeedback();

void SetStatusPanel(int panel, const std::string& text);

// The busy cursor for as long as the guard lives (an error included); done() ends it sooner.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    void done();

private:
    bool on_ = false;
};

} // namespace ardeno
