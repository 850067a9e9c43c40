// What a Modbus master's writes do to the measurement of the current acquisition view, and
// the values its reads get. Writes act through the ribbon's own controls and commands, so
// the ribbon stays in step.

#include "acquisition/Measurement.h"

#include "acquisition/AcqSettingsDialog.h"
#include "acquisition/AcquisitionHost.h"
#include "acquisition/AndorDriver.h"
#include "acquisition/ModBusInterface.h"
#include "acquisition/OceanOpticsDriver.h"
#include "acquisition/SerialLasers.h"
#include "acquisition/Spectrometer.h"
#include "acquisition/WasatchDriver.h"
#include "core/CoreSettings.h"
#include "core/FileIO.h"
#include "core/MultiFit.h"
#include "core/Options.h"
#include "core/Text.h"
#include "core/Utils.h"
#include "formats/OpenPipeline.h"
#include "formats/TqdFile.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace ardeno {

namespace {

ModbusRibbon* ribbon_ = nullptr;

// A register word of a number: rounded (halves to even) in 64 bits, the low 16 bits kept,
// negative numbers as two's complement. Not-a-number reads 0.
std::uint16_t wordOf(double v)
{
    if (std::isnan(v))
        return 0;
    const double r = std::nearbyint(std::clamp(v, -9.0e18, 9.0e18));
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(r)) & 0xFFFF);
}

std::uint16_t bit(bool b)
{
    return b ? 1 : 0;
}

struct StoredSpectrum {
    SpekPtr TPendrix::*spec;
    int typ;
    const char* name;         // file in the settings folder
    const char* archiveStem;  // time-stamped copy in the calibrations folder
    const char* legend;
    std::size_t legendLength;
};

const StoredSpectrum& storedSpectrum(int function)
{
    static const StoredSpectrum Table[] = {
        {&TPendrix::ZeroSpec, typ::Modbus1, ZeroSpectrumFile, " Zero_Spectrum_", "Zero Spectrum ", 64},
        {&TPendrix::Span1Spec, typ::Modbus2, "Span1_Spectrum.tqd", "Span1_Spectrum_", "Span1 Spectrum ", 65},
        {&TPendrix::Span2Spec, typ::Modbus3, "Span2_Spectrum.tqd", "Span2_Spectrum_", "Span2 Spectrum ", 65},
    };
    return Table[function - sfTakeZeroSpectrum];
}

} // namespace

void setModbusRibbon(ModbusRibbon* ribbon)
{
    ribbon_ = ribbon;
}

ModbusRibbon& modbusRibbon()
{
    if (!ribbon_)
        throw std::logic_error("no Modbus ribbon installed");
    return *ribbon_;
}

bool actionAcceptsValue(const TServerItem& item, std::uint16_t value)
{
    switch (item.SWFunction) {
    case sfSetExposureTime:
    case sfSetNumAverages:
    case sfSetLoopTime: return value >= 1;
    case sfSetAcquisitionMode: return value <= 4;
    case sfSetLaserPower: return value <= 100;
    default: return true;
    }
}

