#pragma once
// The items of the Modbus server map: an item is a coil, discrete input, holding register
// or input register at a 16-bit address, bound to one software function. The record is
// also the 11-byte record of the register file (little-endian words): Addr, Kind, Value,
// MinValue, MaxValue, Writeable, SWFunction.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ardeno {

enum TItemKind : std::uint8_t { ikCoil = 0, ikDiscreteInput = 1, ikHoldingRegister = 2, ikInputRegister = 3 };

// The software functions 0 to 56, by the ranges of the kinds: coils 0-13, discrete inputs
// 14-26, holding registers 27-37, input registers 38-56.
enum TSWFunction : std::uint8_t {
    sfSpectrometerConnect, sfLaserConnect, sfLaserTurnOffOn, sfLaserShutterCloseOpen, sfSpectraAveraging,
    sfAcquisitionStopStart, sfTakeDarkSpectrum, sfUseDarkSpectrum, sfTakeZeroSpectrum, sfTakeSpan1Spectrum,
    sfTakeSpan2Spectrum, sfCalibrate, sfEnableAnalysis, sfCorrectTemperature,
    sfSpectrometerStatus, sfLaserConnectionStatus, sfDetectorTECStatus, sfDetectorTempstatus, sfLaserStatus,
    sfLaserReadinessStatus, sfLaserShutterStatus, sfAveragingStatus, sfAcquisitionStatus, sfCalibrationStatus,
    sfAnalysisStatus, sfDarkSubtractionStatus, sfTempCorrectionStatus,
    sfSetExposureTime, sfSetNumAverages, sfSetLoopTime, sfSetAcquisitionMode, sfSetLaserPower, sfSpan2N2Perc,
    sfSpan2H2Perc, sfSpan2COPerc, sfSpan2CO2Perc, sfSpan2CH4Perc, sfTemperature,
    sfExposureTime, sfAverages, sfLoopTime, sfAcquisitionMode, sfLaserDetailedStatus, sfLaserHours,
    sfLaserPowerSetPoint, sfLaserOutputPower, sfLaserBaseTemp, sfLaserBoardTemp, sfLaserHeadVoltage,
    sfDetectorTemperature, sfResultN2, sfResultO2, sfResultH2, sfResultCO, sfResultCO2, sfResultCH4, sfResultH2O,
};
inline constexpr int SWFunctionCount = 57;

// Display names of the functions, by value.
extern const std::array<const char*, SWFunctionCount> SWFunctionNames;
// Names of the kinds: "Coil", "Discrete Input", "Holding Register", "Input Register".
extern const std::array<const char*, 4> ItemKindNames;
// The first and last function of a kind.
int firstFunctionOf(TItemKind kind);
int lastFunctionOf(TItemKind kind);
// Coils and discrete inputs hold one bit.
inline bool isBitKind(TItemKind kind)
{
    return kind == ikCoil || kind == ikDiscreteInput;
}

struct TServerItem {
    std::uint16_t Addr = 0;
    TItemKind Kind = ikCoil;
    std::uint16_t Value = 0;
    std::uint16_t MinValue = 0;
    std::uint16_t MaxValue = 0;
    bool Writeable = false;
    std::uint8_t SWFunction = 0;
    bool operator==(const TServerItem&) const = default;
};
using PServerItem = TServerItem*;
inline constexpr std::size_t ServerItemSize = 11;

// A new item of the kind with its first function.
std::unique_ptr<TServerItem> NewServerItem(std::uint16_t addr, TItemKind kind, std::uint16_t value,
                                           std::uint16_t minValue, std::uint16_t maxValue, bool writeable);

// One record: decoding needs 11 bytes (else "Stream read error"); Writeable is any non-zero byte.
TServerItem ReadServerItem(std::span<const std::uint8_t> record);
std::array<std::uint8_t, ServerItemSize> WriteServerItem(const TServerItem& item);

// The records of a register file: whole records only (a remainder is ignored). Records of
// an unknown kind or function are left out and counted in rejected.
std::vector<TServerItem> decodeServerItems(std::span<const std::uint8_t> bytes, int& rejected);

} // namespace ardeno
