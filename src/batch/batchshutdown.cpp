#include "batch/batchshutdown.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QProcess>
#include <QStandardPaths>

void LogindShutdown::powerOff()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected()) {
        QDBusInterface manager(QStringLiteral("org.freedesktop.login1"),
                               QStringLiteral("/org/freedesktop/login1"),
                               QStringLiteral("org.freedesktop.login1.Manager"), bus);
        // false: do not ask for a password interactively; the user chose this in advance.
        const QDBusMessage reply = manager.call(QStringLiteral("PowerOff"), false);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return;
    }
    const QString systemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    if (!systemctl.isEmpty())
        QProcess::execute(systemctl, {QStringLiteral("poweroff")});
}
