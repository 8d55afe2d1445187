/*
 * Asks the desktop's file manager over D-Bus to show a file selected, and falls back to handing
 * its folder to a callback. ShowInFileManager works out the absolute path and its folder before
 * any call, so the fallback has a folder both when the bus is down and when the asynchronous call
 * fails later. The watcher is parented to `context`, so the answer is handled only while `context`
 * exists.
 */
#include "ui/filemanager.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace {

const QString Service = QStringLiteral("org.freedesktop.FileManager1");
const QString ObjectPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString Interface = QStringLiteral("org.freedesktop.FileManager1");
constexpr int AnswerTimeoutMs = 10000; // a file manager that is started on demand takes a moment

} // namespace

QString ContainingFolder(const QString &path)
{
    // For "/home/a/b.mp3" the last slash is at index 7, so the result is "/home/a/"; a path
    // without any slash gives "/".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral("/");
    return path.left(slash + 1);
}

void ShowInFileManager(const QString &path, const QDBusConnection &bus, QObject *context,
                       std::function<void(const QString &folder)> openFolder)
{
    if (path.isEmpty())
        return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString folder = ContainingFolder(absolute);
    if (!bus.isConnected()) {
        if (openFolder)
            openFolder(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(Service, ObjectPath, Interface, QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a second string, sent empty here.
    call << QStringList{QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)} << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, AnswerTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, folder, openFolder = std::move(openFolder)] {
                         // deleteLater lets the watcher outlive this handler; isError also covers
                         // a missing service and a call that times out.
                         watcher->deleteLater();
                         if (watcher->isError() && openFolder)
                             openFolder(folder);
                     });
}
