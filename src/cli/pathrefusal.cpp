/*
 * Turns a path's add report into a reason and a key when the path brought nothing, and maps
 * left-out reasons to keys. PathRefusalReason and PathRefusalKey follow the same tests in the same
 * order, so their results match case by case.
 */
#include "cli/pathrefusal.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

QString PathRefusalReason(const PathReport &report)
{
    // Any file added or already listed through this path means it is no failure.
    if (report.added > 0 || report.listed > 0)
        return {};
    if (report.kind == PathReport::Kind::Folder)
        return QStringLiteral("nothing added from this folder");
    // A playlist that cannot be found falls through to the Missing case, so it gets the system's
    // error text rather than "nothing added".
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
        // When stat succeeds, the file is there but could not be used, which is taken as EACCES.
        // Otherwise stat's own errno gives the text, for example ENOENT for a missing file. The
        // text comes in the locale's language.
        const int error = ::stat(QFile::encodeName(report.path).constData(), &info) == 0 ? EACCES : errno;
        return QString::fromLocal8Bit(std::strerror(error));
    }
    case EntryOutcome::HiddenOrSystem:
        return QStringLiteral("hidden, or not a regular file");
    case EntryOutcome::TooSmall:
        return QStringLiteral("smaller than 4096 bytes");
    case EntryOutcome::NotMpeg:
        return QStringLiteral("not an MPEG audio stream");
    case EntryOutcome::NoRoomToRepair:
        return QStringLiteral("not an MPEG audio stream as it is, and no room to repair a copy");
    case EntryOutcome::RepairCopyUnwritable:
        return QStringLiteral("not an MPEG audio stream as it is, and no repair copy can be written");
    case EntryOutcome::RepairTimedOut:
        return QStringLiteral("not an MPEG audio stream as it is, and its repair did not end in time");
    }
    return {};
}

QString PathRefusalKey(const PathReport &report)
{
    if (report.added > 0 || report.listed > 0)
        return {};
    if (report.kind == PathReport::Kind::Folder)
        return QStringLiteral("empty_folder");
    // Same tests in the same order as PathRefusalReason, so each reason text has its key.
    if (report.kind == PathReport::Kind::Playlist && report.outcome != EntryOutcome::Missing)
        return QStringLiteral("empty_playlist");
    switch (report.outcome) {
    case EntryOutcome::Added:
    case EntryOutcome::AlreadyListed:
        return {};
    case EntryOutcome::WrongExtension: return QStringLiteral("wrong_extension");
    case EntryOutcome::Missing: return QStringLiteral("unreadable");
    case EntryOutcome::HiddenOrSystem: return QStringLiteral("hidden_or_special");
    case EntryOutcome::TooSmall: return QStringLiteral("too_small");
    case EntryOutcome::NotMpeg: return QStringLiteral("not_mpeg");
    case EntryOutcome::NoRoomToRepair: return QStringLiteral("no_room_to_repair");
    case EntryOutcome::RepairCopyUnwritable: return QStringLiteral("repair_copy_unwritable");
    case EntryOutcome::RepairTimedOut: return QStringLiteral("repair_timed_out");
    }
    return {};
}

QString LeftOutReasonKey(LeftOutReason reason)
{
    switch (reason) {
    case LeftOutReason::FolderInPlaylist: return QStringLiteral("folder_in_playlist");
    case LeftOutReason::LinkedFolder: return QStringLiteral("linked_folder");
    case LeftOutReason::OutputFolder: return QStringLiteral("output_folder");
    case LeftOutReason::PathTooLong: return QStringLiteral("path_too_long");
    case LeftOutReason::WebAddress: return QStringLiteral("web_address");
    }
    // Reached only for a value that none of the cases names.
    return QStringLiteral("left_out");
}
