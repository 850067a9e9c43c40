#pragma once
// TComPortDia: the serial-port chooser of the Pyxo system's connect. The list is filled with
// the serial ports when the dialog is shown; on closing, however it is closed, the chosen
// port goes into the current acquisition view's TSpectrometerSettings.ComPort (nothing
// chosen leaves it as it was).

#include <QDialog>

class QComboBox;

namespace ardeno {

inline constexpr const char* ComPortDiaCaption = "select COM port (USB: virtual COM)";

class TComPortDia : public QDialog {
    Q_OBJECT
public:
    explicit TComPortDia(QWidget* parent = nullptr);
    QComboBox* acbComPort = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace ardeno
