#include "platform/instancechannel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

const QByteArray Header = QByteArrayLiteral("sonivex-paths 1\n");
const QByteArray Receipt = QByteArrayLiteral("taken\n");
// Far more than any command line can carry; a longer message is refused, not buffered.
constexpr qsizetype MaxMessage = 8 * 1024 * 1024;
constexpr int RetryMs = 100;
// Connections the system queues for the running copy while it does not accept them.
constexpr int Backlog = 32;
// What one read of a connection may take; a message arrives in pieces of at most this size.
constexpr qint64 ReadPieceBytes = 64 * 1024;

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

InstanceServer::InstanceServer(QObject *parent) : InstanceServer(Limits(), parent) {}

InstanceServer::InstanceServer(const Limits &limits, QObject *parent)
    : QObject(parent), m_limits(limits), m_resume(new QTimer(this))
{
    m_limits.maxConnections = std::max(1, m_limits.maxConnections);
    m_resume->setSingleShot(true);
    connect(m_resume, &QTimer::timeout, this, [this] {
        if (!isListening())
            relisten();
        else if (m_notifier)
            m_notifier->setEnabled(true);
    });
}

InstanceServer::~InstanceServer()
{
    const bool listened = isListening();
    closeListener();
    if (listened)
        ::unlink(QFile::encodeName(m_path).constData());
}

bool InstanceServer::listen(const QString &socketPath)
{
    closeListener();
    m_path = socketPath;
    if (socketPath.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(socketPath);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (size_t(native.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()) + 1);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ::unlink(native.constData());
    // The socket file takes the mode of the socket itself: only this user may connect, from the
    // moment the file exists.
    if (::fchmod(fd, 0600) != 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(fd, Backlog) != 0) {
        ::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InstanceServer::acceptPending);
    return true;
}

void InstanceServer::closeListener()
{
    m_resume->stop();
    if (m_notifier) {
        // Possibly the very notifier whose signal is being handled: it goes once that is over.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
    }
}

void InstanceServer::acceptPending()
{
    // A burst is taken in turns, so that a flood of connections cannot hold the window up.
    for (int turn = 0; turn < m_limits.maxConnections && m_listenFd >= 0; ++turn) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            take(fd);
            continue;
        }
        switch (errno) {
        case EAGAIN:
            return;
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
            continue; // that one connection is gone; the next may be fine
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            // The connection stays queued; it is taken once descriptors or memory are back.
            ++m_failedAccepts;
            pauseAccepting();
            return;
        default:
            relisten();
            return;
        }
    }
}

void InstanceServer::pauseAccepting()
{
    if (m_notifier)
        m_notifier->setEnabled(false);
    m_resume->start(m_limits.acceptPauseMs);
}

// The listening socket itself failed: a new one takes its place, now or after a pause.
void InstanceServer::relisten()
{
    if (!listen(m_path))
        m_resume->start(m_limits.acceptPauseMs);
}

void InstanceServer::take(int fd)
{
    if (m_connections.size() >= m_limits.maxConnections)
        drop(m_connections.first());
    auto *socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(qintptr(fd))) {
        ::close(fd);
        delete socket;
        return;
    }
    socket->setReadBufferSize(ReadPieceBytes);
    m_connections.append(socket);
    m_messages.insert(socket, QByteArray());
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
    // Also ends a connection whose receipt the other side never takes.
    QTimer::singleShot(m_limits.connectionLifetimeMs, socket, [this, socket] { drop(socket); });
    readFrom(socket);
}

void InstanceServer::drop(QLocalSocket *socket)
{
    m_connections.removeOne(socket);
    m_messages.remove(socket);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void InstanceServer::readFrom(QLocalSocket *socket)
{
    const auto message = m_messages.find(socket);
    if (message == m_messages.end())
        return;
    *message += socket->readAll();
    if (handoverIsMalformed(*message)) {
        drop(socket);
        return;
    }
    const std::optional<QStringList> paths = decodeHandover(*message);
    if (!paths)
        return;
    // One message per connection: it is acknowledged and the connection closed (once the receipt
    // is sent) before its paths are reported.
    m_connections.removeOne(socket);
    m_messages.erase(message);
    socket->disconnect(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(Receipt);
    socket->disconnectFromServer();
    emit pathsReceived(*paths);
}

} // namespace platform
