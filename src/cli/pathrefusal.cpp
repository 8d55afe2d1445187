#include "cli/pathrefusal.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

QString PathRefusalReason(const PathReport &report)
{
    if (report.added > 0 || report.listed > 0)
        return {};
    if (report.kind == PathReport::Kind::Folder)
        return QStringLiteral("nothing added from this folder");
    if (report.kind == PathReport::Kind::Playlist && report.outcome != EntryOutcome::Missing)
        return QStringLiteral("nothing added from this playlist");
    switch (report.outcome) {
    case EntryOutcome::Added:
    case EntryOutcome::AlreadyListed:
        return {};
    case EntryOutcome::WrongExtension:
        return QStringLiteral("not an MPEG audio file (mp1, mp2, mp3) or playlist");
    case EntryOutcome::Missing: {
        struct stat info {};
        const int error = ::stat(QFile::encodeName(report.path).constData(), &info) == 0 ? EACCES : errno;
        return QString::fromLocal8Bit(std::strerror(error));
    }
    case EntryOutcome::HiddenOrSystem:
        return QStringLiteral("hidden, or not a regular file");
    case EntryOutcome::TooSmall:
        return QStringLiteral("smaller than 4096 bytes");
    case EntryOutcome::NotMpeg:
        return QStringLiteral("not an MPEG audio stream");
    }
    return {};
}
