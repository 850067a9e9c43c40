/*
 * Lets the user pick a serial port and hands its name to the spectrometer of the current
 * measurement. Each showing rebuilds the list, and closing passes through done(), which stores the
 * selection before the base class ends the dialog.
 */
#include "acquisition/ComPortDialog.h"

#include "acquisition/AcquisitionHost.h"
#include "acquisition/Measurement.h"
#include "acquisition/Spectrometer.h"

#include "platform/SerialPort.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ardeno {

TComPortDia::TComPortDia(QWidget* parent) : QDialog(parent)
{
    setObjectName("ComPortDia");
    setWindowTitle(ComPortDiaCaption);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel("select COM port:", this);
    layout->addWidget(label);
    acbComPort = new QComboBox(this);
    acbComPort->setObjectName("acbComPort");
    label->setBuddy(acbComPort);
    layout->addWidget(acbComPort);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("abOK");
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TComPortDia::showEvent(QShowEvent* event)
{
    // Without this a second showing would list the ports twice. Qt selects the first item added to
    // an empty combo box, so the index stays -1 when no port is found.
    acbComPort->clear();
    for (const std::string& port : platform::serialPortNames())
        acbComPort->addItem(QString::fromStdString(port));
    QDialog::showEvent(event);
}

void TComPortDia::done(int result)
{
    // accept() and reject() both end here, so cancelling stores the port too.
    if (acbComPort->currentIndex() >= 0)
        if (TMeasurement* m = acquisitionHost().currentMeasurement(); m && m->Spectrometer)
            m->Spectrometer->Parameters.ComPort = acbComPort->currentText().toStdString();
    QDialog::done(result);
}

} // namespace ardeno
