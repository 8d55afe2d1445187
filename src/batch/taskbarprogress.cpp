/*
 * Keeps a value, a maximum and a state for the program's launcher entry, and sends them as a D-Bus
 * Update signal. The signal carries a progress fraction and a visibility flag, on an object path
 * derived from the application URI. Each setter stores its part and calls send(), which skips
 * signals that would not change what the launcher shows.
 */
#include "batch/taskbarprogress.h"

#include <QCryptographicHash>
#include <QDBusMessage>
#include <QVariantMap>

#include <algorithm>

TaskbarProgress::TaskbarProgress(int value, int maximum, int state, const QString &appUri, const QDBusConnection &bus)
    : uri(appUri), connection(bus)
{
    current = std::max(value, 0);
    // The maximum is never below the value: a value of 120 with a maximum of 100 stores a maximum
    // of 120, so the fraction stays at most 1.
    maximumValue = std::max(maximum, current);
    remembered = state;
    send(false);
}

void TaskbarProgress::setValue(int value, int maximum)
{
    current = std::max(value, 0);
    if (maximum != KeepMaximum)
        maximumValue = std::max(maximum, current);
    send(false);
}

void TaskbarProgress::setState(int state)
{
    // ReapplyState keeps the remembered state but forces the signal out again.
    if (state != ReapplyState)
        remembered = state;
    send(state == ReapplyState);
}

void TaskbarProgress::release(bool clear)
{
    if (clear)
        setState(NoProgress);
}

QString TaskbarProgress::objectPath() const
{
    // The object path ends in the hex MD5 of the URI, giving one path per application.
    const QByteArray id = QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex();
    return QStringLiteral("/com/canonical/unity/launcherentry/") + QString::fromLatin1(id);
}

void TaskbarProgress::send(bool force)
{
    if (!connection.isConnected())
        return;
    const bool visible = remembered != NoProgress;
    // For example, current 37 with maximum 100 sends 0.37, and a maximum of 0 sends 0.
    const double progress = maximumValue > 0 ? std::clamp(double(current) / maximumValue, 0.0, 1.0) : 0.0;
    // Nothing goes out when the entry would look the same; a dock that started later gets the
    // next change, or a re-applied state.
    if (!force && sentAny && visible == sentVisible && (!visible || progress == sentProgress))
        return;
    if (!sentAny && !visible)
        return; // never shown: nothing to take away
    QVariantMap properties;
    properties.insert(QStringLiteral("progress-visible"), visible);
    properties.insert(QStringLiteral("progress"), progress);
    QDBusMessage signal = QDBusMessage::createSignal(objectPath(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    signal << uri << properties;
    connection.send(signal);
    sentAny = true;
    sentVisible = visible;
    sentProgress = progress;
}
