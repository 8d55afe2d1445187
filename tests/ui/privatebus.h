/*
 * Runs a private dbus-daemon in a temporary folder and hands out named connections to it. The
 * constructor writes a session bus configuration that listens in that folder and allows all
 * sending, owning and receiving. It then starts the daemon and reads the bus address from the
 * daemon's first line of output. running() tells whether all of that worked. connect records each
 * name so that the destructor can drop every connection before it kills the daemon.
 */
#pragma once

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// A D-Bus daemon of the test's own, with no services to start on demand, so that nothing of
// the desktop answers calls meant for a stand-in. Connections are made by name.
class PrivateBus
{
public:
    PrivateBus()
    {
        const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        // This failure, and each one below, returns early with the address left empty, which
        // running() reports as false.
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir="
                   + m_folder.path().toUtf8()
                   + "</listen><auth>EXTERNAL</auth>"
                     "<policy context=\"default\"><allow send_destination=\"*\"/><allow own=\"*\"/>"
                     "<allow receive_sender=\"*\"/></policy></busconfig>\n");
        file.close();
        // --print-address=1 makes the daemon write its address to standard output, where the loop
        // below reads it. --nofork keeps the daemon as the child that this QProcess can kill.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000))
            return;
        // Waits until a whole line is buffered. Each wait may take up to 5 s, and a timeout ends
        // the loop, so readLine returns whatever is there, possibly nothing.
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }

    ~PrivateBus()
    {
        // Connections are dropped before the daemon is killed. m_folder is declared first, so it
        // is destroyed last, after m_daemon.
        for (const QString &name : std::as_const(m_names))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    bool running() const { return !m_address.isEmpty(); }

    QDBusConnection connect(const QString &name)
    {
        m_names.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};
