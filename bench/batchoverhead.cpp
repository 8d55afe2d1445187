// What the batch costs on top of the encoder: a batch of generated songs goes through
// "sonivex-cli batch", and the same encoder command lines run directly in a shell loop. Both wall
// times and their ratio are printed, and what the length check's walks over every frame of each
// source and each new file take of the batch's time. Needs sox and lame on the PATH.
//
//   bench_batchoverhead [SONGS [SECONDS]]     (default: 4 songs of 150 seconds)
#include "analysis/audiolength.h"
#include "encoder/encoderarguments.h"
#include "encoder/encoderpriority.h"
#include "encoder/encodersettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment = {})
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int songs = arguments.size() > 1 ? arguments.at(1).toInt() : 4;
    const int seconds = arguments.size() > 2 ? arguments.at(2).toInt() : 150;
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/../sonivex-cli");
    if (songs <= 0 || seconds <= 0 || !QFile::exists(cli)) {
        std::fprintf(stderr, "usage: bench_batchoverhead [SONGS [SECONDS]] (sonivex-cli expected at %s)\n",
                     qPrintable(cli));
        return 2;
    }

    QTemporaryDir root;
    const QString sources = root.filePath(QStringLiteral("songs"));
    QDir().mkpath(sources);
    std::printf("making %d songs of %d s ...\n", songs, seconds);
    std::fflush(stdout);
    QStringList songPaths;
    for (int i = 0; i < songs; ++i) {
        const QString wav = root.filePath(QStringLiteral("song%1.wav").arg(i));
        const QString mp3 = sources + QStringLiteral("/song%1.mp3").arg(i);
        // A chord that moves, so the encoder has something to do.
        if (!run(QStringLiteral("sox"), {"-n", "-r", "44100", "-c", "2", wav, "synth", QString::number(seconds),
                                         "pluck", QString::number(220 + 20 * i), "sine", "330-660",
                                         "pinknoise", "vol", "0.5"})
            || !run(QStringLiteral("lame"), {"--quiet", "-b", "192", wav, mp3})) {
            std::fprintf(stderr, "sox or lame failed\n");
            return 1;
        }
        QFile::remove(wav);
        songPaths << mp3;
    }

    // The batch with the built-in preset 0 and a data folder of its own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("HOME"), root.path());
    const QString batchOut = root.filePath(QStringLiteral("batch-out"));
    QElapsedTimer timer;
    timer.start();
    if (!run(cli, QStringList{QStringLiteral("batch"), QStringLiteral("--preset=0"),
                              QStringLiteral("--output=") + batchOut, sources},
             environment)) {
        std::fprintf(stderr, "sonivex-cli batch failed\n");
        return 1;
    }
    const qint64 batchMs = timer.elapsed();

    // The batch walks each source and each new file once, right after they were read or written
    // (so from the page cache): the same walks here, the fastest of three rounds.
    qint64 walkNs = -1;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer walkTimer;
        walkTimer.start();
        double walked = 0;
        for (const QString &song : songPaths) {
            walked += WalkAudioLength(song).seconds;
            walked += WalkAudioLength(batchOut + QLatin1Char('/') + QFileInfo(song).fileName()).seconds;
        }
        const qint64 elapsed = walkTimer.nsecsElapsed();
        if (walkNs < 0 || elapsed < walkNs)
            walkNs = elapsed;
        if (round == 0)
            std::printf("audio walked: %.1f s in sources and new files\n", walked);
    }

    // The same command lines in a shell loop: the encoder the batch used, the same arguments and
    // the same nice value.
    const QString encoder = root.filePath(QStringLiteral("data/Sonivex/Encoder.exe"));
    QString encoderPath = encoder;
    if (!QFile::exists(encoderPath)) {
        const QStringList found = QDir(root.filePath(QStringLiteral("data"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (!found.isEmpty())
            encoderPath = root.filePath(QStringLiteral("data/") + found.first() + QStringLiteral("/Encoder.exe"));
    }
    const EncoderSettings settings = DefaultEncoderSettings(QString());
    const QStringList settingsArguments = BuildEncoderArguments(settings, PriorityForm::NiceValue);
    const int nice = EncoderNiceValueForThisProcess(settings.encoderPriority);
    const QString shellOut = root.filePath(QStringLiteral("shell-out"));
    QDir().mkpath(shellOut);
    QString script;
    for (const QString &song : songPaths) {
        QStringList line{QStringLiteral("nice"), QStringLiteral("-n"), QString::number(nice), quoted(encoderPath),
                         QStringLiteral("--mp3input")};
        for (const QString &argument : settingsArguments)
            line << quoted(argument);
        line << quoted(song) << quoted(shellOut + QLatin1Char('/') + QFileInfo(song).fileName())
             << QStringLiteral("2>/dev/null");
        script += line.join(QLatin1Char(' ')) + QLatin1Char('\n');
    }
    timer.restart();
    if (!QFile::exists(encoderPath) || !run(QStringLiteral("sh"), {QStringLiteral("-c"), script})) {
        std::fprintf(stderr, "the direct encoder loop failed (%s)\n", qPrintable(encoderPath));
        return 1;
    }
    const qint64 shellMs = timer.elapsed();

    QFile loadAverage(QStringLiteral("/proc/loadavg"));
    if (loadAverage.open(QIODevice::ReadOnly))
        std::printf("load average: %s\n", loadAverage.readLine().trimmed().constData());
    std::printf("songs: %d x %d s\n", songs, seconds);
    std::printf("sonivex-cli batch: %8.2f s\n", batchMs / 1000.0);
    std::printf("shell loop:        %8.2f s\n", shellMs / 1000.0);
    std::printf("ratio batch/shell: %8.3f\n", shellMs > 0 ? double(batchMs) / double(shellMs) : 0.0);
    const double walkMs = double(walkNs) / 1e6;
    std::printf("length walks:      %8.2f ms (sources and new files)\n", walkMs);
    std::printf("ratio batch/batch without walks: %8.4f\n",
                batchMs > walkMs ? double(batchMs) / (double(batchMs) - walkMs) : 0.0);
    return 0;
}
