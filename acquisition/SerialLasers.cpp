/*
 * Controls three families of lasers over a serial port, each with its own command language, on a
 * common base that opens the port, exchanges one command for one reply and closes it. Connecting
 * checks the laser and reads its fixed data; after that each status update polls the current
 * values and passes them to the host for display. The polls and the setters take CommLocked for
 * their whole sequence of commands. The functions that send a single command do not take it
 * themselves, so their callers must.
 */
#include "acquisition/SerialLasers.h"

#include "acquisition/AcquisitionHost.h"
#include "acquisition/Spectrometer.h"

#include "core/Errors.h"
#include "core/EventPump.h"
#include "core/Numbers.h"
#include "core/Prompts.h"
#include "core/StatusFeedback.h"
#include "core/Utils.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ardeno {

namespace {

// A reply that has a terminator is read on to it for at most this long after the wait.
constexpr int ReplyBoundMs = 1000;

// NUL bytes are stripped along with the blanks, since a serial reply may be padded with them and
// would then fail a comparison or a conversion.
std::string trimmed(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

// Changes only a to z, independent of the locale; other bytes of a reply stay as they are.
std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A reply split at its line ends, as a string list's text is: a final line end adds no line.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // CR LF counts as one line end, a lone CR or LF as one too, so "a", CR LF, CR LF, "b"
        // gives three lines, the middle one empty.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

// A number of a reply, converted with the program's separators.
double number(const std::string& reply)
{
    // Unlike statusNumber, this lets the conversion error through, so that a garbled row can be
    // reported as a whole.
    std::string s = trimmed(reply);
    LocalizeDecimalSeparator(s);
    return StrToFloat(s);
}

// A polled status value: a reply that is late, cut short or garbled reads 0, since the value
// is shown again with the next poll and one bad answer must not end the connection.
double statusNumber(const std::string& reply)
{
    std::string s = trimmed(reply);
    LocalizeDecimalSeparator(s);
    return tryStrToFloat(s).value_or(0);
}

// The operating hours of a reply (the whole hours before any ':'), 0 when unreadable.
int hoursOf(const std::string& reply)
{
    // "1234:56" gives 1234; without a colon the whole reply is taken.
    const double h = statusNumber(reply.substr(0, reply.find(':')));
    // The limit keeps the cast within int, as converting an infinite or too large value would be
    // undefined.
    return std::isfinite(h) && std::abs(h) < 1e9 ? static_cast<int>(h) : 0;
}

std::string line(const char* label, double value, int precision, int digits, const char* unit)
{
    return std::string(label) + "\t" + formatG(value, precision, digits) + unit + "\r\n";
}

std::string portOfActiveSpectrometer()
{
    const TSpectrometer* s = activeSpectrometer();
    return s ? s->Parameters.ComPort : std::string();
}

} // namespace

// ---- shared ------------------------------------------------------------------------------

SerialLaserBase::SerialLaserBase(int baudRate) : baud_(baudRate) {}

bool SerialLaserBase::openPort()
{
    // The port name is set only while the port is closed; a port that is already open keeps its
    // name.
    if (!SerialConnection.isOpen())
        SerialConnection.setPortName(portOfActiveSpectrometer());
    return SerialConnection.open(baud_);
}

std::string SerialLaserBase::exchange(const std::string& command, int waitMs)
{
    // Whatever an earlier command left in the input is dropped before writing, so it cannot be
    // taken for this command's reply.
    SerialConnection.clearInput();
    SerialConnection.write(command + "\r\n");
    Delay(waitMs);
    // Every command is answered with a line. One slower than the usual wait (a busy USB
    // adapter, a loaded computer) is read on to its line end, within a bound, rather than taken
    // half or empty and left to spoil the next command's reply.
    return SerialConnection.readUntil(
        SerialConnection.readAvailable(), [](const std::string& r) { return r.find('\n') != std::string::npos; },
        ReplyBoundMs);
}

// Only waits for the lock and does not take it: the caller must create its LaserLockGuard right
// after a true result. The wait is at most tries times waitMs, so 16 tries of 25 ms make 400 ms.
bool SerialLaserBase::acquireLock(int tries, int waitMs)
{
    for (int i = 0; i < tries && CommLocked; ++i)
        Delay(waitMs);
    return !CommLocked;
}

// Returns false with the port still open when the lock stays taken. Otherwise Connected follows
// the real state of the port after closing.
bool SerialLaserBase::closePort(int tries)
{
    if (!acquireLock(tries, 25))
        return false;
    SerialConnection.close();
    Connected = SerialConnection.isOpen();
    return !SerialConnection.isOpen();
}

// A set point of 20 at an output power of 150 gives 13.3 and so 13 percent. The zero test matters
// because an unreadable power reply also reads 0, and the cast of an infinite quotient would be
// undefined.
void SerialLaserBase::powerFromSetPoint()
{
    FLaserpower_proz = laseroutputpower == 0
                           ? 0
                           : static_cast<int>(std::nearbyint(100.0 * laserpowersetpoint / laseroutputpower));
}

// ---- Velquor -----------------------------------------------------------------------------

TVelquorLaser::TVelquorLaser() : SerialLaserBase(9600) {}

bool TVelquorLaser::Connect()
{
    // Only connection type 0 uses this port; with another value nothing is opened or sent.
    if (connectiontype != 0)
        return false;
    if (!openPort()) {
        Connected = false;
        return false;
    }
    Connected = upper(exchange("$ok?", 100)).find("OK") != std::string::npos;
    return Connected;
}

bool TVelquorLaser::DisConnect()
{
    return connectiontype == 0 && closePort(16);
}

// The reply is of no interest here, but exchange still reads it so that it does not remain in the
// input.
void TVelquorLaser::send(const std::string& command, int waitMs)
{
    if (connectiontype == 0)
        exchange(command, waitMs);
}

void TVelquorLaser::setLaserRunning(bool on)
{
    if (!acquireLock(16, 25))
        return;
    LaserLockGuard lock(CommLocked);
    // The requested state is stored without waiting for a confirmation; the next status row
    // replaces it with what the laser reports.
    FLaserRunning = on;
    send(on ? "$ls:on" : "$ls:of");
}

void TVelquorLaser::setShutterOpen(bool open)
{
    if (!acquireLock(16, 25))
        return;
    LaserLockGuard lock(CommLocked);
    FShutterOpen = open;
    send(open ? "$ls:sh:open" : "$ls:sh:block");
}

void TVelquorLaser::setLaserpower_proz(int percent)
{
    if (!acquireLock(16, 25))
        return;
    LaserLockGuard lock(CommLocked);
    FLaserpower_proz = percent;
    // The command carries one decimal place, so 50 is sent as "50.0".
    send("$ls:pw:per: " + std::to_string(percent) + ".0");
}

void TVelquorLaser::QueryParameters()
{
    if (!acquireLock(16, 25))
        return;
    std::string unreadable;
    {
        LaserLockGuard lock(CommLocked);
        if (connectiontype != 0)
            return;
        const std::string reply = exchange("$gdata?", 200);
        // A reply this short cannot be a full status row. It is passed over without a message and
        // the last values stay.
        if (reply.size() <= 20)
            return;
        try {
            parseData(reply);
            // A good row ends the silence, so a later garbled one is reported again.
            badRowReported_ = false;
        } catch (const ConvertError& e) {
            unreadable = e.what();
        }
    }
    // The row is polled every second: a garbled one is told once (with the port free again),
    // and the poll goes on.
    if (!unreadable.empty() && !badRowReported_) {
        badRowReported_ = true;
        prompts().showError(BadStatusRowText + unreadable);
    }
}

// The row is read strictly by position, and values are stored as they are read. When a field
// cannot be converted, the fields before it are already new while those after it keep their old
// values.
void TVelquorLaser::parseData(const std::string& reply)
{
    std::size_t pos = 0;
    // The text up to the next tab; the last field is the rest of the reply.
    const auto field = [&](bool rest = false) {
        // A position past the end means the row is used up, and further fields come back empty. A
        // position exactly at the end is an empty last field after a final tab.
        if (pos > reply.size())
            return std::string();
        const std::size_t tab = rest ? std::string::npos : reply.find('\t', pos);
        std::string f = reply.substr(pos, tab == std::string::npos ? std::string::npos : tab - pos);
        // One past the size marks the end of the row, to tell it apart from an empty last field.
        pos = tab == std::string::npos ? reply.size() + 1 : tab + 1;
        return f;
    };
    // A field with neither digit leaves the running state as it was.
    const std::string running = field();
    if (running.find('1') != std::string::npos)
        FLaserRunning = true;
    if (running.find('0') != std::string::npos)
        FLaserRunning = false;
    laserpower_mW = number(field());
    lasercurrent_mA = number(field());
    laser_temp = number(field());
    // Fields 5 to 8 are not used but must be consumed, or each later value would be read from the
    // wrong column; the same holds for field 10 below.
    for (int i = 5; i <= 8; ++i)
        field();
    max_lasercurrent_mA = number(field());
    field();
    min_laser_temp = number(field());
    max_laser_temp = number(field());
    const std::string percentText = field();
    const double percent = std::nearbyint(number(percentText));
    // Written as a negated comparison so that a NaN is refused too; the cast to int then has a
    // value within ±1000.
    if (!(std::abs(percent) <= 1000))
        throw ConvertError::notAFloat(percentText);
    FLaserpower_proz = static_cast<int>(percent);
    max_laserpower_mW = number(field());
    systemstatus = field() == "green" ? 0 : 1;
    // The digits run opposite to those of the running state: 0 means open and 1 means closed.
    const std::string shutter = field(true);
    if (shutter.find('0') != std::string::npos)
        FShutterOpen = true;
    if (shutter.find('1') != std::string::npos)
        FShutterOpen = false;
}

LaserStatus TVelquorLaser::statusDisplay() const
{
    LaserStatus s;
    s.laserRunning = FLaserRunning;
    s.shutterOpen = FShutterOpen;
    s.powerPercent = FLaserpower_proz;
    s.params = line("optical power: ", laserpower_mW, 4, 2, "mW") + line("current: ", lasercurrent_mA, 4, 2, " mA") +
               line("temperature: ", laser_temp, 3, 3, " °C") + "\r\n" +
               line("max. power: ", max_laserpower_mW, 4, 2, " mW") +
               line("max. current: ", max_lasercurrent_mA, 4, 1, " mA") + "working range: \t" +
               formatG(min_laser_temp, 3, 1) + " - " + formatG(max_laser_temp, 3, 1) + " °C\r\n";
    s.stateGood = systemstatus == 0;
    s.stateText = s.stateGood ? "laser conditions optimal" : "laser not stabilized";
    return s;
}

void TVelquorLaser::UpdateStatus()
{
    if (!Connected)
        return;
    // If the lock is busy or the row is unusable, the query changes little or nothing and the last
    // known values are shown again.
    QueryParameters();
    acquisitionHost().showLaserStatus(statusDisplay());
}

// ---- Coherent ----------------------------------------------------------------------------

TCoherentLaser::TCoherentLaser() : SerialLaserBase(19200) {}

// For "?P" the lines kept are the echo "?P" and then the answer, such as "50.0", which is returned
// trimmed. An empty result means that no answer line came.
std::string TCoherentLaser::ask(const std::string& command, int waitMs)
{
    // The laser echoes the command line, then answers with a line of its own. The reply is
    // read on until the answer line after the echo is whole; the rest of an earlier reply that
    // came late stands before the echo and is passed over.
    const std::string echo = command + "\r\n";
    // Gives the line end of the answer, searched only behind the echo; as long as the echo itself
    // is missing the reply counts as unfinished.
    const auto answerEnd = [&](const std::string& r) {
        const std::size_t at = r.find(echo);
        return at == std::string::npos ? std::string::npos : r.find('\n', at + echo.size());
    };
    const std::string reply = SerialConnection.readUntil(
        exchange(command, waitMs), [&](const std::string& r) { return answerEnd(r) != std::string::npos; },
        ReplyBoundMs);
    const std::size_t at = reply.find(echo);
    // Cutting at the echo puts the answer at index 1 even when remains of an earlier reply stand
    // in front.
    SerialReply = splitLines(at == std::string::npos ? reply : reply.substr(at));
    return SerialReply.size() > 1 ? trimmed(SerialReply[1]) : std::string();
}

// An unanswered question returns empty text, which matches neither comparison and shows no
// message.
void TCoherentLaser::checkKeyAndInterlock()
{
    if (ask("?K") == "0")
        ShowMessage(KeyOffText);
    if (ask("?FL") == "External Interlock Fault")
        ShowMessage(InterlockOpenText);
}

void TCoherentLaser::readStatus()
{
    static const char* const texts[] = {"Start up", "Warmup", "Standby", "Laser on", "Laser ready", "Error"};
    const std::string a = ask("?STA");
    // The digits 1 to 6 select the texts in order, so "4" is "Laser on". Any other answer keeps
    // the previous status text.
    if (a.size() == 1 && a[0] >= '1' && a[0] <= '6')
        status = texts[a[0] - '1'];
}

bool TCoherentLaser::Connect()
{
    if (!openPort())
        return false;
    BusyCursor busy;
    SerialConnection.clearInput();
    // The laser reports no fault before it takes commands; a fault that persists ends the
    // connect.
    bool faultFree = false;
    // Stops at the first reply of "0"; a laser that is still starting gets up to FaultPolls
    // attempts.
    for (int i = 0; i < FaultPolls && !faultFree; ++i)
        faultFree = ask("?F", 1000) == "0";
    if (!faultFree) {
        ShowMessage(CoherentFaultText);
        return false;
    }
    // The shortest wait after which the reply is whole: the first wait whose reply lacks its
    // answer line ends the search at the wait before it.
    int n = 10;
    for (;; --n) {
        const std::size_t lines = splitLines(exchange("?LT", n * 50)).size();
        if (lines < 2) {
            // The search runs down from 500 ms in steps of 50. If the reply is whole at 200 ms but
            // lacks its answer at 150 (n is 3), the result is 200.
            PollingTime = (n + 1) * 50;
            break;
        }
        if (n <= MinPollingStep) {
            PollingTime = n * 50;
            break;
        }
    }
    // The rest of a reply cut short by the search is not taken for the next answer.
    Delay(PollingTime);
    SerialConnection.clearInput();

    const std::string hid = ask("?HID");
    // Only the part before the first dot is kept; without a dot it is the whole text.
    serialnr = hid.substr(0, hid.find('.'));
    lasertype = ask("?LT");
    const std::string hours = ask("?HH");
    operationtime = hoursOf(hours);
    wavelength = ask("?WAVE");
    // Connecting switches the laser on. The state is then asked for instead of assumed, as the key
    // or the interlock may hold the laser off.
    ask("L=1");
    FLaserRunning = ask("?L") == "1";
    checkKeyAndInterlock();
    // This takes the lock itself, so Connect must not be holding it at this point.
    QueryParameters();
    return true;
}

bool TCoherentLaser::DisConnect()
{
    // A poll asks at least seven questions under one lock, so closing waits for up to 101 × 25 ms,
    // about 2.5 s.
    return closePort(101);
}

void TCoherentLaser::QueryParameters()
{
    if (!acquireLock(101, 30)) {
        ShowMessage(CommLockedText);
        return;
    }
    LaserLockGuard lock(CommLocked);
    baseplatetemp = statusNumber(ask("?BT"));
    boardtemp = statusNumber(ask("?PST"));
    laseroutputpower = statusNumber(ask("?P"));
    laserpowersetpoint = statusNumber(ask("?SP"));
    // Has to follow both power queries, since it forms the percentage from their two values.
    powerFromSetPoint();
    readStatus();
    // Acts only on a change from running to off, so the key and interlock messages come once when
    // the laser stops and not with each poll.
    if (ask("?L") == "0" && FLaserRunning) {
        FLaserRunning = false;
        checkKeyAndInterlock();
    }
    if (ask("?L") == "1" && !FLaserRunning)
        FLaserRunning = true;
}

void TCoherentLaser::setLaserRunning(bool on)
{
    if (!acquireLock(21, 25))
        return;
    LaserLockGuard lock(CommLocked);
    FLaserRunning = on;
    ask(on ? "L=1" : "L=0");
    checkKeyAndInterlock();
    readStatus();
    // The laser's own answer decides in the end: one that refuses to start is shown as off
    // although it was asked to run.
    FLaserRunning = ask("?L") == "1";
}

void TCoherentLaser::setLaserpower_proz(int percent)
{
    if (!acquireLock(21, 25))
        return;
    LaserLockGuard lock(CommLocked);
    // This holds only until the next poll, which works out the percentage again from the set point
    // reported by the laser.
    FLaserpower_proz = percent;
    ask("P=" + std::to_string(percent));
}

LaserStatus TCoherentLaser::statusDisplay() const
{
    LaserStatus s;
    s.laserRunning = FLaserRunning;
    s.powerPercent = FLaserpower_proz;
    s.params = line("max.optical power: ", laseroutputpower, 4, 2, "mW") +
               line("laser temperature: ", baseplatetemp, 3, 3, " °C") +
               line("board temperature: ", boardtemp, 3, 3, " °C") +
               line("laser power setpoint: ", laserpowersetpoint, 4, 1, " mW");
    const std::string u = upper(status);
    // Only these two states count as good; start up, warmup, standby and error do not.
    s.stateGood = u.find("LASER ON") != std::string::npos || u.find("LASER READY") != std::string::npos;
    s.stateText = status;
    return s;
}

void TCoherentLaser::UpdateStatus()
{
    if (!Connected)
        return;
    QueryParameters();
    acquisitionHost().showLaserStatus(statusDisplay());
}

// ---- Oxxius ------------------------------------------------------------------------------

TOxxiusLaser::TOxxiusLaser() : SerialLaserBase(38400) {}

// No echo is expected from this laser. The reply is returned with its line end, so callers trim it
// before comparing.
std::string TOxxiusLaser::ask(const std::string& command, int waitMs)
{
    return exchange(command, waitMs);
}

// Here "0" is the good answer to both questions, whereas the Coherent laser answers "0" when its
// key is off.
void TOxxiusLaser::checkKeyAndInterlock(int waitMs)
{
    if (trimmed(ask("KEY?", waitMs)) != "0")
        ShowMessage(KeyOffText);
    if (trimmed(ask("INT?", waitMs)) != "0")
        ShowMessage(InterlockOpenText);
}

void TOxxiusLaser::readShutter(int waitMs)
{
    FShutterOpen = trimmed(ask("SH?", waitMs)) == "1";
}

bool TOxxiusLaser::Connect()
{
    if (connectiontype != 0)
        return false;
    if (!openPort()) {
        Connected = false;
        return false;
    }
    // The laser answers its state: any other reply is not an Oxxius laser.
    const std::string state = trimmed(ask("DL?", 50));
    Connected = state == "Laser on" || state == "Laser off";
    if (!Connected)
        return false;
    ask("T 1", 50);
    serialnr = ask("HID?", 50);
    lasertype = ask("INF?", 50);
    operationtime = hoursOf(ask("?HH", 50));
    readShutter(50);
    // The running state is only read here; connecting does not switch this laser on or off.
    FLaserRunning = trimmed(ask("DL?", 50)) == "Laser on";
    checkKeyAndInterlock(50);
    QueryParameters();
    // Has an effect only because Connected was set above; it polls again and shows the first
    // status at once.
    UpdateStatusOxxiusLaser();
    return Connected;
}

bool TOxxiusLaser::DisConnect()
{
    return connectiontype == 0 && closePort(21);
}

void TOxxiusLaser::QueryParameters()
{
    if (!acquireLock(21, 25))
        return;
    LaserLockGuard lock(CommLocked);
    if (connectiontype != 0)
        return;
    baseplatetemp = statusNumber(ask("?BT"));
    boardtemp = statusNumber(ask("?PST"));
    laserheadvoltage = statusNumber(ask("?IV"));
    laseroutputpower = statusNumber(ask("?P"));
    laserpowersetpoint = statusNumber(ask("?SP"));
    powerFromSetPoint();
    // Kept untrimmed for the display, which trims it; the comparison below uses a second, trimmed
    // reply.
    status = ask("DL?");
    const std::string state = trimmed(ask("DL?"));
    // Any reply other than the two known texts leaves the running state unchanged, so one garbled
    // answer does not look like a laser that went off.
    if (state == "Laser off" && FLaserRunning) {
        FLaserRunning = false;
        checkKeyAndInterlock(25);
    } else if (state == "Laser on" && !FLaserRunning) {
        FLaserRunning = true;
    }
}

void TOxxiusLaser::setLaserRunning(bool on)
{
    if (!acquireLock(21, 25))
        return;
    LaserLockGuard lock(CommLocked);
    // Stored before the connection type is tested, so with another type the requested state stands
    // without being sent or confirmed.
    FLaserRunning = on;
    if (connectiontype != 0)
        return;
    ask(on ? "DL 1" : "DL 0");
    checkKeyAndInterlock(25);
    FLaserRunning = trimmed(ask("DL?")) == "Laser on";
}

void TOxxiusLaser::setShutterOpen(bool open)
{
    if (!acquireLock(21, 25))
        return;
    LaserLockGuard lock(CommLocked);
    FShutterOpen = open;
    if (connectiontype != 0)
        return;
    ask(open ? "SH 1" : "SH 0");
    // The shutter is asked for its position after the command, so the stored state is the reported
    // one and not the requested one.
    readShutter(25);
}

void TOxxiusLaser::setLaserpower_proz(int percent)
{
    if (!acquireLock(21, 25))
        return;
    LaserLockGuard lock(CommLocked);
    FLaserpower_proz = percent;
    if (connectiontype == 0)
        ask("IP " + std::to_string(percent));
}

LaserStatus TOxxiusLaser::statusDisplay() const
{
    LaserStatus s;
    s.laserRunning = FLaserRunning;
    s.shutterOpen = FShutterOpen;
    s.powerPercent = FLaserpower_proz;
    s.params = line("max. optical power: ", laseroutputpower, 4, 2, "mW") +
               line("laser temperature: ", baseplatetemp, 3, 3, " °C") +
               line("board temperature: ", boardtemp, 3, 3, " °C") +
               line("laser voltage: ", laserheadvoltage, 4, 2, " V") +
               line("laser power setpoint: ", laserpowersetpoint, 4, 1, " mW");
    // The search ignores case and surrounding blanks, so the untrimmed reply can be used; "Laser
    // off" does not match.
    s.stateGood = upper(status).find("LASER ON") != std::string::npos;
    s.stateText = trimmed(status);
    return s;
}

void TOxxiusLaser::UpdateStatusOxxiusLaser()
{
    if (!Connected)
        return;
    QueryParameters();
    acquisitionHost().showLaserStatus(statusDisplay());
}

} // namespace ardeno
