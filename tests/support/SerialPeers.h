#pragma once
// Real peers on a serial line for device tests: a socat pair of pseudo-terminals (the
// program opens one end, the peer the other) and master programs run on the far end. Every
// wait is bounded and every process is ended with its owner.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "support/SerialPeer.h"

#include <string>

namespace ardeno::test {

class PtyPair {
public:
    PtyPair()
    {
        const QString socat = QStandardPaths::findExecutable("socat");
        if (socat.isEmpty())
            return;
        near_ = dir_.path() + "/near";
        far_ = dir_.path() + "/far";
        process_.start(socat, {"pty,raw,echo=0,link=" + near_, "pty,raw,echo=0,link=" + far_});
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < PeerWaitMs && !(QFileInfo::exists(near_) && QFileInfo::exists(far_)))
            QTest::qWait(20);
    }
    ~PtyPair()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(2000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ready() const { return QFileInfo::exists(near_) && QFileInfo::exists(far_); }
    // The program's end and the peer's end.
    QString nearEnd() const { return QFileInfo(near_).canonicalFilePath(); }
    QString farEnd() const { return QFileInfo(far_).canonicalFilePath(); }

private:
    QTemporaryDir dir_;
    QString near_, far_;
    QProcess process_;
};

// Runs a program to its end while the event loop keeps serving (the server under test runs
// on this thread); its standard output, trimmed. A program that outlasts the time-out is
// killed and "timeout" returned.
inline std::string runPeer(const QString& program, const QStringList& args, int timeoutMs = PeerWaitMs)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(PeerWaitMs))
        return "not started";
    QElapsedTimer clock;
    clock.start();
    while (p.state() != QProcess::NotRunning && clock.elapsed() < timeoutMs)
        QTest::qWait(10);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(2000);
        return "timeout";
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return (out.isEmpty() ? QString::fromUtf8(p.readAllStandardError()).trimmed() : out).toStdString();
}

// The Python master of the server tests (Debian's python3 with pymodbus and pyserial).
inline std::string modbusMaster(const QString& port, const char* mode, int server, const QStringList& request)
{
    const QString script = QStringLiteral(ARDENO_SOURCE_DIR) + "/tests/support/modbus_master.py";
    return runPeer("/usr/bin/python3", QStringList{script, port, mode, QString::number(server)} + request);
}

// Whether the masters can run here (the test skips otherwise).
inline bool modbusMastersAvailable()
{
    return !QStandardPaths::findExecutable("socat").isEmpty() && !QStandardPaths::findExecutable("mbpoll").isEmpty() &&
           QFileInfo::exists("/usr/bin/python3");
}

} // namespace ardeno::test
