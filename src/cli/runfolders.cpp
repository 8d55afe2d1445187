/*
 * Names each command's run folder after this process and host, and clears away run folders left by
 * commands on this host whose process is gone. RemoveEndedRunFolders reads each folder name back
 * as process id and host, in the layout RunFolderName writes.
 */
#include "cli/runfolders.h"

#include "platform/privatefolder.h"

#include <QCoreApplication>
#include <QDir>

#include <cerrno>
#include <climits>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

QString hostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    // gethostname gets one byte less than the zero-filled buffer, so the last byte stays zero and
    // ends the name even when it is cut short.
    if (::gethostname(name, sizeof name - 1) != 0)
        return QStringLiteral("localhost");
    // A '/' in the host name would put a folder level into the run folder's name, so it becomes
    // '_'.
    return QString::fromLocal8Bit(name).replace(QLatin1Char('/'), QLatin1Char('_'));
}

} // namespace

QString RunFolderName()
{
    return QStringLiteral("cli-%1@%2").arg(QCoreApplication::applicationPid()).arg(hostName());
}

void RemoveEndedRunFolders(const QString &root)
{
    const QString host = hostName();
    const QStringList names = QDir(root).entryList({QStringLiteral("cli-*")},
                                                   QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : names) {
        // mid(4) drops "cli-": "cli-812@box" gives owner "812@box", '@' at 3, host "box", pid 812;
        // "cli-812" has no '@', so at is -1, the host check is skipped and left(-1) gives the
        // whole "812".
        const QString owner = name.mid(4);
        const qsizetype at = owner.indexOf(QLatin1Char('@'));
        if (at >= 0 && owner.mid(at + 1) != host)
            continue;
        bool ok = false;
        const qint64 pid = owner.left(at).toLongLong(&ok);
        if (!ok || pid <= 0 || pid == QCoreApplication::applicationPid())
            continue;
        // Signal 0 only probes the process: success, or a refusal such as EPERM for another user's
        // process, means it exists and its folder stays; only ESRCH counts as gone.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        // The path is joined without a separator, so `root` must end in '/'.
        platform::removeFolderFiles(root + name + QLatin1Char('/'));
    }
}
