#pragma once
// What the automation view asks of the main window: the spectra view a run works on, the
// ribbon states after a run, the display unit a transform step switches to and the EEM view
// a display step opens. The main window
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
    // The display unit of an axis of the main window's current spectra view (axis 0 x,
    // 1 y), as the axis unit commands set it.
    virtual void changeAxis(int axis, int code) = 0;
    // The spectra of view as an EEM in a new EEM view (plot type 2 contour, 1 landscape), as
    // the Show EEM commands open it.
    virtual void showEEM(TFrameSpectra& view, int plotType) = 0;
};

void setAutomationHost(AutomationHost* host);
AutomationHost& automationHost();

} // namespace ardeno
