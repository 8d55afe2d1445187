#pragma once

// The setting of the terminal batch's end-to-end tests: generated songs, a private home and
// runtime folder per test, the command started with them, and checks on what became of a source.
#include "analysis/streamscan.h"
#include "settings/presets.h"
#include "settings/settingsheader.h"
#include "platform/texttable.h"
#include "shell/datafolder.h"
#include "support/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>

using testsupport::readFile;
using testsupport::runProgram;

constexpr int SongSeconds = 4;
constexpr qint64 SongSamples = 44100LL * SongSeconds;

// The three places a new file can go, for tests that look at each: the options that choose it
// and where a source "music/NAME.mp3" then ends up.
struct OutputMode
{
    const char *name;
    QStringList options; // "OUT" stands for the test's output folder
    const char *target;  // "%1" is the source's name without ".mp3"
};

inline const OutputMode OutputModes[] = {
    {"output folder", {"--output=OUT"}, "out/%1.mp3"},
    {"beside", {"--beside"}, "music/output/%1.mp3"},
    {"replace", {"--replace", "--yes"}, "music/%1.mp3"},
};

struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
    QByteArray rawOut; // the two streams' bytes as written
    QByteArray rawErr;
};

// Decoded length in samples per channel of an MP3 file; -1 when it does not decode.
inline qint64 decodedSamples(const QString &mp3, const QString &scratchFolder)
{
    const QString wav = scratchFolder + QStringLiteral("/decoded.wav");
    QFile::remove(wav);
    if (runProgram(QStringLiteral("lame"), {"--decode", "--quiet", mp3, wav}) != 0)
        return -1;
    const qint64 bytes = QFileInfo(wav).size() - 44; // canonical header, 16-bit stereo
    QFile::remove(wav);
    return bytes / 4;
}

