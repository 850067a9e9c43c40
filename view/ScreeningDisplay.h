#pragma once
// Where the verdict of live screening is shown: the main window's screening panel. The main
// window installs its display when it is created; screening without one is a wiring fault
// (std::logic_error).

#include "core/Screening.h"

#include <string>

namespace ardeno {

inline constexpr const char* NoScreeningPeaksText = "No screening possible: no peak positions defined!";
inline constexpr const char* ScreeningNoResultText = "currently\r\n\r\nno result\r\n\r\navailable";
inline constexpr const char* ScreeningNoiseText = "only noise,\r\n\r\nno result";

class ScreeningDisplay {
public:
    virtual ~ScreeningDisplay() = default;
    // Shows a verdict on the spectrum of legend text1 (the names of the two results are those
    // of the screening values).
    virtual void showScreeningResult(const TScreeningResult& result, const std::string& text1) = 0;
};

void setScreeningDisplay(ScreeningDisplay* display);
ScreeningDisplay& screeningDisplay();

} // namespace ardeno