namespace {

// Stops a running acquisition and acquires one intensity spectrum into the live view;
// whatever happens, the measurement ends up not acquiring with the acquire button up.
// True when a new spectrum was acquired.
bool referenceAcquisition(TMeasurement& m)
{
    ModbusRibbon& ribbon = modbusRibbon();
    if (ribbon.isDown(ModbusRibbon::Button::Acquire))
        ribbon.pressAndRun(ModbusRibbon::Button::Acquire, false);
    m.MeasMode = 5;
    m.AcquisitionMode = 0;
    m.Acquiring = true;
    struct Finish {
        TMeasurement& m;
        ModbusRibbon& ribbon;
        ~Finish()
        {
            if (m.Spectrometer)
                m.Spectrometer->setRunTillAbort(false);
            m.Acquiring = false;
            ribbon.releaseAcquire();
            m.UpdateStatus();
        }
    } finish{m, ribbon};
    const int before = m.FreshPasses;
    m.PlotUpdateLiveSpec(true);
    return m.FreshPasses != before && hasSpectrum(m.LiveSpec);
}

void takeCalibrationSpectrum(TMeasurement& m, int function)
{
    if (!referenceAcquisition(m))
        return; // nothing new: the stored spectrum stays
    const StoredSpectrum& s = storedSpectrum(function);
    SpekPtr copy = CopySpek(*m.LiveSpec, true);
    const std::string legend = s.legend + copy->Datum.str();
    copy->Text1 = utf8Left(legend, s.legendLength);
    copy->Typ = s.typ;
    SpekPtr& target = m.PendrixData.*(s.spec);
    target = std::move(copy);
    SaveSingleTqdFile(*target, AcqSettingsFolder() + s.name);
    const std::string stamp = QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss").toStdString();
    SaveSingleTqdFile(*target, nextFreeFileName(coreSettings().CalibrationFolder + s.archiveStem + stamp + ".tqd"));
}

// The Oxxius laser of the spectrometer where the program drives one, else null.
TOxxiusLaser* oxxiusLaser(const TSpectrometer* s)
{
    return s && coreSettings().OxxiusLaserAvailable ? s->Oxxius_Laser.get() : nullptr;
}

// How often a connect or release of the laser is put off while its port is busy, 25 ms apart.
constexpr int LaserSwitchTries = 2400;

// Connects or releases the Oxxius laser of the current measurement. A status poll of the laser
// holds its port while it waits for a reply, and a master's write can arrive in that wait and
// run inside it: the release would find the port taken and be lost. The switch is made once the
// poll has ended (at most a minute later).
void switchOxxiusLaser(bool on, int triesLeft)
{
    TMeasurement* m = acquisitionHost().currentMeasurement();
    TOxxiusLaser* laser = m ? oxxiusLaser(m->Spectrometer) : nullptr;
    if (!laser)
        return;
    if (laser->CommLocked && triesLeft > 0) {
        QTimer::singleShot(25, [on, triesLeft] { switchOxxiusLaser(on, triesLeft - 1); });
        return;
    }
    if (on)
        laser->Connect();
    else
        laser->DisConnect();
}

// The laser's state from its upper-case status text, tested in order with the later match
// winning; -1 when none matches.
int detailedLaserState(const std::string& status)
{
    static const std::pair<const char*, int> States[] = {
        {"LASER OFF", 0}, {"LASER ON", 1}, {"SETTING", 2}, {"WAITING", 2}, {"STARTING", 3}};
    int state = -1;
    for (const auto& [text, value] : States)
        if (status.find(text) != std::string::npos)
            state = value;
    return state;
}

// The detector's cooling as its driver last read it; nothing for an unconnected device or
// a kind without a cooled detector.
struct DetectorState {
    bool tecOn = false;
    bool stable = false;
    double temperature = 0;
};

DetectorState detectorState(const TSpectrometer* s)
{
    DetectorState d;
    if (!s || !s->Connected)
        return d;
    switch (s->DeviceType) {
    case devicetype::OceanOptics: {
        const OceanOpticsDriver& o = oceanOpticsDriver();
        d.tecOn = o.OceanOpticsTECEnabled == 1;
        d.temperature = o.OceanOpticsTemperature;
        break;
    }
    case devicetype::Andor: {
        const AndorDriver& a = andorDriver();
        d.tecOn = a.AndorCoolerOn;
        d.stable = a.AndorTemperatureStable;
        d.temperature = a.AndorTemperature;
        break;
    }
    case devicetype::Wasatch: {
        const WasatchDriver& w = wasatchDriver();
        d.tecOn = w.WasatchTecOn;
        d.temperature = w.WasatchDetectorTemp;
        break;
    }
    default: break;
    }
    return d;
}

} // namespace

