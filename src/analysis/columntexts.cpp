/*
 * Turns a listed file's facts, its tag texts and its stream summary into the list's column texts.
 */
#include "analysis/columntexts.h"

#include <QDateTime>

QString SizeInMegabytesText(int64_t bytes)
{
    // QString::number always writes '.', e.g. 3640000 bytes gives 3.4714 and so "3.47".
    return QString::number(double(bytes) / 1048576.0, 'f', 2);
}

QString FileDateText(int64_t secondsSinceEpoch)
{
    // fromSecsSinceEpoch gives the local time zone's time.
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

QStringList ListColumnTexts(const ListedFile &file, const TagTexts &tags, const StreamInfo &summary)
{
    // The order here is the column order.
    return {
        file.path,
        tags.title,
        tags.artist,
        tags.album,
        SizeInMegabytesText(file.size),
        FileDateText(file.modified),
        QString::number(summary.bitrate),
        StreamCodeText(summary.bitrateKind),
        StreamCodeText(summary.stereoMode),
        QString::number(summary.sampleRate),
        StreamCodeText(summary.copyright),
        StreamCodeText(summary.original),
    };
}
