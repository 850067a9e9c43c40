#pragma once
// What the automation view asks of the main window: the spectra view a run works on and
// the ribbon states after a run. The main window
// installs its own when it is created; asking while none is installed is a wiring fault
// and throws std::logic_error.

namespace ardeno {

class TFrameSpectra;

class AutomationHost {
public:
    virtual ~AutomationHost() = default;
    // The main window's current spectra view (read once when a run starts), or null.
    virtual TFrameSpectra* currentSpectraFrame() = 0;
    // Derives the ribbon states again.
    virtual void setRibbons() = 0;
};

void setAutomationHost(AutomationHost* host);
AutomationHost& automationHost();

} // namespace ardeno
