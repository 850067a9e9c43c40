#pragma once
// The Acquire tab while a Wasatch spectrometer is connected: a laser model brings its laser
// button and power drop-down (no shutter, no serial-laser power field), and in the editions
// that measure with it the measurement-mode group and the reference spectrum give way. The
// release puts every control back as it was.

#include <QPointer>
#include <QString>

#include <vector>

class QObject;

namespace ardeno {

class TMainWin;

class WasatchLayout {
public:
    explicit WasatchLayout(TMainWin& win) : win_(win) {}
    void show(bool connected, bool laserModel, bool laserOn);

private:
    // A control's shown and enabled states before the connect changed them.
    struct Saved {
        QPointer<QObject> control;
        bool visible;
        bool enabled;
    };
    void change(const char* name, bool visible, bool enabled);
    TMainWin& win_;
    std::vector<Saved> saved_;
};

} // namespace ardeno
