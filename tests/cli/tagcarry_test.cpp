// Tags as real taggers leave them, end to end with the real encoder: an ID3v2.4 tag with an
// extended header and Korean texts, a second ID3v2 tag right behind it, an APEv2 tag and an ID3v1
// tag whose title is the EUC-KR bytes of another text. What the list shows and what each output
// mode carries over.
#include "batchcommandfixture.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray bytes(std::initializer_list<quint32> values)
{
    QByteArray out;
    for (quint32 value : values)
        out += char(value & 0xFF);
    return out;
}

QByteArray syncsafe(int n)
{
    return bytes({quint32(n >> 21) & 0x7F, quint32(n >> 14) & 0x7F, quint32(n >> 7) & 0x7F, quint32(n) & 0x7F});
}

QByteArray littleEndian32(quint32 n)
{
    return bytes({n, n >> 8, n >> 16, n >> 24});
}

// ID3v2.4 with an extended header (six bytes: size, one flag byte, no flags set), UTF-8 texts.
QByteArray id3v24Tag()
{
    QByteArray frames;
    for (const auto &[id, text] : {std::pair{"TIT2", "노래 제목"}, std::pair{"TPE1", "가수"}, std::pair{"TALB", "앨범"}}) {
        const QByteArray body = '\x03' + QByteArray(text);
        frames += QByteArray(id) + syncsafe(int(body.size())) + QByteArray(2, '\0') + body;
    }
    const QByteArray extended = syncsafe(6) + QByteArray("\x01\x00", 2);
    const QByteArray content = extended + frames + QByteArray(64, '\0');
    return QByteArray("ID3\x04\x00\x40", 6) + syncsafe(int(content.size())) + content;
}

// A second tag right behind the first, as some taggers add one: ID3v2.3, UTF-16 with BOM.
QByteArray id3v23Tag()
{
    const QString title = QStringLiteral("Second tag title");
    QByteArray body("\x01\xFF\xFE", 3);
    for (QChar c : title)
        body += bytes({c.unicode(), quint32(c.unicode()) >> 8});
    const quint32 size = quint32(body.size());
    const QByteArray frame = QByteArray("TIT2") + bytes({size >> 24, size >> 16, size >> 8, size})
        + QByteArray(2, '\0') + body;
    return QByteArray("ID3\x03\x00\x00", 6) + syncsafe(int(frame.size())) + frame;
}

// APEv2 with header and footer and one item.
QByteArray apeTag()
{
    const QByteArray value = "APE title";
    const QByteArray item = littleEndian32(quint32(value.size())) + littleEndian32(0) + "Title" + '\0' + value;
    auto frame = [&](quint32 flags) {
        return QByteArray("APETAGEX") + littleEndian32(2000) + littleEndian32(quint32(item.size() + 32))
            + littleEndian32(1) + littleEndian32(flags) + QByteArray(8, '\0');
    };
    return frame(0xA0000000u) + item + frame(0x80000000u);
}

// ID3v1 whose title is "다른 제목" in EUC-KR: read as Latin-1 it is mojibake.
QByteArray id3v1Tag()
{
    const QByteArray eucKrTitle("\xB4\xD9\xB8\xA5\x20\xC1\xA6\xB8\xF1", 9);
    QByteArray tag = "TAG" + eucKrTitle.leftJustified(30, '\0') + QByteArray("Other artist").leftJustified(30, '\0')
        + QByteArray("Other album").leftJustified(30, '\0') + "2020" + QByteArray(30, '\0') + '\x0C';
    return tag;
}

QJsonObject infoOf(const CliRun &run)
{
    return QJsonDocument::fromJson(run.out.section('\n', 0, 0).toUtf8()).object();
}

} // namespace

class TagCarry : public BatchCommand
{
};

TEST_F(TagCarry, TaggersTagsAreReadRightAndCarriedInEveryMode)
{
    // The audio without tags of its own, 192 kbps: the 128 kbps encoding is smaller, so the
    // replace mode replaces.
    const QString wav = path("tone.wav");
    const QString plain = path("plain.mp3");
    ASSERT_EQ(runProgram("sox", {"-n", "-r", "44100", "-c", "2", wav, "synth", "4", "sine", "440", "pinknoise", "vol", "0.4"}), 0);
    ASSERT_EQ(runProgram("lame", {"--quiet", "-b", "192", wav, plain}), 0);
    const QByteArray ape = apeTag();
    const QByteArray v1 = id3v1Tag();
    ASSERT_EQ(v1.size(), 128);
    const QByteArray original = id3v24Tag() + id3v23Tag() + readFile(plain) + ape + v1;

    for (const OutputMode &mode : OutputModes) {
        SCOPED_TRACE(mode.name);
        QDir(path("music")).removeRecursively();
        QDir(path("out")).removeRecursively();
        QDir().mkpath(path("music"));
        const QString source = path("music/tagged.mp3");
        ASSERT_TRUE(testsupport::writeFile(source, original));

        // The list: the first ID3v2 tag's texts, past its extended header and over the ID3v1
        // tag; the stream's fields come from its frames, not from bytes inside the tags.
        const QJsonObject listed = infoOf(cli({"info", "--json", source}));
        EXPECT_EQ(listed["title"].toString(), QStringLiteral("노래 제목"));
        EXPECT_EQ(listed["artist"].toString(), QStringLiteral("가수"));
        EXPECT_EQ(listed["album"].toString(), QStringLiteral("앨범"));
        EXPECT_EQ(listed["bitrate"].toInt(), 192);
        EXPECT_EQ(listed["bitrate_kind"].toString(), QStringLiteral("constant"));

        QStringList options = mode.options;
        options.replaceInStrings("OUT", path("out"));
        const CliRun run = batch(options + QStringList{"--cbr=128", "--no-skip-smaller", source});
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        const QString target = path(QString::fromLatin1(mode.target).arg("tagged"));
        EXPECT_TRUE(run.out.contains(target + "\t")) << run.out.toStdString();
        const QByteArray output = readFile(target);

        // The new file: the APEv2 tag and then the ID3v1 tag at its end, byte for byte.
        ASSERT_GT(output.size(), ape.size() + v1.size());
        EXPECT_EQ(output.right(128), v1);
        EXPECT_EQ(output.right(128 + ape.size()).left(ape.size()), ape);
        // The front tag's texts, as the list shows them.
        const QJsonObject encoded = infoOf(cli({"info", "--json", target}));
        EXPECT_EQ(encoded["title"].toString(), QStringLiteral("노래 제목"));
        EXPECT_EQ(encoded["artist"].toString(), QStringLiteral("가수"));
        EXPECT_EQ(encoded["bitrate"].toInt(), 128);
        // All of the audio.
        EXPECT_NEAR(double(decodedSamples(target, path("."))), double(SongSamples), 44100 * 0.5);
        if (target != source) {
            EXPECT_EQ(readFile(source), original);
        }
    }
}
