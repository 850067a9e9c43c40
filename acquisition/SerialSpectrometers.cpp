/*
 * Runs two spectrometers over serial ports, from listing the ports to filling a Spek_Type with one
 * spectrum. Listing fills Ports, connect picks an entry by device index, and read makes one
 * request, checks the reply and stores the spectrum only when it passes. The Galvane driver keeps
 * its port open between reads and resends its exposure when ParamsDone is false. The Spectryx
 * driver opens its port for each read and carries its wavelength table over to later ones.
 */
#include "acquisition/SerialSpectrometers.h"

#include "acquisition/AcquisitionHost.h"
#include "acquisition/AseqDriver.h"
#include "acquisition/WavelengthTable.h"

#include "core/Axes.h"
#include "core/EventPump.h"
#include "core/Prompts.h"

#include <algorithm>
#include <cmath>

namespace ardeno {

namespace {

// A reply is read on for at most this long after the device's own wait.
constexpr int ReplyBoundMs = 250;
constexpr int FrameBoundMs = 1500;

std::uint8_t byteAt(std::string_view s, std::size_t i)
{
    return static_cast<std::uint8_t>(s[i]);
}

std::string portAt(const std::vector<std::string>& ports, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < ports.size() ? ports[static_cast<std::size_t>(index)]
                                                                        : std::string();
}

} // namespace

// ---- Galvane Optics ----------------------------------------------------------------------

std::optional<std::vector<double>> decodeGalvaneFrame(std::string_view frame, int pixels)
{
    const std::size_t searched = std::min<std::size_t>(frame.size(), 101);
    std::size_t pos = 8;
    bool found = false;
    for (std::size_t i = 0; i < searched && !found; ++i)
        if (byteAt(frame, i) == 0x80) {
            pos = i;
            found = true;
        }
    // A short buffer without a start byte may still be growing, so it counts as undecodable and
    // read goes on collecting. From 101 bytes on, the default of byte 8 is taken instead.
    if (!found && frame.size() < 101)
        return std::nullopt;
    std::vector<double> y(static_cast<std::size_t>(pixels));
    double previous = 65535;
    for (std::size_t k = 0; k < y.size(); ++k) {
        if (pos >= frame.size())
            return std::nullopt;
        const std::uint8_t b = byteAt(frame, pos);
        // As a signed byte 0x80 would be -128, so differences reach only from -127 to 127 and a
        // larger jump needs the three-byte form. Example: 80 01 F4 FE 03 gives 500, then 498, then
        // 501.
        if (b == 0x80) {
            if (pos + 2 >= frame.size())
                return std::nullopt;
            previous = byteAt(frame, pos + 1) * 256.0 + byteAt(frame, pos + 2);
            pos += 3;
        } else {
            previous += static_cast<std::int8_t>(b);
            pos += 1;
        }
        y[k] = previous;
    }
    return y;
}

bool plausibleGalvaneFrame(const std::vector<double>& pixels)
{
    // One value outside the range refuses the whole frame: from 65535, two stray differences of
    // +100 already reach 65735.
    return std::all_of(pixels.begin(), pixels.end(), [](double v) { return v >= 0 && v <= 65535 + 127; });
}

void GalvaneDriver::command(const char* text, int waitMs)
{
    port_.write(text);
    Delay(waitMs);
}

bool GalvaneDriver::probe()
{
    // The answer to Q is read and dropped, so that it is not taken for the answer to the second
    // command.
    command("Q\r\n", 25);
    port_.readAvailable();
    port_.write("a\r\n");
    Delay(25);
    const auto acknowledged = [](const std::string& r) { return r.find("ACK") != std::string::npos; };
    return acknowledged(port_.readUntil(port_.readAvailable(), acknowledged, ReplyBoundMs));
}

void GalvaneDriver::getDeviceList(std::vector<std::string>& deviceList)
{
    Ports.clear();
    for (const std::string& name : platform::serialPortNames()) {
        port_.setPortName(name);
        // A port that does not open (in use, no permission) has no device of ours.
        if (!port_.open(9600))
            continue;
        bool found = false;
        try {
            found = probe();
            Delay(25);
        } catch (const platform::SerialPortError&) {
        }
        // A port error during the probe ends here too, so the port is closed before the next name
        // is tried.
        port_.close();
        if (found) {
            deviceList.push_back(name);
            Ports.push_back(name);
        }
    }
}

void GalvaneDriver::sendParameters()
{
    command(("I " + std::to_string(GalvaneExposure) + "\r\n").c_str(), 25);
    command("A 1\r\n", 25);
    port_.readAvailable();
    ParamsDone = true;
}

bool GalvaneDriver::connect(int deviceIndex)
{
    port_.close();
    port_.setPortName(portAt(Ports, deviceIndex));
    port_.openOrThrow(9600);
    // A port whose device does not acknowledge the probe is not connected.
    if (!probe()) {
        port_.close();
        return false;
    }
    sendParameters();
    GalvanePixelCount = PixelCount;
    return true;
}

void GalvaneDriver::setExposure(int, double ms)
{
    // Fractions are cut off, so 12.7 becomes 12. Nothing is sent from here: clearing ParamsDone
    // makes the next read send the new value before it measures.
    GalvaneExposure = static_cast<int>(ms);
    acquisitionHost().setExposureLabel(ExposureLabel);
    acquisitionHost().setExposureMinimum(1);
    ParamsDone = false;
}

bool GalvaneDriver::read(Spek_Type& spek, int, const AcquisitionContext& context)
{
    if (!port_.isOpen())
        return false;
    if (!ParamsDone)
        sendParameters();
    command("b\r\n", 25);
    command("K 0\r\n", 25);
    // S goes out only after the speed change and once the input is emptied. Leftover replies would
    // stand before the frame and could push its start byte past the 101 bytes that are searched.
    port_.setBaudRate(115200);
    port_.readAvailable();
    port_.write("S\r\n");
    Delay(GalvaneExposure + 350);
    // The frame is read on until it holds every pixel, within a bound.
    std::optional<std::vector<double>> y;
    // Each attempt decodes the whole buffer again and leaves its result in y. A frame takes 2050
    // bytes with one absolute value at its start and 6144 with absolute values throughout, about
    // 0.53 s at 115200 baud and ten bits a byte.
    GalvaneRxBuffer = port_.readUntil(
        port_.readAvailable(), [&](const std::string& r) { return (y = decodeGalvaneFrame(r, PixelCount)).has_value(); },
        FrameBoundMs);
    Delay(25);
    if (!y) {
        ShowMessage(AseqDriver::TimeoutText);
        return false;
    }
    if (!plausibleGalvaneFrame(*y)) {
        ShowMessage(NotAFrameText);
        return false;
    }
    spek.BelichtungsZeit = GalvaneExposure;
    spek.Text4 = "Galvaneoptics_acquired";
    spek.xachse = xunit::Pixel;
    spek.StartX = 0;
    spek.dX = 1;
    spek.Zeit = (TickCountMs() - context.FirstTickCount) / 1000.0;
    spek.OrdinatenWerte = std::move(*y);
    spek.AnzahlWerte = static_cast<std::int32_t>(spek.OrdinatenWerte.size());
    return true;
}

bool GalvaneDriver::disconnect()
{
    acquisitionHost().setExposureMinimum(1);
    port_.close();
    ParamsDone = false;
    return true;
}

GalvaneDriver& galvaneDriver()
{
    static GalvaneDriver d;
    return d;
}

// ---- Spectryx ----------------------------------------------------------------------------

void SpectryxDriver::getDeviceList(std::vector<std::string>& deviceList)
{
    // No port is probed here: every serial port is offered, whatever is attached to it.
    Ports = platform::serialPortNames();
    deviceList.insert(deviceList.end(), Ports.begin(), Ports.end());
}

bool SpectryxDriver::connect(int deviceIndex)
{
    port_.close();
    port_.setPortName(portAt(Ports, deviceIndex));
    port_.openOrThrow(115200);
    // Another device may have other wavelengths, so the next whole frame has to fill the table
    // again.
    SpectryxTable.clear();
    return true;
}

bool SpectryxDriver::read(Spek_Type& spek, int, const AcquisitionContext& context)
{
    port_.openOrThrow(115200);
    const double time = (TickCountMs() - context.FirstTickCount) / 1000.0;
    port_.clearInput();
    port_.write("v00000\r\n");
    Delay(100);
    SpectryxRxBuffer = port_.readAtLeast(port_.readAvailable(), FrameBytes, FrameBoundMs);
    Delay(25);
    port_.close();
    // Only a whole frame holds both the intensities and the wavelengths.
    if (SpectryxRxBuffer.size() < FrameBytes) {
        ShowMessage(IncompleteFrameText);
        return false;
    }
    // High bytes lie in the first half of the frame and low bytes in the second, 3694 further on.
    // Words 0 to 1599 are intensities, 1600 to 3199 wavelengths in tenths of a nanometre: 0x15 and
    // 0x7C make 5500, or 550.0 nm.
    const auto word = [&](std::size_t k) {
        return byteAt(SpectryxRxBuffer, k) * 256.0 + byteAt(SpectryxRxBuffer, FrameBytes / 2 + k);
    };
    const std::size_t n = PixelCount;
    if (SpectryxTable.empty())
        for (std::size_t k = 0; k < n; ++k)
            SpectryxTable.emplace_back(word(n + k) / 10.0, 0.0);
    for (std::size_t k = 0; k < n; ++k)
        SpectryxTable[k].second = word(k);

    // Equal ends would also fail the direction test below; checking them first gives this case its
    // own message.
    if (SpectryxTable.back().first == SpectryxTable.front().first) {
        ShowMessage(UnusableTableText);
        return false;
    }
    // A device's table rises or falls along its pixels; bytes of anything else do not, and
    // the next whole frame builds the table anew.
    const auto step = [&](std::size_t k) { return SpectryxTable[k + 1].first - SpectryxTable[k].first; };
    // The first step sets the direction for the rest. Equal neighbours fail either way: 550.0,
    // 550.2, 550.2 is refused at k = 1.
    const bool rising = step(0) > 0;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        if (rising ? step(k) <= 0 : step(k) >= 0) {
            SpectryxTable.clear();
            ShowMessage(NotATableText);
            return false;
        }
    }
    std::vector<double> xs(n);
    std::vector<double> ys(n);
    for (std::size_t k = 0; k < n; ++k) {
        xs[k] = SpectryxTable[k].first;
        ys[k] = SpectryxTable[k].second;
    }
    spek.BelichtungsZeit = SpectryxExposure;
    spek.Text4 = "Spectryx_acquired";
    spek.yachse = yunit::Intensity;
    spek.Zeit = time;
    StoreResampled(spek, ResampleWavelengthTable(xs, ys));
    return true;
}

bool SpectryxDriver::disconnect()
{
    acquisitionHost().setExposureMinimum(1);
    SpectryxTable.clear();
    port_.close();
    return true;
}

SpectryxDriver& spectryxDriver()
{
    static SpectryxDriver d;
    return d;
}

} // namespace ardeno
