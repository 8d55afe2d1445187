/*
 * Turns the results window's summary lines into a short notice and sends it to the freedesktop
 * Notifications service on the session bus. MakeBatchNotice only composes the text;
 * DesktopNotifier::notify only delivers it, without waiting for a reply, over the bus it was built
 * with.
 */
#include "ui/desktopnotifier.h"

#include <QDBusMessage>
#include <QVariantMap>

BatchNotice MakeBatchNotice(const QString &programName, const QList<SummaryRow> &rows, int totalFiles,
                            const TextTable &texts)
{
    // The results window's lines without their leading "- ".
    const auto plain = [](QString line) { return line.startsWith(QLatin1String("- ")) ? line.mid(2) : line; };
    BatchNotice notice;
    notice.summary = programName;
    notice.body = texts.text(TextId::SummaryFrame) + QLatin1Char('\n') + plain(SummaryCountLine(rows, totalFiles, texts))
                  + QLatin1Char('\n') + plain(SummarySizeLine(rows, texts));
    return notice;
}

bool DesktopNotifier::notify(const BatchNotice &notice)
{
    if (!m_bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("sonivex"));
    // The arguments follow the Notify signature in order: application name, replaces id 0 for a
    // new notice, icon, summary, body, no actions, the hints, and timeout -1 so the server picks
    // how long it stays.
    call << notice.summary << quint32(0) << QStringLiteral("sonivex") << notice.summary << notice.body
         << QStringList() << hints << qint32(-1);
    // Nobody waits for the answer: a desktop without the service simply shows nothing.
    return m_bus.send(call);
}
