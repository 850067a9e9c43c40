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

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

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

sockaddr_un socketAddress(const QString& name)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = name.toLocal8Bit();
    std::memcpy(addr.sun_path, path.constData(), std::min<size_t>(path.size(), sizeof(addr.sun_path) - 1));
    return addr;
}

// Starts a process that opens up to `count` connections to name and holds them, idle, until
// the write end of the pipe `release` is closed.
// The child writes a byte to `done` once it has tried every connection.
pid_t floodWithIdleConnections(const QString& name, int count, const int release[2], int done)
{
    const sockaddr_un addr = socketAddress(name);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(release[1]);
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 && errno == EAGAIN)
                ::usleep(2000); // the backlog is full: give the instance time to take some
        }
        const char tried = 1;
        [[maybe_unused]] const ssize_t written = ::write(done, &tried, 1);
        char c;
        while (::read(release[0], &c, 1) > 0) {
        }
        ::_exit(0);
    }
    return child;
}

int openFileCount()
{
    return int(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

// Lowers this process's limit of open files for one scope.
class ScopedFileLimit {
public:
    explicit ScopedFileLimit(rlim_t files)
    {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = files;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~ScopedFileLimit() { restore(); }
    void restore() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    rlimit saved_{};
};

} // namespace

// The body of the second process; skipped in an ordinary run.
TEST(SingleInstanceSecondProcess, HandsItsArgumentsOver)
{
    if (qEnvironmentVariableIsEmpty(ServerVar))
        GTEST_SKIP() << "runs only as the second process";
    const QStringList args = qEnvironmentVariable(ArgsVar).split('\n');
    EXPECT_TRUE(SingleInstance::handOver(qEnvironmentVariable(ServerVar), args, 60000));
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
    EXPECT_FALSE(SingleInstance::handOver(dir.path() + "/nobody", {"a.csv"}, 60000));
    EXPECT_LT(t.elapsed(), 30000) << "no wait for a listener that is not there";
}

TEST(SingleInstance, ASocketLeftByACrashIsReplacedButALiveOneIsNot)
{
    QTemporaryDir dir;
    const QString name = dir.path() + "/instance";
    {
        // A socket file whose owner has gone, as a crashed instance leaves it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        const sockaddr_un addr = socketAddress(name);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)), 0);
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
        ASSERT_TRUE(s.waitForConnected(60000));
        s.write(bytes);
        s.flush();
        QTest::qWait(100);
        EXPECT_EQ(s.bytesAvailable(), 0);
        // The instance hangs up on such a peer and forgets it.
        EXPECT_TRUE(s.state() == QLocalSocket::UnconnectedState || s.waitForDisconnected(60000));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.findChildren<QLocalSocket*>().isEmpty());
    EXPECT_EQ(received.count(), 0);
}

TEST(SingleInstance, IdleConnectionsCannotExhaustTheFilesOrStopTheListening)
{
    QTemporaryDir dir;
    const QString name = dir.path() + "/instance";
    SingleInstance first;
    ASSERT_TRUE(first.listen(name));
    int release[2];
    ASSERT_EQ(::pipe2(release, O_CLOEXEC), 0);

    // A limit a flood of 600 connections would exceed many times over.
    ScopedFileLimit limit(rlim_t(openFileCount() + 48));
    int done[2];
    ASSERT_EQ(::pipe2(done, O_CLOEXEC), 0);
    const pid_t flood = floodWithIdleConnections(name, 600, release, done[1]);
    ::close(release[0]);
    ::close(done[1]);
    // The instance takes connections while the flood tries them all.
    QElapsedTimer t;
    t.start();
    pollfd tried{done[0], POLLIN, 0};
    while (::poll(&tried, 1, 0) == 0 && t.elapsed() < 60000)
        QTest::qWait(20);
    ::close(done[0]);
    EXPECT_TRUE(first.isListening());
    EXPECT_TRUE(QFileInfo::exists(name));
    EXPECT_LE(first.findChildren<QLocalSocket*>().size(), SingleInstance::MaxPeers);

    // Out of file descriptors altogether: the connection waiting now cannot be taken, but the
    // instance keeps listening and takes the next hand-over once files are free again.
    std::vector<int> hog;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        hog.push_back(fd);
    QTest::qWait(500);
    for (const int fd : hog)
        ::close(fd);
    limit.restore();
    EXPECT_TRUE(first.isListening());

    // While the flood still holds its connections, a second start hands its files over.
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);
    std::unique_ptr<QProcess> second(startSecondProcess(name, {"a.tqd"}));
    t.restart();
    while (second->state() != QProcess::NotRunning && t.elapsed() < 60000)
        QTest::qWait(20);
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardOutput().toStdString();
    EXPECT_EQ(received.count(), 1);

    ::close(release[1]);
    int status = 0;
    ::waitpid(flood, &status, 0);
}

TEST(SingleInstanceFolder, TheFallbackFolderIsPrivateAndOurs)
{
    QTemporaryDir tmp;
    const std::string root = tmp.path().toStdString();
    const auto mode = [](const std::string& p) {
        struct stat st {};
        ::lstat(p.c_str(), &st);
        return st.st_mode & 07777;
    };
    // New: made with mode 0700.
    EXPECT_TRUE(SingleInstance::makePrivateFolder(QString::fromStdString(root + "/new")));
    EXPECT_EQ(mode(root + "/new"), 0700u);
    // Ours but open to others: closed.
    std::filesystem::create_directory(root + "/open");
    ::chmod((root + "/open").c_str(), 0777);
    EXPECT_TRUE(SingleInstance::makePrivateFolder(QString::fromStdString(root + "/open")));
    EXPECT_EQ(mode(root + "/open"), 0700u);
    // Anything else is refused and left alone.
    std::filesystem::create_directory_symlink(root + "/new", root + "/link");
    std::FILE* f = std::fopen((root + "/file").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    for (const char* name : {"/link", "/file"})
        EXPECT_FALSE(SingleInstance::makePrivateFolder(QString::fromStdString(root + name))) << name;
    if (::geteuid() == 0) {
        // A folder another user made first (only root can make one for the test).
        std::filesystem::create_directory(root + "/theirs");
        ASSERT_EQ(::chown((root + "/theirs").c_str(), 4242, 4242), 0);
        ::chmod((root + "/theirs").c_str(), 0777);
        EXPECT_FALSE(SingleInstance::makePrivateFolder(QString::fromStdString(root + "/theirs")));
        EXPECT_EQ(mode(root + "/theirs"), 0777u) << "left as it was";
    }
}
