/*
 * Helpers for the --json output. They write one compact object per line and store paths so that
 * their exact bytes survive. They also give local times with their UTC offset and stable keys
 * built from statuses and display texts.
 */
#include "cli/jsonlines.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>

QByteArray JsonLine(const QJsonObject &object)
{
    // The compact form keeps each object on one line; the added line feed ends it.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

void PutNativePath(QJsonObject &object, const QString &key, const QByteArray &native)
{
    const QString text = QString::fromUtf8(native);
    object.insert(key, text);
    // Decoding and re-encoding gives back the same bytes only when they were valid UTF-8.
    // Otherwise the text holds replacement characters, and the exact bytes go into key_base64.
    if (text.toUtf8() != native)
        object.insert(key + QStringLiteral("_base64"), QString::fromLatin1(native.toBase64()));
}

void PutPath(QJsonObject &object, const QString &key, const QString &path)
{
    PutNativePath(object, key, QFile::encodeName(path));
}

QString IsoDateWithOffset(qint64 secondsSinceEpoch)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch);
    const int offset = local.offsetFromUtc();
    // An offset of -16200 seconds gives 270 minutes and so "-04:30"; an offset of zero gives
    // "+00:00".
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
           + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString FileStatusKey(FileStatus status)
{
    switch (status) {
    case FileStatus::Unfinished: return QStringLiteral("unfinished");
    case FileStatus::Done: return QStringLiteral("done");
    case FileStatus::SourceMissing: return QStringLiteral("source_missing");
    case FileStatus::SameAsSource: return QStringLiteral("same_as_source");
    case FileStatus::RepairCopyFailed: return QStringLiteral("repair_copy_failed");
    case FileStatus::EncoderNotStarted: return QStringLiteral("encoder_not_started");
    case FileStatus::EncodingFailed: return QStringLiteral("encoding_failed");
    case FileStatus::PlacementFailed: return QStringLiteral("placement_failed");
    case FileStatus::OutputFolderFailed: return QStringLiteral("output_folder_failed");
    case FileStatus::Restored: return QStringLiteral("restored");
    case FileStatus::SourceChanged: return QStringLiteral("source_changed");
    case FileStatus::OutputNotWritten: return QStringLiteral("output_not_written");
    case FileStatus::SourceInUse: return QStringLiteral("source_in_use");
    case FileStatus::NotSmaller: return QStringLiteral("not_smaller");
    case FileStatus::LeftOut: return QStringLiteral("left_out");
    }
    // Reached only for a value that none of the cases names.
    return QStringLiteral("unknown");
}

QString TextKey(const QString &text)
{
    // Only spaces become underscores; every other character stays as it is after lower-casing.
    return text.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}
