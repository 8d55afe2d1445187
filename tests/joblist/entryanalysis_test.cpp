// What the analysis of an added file keeps for the batch's plan: the average bitrate, whether it
// varies, the playing time, the bytes of the tags and the target this program wrote it at.
#include "joblist/createentry.h"
#include "joblist/joblist.h"
#include "platform/outputmark.h"
#include "support/testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/xattr.h>

namespace {

class EntryAnalysis : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        wav = folder->filePath("tone.wav");
        testsupport::runProgram("sox", {"-n", "-r", "44100", "-c", "2", wav, "synth", "6", "sine", "330",
                                        "pinknoise", "vol", "0.4"});
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    QString encode(const QString &name, const QStringList &options)
    {
        const QString target = folder->filePath(name);
        EXPECT_EQ(testsupport::runProgram("lame", QStringList{"--quiet"} + options + QStringList{wav, target}), 0);
        return target;
    }

    FileEntry add(const QString &path)
    {
        AddContext context(list);
        FileEntry entry;
        EXPECT_EQ(CreateEntry(context, path, nullptr, &entry), EntryOutcome::Added) << path.toStdString();
        return entry;
    }

    static QTemporaryDir *folder;
    static QString wav;
    JobList list;
};

QTemporaryDir *EntryAnalysis::folder = nullptr;
QString EntryAnalysis::wav;

TEST_F(EntryAnalysis, KeepsRateTimeAndTagsOfConstantAndVariableFiles)
{
    ASSERT_TRUE(QFile::exists(wav)) << "sox is needed";
    // ID3v2 and ID3v1 tags, the ID3v2 tag padded to a known length.
    const QString tagged = encode("tagged.mp3", {"-b", "128", "--tt", "Title", "--add-id3v2", "--pad-id3v2-size", "4000"});
    const FileEntry constant = add(tagged);
    EXPECT_EQ(constant.averageKbps, 128);
    EXPECT_FALSE(constant.variableBitrate);
    const QByteArray bytes = testsupport::readFile(tagged);
    const qint64 front = ((bytes[6] & 0x7F) << 21 | (bytes[7] & 0x7F) << 14 | (bytes[8] & 0x7F) << 7 | (bytes[9] & 0x7F)) + 10;
    ASSERT_TRUE(bytes.mid(bytes.size() - 128, 3) == "TAG");
    EXPECT_EQ(constant.tagBytes, front + 128);
    EXPECT_NEAR(constant.seconds, 6.0, 0.1);
    EXPECT_TRUE(constant.writtenTarget.isEmpty());

    const FileEntry variable = add(encode("variable.mp3", {"-V", "4"}));
    EXPECT_TRUE(variable.variableBitrate);
    const qint64 variableBytes = QFileInfo(folder->filePath("variable.mp3")).size();
    EXPECT_NEAR(variable.averageKbps, variableBytes * 8 / 6000.0, 3);
    EXPECT_EQ(variable.tagBytes, 0);
    // The encoder's frame count gives the time to a frame or two (its delay and padding).
    EXPECT_NEAR(variable.seconds, 6.0, 0.1);
}

TEST_F(EntryAnalysis, ReadsTheProgramsMarkAndNothingLongerThanIt)
{
    ASSERT_TRUE(QFile::exists(wav)) << "sox is needed";
    const QString marked = encode("marked.mp3", {"-b", "96"});
    if (!platform::markWrittenTarget(marked, "vbr 190"))
        GTEST_SKIP() << "this file system keeps no extended attributes";
    EXPECT_EQ(add(marked).writtenTarget, "vbr 190");

    // Something else's value under the name is too long to be the program's mark.
    const QString foreign = encode("foreign.mp3", {"-b", "96"});
    const QByteArray value(200, 'x');
    ASSERT_EQ(::setxattr(QFile::encodeName(foreign).constData(), platform::TargetMarkAttribute, value.constData(),
                         size_t(value.size()), 0),
              0);
    EXPECT_TRUE(add(foreign).writtenTarget.isEmpty());
}

} // namespace
