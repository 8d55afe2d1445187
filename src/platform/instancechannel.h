#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

class QLocalSocket;
class QSocketNotifier;
class QTimer;

// How a second start of the program hands its command-line paths to the copy that already runs:
// a local socket in the per-user runtime folder (mode 0700, so only the same user reaches it).
namespace platform {

// The socket's path: `runtimeFolder` (ending with "/") + `name` + ".socket"; empty without a
// runtime folder or with a name that is not a plain file name.
QString instanceSocketPath(const QString &runtimeFolder, const QString &name);

// The message of a second start: a header line, then each path's bytes followed by a NUL (a path
// cannot hold one), then one more NUL. Paths travel as a list and are never joined into one text.
QByteArray encodeHandover(const QStringList &paths);
// The paths of a whole message; nullopt while it is incomplete or when it is malformed (see
// `handoverIsMalformed`).
std::optional<QStringList> decodeHandover(const QByteArray &message);
// True when `message` can never become a valid message: a wrong header, an empty path, or
// more than the size limit.
bool handoverIsMalformed(const QByteArray &message);

// The second start's side: connects to the running copy (trying again while that copy is still
// starting and not yet listening), sends `paths` and waits for its receipt. True only when the
// running copy acknowledged them; false when no copy answered within `waitMs` or the connection
// ended without a receipt (the paths were then not taken).
bool handPathsToRunningCopy(const QString &socketPath, const QStringList &paths, int waitMs);

// The running copy's side: listens on the socket and reports each second start's paths (an empty
// list when a second start named none), acknowledging each message before it reports it.
//
// It accepts connections itself rather than through QLocalServer, which closes its socket for
// good at the first failed accept (such as running out of descriptors): here a failed accept only
// pauses accepting for a moment, and the connections wait in the socket's queue meanwhile. Each
// connection may carry one message; at most `maxConnections` are open at once (a new one ends the
// oldest), and one that has not delivered its message within `connectionLifetimeMs` is closed.
class InstanceServer : public QObject
{
    Q_OBJECT
public:
    struct Limits
    {
        int maxConnections = 8;
        int connectionLifetimeMs = 10000;
        int acceptPauseMs = 250; // after an accept failed for want of descriptors or memory
    };

    explicit InstanceServer(QObject *parent = nullptr);
    InstanceServer(const Limits &limits, QObject *parent = nullptr);
    ~InstanceServer() override;

    // Starts listening at `socketPath` (the socket file gets mode 0600), replacing a socket left
    // behind by a copy that died (the caller holds the single-instance lock, so no live copy
    // listens there).
    bool listen(const QString &socketPath);
    bool isListening() const { return m_listenFd >= 0; }

    // Connections open now; accepts that failed for want of descriptors or memory so far.
    int openConnections() const { return int(m_connections.size()); }
    int failedAccepts() const { return m_failedAccepts; }

signals:
    void pathsReceived(const QStringList &paths);

private:
    void acceptPending();
    void pauseAccepting();
    void relisten();
    void take(int fd);
    void readFrom(QLocalSocket *socket);
    void drop(QLocalSocket *socket);
    void closeListener();

    Limits m_limits;
    QString m_path;
    int m_listenFd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_resume = nullptr;
    int m_failedAccepts = 0;
    QList<QLocalSocket *> m_connections;          // oldest first
    QHash<QLocalSocket *, QByteArray> m_messages; // what each connection has sent so far
};

} // namespace platform
