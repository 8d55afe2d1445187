// A new file must hold the whole song: real files the encoder cannot carry whole (two songs
// joined, a damaged download), a short silent clip, and the paths that add nothing, end to end
// with the real encoder and validator.
#include "batchcommandfixture.h"

#include <QRandomGenerator>

namespace {

constexpr double HalfSeconds = 3.0;
constexpr int DamagedSeconds = 6;

// A damaged download: a few KB of junk near the start, then the halves swapped at a point that
// cuts a frame. The seed decides the junk and the places.
QByteArray damagedDownload(const QByteArray &song, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray junk(2000 + int(random.bounded(4000)), Qt::Uninitialized);
    for (char &c : junk)
        c = random.bounded(10) < 3 ? char(0xFF) : char(random.bounded(256));
    const int at = 200 + int(random.bounded(2800));
    const QByteArray withJunk = song.left(at) + junk + song.mid(at);
    const int half = int(withJunk.size() / 2 + random.bounded(4000)) - 2000;
    return withJunk.mid(half) + withJunk.left(half);
}

double decodedSeconds(const QString &mp3, const QString &scratch)
{
    const QString wav = scratch + QStringLiteral("/length.wav");
    QFile::remove(wav);
    QByteArray out;
    if (runProgram(QStringLiteral("lame"), {"--decode", "--quiet", mp3, wav}, &out) != 0)
        return -1;
    if (runProgram(QStringLiteral("soxi"), {QStringLiteral("-D"), wav}, &out) != 0)
        return -1;
    QFile::remove(wav);
    return out.trimmed().toDouble();
}

class LengthCheckCommand : public BatchCommand
{
protected:
    static void SetUpTestSuite()
    {
        BatchCommand::SetUpTestSuite();
        samples = new QTemporaryDir;
        auto file = [](const QString &name) { return samples->filePath(name); };
        auto tone = [&](const QString &name, const char *rate, const char *channels, double seconds, int pitch) {
            runProgram("sox", {"-n", "-r", rate, "-c", channels, file(name), "synth", QString::number(seconds), "sine",
                               QString::number(pitch), "pinknoise", "vol", "0.4"});
        };
        tone("a48.wav", "48000", "2", HalfSeconds, 400);
        tone("b44.wav", "44100", "2", HalfSeconds, 600);
        tone("mono.wav", "44100", "1", HalfSeconds, 500);
        tone("long.wav", "44100", "2", DamagedSeconds, 300);
        runProgram("sox", {"-n", "-r", "44100", "-c", "2", file("silent.wav"), "trim", "0", "2"});
        for (const char *name : {"a48", "b44", "mono", "long"})
            runProgram("lame", {"--quiet", "-b", "128", file(QString::fromLatin1(name) + ".wav"),
                                file(QString::fromLatin1(name) + ".mp3")});
        runProgram("lame", {"--quiet", "-b", "128", file("silent.wav"), file("silent.mp3")});
        testsupport::writeFile(file("joined.mp3"), readFile(file("a48.mp3")) + readFile(file("b44.mp3")));
        testsupport::writeFile(file("monostereo.mp3"), readFile(file("mono.mp3")) + readFile(file("b44.mp3")));
    }
    static void TearDownTestSuite()
    {
        delete samples;
        samples = nullptr;
        BatchCommand::TearDownTestSuite();
    }
    void SetUp() override
    {
        BatchCommand::SetUp();
        ASSERT_TRUE(QFile::exists(samples->filePath("monostereo.mp3")));
        extraEnvironment.insert("XDG_CACHE_HOME", path("cache"));
    }

