#include "acquisition/AcquisitionFrame.h"

#include "core/EventPump.h"
#include "core/Prompts.h"
#include "platform/VendorLibrary.h"
#include "view/SpectraFrame.h"

#include <QApplication>
#include <QVBoxLayout>

namespace ardeno {

namespace {
// Hourglass cursor for the duration of a device call.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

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
}

int TFrameAcquisition::ChooseDeviceType(int deviceType)
{
    TSpectrometer& s = *Measurement->Spectrometer;
    s.DeviceType = deviceType;
    cleAcqDevices = {};
    try {
        BusyCursor busy;
        s.GetDeviceList();
    } catch (const Error& e) {
        ShowMessage(e.what());
        return 0;
    }
    cleAcqDevices.items = s.DeviceList;
    cleAcqDevices.checked.assign(s.DeviceList.size(), false);
    if (!cleAcqDevices.checked.empty())
        cleAcqDevices.checked[0] = true;
    return static_cast<int>(s.DeviceList.size());
}

bool TFrameAcquisition::ConnectDevices()
{
    TMeasurement& m = *Measurement;
    m.ClearSelectedDevicesList();
    m.FillSelectedDevicesList(cleAcqDevices);
    bool all = !m.SelectedDevices.empty();
    for (std::size_t k = 0; k < m.SelectedDevices.size(); ++k) {
        m.SelectDevice(k);
        TSpectrometer& device = *m.Spectrometer;
        try {
            BusyCursor busy;
            device.Connected = device.Connect(device.DeviceIndex);
        } catch (const Error& e) {
            ShowMessage(e.what());
            device.Connected = false;
        }
        all = all && device.Connected;
    }
    return all;
}

bool TFrameAcquisition::AcquireOnce()
{
    TMeasurement& m = *Measurement;
    if (m.SelectedDevices.empty())
        return false;
    m.FirstTickCount = TickCountMs();
    m.Acquiring = true;
    bool ok = true;
    for (std::size_t k = 0; k < m.SelectedDevices.size(); ++k) {
        m.SelectDevice(k);
        if (!m.Spectrometer->Connected) {
            ok = false;
            continue;
        }
        AcquisitionContext context = m.context();
        context.TotalAcquTime = m.Spectrometer->Parameters.ExposureTime() * (m.Averaging ? m.AverageNumber : 1);
        bool read = false;
        try {
            read = m.Spectrometer->ReadSpectrum(*m.RawSpec, context);
        } catch (const Error& e) {
            ShowMessage(e.what());
        }
        if (read)
            showLiveCurve(k);
        ok = ok && read;
    }
    m.Acquiring = false;
    return ok;
}

void TFrameAcquisition::showLiveCurve(std::size_t device)
{
    TMeasurement& m = *Measurement;
    const Spek_Type& raw = *m.RawSpecList[device];
    // The live curve of a device is a copy of its raw spectrum in the live view.
    SpekList& live = acqu_frame->Spektren;
    const int index = m.DeviceCurveIndex(live, typ::AcqLive, m.SelectedDevices[device]->DeviceIndex);
    SpekPtr curve = CopySpek(raw, true);
    curve->Typ = typ::AcqLive;
    curve->Text1 = "Live spectrum " + std::to_string(device + 1);
    curve->Methode = raw.Methode;
    acqu_frame->BeginUpdate();
    if (index >= 0) {
        const TColor colour = live[static_cast<std::size_t>(index)]->Farbe;
        curve->Farbe = colour;
        live[static_cast<std::size_t>(index)] = std::move(curve);
        acqu_frame->CalcPlotKurve(index);
    } else {
        curve->Farbe = acqu_frame->Farbskala(static_cast<int>(live.size()));
        live.push_back(std::move(curve));
        acqu_frame->ChartAddSpectrum(live.back().get(), true);
        acqu_frame->Achsen.XTyp =
            static_cast<std::uint8_t>(raw.xachse == xunit::RamanShift ? xunit::Wavenumber : raw.xachse);
        acqu_frame->Achsen.YTyp = yunit::Absorbance;
    }
    acqu_frame->ReCalcPlotSpectra();
    acqu_frame->EndUpdate();
    acqu_frame->Setachsen();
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
    return !(Measurement->Acquiring && (mode == 1 || mode == 3 || mode == 4));
}

void TFrameAcquisition::Release()
{
    if (Measurement) {
        DisconnectDevices();
        Measurement.reset();
    }
    if (acqu_frame)
        acqu_frame->RemoveAllSpectra();
}

} // namespace ardeno
