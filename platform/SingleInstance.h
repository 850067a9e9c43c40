#pragma once
// One running instance per user: a process started with file names hands its arguments,
// as a list, to the instance that listens on the user's local socket, and ends. The socket
// lies in the user's runtime folder (private to the user), is created with owner-only
// access, and each side talks only to a peer of its own user id.

#include <QObject>
#include <QPointer>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace ardeno::platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The per-user socket of the program.
    static QString defaultServerName();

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

signals:
    void argumentsReceived(const QStringList& arguments);

private:
    void accept();
    void readFrom(QLocalSocket* socket);

    QLocalServer* server_ = nullptr;
};

} // namespace ardeno::platform
