// Files at once: "sonivex-cli batch --jobs=N" against the same encoder command lines run one
// after the other in a shell and run two at a time by GNU parallel. Eight songs of 60 to 120
// seconds are made as 320 kbps sources; every round runs each way once (in a rotating order) on
// the same sources, and the medians and their ratios are printed with the load average. Needs
// sox, lame and GNU parallel on the PATH.
//
//   bench_parallelbatch [ROUNDS [PRESET]]     (default: 3 rounds, preset 2: VBR -V 2)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int Songs = 8;

// Runs a program and waits for it without a time limit; it returns true only for a normal exit
// with code 0. Standard error is always dropped, and standard output is kept only when `output` is
// given. When `input` names a file, that file is fed to the program's standard input.
bool run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment = {},
         QByteArray *output = nullptr, const QString &input = QString())
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    // Progress lines on standard error are not wanted; a failure shows in the exit status.
    process.setStandardErrorFile(QProcess::nullDevice());
    // With no buffer to fill, the child's output goes to the null device, so none of it is held in
    // memory.
    if (!output)
        process.setStandardOutputFile(QProcess::nullDevice());
    if (!input.isEmpty())
        process.setStandardInputFile(input);
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return false;
    // The output is read only after the exit, so all of it stays buffered in the process object
    // until then.
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Wraps text in single quotes for sh; each inner quote closes the quoting, adds an escaped quote
// and reopens it, so it's becomes 'it'\''s'.
QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// The first line of /proc/loadavg, or "?" when it cannot be opened.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readLine().trimmed());
}

