#include "platform/SingleInstance.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using ardeno::platform::SingleInstance;

namespace {

constexpr const char* ServerVar = "ARDENO_TEST_HANDOVER_SERVER";
constexpr const char* ArgsVar = "ARDENO_TEST_HANDOVER_ARGS";

// Runs this test program again as the second process, which hands its arguments over.
QProcess* startSecondProcess(const QString& server, const QStringList& args)
{
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(ServerVar, server);
    env.insert(ArgsVar, args.join('\n'));
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SingleInstanceSecondProcess.*"});
    return p;
}

} // namespace

// The body of the second process; skipped in an ordinary run.
TEST(SingleInstanceSecondProcess, HandsItsArgumentsOver)
{
    if (qEnvironmentVariableIsEmpty(ServerVar))
        GTEST_SKIP() << "runs only as the second process";
    const QStringList args = qEnvironmentVariable(ArgsVar).split('\n');
    EXPECT_TRUE(SingleInstance::handOver(qEnvironmentVariable(ServerVar), args, 10000));
}

TEST(SingleInstance, ASecondProcessHandsItsArgumentsToTheRunningOne)
{
    QTemporaryDir dir;
    const QString name = dir.path() + "/instance";
    SingleInstance first;
    ASSERT_TRUE(first.listen(name));
    // Only the owner may reach the socket.
    const QFileDevice::Permissions perms = QFileInfo(name).permissions();
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                          QFileDevice::WriteOther));

    QSignalSpy received(&first, &SingleInstance::argumentsReceived);
    const QStringList args = {"-newtab", "/home/u/My Spectra/a b.csv", "mess;wert µ.tqd"};
    std::unique_ptr<QProcess> second(startSecondProcess(name, args));
    QElapsedTimer t;
    t.start();
    while (second->state() != QProcess::NotRunning && t.elapsed() < 60000)
        QTest::qWait(20);
    ASSERT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardOutput().toStdString();
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).toStringList(), args);
}

TEST(SingleInstance, HandOverFailsQuicklyWhenNobodyListens)
{
    QTemporaryDir dir;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(SingleInstance::handOver(dir.path() + "/nobody", {"a.csv"}, 2000));
    EXPECT_LT(t.elapsed(), 2000);
}

TEST(SingleInstance, ASocketLeftByACrashIsReplacedButALiveOneIsNot)
{
    QTemporaryDir dir;
    const QString name = dir.path() + "/instance";
    {
        // A socket file whose owner has gone, as a crashed instance leaves it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray path = name.toLocal8Bit();
        std::memcpy(addr.sun_path, path.constData(), std::min<size_t>(path.size(), sizeof(addr.sun_path) - 1));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        ::close(fd);
    }
    SingleInstance first;
    EXPECT_TRUE(first.listen(name));
    SingleInstance second;
    EXPECT_FALSE(second.listen(name));
    EXPECT_TRUE(first.isListening());
}

TEST(SingleInstance, MalformedMessagesAreDroppedWithoutAnswer)
{
    QTemporaryDir dir;
    const QString name = dir.path() + "/instance";
    SingleInstance first;
    ASSERT_TRUE(first.listen(name));
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);
    const QByteArray cases[] = {
        QByteArray("GET / HTTP/1.0\r\n\r\n"),                       // wrong magic
        QByteArray::fromHex("4152444E7FFFFFFF"),                    // announced size too large
        QByteArray::fromHex("4152444E00000004") + QByteArray(4, 'x') // payload that is not a list
    };
    for (const QByteArray& bytes : cases) {
        QLocalSocket s;
        s.connectToServer(name);
        ASSERT_TRUE(s.waitForConnected(1000));
        s.write(bytes);
        s.flush();
        QTest::qWait(100);
        EXPECT_EQ(s.bytesAvailable(), 0);
        // The instance hangs up on such a peer and forgets it.
        EXPECT_TRUE(s.state() == QLocalSocket::UnconnectedState || s.waitForDisconnected(1000));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.findChildren<QLocalSocket*>().isEmpty());
    EXPECT_EQ(received.count(), 0);
}
