/*
 * Checks the texts of the file list's columns: one row built from a file, its tags and its stream
 * summary, then the size and date formats on their own.
 */
#include "analysis/columntexts.h"

#include <QDateTime>
#include <gtest/gtest.h>

TEST(ColumnTexts, AnAcceptedFilesColumns)
{
    StreamInfo summary;
    summary.version = StreamCode::Mpeg1;
    summary.layer = StreamCode::Layer3;
    summary.bitrate = 192;
    summary.bitrateKind = StreamCode::Variable;
    summary.sampleRate = 44100;
    summary.stereoMode = StreamCode::JointStereo;
    summary.copyright = StreamCode::CopyrightSet;
    summary.original = StreamCode::Copy;
    const TagTexts tags{QStringLiteral("Title"), QStringLiteral("Artist"), QStringLiteral("Album"), true};
    const int64_t modified = QDateTime(QDate(2024, 3, 7), QTime(9, 5, 1)).toSecsSinceEpoch();
    const ListedFile file{QStringLiteral("/music/a.mp3"), 3640000, modified};

    const QStringList expected = {
        "/music/a.mp3", "Title", "Artist", "Album", "3.47", "07.03.2024 09:05:01",
        "192",          "Variable", "Joint Stereo", "44100", "x", "",
    };
    EXPECT_EQ(ListColumnTexts(file, tags, summary), expected);
}

TEST(ColumnTexts, SizesAndDates)
{
    // The size has two decimals in mebibytes, rounded half up: 5242 bytes is 0.004999 MB, giving
    // "0.00", and 5243 is 0.0050002 MB, giving "0.01".
    const std::pair<int64_t, const char *> sizes[] = {
        {0, "0.00"}, {1048576, "1.00"}, {5242, "0.00"}, {5243, "0.01"}, {1572864, "1.50"}, {5368709120LL, "5120.00"},
    };
    for (const auto &[bytes, text] : sizes)
        EXPECT_EQ(SizeInMegabytesText(bytes), QString::fromLatin1(text)) << bytes;

    // A date after early 2038 checks that seconds beyond the signed 32-bit range still format
    // correctly.
    const int64_t newYear = QDateTime(QDate(2039, 12, 31), QTime(23, 59, 59)).toSecsSinceEpoch();
    EXPECT_EQ(FileDateText(newYear), QStringLiteral("31.12.2039 23:59:59"));
}
