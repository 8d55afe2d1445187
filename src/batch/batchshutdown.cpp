/*
 * Powers the machine off by asking logind over D-Bus and, when that is not accepted, running
 * systemctl poweroff; both the bus and the fallback are injected functions.
 */
#include "batch/batchshutdown.h"

#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>

bool RequestLogindPowerOff(const QDBusConnection &bus, int timeoutMs)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    // PowerOff's one argument is its interactive flag, false so that no password prompt is shown.
    call << false;
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    // An error reply or a timeout gives false.
    return reply.type() == QDBusMessage::ReplyMessage;
}

namespace {

void systemctlPowerOff()
{
    const QString systemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    // Without a systemctl on the search path nothing happens; execute waits for it to finish.
    if (!systemctl.isEmpty())
        QProcess::execute(systemctl, {QStringLiteral("poweroff")});
}

} // namespace

LogindShutdown::LogindShutdown()
    : LogindShutdown([] { return QDBusConnection::systemBus(); }, systemctlPowerOff)
{
}

LogindShutdown::LogindShutdown(std::function<QDBusConnection()> bus, std::function<void()> fallback)
    : m_bus(std::move(bus)), m_fallback(std::move(fallback))
{
}

void LogindShutdown::powerOff()
{
    if (m_bus && RequestLogindPowerOff(m_bus()))
        return;
    if (m_fallback)
        m_fallback();
}