void TMeasurement::TriggerModBusAction(TServerItem* item)
{
    if (!item)
        return;
    const std::uint16_t value = item->Value;
    const auto button = [&](ModbusRibbon::Button b) {
        ModbusRibbon& ribbon = modbusRibbon();
        const bool down = ribbon.isDown(b);
        if (value != 0 && !down)
            ribbon.pressAndRun(b, true);
        else if (value == 0 && down)
            ribbon.pressAndRun(b, false);
    };
    TPendrix& p = PendrixData;
    switch (item->SWFunction) {
    case sfSpectrometerConnect: button(ModbusRibbon::Button::Connect); break;
    case sfLaserTurnOffOn: button(ModbusRibbon::Button::Laser); break;
    case sfLaserShutterCloseOpen: button(ModbusRibbon::Button::Shutter); break;
    case sfSpectraAveraging: modbusRibbon().setAveraging(value != 0); break;
    case sfAcquisitionStopStart: button(ModbusRibbon::Button::Acquire); break;
    case sfTakeDarkSpectrum:
    case sfTakeZeroSpectrum:
    case sfTakeSpan1Spectrum:
    case sfTakeSpan2Spectrum: {
        if (value != 1)
            break;
        // The coil returns to off, also when the acquisition or the saving fails.
        struct Off {
            TServerItem& item;
            ~Off() { item.Value = 0; }
        } off{*item};
        if (item->SWFunction == sfTakeDarkSpectrum) {
            DarkSubtract = false;
            if (referenceAcquisition(*this))
                UpdateDarkSpec();
        } else {
            takeCalibrationSpectrum(*this, item->SWFunction);
        }
        break;
    }
    case sfUseDarkSpectrum: DarkSubtract = value == 1; break;
    case sfCalibrate:
        if (value == 1)
            PendrixSpanCalibration();
        else
            p.CalibrationValid = false;
        break;
    case sfEnableAnalysis:
        p.AnalysisRunning = value != 0;
        button(ModbusRibbon::Button::MixAnalysis);
        break;
    case sfCorrectTemperature:
        p.CorrectTemp = value == 1;
        if (hasSpectrum(LiveSpec))
            acquisitionHost().UpdateMixAnalysisResult(*LiveSpec);
        break;
    case sfSetExposureTime: modbusRibbon().setExposureTime(value); break;
    case sfSetNumAverages: modbusRibbon().setAverageNumber(value); break;
    case sfSetLoopTime: modbusRibbon().setLoopTime(value); break;
    case sfSetAcquisitionMode: modbusRibbon().setAcquisitionMode(value); break;
    case sfSetLaserPower: modbusRibbon().setLaserPower(value); break;
    case sfSpan2N2Perc: p.Span2_N2Input = value / 100.0; break;
    case sfSpan2H2Perc: p.Span2_H2Input = value / 100.0; break;
    case sfSpan2COPerc: p.Span2_COInput = value / 100.0; break;
    case sfSpan2CO2Perc: p.Span2_CO2Input = value / 100.0; break;
    case sfSpan2CH4Perc: p.Span2_CH4Input = value / 100.0; break;
    case sfTemperature: p.CellTemp = value / 100.0 + 273.15; break;
    case sfLaserConnect: switchOxxiusLaser(value != 0, LaserSwitchTries); break;
    default: break; // reads
    }
}