    QString place(const QString &relative, const QByteArray &bytes)
    {
        const QString target = path(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        EXPECT_TRUE(testsupport::writeFile(target, bytes));
        return target;
    }
    void clear()
    {
        QDir(path("music")).removeRecursively();
        QDir(path("out")).removeRecursively();
    }
    CliRun batchIn(const OutputMode &mode, const QStringList &extra = {}, const QStringList &paths = {})
    {
        QStringList options = mode.options;
        options.replaceInStrings("OUT", path("out"));
        // The 128 kbps sources are below the built-in target: they are encoded all the same, since
        // what the encoder does with them is what these tests look at.
        return batch(extra + options + QStringList{"--no-skip-smaller"}
                     + (paths.isEmpty() ? QStringList{path("music")} : paths));
    }
    // The result line of the file whose new file is `target`.
    static QString resultLine(const CliRun &run, const QString &target)
    {
        for (const QString &line : run.out.split('\n')) {
            if (line.startsWith(target + "\t"))
                return line;
        }
        return QString();
    }

    inline static QTemporaryDir *samples = nullptr;
};

TEST_F(LengthCheckCommand, StreamsThatChangeFormatPartWayAreKept)
{
    for (const OutputMode &mode : OutputModes) {
        for (const char *name : {"joined", "monostereo"}) {
            SCOPED_TRACE(testing::Message() << mode.name << ", " << name);
            clear();
            const QByteArray original = readFile(samples->filePath(QString::fromLatin1(name) + ".mp3"));
            const QString source = place(QStringLiteral("music/%1.mp3").arg(name), original);
            const CliRun run = batchIn(mode);
            EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
            const QString target = path(QString::fromLatin1(mode.target).arg(name));
            EXPECT_TRUE(resultLine(run, target).contains("changes part-way")) << run.out.toStdString();
            EXPECT_EQ(readFile(source), original);
            if (target != source) {
                EXPECT_FALSE(QFile::exists(target));
            }
            EXPECT_EQ(temporaryLeftovers(), QStringList());
        }
    }
}

TEST_F(LengthCheckCommand, DamagedDownloadsAreRepairedOrKept)
{
    const QByteArray song = readFile(samples->filePath("long.mp3"));
    const double songSeconds = decodedSeconds(samples->filePath("long.mp3"), path("."));
    const quint32 seeds[] = {3, 5, 8, 13, 21, 34};
    for (bool repair : {false, true}) {
        storePreset([repair](EncoderSettings &s) { s.repairInvalid = repair ? 1 : 0; });
        for (const OutputMode &mode : OutputModes) {
            SCOPED_TRACE(testing::Message() << mode.name << (repair ? ", repair on" : ", repair off"));
            clear();
            QMap<QString, QByteArray> sources;
            QStringList paths; // named one by one, so that each one left out is named
            for (quint32 seed : seeds) {
                const QString name = QStringLiteral("damaged%1").arg(seed);
                sources[name] = damagedDownload(song, seed);
                paths << place("music/" + name + ".mp3", sources[name]);
            }
            const CliRun run = batchIn(mode, {"--preset=1"}, paths);
            int kept = 0;
            int repaired = 0;
            for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
                SCOPED_TRACE(it.key().toStdString());
                const QString source = path("music/" + it.key() + ".mp3");
                const QString target = path(QString::fromLatin1(mode.target).arg(it.key()));
                const QString line = resultLine(run, target);
                if (line.isEmpty()) {
                    // Without repair some are not even recognised: named and left alone.
                    EXPECT_FALSE(repair);
                    EXPECT_TRUE(run.err.contains("left out, not an MPEG audio stream: " + source)) << run.err.toStdString();
                    EXPECT_EQ(readFile(source), it.value());
                    continue;
                }
                if (line.contains("shorter than its source")) {
                    // Kept whole, and nothing was put in its place.
                    ++kept;
                    EXPECT_EQ(readFile(source), it.value());
                    if (target != source) {
                        EXPECT_FALSE(QFile::exists(target));
                    }
                    continue;
                }
                // Done: the new file holds the whole song.
                EXPECT_TRUE(line.contains("\tDone")) << line.toStdString() << "\n" << run.err.toStdString();
                repaired += line.contains("(repaired before encoding)") ? 1 : 0;
                const double seconds = decodedSeconds(target, path("."));
                EXPECT_NEAR(seconds, songSeconds, std::max(0.5, songSeconds / 100)) << line.toStdString();
            }
            // The recipe does make the encoder stop early for some seeds: without repair those are
            // kept, with repair every one is encoded whole from a repaired copy.
            if (repair) {
                // The repair copies were made on disk in the cache folder, and are gone.
                EXPECT_TRUE(QFileInfo(path("cache/Sonivex/repair")).isDir());
                QDirIterator copies(path("cache"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
                EXPECT_FALSE(copies.hasNext());
                EXPECT_EQ(kept, 0);
                EXPECT_GT(repaired, 0);
                EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
            } else {
                EXPECT_GT(kept, 0);
                EXPECT_EQ(repaired, 0);
                EXPECT_EQ(run.exitCode, 1);
            }
            EXPECT_EQ(temporaryLeftovers(), QStringList());
        }
    }
}

TEST_F(LengthCheckCommand, ASilentClipOfTwoSecondsIsAValidResult)
{
    // 8 kbps mono at 8 kHz: two seconds make about 2 KB, under the 4096 audio bytes that once
    // counted as a failed encoding.
    storePreset([](EncoderSettings &s) {
        s.bitrateMode = 0;
        s.bitrateIndex = 0;
        s.resample = 1;
        s.resampleRate = 0;
        s.forceChannelMode = 1;
        s.channelMode = 0;
    });
    const QByteArray clip = readFile(samples->filePath("silent.mp3"));
    for (const OutputMode &mode : OutputModes) {
        SCOPED_TRACE(mode.name);
        clear();
        place("music/silent.mp3", clip);
        const CliRun run = batchIn(mode, {"--preset=1"});
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        const QString target = path(QString::fromLatin1(mode.target).arg("silent"));
        EXPECT_TRUE(resultLine(run, target).contains("\tDone")) << run.out.toStdString();
        EXPECT_LT(QFileInfo(target).size(), 4096);
        EXPECT_NEAR(decodedSeconds(target, path(".")), 2.0, 0.5);
    }
}

TEST_F(LengthCheckCommand, EveryPathThatAddsNothingIsNamedWithItsReason)
{
    const QString good = song(0, "music/good.mp3");
    const QString text = place("music/text.mp3", QByteArray(8000, 'x'));
    const QString tiny = place("music/tiny.mp3", readFile(good).left(2000));
    QDir().mkpath(path("empty"));
    const QString missing = path("missing.mp3");
    const CliRun run = batch({"--output=" + path("out"), good, text, tiny, path("empty"), missing});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(path("out/good.mp3") + "\tDone")) << run.out.toStdString();
    const struct
    {
        QString path;
        const char *reason;
    } expected[] = {
        {text, "not an MPEG audio stream"},
        {tiny, "smaller than 4096 bytes"},
        {path("empty"), "nothing added from this folder"},
        {missing, "No such file or directory"},
    };
    for (const auto &e : expected)
        EXPECT_TRUE(run.err.contains(QStringLiteral("left out, %1: %2").arg(e.reason, e.path))) << run.err.toStdString();
    for (const QString &line : run.err.split('\n'))
        EXPECT_FALSE(line.contains("left out") && line.contains(good)) << line.toStdString();

    // Every path added something: success.
    const CliRun clean = batch({"--output=" + path("out2"), good});
    EXPECT_EQ(clean.exitCode, 0) << clean.err.toStdString();
    EXPECT_FALSE(clean.err.contains("left out"));
}

} // namespace
