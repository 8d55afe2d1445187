/*
 * Starts a private dbus-daemon from a config written into a temporary folder, reads the address it
 * prints and hands out uniquely named connections to it. StandInService takes one of those
 * connections, moves its object to a worker thread and claims a bus name for it. Its destructor
 * unregisters through that connection, so it should end before the PrivateBus, whose destructor
 * disconnects every name it handed out and then kills the daemon. When the daemon is missing or
 * does not start, the address stays empty.
 */
#include "support/privatebus.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <atomic>

namespace testsupport {

PrivateBus::PrivateBus()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    // A missing daemon program or a temporary folder that could not be made leaves m_address
    // empty, which callers check through address().
    if (daemon.isEmpty() || !m_folder.isValid())
        return;
    // A session bus that starts no services on demand: a call meant for a stand-in that is not
    // there must fail, not wake up the desktop's real file manager.
    const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // The bus listens on a socket in the temporary folder, and its default policy lets any
    // connection send, receive and own any name, so tests can claim well-known names.
    file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir="
               + m_folder.path().toUtf8()
               + "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                 "<allow own=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n");
    file.close();
    // --nofork keeps the daemon as this QProcess's own child, so kill() in the destructor ends it;
    // --print-address=1 writes the address to standard output for the read below.
    m_daemon.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000))
        return;
    QElapsedTimer timer;
    timer.start();
    // Waits up to ten seconds in 100 ms steps for a whole line; if none comes, readLine gives
    // nothing and the address stays empty.
    while (!m_daemon.canReadLine() && timer.elapsed() < 10000)
        m_daemon.waitForReadyRead(100);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    for (const QString &name : m_connections)
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
}

QDBusConnection PrivateBus::connect()
{
    // The counter is shared by every PrivateBus in the process, so names never repeat, since Qt
    // would hand back an existing connection for a repeated name.
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("private-bus-%1").arg(counter.fetch_add(1));
    m_connections << name;
    return QDBusConnection::connectToBus(m_address, name);
}

StandInService::StandInService(PrivateBus &bus, const QString &serviceName, const QString &objectPath,
                               std::unique_ptr<QObject> service)
    : m_service(std::move(service)), m_connection(bus.connect()), m_serviceName(serviceName),
      m_objectPath(objectPath)
{
    // The service is moved to the running thread before registration, so calls reaching it are
    // delivered on that thread rather than the test's.
    m_thread.start();
    m_service->moveToThread(&m_thread);
    // Each step runs only if the one before it succeeded: a failed connection, a name already
    // owned or a path already taken leaves m_ready false.
    m_ready = m_connection.isConnected() && m_connection.registerService(serviceName)
              && m_connection.registerObject(objectPath, m_service.get(), QDBusConnection::ExportAllSlots);
}

StandInService::~StandInService()
{
    // Unregistering first means no more calls are dispatched to the service while its thread's
    // event loop ends.
    m_connection.unregisterObject(m_objectPath);
    m_connection.unregisterService(m_serviceName);
    m_thread.quit();
    m_thread.wait();
    m_service.reset(); // its thread has ended, so it may go from here
}

} // namespace testsupport