void TMeasurement::UpdateModBusValue(TServerItem* item)
{
    if (!item)
        return;
    const TSpectrometer* s = Spectrometer;
    const TPendrix& p = PendrixData;
    const TOxxiusLaser* laser = oxxiusLaser(s);
    const std::string laserState = laser ? asciiUpper(laser->status) : std::string();
    const DetectorState detector = detectorState(s);
    std::uint16_t& v = item->Value;
    switch (item->SWFunction) {
    case sfSpectrometerStatus: v = bit(s && s->Connected); break;
    case sfAveragingStatus: v = bit(Averaging); break;
    case sfAcquisitionStatus: v = bit(Acquiring); break;
    case sfCalibrationStatus: v = bit(p.CalibrationValid); break;
    case sfAnalysisStatus: v = bit(p.AnalysisRunning); break;
    case sfDarkSubtractionStatus: v = bit(DarkSubtract); break;
    case sfTempCorrectionStatus: v = bit(p.CorrectTemp); break;
    case sfLaserConnectionStatus: v = bit(laser && laser->Connected); break;
    case sfDetectorTECStatus: v = bit(detector.tecOn); break;
    case sfDetectorTempstatus: v = bit(detector.stable); break;
    case sfLaserStatus: v = bit(laser && laser->Connected && laser->LaserRunning()); break;
    case sfLaserReadinessStatus: v = bit(laserState.find("LASER ON") != std::string::npos); break;
    case sfLaserShutterStatus: v = bit(laser && laser->ShutterOpen()); break;
    case sfLaserDetailedStatus:
        if (const int state = detailedLaserState(laserState); state >= 0)
            v = static_cast<std::uint16_t>(state);
        break;
    case sfLaserHours: v = laser ? wordOf(laser->operationtime) : 0; break;
    case sfLaserPowerSetPoint: v = laser ? wordOf(laser->Laserpower_proz()) : 0; break;
    case sfLaserOutputPower: v = laser ? wordOf(laser->laseroutputpower * 100) : 0; break;
    case sfLaserBaseTemp: v = laser ? wordOf(laser->baseplatetemp * 100) : 0; break;
    case sfLaserBoardTemp: v = laser ? wordOf(laser->boardtemp * 100) : 0; break;
    case sfLaserHeadVoltage: v = laser ? wordOf(laser->laserheadvoltage * 1000) : 0; break;
    case sfDetectorTemperature: v = wordOf(detector.temperature * 100); break;
    case sfExposureTime: v = wordOf(s ? s->Parameters.ExposureTime() : 0); break;
    case sfAverages: v = wordOf(AverageNumber); break;
    case sfLoopTime: v = wordOf(LoopTime / 1000.0); break;
    case sfAcquisitionMode: v = wordOf(AcquisitionMode); break;
    case sfResultN2: v = wordOf(p.ResultN2 * 100); break;
    case sfResultO2: v = wordOf(p.ResultO2 * 100); break;
    case sfResultH2: v = wordOf(p.ResultH2 * 100); break;
    case sfResultCO: v = wordOf(p.ResultCO * 100); break;
    case sfResultCO2: v = wordOf(p.ResultCO2 * 100); break;
    case sfResultCH4: v = wordOf(p.ResultCH4 * 100); break;
    case sfResultH2O: v = wordOf(p.ResultH2O * 100); break;
    default: break; // coils and holding registers keep their stored value
    }
}

void TMeasurement::PendrixSpanCalibration()
{
    TPendrix& p = PendrixData;
    p.CalibrationValid = false;
    for (int f = sfTakeZeroSpectrum; f <= sfTakeSpan2Spectrum; ++f) {
        const StoredSpectrum& s = storedSpectrum(f);
        const std::string file = AcqSettingsFolder() + s.name;
        if (fileExists(file))
            if (SpekPtr loaded = LoadSingleSpectrumFromFile(file))
                p.*(s.spec) = std::move(loaded);
    }
    // The factors need all three spectra and components to fit them with.
    if (!hasSpectrum(p.ZeroSpec.get()) || !hasSpectrum(p.Span1Spec.get()) || !hasSpectrum(p.Span2Spec.get()) ||
        PureComponentSpectra().empty())
        return;
    {
        // The span spectra are analysed in absolute percent and as the gas analysis does it
        // (zero subtracted, results stored); both settings are back afterwards.
        TMixAnalysis& settings = mixAnalysis();
        struct Restore {
            int& type;
            bool& running;
            int oldType;
            bool oldRunning;
            ~Restore()
            {
                type = oldType;
                running = oldRunning;
            }
        } restore{settings.PercentageType, p.AnalysisRunning, settings.PercentageType, p.AnalysisRunning};
        settings.PercentageType = 1;
        p.AnalysisRunning = true;
        AcquisitionHost& host = acquisitionHost();
        if (!host.UpdateMixAnalysisResult(*p.Span1Spec))
            return;
        const double n2First = p.ResultN2, o2First = p.ResultO2;
        if (!host.UpdateMixAnalysisResult(*p.Span2Spec))
            return;
        p.FactorN2 = (SafeDiv(78.084, n2First) + SafeDiv(p.Span2_N2Input, p.ResultN2)) * 0.5;
        p.FactorO2 = SafeDiv(20.946, o2First);
        p.FactorH2 = SafeDiv(p.Span2_H2Input, p.ResultH2);
        p.FactorCO = SafeDiv(p.Span2_COInput, p.ResultCO);
        p.FactorCO2 = SafeDiv(p.Span2_CO2Input, p.ResultCO2);
        p.FactorCH4 = SafeDiv(p.Span2_CH4Input, p.ResultCH4);
        p.FactorH2O = 1.0;
        p.CalibrationValid = true;
    }
    // The calibrated result of the live spectrum at once.
    if (hasSpectrum(LiveSpec))
        acquisitionHost().UpdateMixAnalysisResult(*LiveSpec);
}

} // namespace ardeno
