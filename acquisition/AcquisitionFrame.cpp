/*
 * Holds one acquisition page: a white panel, the live spectra view inside it and the measurement
 * that feeds the view. The constructor builds only the panel; InitialConfigure must follow before
 * the mode or device commands, which use Measurement without a null test. Closing runs through
 * Release, which writes waiting spectra, then disconnects, then drops the measurement.
 */
#include "acquisition/AcquisitionFrame.h"

#include "acquisition/AcqSettingsDialog.h"
#include "acquisition/AcquisitionHost.h"
#include "acquisition/Blinker.h"

#include "core/Errors.h"
#include "core/Prompts.h"
#include "core/StatusFeedback.h"
#include "view/SpectraFrame.h"

#include <QApplication>
#include <QVBoxLayout>

namespace ardeno {


TFrameAcquisition::TFrameAcquisition(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    apLiveSpectraPlot = new QWidget(this);
    apLiveSpectraPlot->setObjectName("apLiveSpectraPlot");
    apLiveSpectraPlot->setAutoFillBackground(true);
    QPalette pal = apLiveSpectraPlot->palette();
    pal.setColor(QPalette::Window, Qt::white);
    apLiveSpectraPlot->setPalette(pal);
    layout->addWidget(apLiveSpectraPlot);
}

TFrameAcquisition::~TFrameAcquisition()
{
    // A settings dialog kept open on the live view edits the measurement: it goes first.
    if (acqu_frame)
        qDeleteAll(acqu_frame->findChildren<TAcqSettingsDia*>(Qt::FindDirectChildrenOnly));
    // A page released earlier gets here with Measurement null, so a second Release only clears the
    // view's spectra.
    Release();
}

void TFrameAcquisition::InitialConfigure(int pageNumber)
{
    auto* layout = new QVBoxLayout(apLiveSpectraPlot);
    layout->setContentsMargins(0, 0, 0, 0);
    acqu_frame = new TFrameSpectra(apLiveSpectraPlot);
    acqu_frame->setObjectName("FrameLiveSpectra" + QString::number(pageNumber));
    layout->addWidget(acqu_frame);
    acqu_frame->InitialConfigure();
    acqu_frame->AdaptStyle();
    Measurement = std::make_unique<TMeasurement>();
    // A plain pointer to a view that the panel owns as a child widget.
    Measurement->liveView = acqu_frame;
}

void TFrameAcquisition::ChangeMeasMode(int ytype)
{
    TMeasurement& m = *Measurement;
    if (ytype == 1 || ytype == 2 || ytype == 6) {
        if (hasSpectrum(m.RefSpec)) {
            m.MeasMode = ytype;
            m.RefDivide = true;
        } else {
            // Falling back to 5 keeps RefDivide from being on without a reference to divide by.
            ShowMessage(acqtext::modeNeedsReferenceText(ytype));
            m.MeasMode = 5;
            m.RefDivide = false;
        }
    } else if (ytype == 5) {
        m.MeasMode = 5;
        m.RefDivide = false;
    } else {
        return;
    }
    // Needed after a refusal too, since the mode is then 5 and not the one the user picked.
    acquisitionHost().SetRibbons();
}

std::vector<std::string> TFrameAcquisition::ChooseDeviceType(int deviceType)
{
    TSpectrometer& s = *Measurement->Spectrometer;
    s.DeviceType = deviceType;
    try {
        // Leaving the try block ends the busy cursor before the catch block shows its message.
        BusyCursor busy;
        s.GetDeviceList();
    } catch (const Error& e) {
        s.DeviceList.clear();
        ShowMessage(e.what());
    }
    return s.DeviceList;
}

bool TFrameAcquisition::DisconnectDevices()
{
    if (!Measurement)
        return true;
    TMeasurement& m = *Measurement;
    bool released = true;
    for (std::size_t k = 0; k < m.SelectedDevices.size(); ++k) {
        m.SelectDevice(k);
        if (m.Spectrometer->Connected) {
            const bool ok = m.Spectrometer->Disconnect(m.Spectrometer->DeviceIndex);
            // A device that fails to disconnect stays marked as connected and turns the result
            // false; the loop still goes on to the others.
            m.Spectrometer->Connected = !ok;
            released = released && ok;
        }
    }
    m.ClearSelectedDevicesList();
    return released;
}

bool TFrameAcquisition::CanClose() const
{
    if (!Measurement)
        return true;
    const int mode = Measurement->AcquisitionMode;
    // A running pass blocks closing in any mode, an acquisition only in modes 1, 3 and 4.
    return !Measurement->PassRunning && !(Measurement->Acquiring && (mode == 1 || mode == 3 || mode == 4));
}

void TFrameAcquisition::Release()
{
    if (Measurement) {
        // An incomplete batch of live saving is written, not dropped.
        Measurement->writeWaitingSpectra();
        DisconnectDevices();
        Measurement.reset();
    }
    if (acqu_frame)
        acqu_frame->RemoveAllSpectra();
}

} // namespace ardeno
