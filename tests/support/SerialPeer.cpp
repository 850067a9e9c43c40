/*
 * Runs a simulated device as two child processes: socat provides the linked pseudo-terminals, then
 * the Python simulator opens the "sim" end and the driver gets "dev". What the device received is
 * read back from its log file, which the command methods read afresh on each call. Readiness, too,
 * is judged by files appearing in the temporary folder.
 */
#include "support/SerialPeer.h"

#include "platform/SerialPort.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <functional>

namespace ardeno::test {

namespace {

// Waits until done() holds or the process has ended (a peer that fails does not cost the
// whole wait); whether done() holds.
bool waitFor(QProcess& process, const std::function<bool()>& done)
{
    // The process must have been started before, or the loop gives up at once. done() is asked
    // once more on giving up, as the event may have come just before the exit or the time limit.
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > PeerWaitMs || process.state() == QProcess::NotRunning)
            return done();
        // Serves as the 20 ms pause and also lets QProcess notice an exit without a running event
        // loop.
        process.waitForFinished(20);
    }
    return true;
}

} // namespace

SerialPeer::SerialPeer(const std::string& kind, const std::vector<std::string>& switches)
{
    const QString dev = dir_.filePath("dev"), sim = dir_.filePath("sim"), log = dir_.filePath("log");
    socat_.start("socat", {"pty,raw,echo=0,link=" + dev, "pty,raw,echo=0,link=" + sim});
    // Both links must exist before the simulator is started on one of them; on failure ready_
    // stays false and no device is started.
    if (!socat_.waitForStarted(PeerWaitMs) ||
        !waitFor(socat_, [&] { return QFileInfo::exists(dev) && QFileInfo::exists(sim); }))
        return;
    QStringList args = {QStringLiteral(ARDENO_SOURCE_DIR "/platform/sim/serial/serial_devices.py"),
                        QString::fromStdString(kind), sim, "--log", log};
    for (const std::string& s : switches)
        args << QString::fromStdString(s);
    device_.start("python3", args);
    // The log file's appearance is taken as the sign that the simulator is up.
    ready_ = device_.waitForStarted(PeerWaitMs) && waitFor(device_, [&] { return QFileInfo::exists(log); });
}

SerialPeer::~SerialPeer()
{
    // The device goes first, while its line still exists. Each process gets 2 s to end by itself
    // and 2 s after kill.
    for (QProcess* p : {&device_, &socat_}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(2000)) {
            p->kill();
            p->waitForFinished(2000);
        }
    }
}

std::string SerialPeer::port() const
{
    return dir_.filePath("dev").toStdString();
}

std::vector<std::string> SerialPeer::commands() const
{
    return fileLines(dir_.filePath("log").toStdString());
}

std::vector<std::string> SerialPeer::commandsSince(std::size_t from) const
{
    const std::vector<std::string> log = commands();
    // With 3 lines logged, a from of 5 is clamped to 3 and gives an empty list. Both iterators
    // must come from the one local copy, as each commands() call builds a new vector.
    return {log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())), log.end()};
}

std::vector<std::string> SerialPeer::awaitCommandsSince(std::size_t from, std::size_t count) const
{
    QElapsedTimer t;
    t.start();
    std::vector<std::string> out = commandsSince(from);
    while (out.size() < count && t.elapsed() < 60000) {
        // qWait keeps events running, so a driver on this thread can go on sending. After the time
        // limit the result may hold fewer than count lines.
        QTest::qWait(10);
        out = commandsSince(from);
    }
    return out;
}

std::vector<std::string> fileLines(const std::string& path)
{
    std::vector<std::string> out;
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // Empty lines are dropped, among them the piece after a final newline, so line counts are
    // counts of non-empty lines.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty())
            out.push_back(line.toStdString());
    return out;
}

ScopedSerialPorts::ScopedSerialPorts(std::vector<std::string> names)
{
    platform::setSerialPortNames(std::move(names));
}

ScopedSerialPorts::~ScopedSerialPorts()
{
    // No earlier list is kept to be put back, so these scopes are not made for nesting.
    platform::setSerialPortNames(std::nullopt);
}

} // namespace ardeno::test
