#include "platform/instancechannel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace platform {

namespace {

const QByteArray Header = QByteArrayLiteral("sonivex-paths 1\n");
const QByteArray Receipt = QByteArrayLiteral("taken\n");
// Far more than any command line can carry; a longer message is refused, not buffered.
constexpr qsizetype MaxMessage = 8 * 1024 * 1024;
constexpr int RetryMs = 100;

} // namespace

QString instanceSocketPath(const QString &runtimeFolder, const QString &name)
{
    if (runtimeFolder.isEmpty() || !runtimeFolder.endsWith(QLatin1Char('/')) || name.isEmpty()
        || name.contains(QLatin1Char('/')))
        return QString();
    return runtimeFolder + name + QStringLiteral(".socket");
}

QByteArray encodeHandover(const QStringList &paths)
{
    QByteArray message = Header;
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        message += QFile::encodeName(path);
        message += '\0';
    }
    message += '\0';
    return message;
}

bool handoverIsMalformed(const QByteArray &message)
{
    if (message.size() > MaxMessage)
        return true;
    const qsizetype headerPart = std::min(message.size(), Header.size());
    if (message.left(headerPart) != Header.left(headerPart))
        return true;
    return false;
}

std::optional<QStringList> decodeHandover(const QByteArray &message)
{
    if (handoverIsMalformed(message) || message.size() < Header.size() + 1)
        return std::nullopt;
    QStringList paths;
    qsizetype from = Header.size();
    while (from < message.size()) {
        const qsizetype end = message.indexOf('\0', from);
        if (end < 0)
            return std::nullopt; // incomplete
        if (end == from)
            return end + 1 == message.size() ? std::optional<QStringList>(paths) : std::nullopt;
        paths << QFile::decodeName(message.mid(from, end - from));
        from = end + 1;
    }
    return std::nullopt;
}

bool handPathsToRunningCopy(const QString &socketPath, const QStringList &paths, int waitMs)
{
    if (socketPath.isEmpty())
        return false;
    QElapsedTimer timer;
    timer.start();
    const auto left = [&] { return std::max(0, waitMs - int(timer.elapsed())); };
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(std::min(left(), 1000)))
            break;
        socket.abort();
        // The running copy may still be starting: its socket comes once its window is built.
        if (left() == 0)
            return false;
        QThread::msleep(std::min(RetryMs, left()));
    }
    const QByteArray message = encodeHandover(paths);
    if (socket.write(message) != message.size())
        return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (socket.bytesToWrite() > 0 && !socket.waitForBytesWritten(left()))
            return false;
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(left()))
            return false;
        answer += socket.read(64);
        if (answer.size() > Receipt.size())
            return false;
    }
    socket.disconnectFromServer();
    return answer == Receipt;
}

InstanceServer::InstanceServer(QObject *parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::accept);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen(const QString &socketPath)
{
    if (socketPath.isEmpty())
        return false;
    QLocalServer::removeServer(socketPath);
    return m_server->listen(socketPath);
}

void InstanceServer::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        m_messages.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_messages.remove(socket);
            socket->deleteLater();
        });
        readFrom(socket);
    }
}

void InstanceServer::readFrom(QLocalSocket *socket)
{
    if (!m_messages.contains(socket))
        return;
    QByteArray &message = m_messages[socket];
    message += socket->readAll();
    if (handoverIsMalformed(message)) {
        m_messages.remove(socket);
        socket->abort();
        socket->deleteLater();
        return;
    }
    const std::optional<QStringList> paths = decodeHandover(message);
    if (!paths)
        return;
    message.clear();
    socket->write(Receipt);
    socket->flush();
    emit pathsReceived(*paths);
}

} // namespace platform