// Takes its own copy to sort. With an even count it averages the two middle values: {3, 1, 2, 4}
// gives (2 + 3) / 2 = 2.5. An empty list gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0.0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // toInt gives 0 for text that is not a number, so a bad ROUNDS fails the check below. PRESET
    // is not checked here; an unknown number is caught once the preset list has been read.
    const int rounds = arguments.size() > 1 ? arguments.at(1).toInt() : 3;
    const int preset = arguments.size() > 2 ? arguments.at(2).toInt() : 2;
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/../sonivex-cli");
    if (rounds <= 0 || !QFile::exists(cli)) {
        std::fprintf(stderr, "usage: bench_parallelbatch [ROUNDS [PRESET]] (sonivex-cli expected at %s)\n",
                     qPrintable(cli));
        return 2;
    }

    QTemporaryDir root;
    const QString sources = root.filePath(QStringLiteral("songs"));
    QDir().mkpath(sources);
    std::printf("making %d songs of 60-120 s as 320 kbps sources ...\n", Songs);
    std::fflush(stdout);
    QStringList songPaths;
    double audioSeconds = 0;
    for (int i = 0; i < Songs; ++i) {
        // Integer division spreads the lengths: i = 0 gives 60 s, i = 3 gives 60 + 180 / 7 = 85 s,
        // and i = 7 gives 120 s. The eight songs add up to 717 s of audio.
        const int seconds = 60 + i * 60 / (Songs - 1);
        audioSeconds += seconds;
        const QString wav = root.filePath(QStringLiteral("song%1.wav").arg(i));
        const QString mp3 = sources + QStringLiteral("/song%1.mp3").arg(i);
        // sox makes a WAV with a per-song pluck pitch; lame turns it into a 320 kbps source, and
        // the WAV is removed afterwards.
        if (!run(QStringLiteral("sox"), {"-n", "-r", "44100", "-c", "2", wav, "synth", QString::number(seconds),
                                         "pluck", QString::number(220 + 20 * i), "sine", "330-660",
                                         "pinknoise", "vol", "0.5"})
            || !run(QStringLiteral("lame"), {"--quiet", "-b", "320", wav, mp3})) {
            std::fprintf(stderr, "sox or lame failed\n");
            return 1;
        }
        QFile::remove(wav);
        songPaths << mp3;
    }

    // Every call to the cli gets this environment, so its data folder (where the encoder is looked
    // for below) lies inside the temporary folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("HOME"), root.path());

    // The preset's nice value and encoder arguments, as the batch uses them.
    QByteArray presets;
    if (!run(cli, {QStringLiteral("presets")}, environment, &presets)) {
        std::fprintf(stderr, "sonivex-cli presets failed\n");
        return 1;
    }
    QString nice, settings, name;
    // Each tab-separated line needs at least four fields; if a preset number appears twice, the
    // last line wins.
    for (const QByteArray &line : presets.split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (fields.size() >= 4 && fields[0] == QString::number(preset)) {
            name = fields[1];
            // section with start 1 keeps everything after the first space of the third field.
            nice = fields[2].section(QLatin1Char(' '), 1);
            // The arguments are later put into the shell line unquoted, so sh splits them into
            // separate words.
            settings = fields[3];
        }
    }
    if (settings.isEmpty()) {
        std::fprintf(stderr, "preset %d not found\n", preset);
        return 1;
    }

    // One batch first, so that the encoder is unpacked into the data folder.
    const QString batchOut = root.filePath(QStringLiteral("batch-out"));
    // Removes the output folder first, so each run writes into an empty folder and every run does
    // the same work.
    auto batch = [&](int jobs) {
        QDir(batchOut).removeRecursively();
        return run(cli, QStringList{QStringLiteral("batch"), QStringLiteral("--preset=%1").arg(preset),
                                    QStringLiteral("--jobs=%1").arg(jobs), QStringLiteral("--output=") + batchOut,
                                    sources},
                   environment);
    };
    // This run's time is not counted; it only has to succeed before the encoder can be found.
    if (!batch(2)) {
        std::fprintf(stderr, "sonivex-cli batch failed\n");
        return 1;
    }
    QString encoderPath;
    // If several subfolders hold an Encoder.exe, the last one in the listing is used.
    for (const QString &folder : QDir(root.filePath(QStringLiteral("data"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString candidate = root.filePath(QStringLiteral("data/") + folder + QStringLiteral("/Encoder.exe"));
        if (QFile::exists(candidate))
            encoderPath = candidate;
    }
    if (encoderPath.isEmpty()) {
        std::fprintf(stderr, "the batch's encoder was not found\n");
        return 1;
    }

    // The same command lines: the batch's encoder, arguments and nice value.
    const QString shellOut = root.filePath(QStringLiteral("shell-out"));
    const QString lines = root.filePath(QStringLiteral("lines.sh"));
    QString script;
    for (const QString &song : songPaths) {
        // Each line runs the batch's encoder at the preset's nice value on one source and writes a
        // file of the same name into the shell output folder.
        script += QStringLiteral("nice -n %1 %2 --mp3input %3 %4 %5 2>/dev/null\n")
                      .arg(nice, quoted(encoderPath), settings, quoted(song),
                           quoted(shellOut + QLatin1Char('/') + QFileInfo(song).fileName()));
    }
    {
        // The block closes the file, so the whole script is written before sh or parallel read it.
        QFile file(lines);
        if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0)
            return 1;
    }
    // Clears and recreates the output folder. GNU parallel reads the lines from standard input and
    // runs two at a time; --will-cite silences its citation notice. The sequential way runs the
    // script with sh.
    auto shell = [&](bool parallel) {
        QDir(shellOut).removeRecursively();
        QDir().mkpath(shellOut);
        if (parallel)
            return run(QStringLiteral("parallel"), {QStringLiteral("--will-cite"), QStringLiteral("-j2")}, {}, nullptr,
                       lines);
        return run(QStringLiteral("sh"), {lines});
    };

    // label is the key of the timings and of the median table; brief names the way on each round's
    // line.
    struct Way
    {
        QString label;
        QString brief; // in the lines of the rounds
        std::function<bool()> go;
    };
    // The order matters: the code below reads ways 0, 1, 3 and 4 as jobs=1, jobs=2, sequential and
    // parallel. It also takes the first three as 1 << k files at once.
    const QList<Way> ways = {
        {QStringLiteral("sonivex-cli batch --jobs=1"), QStringLiteral("jobs=1"), [&] { return batch(1); }},
        {QStringLiteral("sonivex-cli batch --jobs=2"), QStringLiteral("jobs=2"), [&] { return batch(2); }},
        {QStringLiteral("sonivex-cli batch --jobs=4"), QStringLiteral("jobs=4"), [&] { return batch(4); }},
        {QStringLiteral("lame lines one after the other"), QStringLiteral("sequential"), [&] { return shell(false); }},
        {QStringLiteral("GNU parallel -j2 of the lines"), QStringLiteral("parallel"), [&] { return shell(true); }},
    };
    QMap<QString, QList<double>> seconds;
    std::printf("preset %d (%s): %s\n", preset, qPrintable(name), qPrintable(settings));
    std::printf("%d songs, %.0f s of audio; load average at start: %s\n", Songs, audioSeconds,
                qPrintable(loadAverage()));
    for (int round = 0; round < rounds; ++round) {
        std::printf("round %d:", round + 1);
        for (int k = 0; k < ways.size(); ++k) {
            // The start rotates with the round, so no way always runs first. The second round
            // (round = 1) runs jobs=2, jobs=4, sequential, parallel, then jobs=1.
            const Way &way = ways[(k + round) % ways.size()];
            QElapsedTimer timer;
            timer.start();
            // Any failure ends the benchmark with status 1 and prints no medians.
            if (!way.go()) {
                std::fprintf(stderr, "\n%s failed\n", qPrintable(way.label));
                return 1;
            }
            seconds[way.label] << timer.elapsed() / 1000.0;
            std::printf("  %s %.2f s", qPrintable(way.brief), seconds[way.label].last());
            std::fflush(stdout);
        }
        std::printf("  (load %s)\n", qPrintable(loadAverage()));
    }

    std::printf("\nmedian of %d rounds:\n", rounds);
    for (const Way &way : ways)
        std::printf("  %-32s %8.2f s\n", qPrintable(way.label), median(seconds[way.label]));
    const double jobs1 = median(seconds[ways[0].label]);
    const double jobs2 = median(seconds[ways[1].label]);
    const double sequential = median(seconds[ways[3].label]);
    const double parallel = median(seconds[ways[4].label]);
    std::printf("\nratios (medians):\n");
    // The goals are only printed beside the ratios; nothing compares against them, and the exit
    // status stays 0.
    std::printf("  --jobs=2 / one after the other: %6.3f   (goal <= 0.55)\n", jobs2 / sequential);
    std::printf("  --jobs=2 / GNU parallel -j2:    %6.3f   (goal <= 1.03)\n", jobs2 / parallel);
    std::printf("  --jobs=1 / one after the other: %6.3f   (goal <= 1.02)\n", jobs1 / sequential);
    std::printf("\nfiles at once   seconds   speed-up over 1\n");
    // k = 0, 1, 2 are jobs 1, 2 and 4. The speed-up is the jobs=1 median over this way's median:
    // 100 s against 55 s gives 1.82.
    for (int k = 0; k < 3; ++k) {
        const double s = median(seconds[ways[k].label]);
        std::printf("  %d             %7.2f   %6.2f\n", 1 << k, s, s > 0 ? jobs1 / s : 0.0);
    }
    std::printf("load average at end: %s\n", qPrintable(loadAverage()));
    return 0;
}
