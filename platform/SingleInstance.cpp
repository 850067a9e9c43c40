#include "platform/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ardeno::platform {

namespace {
// Message: magic, byte count of the payload, payload (QDataStream of a QStringList).
constexpr quint32 Magic = 0x4152444E; // "ARDN"
constexpr char Ack = 0x06;
constexpr int HeaderBytes = 8;

// Connections taken per wake-up: between batches the event loop reads what the connections
// taken so far have sent, so that a hand-over is read before newer connections could drop it.
constexpr int AcceptBatch = 4;

bool peerIsSameUser(int fd)
{
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == geteuid();
}

void putU32(QByteArray& out, quint32 v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((v >> shift) & 0xFF));
}

quint32 getU32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

// Payload: count, then per argument its UTF-8 byte count and bytes (all counts big-endian).
QByteArray encode(const QStringList& arguments)
{
    QByteArray payload;
    putU32(payload, quint32(arguments.size()));
    for (const QString& a : arguments) {
        const QByteArray utf8 = a.toUtf8();
        putU32(payload, quint32(utf8.size()));
        payload.append(utf8);
    }
    QByteArray message;
    putU32(message, Magic);
    putU32(message, quint32(payload.size()));
    message.append(payload);
    return message;
}

// Every count is checked against the bytes that remain; false for anything malformed.
bool decode(const QByteArray& payload, QStringList& arguments)
{
    const char* p = payload.constData();
    qint64 remaining = payload.size();
    if (remaining < 4)
        return false;
    const quint32 count = getU32(p);
    p += 4;
    remaining -= 4;
    if (count > quint64(remaining) / 4)
        return false;
    for (quint32 i = 0; i < count; ++i) {
        if (remaining < 4)
            return false;
        const quint32 len = getU32(p);
        p += 4;
        remaining -= 4;
        if (len > quint64(remaining))
            return false;
        arguments.append(QString::fromUtf8(p, qsizetype(len)));
        p += len;
        remaining -= len;
    }
    return remaining == 0;
}
} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance()
{
    while (!peers_.empty())
        dropOldestPeer();
    close();
}

void SingleInstance::close()
{
    delete notifier_;
    notifier_ = nullptr;
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        QFile::remove(path_);
    }
}

QString SingleInstance::defaultServerName()
{
    // The runtime folder is private to the user (mode 0700); Qt falls back to a private
    // folder below /tmp when XDG_RUNTIME_DIR is unset.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) {
        // The folder below /tmp, where anybody could have made it first.
        dir = QDir::tempPath() + "/ardeno-" + QString::number(geteuid());
        if (!makePrivateFolder(dir))
            return {};
    }
    return dir + "/ardeno-instance";
}

bool SingleInstance::makePrivateFolder(const QString& dir)
{
    const QByteArray path = QFile::encodeName(dir);
    if (path.isEmpty() || (::mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST))
        return false;
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // Ours: others' rights are taken away (a folder in a sticky /tmp cannot be swapped by them).
    return (st.st_mode & (S_IRWXG | S_IRWXO)) == 0 || ::chmod(path.constData(), S_IRWXU) == 0;
}

bool SingleInstance::handOver(const QString& serverName, const QStringList& arguments, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    const auto remaining = [&] { return int(std::max<qint64>(1, timeoutMs - clock.elapsed())); };
    QLocalSocket socket;
    socket.connectToServer(serverName);
    // The file names go only to an instance of this user: a socket in a folder that another
    // user prepared is not trusted.
    if (!socket.waitForConnected(remaining()) || !peerIsSameUser(int(socket.socketDescriptor())))
        return false;
    socket.write(encode(arguments));
    while (socket.bytesToWrite() > 0 && clock.elapsed() < timeoutMs)
        if (!socket.waitForBytesWritten(remaining()))
            break;
    if (socket.bytesToWrite() > 0)
        return false;
    while (socket.bytesAvailable() < 1 && clock.elapsed() < timeoutMs)
        if (!socket.waitForReadyRead(remaining()))
            break;
    char reply = 0;
    const bool ok = socket.bytesAvailable() >= 1 && socket.read(&reply, 1) == 1 && reply == Ack;
    socket.disconnectFromServer();
    return ok;
}

bool SingleInstance::listen(const QString& serverName)
{
    if (listenFd_ >= 0)
        return true;
    // A live instance answers a connection; a socket file left by a crash does not and is
    // replaced.
    {
        QLocalSocket probe;
        probe.connectToServer(serverName);
        if (probe.waitForConnected(500)) {
            probe.abort();
            return false;
        }
    }
    const QByteArray path = QFile::encodeName(serverName);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    ::unlink(path.constData());
    // Owner-only access; the folder is private to the user as well, and every peer's user id
    // is checked.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        return false;
    }
    listenFd_ = fd;
    path_ = serverName;
    notifier_ = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SingleInstance::accept);
    return true;
}

bool SingleInstance::isListening() const
{
    return listenFd_ >= 0;
}

QString SingleInstance::serverName() const
{
    return path_;
}

void SingleInstance::dropOldestPeer()
{
    QLocalSocket* oldest = peers_.front();
    peers_.pop_front();
    oldest->abort();
    delete oldest;
}

void SingleInstance::accept()
{
    for (int taken = 0; taken < AcceptBatch; ++taken) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            // Out of file descriptors (or another passing shortage): make room by dropping the
            // oldest connection, or, holding none, try again shortly. The listening socket
            // stays open either way.
            if (!peers_.empty()) {
                dropOldestPeer();
                continue;
            }
            notifier_->setEnabled(false);
            QTimer::singleShot(200, notifier_, [n = notifier_] { n->setEnabled(true); });
            return;
        }
        if (!peerIsSameUser(fd)) {
            ::close(fd);
            continue;
        }
        if (int(peers_.size()) >= MaxPeers)
            dropOldestPeer();
        auto* socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(qintptr(fd))) {
            ::close(fd);
            delete socket;
            continue;
        }
        peers_.push_back(socket);
        connect(socket, &QObject::destroyed, this, [this, socket] {
            peers_.erase(std::remove(peers_.begin(), peers_.end(), socket), peers_.end());
        });
        // A peer that sends nothing complete within the time-out is dropped.
        QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
    // More may wait: the notifier fires again while the backlog is not empty.
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < HeaderBytes)
        return;
    const QByteArray header = socket->peek(HeaderBytes);
    const quint32 magic = getU32(header.constData()), size = getU32(header.constData() + 4);
    if (magic != Magic || size > MaxMessageBytes) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < HeaderBytes + qint64(size))
        return;
    socket->read(HeaderBytes);
    QStringList arguments;
    if (!decode(socket->read(size), arguments)) {
        socket->abort();
        return;
    }
    socket->write(&Ack, 1);
    socket->flush();
    socket->disconnectFromServer();
    emit argumentsReceived(arguments);
}

} // namespace ardeno::platform