class BatchCommand : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        songs = new QTemporaryDir;
        const QString wav = songs->filePath("tone.wav");
        for (int i = 0; i < 3; ++i) {
            runProgram("sox", {"-n", "-r", "44100", "-c", "2", wav, "synth", QString::number(SongSeconds),
                               "sine", QString::number(300 + 100 * i), "pinknoise", "vol", "0.4"});
            runProgram("lame", {"--quiet", "-b", "192", "--tt", QStringLiteral("Title %1").arg(i), "--ta",
                                "Artist", "--tl", "Album", "--add-id3v2", wav,
                                songs->filePath(QStringLiteral("song%1.mp3").arg(i))});
        }
    }
    static void TearDownTestSuite()
    {
        delete songs;
        songs = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(songs->filePath("song2.mp3"))) << "sox and lame are needed";
        QDir().mkpath(path("runtime"));
        QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path(const QString &relative) const { return root.filePath(relative); }

    // Each line of `text` as a JSON object; a line that is not one fails the test.
    static QList<QJsonObject> jsonLines(const QString &text)
    {
        QList<QJsonObject> objects;
        for (const QString &line : text.split('\n', Qt::SkipEmptyParts)) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
            EXPECT_TRUE(document.isObject()) << line.toStdString() << ": " << error.errorString().toStdString();
            objects << document.object();
        }
        return objects;
    }

    // A copy of generated song `n` at `relative`.
    QString song(int n, const QString &relative)
    {
        const QString target = path(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        EXPECT_TRUE(QFile::copy(songs->filePath(QStringLiteral("song%1.mp3").arg(n)), target));
        return target;
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", path("home"));
        env.insert("XDG_DATA_HOME", path("home/data"));
        env.insert("XDG_RUNTIME_DIR", path("runtime"));
        for (auto it = extraEnvironment.cbegin(); it != extraEnvironment.cend(); ++it)
            env.insert(it.key(), it.value());
        return env;
    }

    void start(QProcess &process, const QStringList &arguments) const { startCli(process, QStringList{"batch"} + arguments); }

    // The command with `arguments` after the program's name, in `workingFolder` when one is set.
    void startCli(QProcess &process, const QStringList &arguments) const
    {
        process.setProcessEnvironment(environment());
        if (!workingFolder.isEmpty())
            process.setWorkingDirectory(workingFolder);
        process.start(testsupport::binaryPath("sonivex-cli"), arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    CliRun batch(const QStringList &arguments) const { return cli(QStringList{"batch"} + arguments); }

    CliRun cli(const QStringList &arguments) const
    {
        QProcess process;
        startCli(process, arguments);
        CliRun run;
        if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit)
            return run;
        run.exitCode = process.exitCode();
        run.rawOut = process.readAllStandardOutput();
        run.rawErr = process.readAllStandardError();
        run.out = QString::fromUtf8(run.rawOut);
        run.err = QString::fromUtf8(run.rawErr);
        return run;
    }

    // Stores a preset 1 with these changes to the built-in preset 0.
    void storePreset(const std::function<void(EncoderSettings &)> &change)
    {
        InfoTable info;
        TextTable texts;
        ASSERT_TRUE(LoadInfoTable(info) && LoadTextTable(2, texts));
        const QString dataFolder = perUserDataFolder(path("home/data/"), info);
        QDir().mkpath(dataFolder);
        const PresetDefaults defaults = PresetDefaults::fromTexts(texts, QString());
        PresetStore store;
        store.presets << BuiltInPreset(0, defaults);
        Preset mine = BuiltInPreset(0, defaults);
        mine.number = 1;
        mine.name = "Mine";
        change(mine.settings);
        store.presets << mine;
        ASSERT_TRUE(savePresets(dataFolder + "Presets", store, SettingsFileHeader::fromInfoTable(info)));
    }

    // The source is either as it was or a whole new encoding of it.
    void expectIntactOrComplete(const QString &source, int n)
    {
        const QByteArray original = readFile(songs->filePath(QStringLiteral("song%1.mp3").arg(n)));
        const QByteArray now = readFile(source);
        if (now == original)
            return;
        const qint64 samples = decodedSamples(source, path("."));
        EXPECT_NEAR(static_cast<double>(samples), static_cast<double>(SongSamples), 2 * 1152.0) << source.toStdString();
        EXPECT_LT(now.size(), original.size()) << source.toStdString();
    }

    enum class SourceState { Intact, Replaced, Damaged };

    // What became of a copy of song `n`: as it was, or replaced by a whole, playable encoding of
    // it (a stream scan accepts it and it decodes to the song's length), or neither.
    SourceState sourceState(const QString &source, int n)
    {
        const QByteArray original = readFile(songs->filePath(QStringLiteral("song%1.mp3").arg(n)));
        const QByteArray now = readFile(source);
        if (now == original)
            return SourceState::Intact;
        StreamInfo stream;
        if (now.isEmpty() || now.size() >= original.size() || ScanStream(source, stream) != 1)
            return SourceState::Damaged;
        const qint64 samples = decodedSamples(source, path("."));
        return std::abs(samples - SongSamples) <= 2 * 1152 ? SourceState::Replaced : SourceState::Damaged;
    }

    QStringList leftovers(const QString &folder) const
    {
        return QDir(path(folder)).entryList({"*.out"}, QDir::Files);
    }

    // The program's data folder in the test's home.
    QString dataFolder() const
    {
        InfoTable info;
        if (!LoadInfoTable(info))
            return QString();
        return perUserDataFolder(path("home/data/"), info);
    }

    // Puts the fake encoder in the real one's place (read-only, so the command keeps it); its
    // behaviour comes from FAKE_ENCODER_* variables in extraEnvironment.
    void useFakeEncoder()
    {
        const QString encoder = dataFolder() + "Encoder.exe";
        QDir().mkpath(dataFolder());
        QFile::remove(encoder);
        ASSERT_TRUE(QFile::copy(testsupport::helperPath("fake_encoder"), encoder));
        ASSERT_TRUE(QFile::setPermissions(encoder, QFile::ReadOwner | QFile::ExeOwner));
    }

    // Files the program leaves behind after an orderly end: encoder outputs anywhere below the
    // test folder, run folders and journals in the runtime folder, half-extracted programs.
    QStringList temporaryLeftovers() const
    {
        QStringList found;
        QDirIterator it(root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString name = it.fileName();
            const bool inRuntime = file.startsWith(path("runtime/"));
            const bool inData = file.startsWith(dataFolder());
            if (name.endsWith(".out") || (inRuntime && (name.startsWith("cli-") || name.endsWith(".journal")))
                || (inData && name.contains(".exe.")))
                found << file.mid(root.path().size());
        }
        return found;
    }

    QMap<QString, QString> extraEnvironment;
    QString workingFolder;
    inline static QTemporaryDir *songs = nullptr;
    QTemporaryDir root;
};

// Mounts a file system for one test and always takes it away again.
class Mount
{
public:
    Mount(const QString &folder, const char *type, const char *options, unsigned long flags)
        : folder(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        mounted = ::mount(type, this->folder.constData(), type, flags, options) == 0;
    }
    ~Mount()
    {
        if (mounted)
            ::umount2(folder.constData(), MNT_DETACH);
    }
    bool mounted = false;

private:
    QByteArray folder;
};

// The encoder's process, once the command has started one.
inline qint64 encoderOf(qint64 parent)
{
    for (int attempt = 0; attempt < 3000; ++attempt) {
        for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
            const QByteArray stat = readFile("/proc/" + entry + "/stat");
            const qsizetype close = stat.lastIndexOf(')');
            if (close < 0 || !stat.contains("(Encoder.exe)"))
                continue;
            const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
            if (fields.value(1).toLongLong() == parent)
                return entry.toLongLong();
        }
        QThread::msleep(5);
    }
    return 0;
}
