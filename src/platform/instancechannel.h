#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

#include <optional>

class QLocalServer;
class QLocalSocket;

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
// starting and not yet listening), sends `paths` and waits for its receipt. True when the running
// copy took them; false when no copy answered within `waitMs`.
bool handPathsToRunningCopy(const QString &socketPath, const QStringList &paths, int waitMs);

// The running copy's side: listens on the socket and reports each second start's paths (an empty
// list when a second start named none).
class InstanceServer : public QObject
{
    Q_OBJECT
public:
    explicit InstanceServer(QObject *parent = nullptr);
    ~InstanceServer() override;

    // Starts listening at `socketPath`, replacing a socket left behind by a copy that died (the
    // caller holds the single-instance lock, so no live copy listens there).
    bool listen(const QString &socketPath);

signals:
    void pathsReceived(const QStringList &paths);

private:
    void accept();
    void readFrom(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, QByteArray> m_messages; // what each connection has sent so far
};

} // namespace platform
