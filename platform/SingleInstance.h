#pragma once
// One running instance per user: a process started with file names hands its arguments,
// as a list, to the instance that listens on the user's local socket, and ends. The socket
// lies in the user's runtime folder (private to the user), is created with owner-only
// access, and each side talks only to a peer of its own user id.
//
// The listening side holds at most MaxPeers connections at once (a new one drops the oldest
// still waiting for its message) and keeps listening whatever happens to a connection, also
// when the process has run out of file descriptors: a flood of idle connections can neither
// exhaust the program's files nor stop it from taking the next hand-over.

#include <QObject>
#include <QStringList>

#include <deque>

class QLocalSocket;
class QSocketNotifier;

namespace ardeno::platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The per-user socket of the program; empty when no private folder can hold it (the
    // program then runs without handing over).
    static QString defaultServerName();
    // Makes dir a folder only its owner may enter (mode 0700), or accepts one that is: a
    // folder of this user, not a link. False when dir is anything else.
    static bool makePrivateFolder(const QString& dir);

    // Hands the arguments to the instance listening on serverName; true only when it
    // confirmed that it took them. Bounded by timeoutMs in all.
    static bool handOver(const QString& serverName, const QStringList& arguments, int timeoutMs = 3000);

    // Starts listening (a socket left by a crashed instance is replaced; one that a live
    // instance holds is not). False when this process does not listen.
    bool listen(const QString& serverName);
    bool isListening() const;
    QString serverName() const;

    // Largest message accepted, in bytes.
    static constexpr qint64 MaxMessageBytes = 1 << 20;
    // Connections held at once.
    static constexpr int MaxPeers = 16;

signals:
    void argumentsReceived(const QStringList& arguments);

private:
    void accept();
    void readFrom(QLocalSocket* socket);
    void dropOldestPeer();
    void close();

    int listenFd_ = -1;
    QString path_;
    QSocketNotifier* notifier_ = nullptr;
    std::deque<QLocalSocket*> peers_; // oldest first; each removes itself when destroyed
};

} // namespace ardeno::platform
