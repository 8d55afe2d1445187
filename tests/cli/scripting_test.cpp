// sonivex-cli as scripts use it: encoder settings given on the command line, JSON Lines for info
// and batch with paths that survive any byte, and path lists read from a file or standard input.
#include "batchcommandfixture.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <unistd.h>

namespace {

// Adds to the batch fixture a runner that feeds a byte string to the command's standard input.
class Scripting : public BatchCommand
{
protected:
    // Runs the command with `input` on its standard input.
    CliRun cliWithInput(const QStringList &arguments, const QByteArray &input) const
    {
        QProcess process;
        startCli(process, arguments);
        process.write(input);
        // Closing the write channel gives the command end of input; a command reading a path list
        // from standard input would otherwise wait until the timeout.
        process.closeWriteChannel();
        CliRun run;
        // After a timeout or a crash the run is returned as default-constructed, with no output
        // read.
        if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit)
            return run;
        run.exitCode = process.exitCode();
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
};

TEST_F(Scripting, EncoderSettingsReplaceThePresetsFields)
{
    // Preset 1: constant 320 kbps, stereo forced, quality 0; the options change single fields.
    storePreset([](EncoderSettings &s) {
        s.bitrateMode = 0;
        // With bitrateMode 0, bitrateIndex 16 is taken as 320 kbps, per the comment above and the
        // first case's expected "320".
        s.bitrateIndex = 16;
        s.forceChannelMode = 1;
        s.channelMode = 2;
        s.encoderQuality = 0;
    });
    const QString source = song(0, "music/one.mp3");
    // What the new file is, as info sees it: kbps, bitrate kind, channel mode, sample rate.
    struct Case
    {
        QStringList options;
        const char *stream;
    } cases[] = {
        {{"-p", "1"}, "320\tConstant\tStereo\t44100"},
        {{"-p", "1", "--cbr=128", "--channels=mono"}, "128\tConstant\tMono\t44100"},
        {{"-p", "1", "--resample=48000", "--channels=joint"}, "320\tConstant\tJoint Stereo\t48000"},
        {{"--cbr=64", "--resample=32000"}, "64\tConstant\tJoint Stereo\t32000"},
        // (At low levels the encoder picks a lower sample rate by itself.)
        {{"--vbr=9", "--channels=mono"}, "Variable\tMono"},
        {{"--vbr=6.5", "--min=32", "--max=96", "--channels=stereo"}, "Variable\tStereo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        QDir(path("out")).removeRecursively();
        // (Each case encodes; none is left out for being at or below its target.)
        const CliRun run = batch(c.options + QStringList{"--no-skip-smaller", "-o", path("out"), source});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const CliRun made = cli({"info", path("out/one.mp3")});
        // The trailing tab makes the last field given match whole. The variable-bitrate cases name
        // only kind and channels, because their kbps and rate are chosen by the encoder.
        EXPECT_TRUE(made.out.contains(QString::fromUtf8(c.stream) + "\t")) << made.out.toStdString();
    }
}

TEST_F(Scripting, EncoderSettingsReachTheEncodersCommandLine)
{
    // The encoder is caught while it runs: its arguments up to the input file, and its nice value.
    // The song is long, so that even the quickest settings leave the encoder running for far longer
    // than it takes to find it; a case whose encoder was gone before it was read runs again.
    const QString wav = path("long.wav");
    const QString source = path("music/one.mp3");
    QDir().mkpath(path("music"));
    // Sixty seconds of 44.1 kHz stereo tone with pink noise, encoded at 192 kbps, keep even the
    // quickest settings encoding long enough to be caught.
    ASSERT_EQ(runProgram("sox", {"-n", "-r", "44100", "-c", "2", wav, "synth", "60", "sine", "440", "pinknoise", "vol", "0.4"}), 0);
    ASSERT_EQ(runProgram("lame", {"--quiet", "-b", "192", wav, source}), 0);
    // Only the MP3 is needed as a source; the WAV would otherwise sit in the working folder.
    QFile::remove(wav);
    struct Case
    {
        QStringList options;
        const char *arguments;
        int nice;
    } cases[] = {
        {{}, "--abr 130 -m a -q 3 -o --nohist --noreplaygain", 10},
        // (Only priorities that lower the encoder's priority: those need no right of the user.)
        {{"--quality=9", "--copyright", "--no-non-original", "--priority=0"}, "--abr 130 -m a -q 0 -c --nohist --noreplaygain", 19},
        {{"--vbr=2.5", "--min=64", "--max=256", "--strict-min"}, "-V 2.5 -b 64 -F -B 256 -m a -q 3 -o --nohist --noreplaygain", 10},
        {{"--vbr=4", "--max=256"}, "-V 4.0 -b 96 -B 256 -m a -q 3 -o --nohist --noreplaygain", 10},
        {{"--vbr=10", "--resample=11025", "--channels=dual"}, "-V 10 -m d --resample 11.025 -q 3 -o --nohist --noreplaygain", 10},
        {{"--cbr=8", "--resample=8000", "--non-original"}, "--cbr -b 8 -m a --resample 8 -q 3 -o -t --nohist --noreplaygain", 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        QList<QByteArray> arguments;
        QByteArray stat;
        // Up to five tries. A try counts when cmdline held the program and at least one argument
        // and stat could be read; both come back short when the encoder was gone before it was
        // read.
        for (int attempt = 0; attempt < 5 && (arguments.size() < 2 || stat.isEmpty()); ++attempt) {
            QDir(path("out")).removeRecursively();
            QProcess process;
            start(process, c.options + QStringList{"--no-skip-smaller", "-o", path("out"), source});
            const auto encoder = static_cast<pid_t>(encoderOf(process.processId()));
            ASSERT_GT(encoder, 0);
            ::kill(encoder, SIGSTOP);
            // cmdline separates arguments with NUL bytes, so after the split the program name is
            // first.
            arguments = readFile(QStringLiteral("/proc/%1/cmdline").arg(encoder)).split('\0');
            stat = readFile(QStringLiteral("/proc/%1/stat").arg(encoder));
            ::kill(encoder, SIGCONT);
            // Each try waits for the whole batch to end before the next removes the out folder.
            ASSERT_TRUE(process.waitForFinished(300000));
            EXPECT_EQ(process.exitCode(), 0);
        }
        QStringList given;
        // The program name is skipped and the arguments are collected up to the first absolute
        // path, which is the input file.
        for (const QByteArray &argument : arguments.mid(1)) {
            if (argument.startsWith('/'))
                break; // the input file
            if (argument != "--mp3input") // how every source is read
                given << QString::fromUtf8(argument);
        }
        EXPECT_EQ(given.join(' ').toStdString(), c.arguments);
        // Field 19 of the process's status line, counted after the name in parentheses.
        EXPECT_EQ(stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(16).toInt(), c.nice) << stat.toStdString();
    }
}

TEST_F(Scripting, FileSettingsChangeWhatTheBatchDoes)
{
    const QString top = song(0, "music/one.mp3");
    song(1, "music/sub/two.mp3");
    // 1,000,000,000 seconds after the epoch is a fixed past time that no new file would get by
    // chance.
    const QDateTime dated = QDateTime::fromSecsSinceEpoch(1000000000);
    {
        QFile file(top);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Only the top-level source is back-dated; the dates check looks only at out/one.mp3.
        ASSERT_TRUE(file.setFileTime(dated, QFileDevice::FileModificationTime));
    }
    // The built-in preset keeps the folders, recurses, and gives new files today's date.
    struct Case
    {
        QStringList options;
        QStringList made;
        bool datesKept;
        bool tagsCopied;
    } cases[] = {
        {{}, {"one.mp3", "sub/two.mp3"}, false, true},
        {{"--no-keep-structure", "--keep-dates"}, {"one.mp3", "two.mp3"}, true, true},
        {{"--no-recurse", "--no-copy-tags"}, {"one.mp3"}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        QDir(path("out")).removeRecursively();
        const CliRun run = batch(c.options + QStringList{"-o", path("out"), path("music")});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        QStringList made;
        QDirIterator it(path("out"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            made << it.next().mid(path("out/").size());
        made.sort();
        EXPECT_EQ(made, c.made);
        // The time must match exactly when dates are kept and must differ when they are not.
        EXPECT_EQ(QFileInfo(path("out/one.mp3")).lastModified() == dated, c.datesKept);
        // The info line shows the copied title, artist and album only when the tags were copied.
        EXPECT_EQ(cli({"info", path("out/one.mp3")}).out.contains("\tTitle 0\tArtist\tAlbum\t"), c.tagsCopied);
    }
}

TEST_F(Scripting, InfoInJsonCarriesExactPathsAndNumbers)
{
    const QString tabbed = song(0, "music/tab\there.mp3");
    const QString broken = song(1, "music/line\nbreak.mp3");
    // 5000 bytes of 'x' make a file named .mp3 that is not MPEG audio.
    ASSERT_TRUE(testsupport::writeFile(path("music/notes.mp3"), QByteArray(5000, 'x')));
    const CliRun run = cli({"info", "--json", tabbed, broken, path("music/notes.mp3")});
    // Exit 1 because one path was refused while the other two were listed.
    EXPECT_EQ(run.exitCode, 1);
    const QList<QJsonObject> objects = jsonLines(run.out);
    // Four objects in order: the two files, the refused one, then the summary.
    ASSERT_EQ(objects.size(), 4) << run.out.toStdString();
    for (int n = 0; n < 2; ++n) {
        const QJsonObject file = objects[n];
        const QString source = n == 0 ? tabbed : broken;
        EXPECT_EQ(file["type"].toString(), "file");
        EXPECT_EQ(file["path"].toString(), source);
        // path_base64 is expected only for names that are not UTF-8; a tab or a newline is carried
        // in the plain path, escaped by JSON.
        EXPECT_FALSE(file.contains("path_base64"));
        EXPECT_EQ(file["size"].toInteger(), QFileInfo(source).size());
        // QJsonValue keeps every JSON number as a double, so isDouble() shows the size was written
        // as a number.
        EXPECT_TRUE(file["size"].isDouble()) << "a number, not a text";
        EXPECT_EQ(file["bitrate"].toInt(), 192);
        EXPECT_EQ(file["sample_rate"].toInt(), 44100);
        EXPECT_EQ(file["bitrate_kind"].toString(), "constant");
        EXPECT_EQ(file["title"].toString(), QStringLiteral("Title %1").arg(n));
        EXPECT_EQ(file["original"].toBool(), true);
        EXPECT_EQ(file["copyright"].toBool(), false);
        // ISO 8601 with an explicit offset, naming the file's modification time.
        const QString modified = file["modified"].toString();
        EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$").match(modified).hasMatch())
            << modified.toStdString();
        // Compared in whole seconds, since the ISO text has no fractions.
        EXPECT_EQ(QDateTime::fromString(modified, Qt::ISODate).toSecsSinceEpoch(),
                  QFileInfo(source).lastModified().toSecsSinceEpoch());
    }
    EXPECT_EQ(objects[2]["type"].toString(), "refused");
    EXPECT_EQ(objects[2]["path"].toString(), path("music/notes.mp3"));
    EXPECT_EQ(objects[2]["reason"].toString(), "not_mpeg");
    EXPECT_EQ(objects[2]["reason_text"].toString(), "not an MPEG audio stream");
    // listed counts files shown, refused the path turned away, left_out nothing here.
    EXPECT_EQ(objects[3], (QJsonObject{{"type", "summary"}, {"listed", 2}, {"refused", 1}, {"left_out", 0}}));

    // Without --json the lines stay as they were: control characters as spaces.
    const CliRun plain = cli({"info", tabbed});
    // The tab in the name prints as a space in the plain line, and there is one line for one file.
    EXPECT_TRUE(plain.out.startsWith(path("music/tab here.mp3") + "\tTitle 0\tArtist\tAlbum\t")) << plain.out.toStdString();
    EXPECT_EQ(plain.out.count('\n'), 1);
}

TEST_F(Scripting, BatchInJsonAndTheSummaryOnStandardError)
{
    const QString tabbed = song(0, "music/tab\there.mp3");
    const QString plain = song(1, "music/plain.mp3");
    // A name that is not UTF-8 cannot be opened by name: it is left out, its bytes in Base64.
    const QByteArray foreign = QFile::encodeName(path("music/")) + "caf\xe9.mp3";
    {
        const QByteArray bytes = readFile(plain);
        // The file is written through the C library with the raw name bytes, which a QString-based
        // API could not address.
        FILE *file = std::fopen(foreign.constData(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file);
        std::fclose(file);
    }
    const CliRun run = batch({"--json", "-o", path("out"), path("music")});
    // Exit 1 because one path was left out, even though both songs were encoded.
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QList<QJsonObject> objects = jsonLines(run.out);
    ASSERT_EQ(objects.size(), 4) << run.out.toStdString();
    // The left-out object is expected first, before either result line.
    EXPECT_EQ(objects[0]["type"].toString(), "left_out");
    EXPECT_EQ(objects[0]["reason"].toString(), "not_utf8");
    EXPECT_EQ(QByteArray::fromBase64(objects[0]["path_base64"].toString().toLatin1()), foreign);
    QMap<QString, QJsonObject> files;
    // The two result objects are keyed by source, as their order is not checked.
    for (const QJsonObject &object : objects.mid(1, 2))
        files[object["source"].toString()] = object;
    // QMap keys come out sorted, so "plain" comes before "tab".
    ASSERT_EQ(files.keys(), (QStringList{plain, tabbed}));
    for (const QString &source : {plain, tabbed}) {
        const QJsonObject file = files[source];
        const QString output = path("out/") + QFileInfo(source).fileName();
        EXPECT_EQ(file["output"].toString(), output);
        EXPECT_EQ(file["status"].toString(), "done");
        EXPECT_EQ(file["status_text"].toString(), "Done: the file was re-encoded.");
        EXPECT_EQ(file["size_before"].toInteger(), QFileInfo(source).size());
        EXPECT_EQ(file["size_after"].toInteger(), QFileInfo(output).size());
        EXPECT_TRUE(file["error"].isNull());
        // A negative change means each new file is smaller than its source.
        EXPECT_LT(file["change_percent"].toDouble(), 0.0);
    }
    const QJsonObject summary = objects[3];
    EXPECT_EQ(summary["type"].toString(), "summary");
    EXPECT_EQ(summary["files"].toInt(), 2);
    EXPECT_EQ(summary["done"].toInt(), 2);
    EXPECT_EQ(summary["failed"].toInt(), 0);
    EXPECT_EQ(summary["left_out"].toInt(), 1);
    EXPECT_EQ(summary["interrupted"].toBool(), false);
    EXPECT_TRUE(summary["signal"].isNull());
    EXPECT_EQ(summary["size_before"].toInteger(), QFileInfo(plain).size() + QFileInfo(tabbed).size());
    // The human summary must not appear on standard error when --json is given.
    EXPECT_FALSE(run.err.contains("Summary")) << "no summary for people with --json";

    // For people: only result lines on standard output, the summary on standard error.
    QDir(path("out")).removeRecursively();
    const CliRun lines = batch({"-o", path("out"), plain});
    EXPECT_EQ(lines.exitCode, 0);
    // Exactly one result line on standard output for the one file.
    EXPECT_EQ(lines.out.count('\n'), 1) << lines.out.toStdString();
    EXPECT_TRUE(lines.out.startsWith(path("out/plain.mp3") + "\tDone: the file was re-encoded.\t"));
    EXPECT_TRUE(lines.err.contains("\nSummary\n- Files processed: 1")) << lines.err.toStdString();
    ::unlink(foreign.constData()); // a name the temporary folder's clean-up cannot address
}

TEST_F(Scripting, InterruptedBatchSaysSoInJson)
{
    const QString one = song(0, "music/one.mp3");
    QProcess process;
    start(process, {"--json", "-o", path("out"), one, song(1, "music/two.mp3")});
    // The first file stays in work until the command has its signal.
    const auto encoder = static_cast<pid_t>(encoderOf(process.processId()));
    ASSERT_GT(encoder, 0);
    ::kill(encoder, SIGSTOP);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(60000));
    ::kill(encoder, SIGCONT);
    // The command exits with 128 plus the signal number, 130 for SIGINT on Linux.
    EXPECT_EQ(process.exitCode(), 128 + SIGINT);
    const QList<QJsonObject> objects = jsonLines(QString::fromUtf8(process.readAllStandardOutput()));
    ASSERT_FALSE(objects.isEmpty());
    const QJsonObject summary = objects.last();
    EXPECT_EQ(summary["type"].toString(), "summary");
    EXPECT_EQ(summary["interrupted"].toBool(), true);
    EXPECT_EQ(summary["signal"].toInt(), SIGINT);
    // Nothing finished: the stopped encoding never produced out/one.mp3, and no temporary file may
    // be left.
    EXPECT_EQ(summary["done"].toInt(), 0);
    EXPECT_FALSE(QFileInfo::exists(path("out/one.mp3")));
    EXPECT_EQ(temporaryLeftovers(), QStringList());
}

TEST_F(Scripting, PathsFromAListOrStandardInput)
{
    const QString tabbed = song(0, "music/tab\there.mp3");
    const QString broken = song(1, "music/line\nbreak.mp3");
    const QString plain = song(2, "music/plain.mp3");
    // The empty line between the two paths is expected to be skipped, since the listing holds only
    // plain and tabbed.
    ASSERT_TRUE(testsupport::writeFile(path("lines.txt"), (plain + "\n\n" + tabbed + "\n").toUtf8()));
    // The path with a newline can travel only in a NUL-separated list; the non-UTF-8 name in
    // between is expected to be refused.
    const QByteArray nulList = (broken + '\0').toUtf8() + QFile::encodeName(path("music/")) + "caf\xe9.mp3" + '\0'
                               + (plain + '\0').toUtf8();
    ASSERT_TRUE(testsupport::writeFile(path("nul.list"), nulList));

    struct Case
    {
        QStringList arguments;
        QByteArray input;
        QStringList listed;
        int exitCode;
    } cases[] = {
        {{"--files-from", path("lines.txt")}, {}, {plain, tabbed}, 0},
        {{"--files-from=-"}, readFile(path("lines.txt")), {plain, tabbed}, 0},
        {{broken, "--files-from=" + path("lines.txt")}, {}, {broken, plain, tabbed}, 0},
        {{"--null", "--files-from=-"}, nulList, {broken, "(refused)", plain}, 1},
        {{"--files-from=-"}, {}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CliRun run = cliWithInput(QStringList{"info", "--json"} + c.arguments, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        QStringList listed;
        for (const QJsonObject &object : jsonLines(run.out)) {
            // QJsonValue compares with a string by value, so objects of other types are passed
            // over.
            if (object["type"] == "file")
                listed << object["path"].toString();
            if (object["type"] == "refused") {
                listed << "(refused)";
                EXPECT_EQ(object["reason"].toString(), "not_utf8");
                EXPECT_TRUE(QByteArray::fromBase64(object["path_base64"].toString().toLatin1()).endsWith("caf\xe9.mp3"));
            }
        }
        EXPECT_EQ(listed, c.listed);
    }

    // The batch reads the same lists.
    const CliRun run = cliWithInput({"batch", "-o", path("out"), "--null", "--files-from=-"}, (tabbed + '\0' + broken + '\0').toUtf8());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path("out/tab\there.mp3")));
    EXPECT_TRUE(QFileInfo::exists(path("out/line\nbreak.mp3")));
}

} // namespace
