// Adding a folder of generated MPEG audio files to the job list, side by side with mediainfo
// reading the same folder; then, when a folder of songs is named (bench/songcache makes one),
// adding that folder on one thread and on every usable core, three rounds, with the load average.
// Usage: bench_addfolder [FILES [SONG_FOLDER]] (default 2000 files, no song folder).
//
// Both runs find the files in the page cache (they were just written), so the figures compare
// the work done per file, not the disk.
#include "joblist/addfiles.h"
#include "joblist/examinepool.h"
#include "joblist/joblist.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An ID3v2.3 tag with title, artist and album frames.
QByteArray id3v2(int number)
{
    QByteArray frames;
    const QByteArray texts[][2] = {{"TIT2", "Track " + QByteArray::number(number)},
                                   {"TPE1", "Benchmark Artist"},
                                   {"TALB", "Generated Album"}};
    for (const auto &[id, text] : texts) {
        const QByteArray content = '\0' + text;
        frames += id;
        for (int shift : {24, 16, 8, 0})
            frames += char((content.size() >> shift) & 0xFF);
        frames += QByteArray(2, '\0') + content;
    }
    frames += QByteArray(512, '\0'); // padding, as taggers leave it
    QByteArray tag("ID3\x03\x00\x00", 6);
    for (int shift : {21, 14, 7, 0})
        tag += char((frames.size() >> shift) & 0x7F);
    return tag + frames;
}

// About eight seconds of 128 kbps MPEG-1 Layer III frames (417 and 418 bytes) with tags.
QByteArray songBytes(int number)
{
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x64);
    QByteArray padded = frame + '\0';
    padded[2] = char(0x92);
    QByteArray stream;
    for (int i = 0; i < 306; ++i)
        stream += (i % 3 == 2) ? padded : frame;
    QByteArray v1("TAG", 3);
    v1 += QByteArray("Track ").append(QByteArray::number(number)).leftJustified(30, '\0', true);
    v1 += QByteArray("Benchmark Artist").leftJustified(30, '\0', true);
    v1 += QByteArray("Generated Album").leftJustified(30, '\0', true);
    v1 = v1.leftJustified(128, '\0', true);
    return id3v2(number) + stream + v1;
}

double seconds(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e9; }

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

// Adds the folder to a new list with `threads` threads; returns the seconds taken.
double addFolderTimed(const QString &folder, int threads, int &added)
{
    JobList list;
    AddContext context(list);
    context.options.repairInvalid = false;
    context.options.threads = threads;
    QElapsedTimer timer;
    timer.start();
    added = AddPaths(context, {folder});
    return seconds(timer);
}

// Reads the first two thirds of every file of `folder` in 256 KB reads on `threads` threads and
// does nothing with the bytes: about what the stream walk's rules make it read of a
// variable-bitrate song (two thirds of the stream behind its first frames), so the time is the
// least any walk by those rules can take. Returns the seconds taken.
double readTwoThirdsTimed(const QString &folder, int threads)
{
    const QStringList names = QDir(folder).entryList(QDir::Files);
    std::atomic<qsizetype> next{0};
    QElapsedTimer timer;
    timer.start();
    auto reader = [&] {
        std::vector<char> buffer(size_t(1) << 18);
        for (qsizetype i = next++; i < names.size(); i = next++) {
            const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + names[i]);
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            struct stat st {};
            if (::fstat(fd, &st) == 0) {
                const off_t end = st.st_size * 2 / 3;
                for (off_t offset = 0; offset < end;) {
                    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), offset);
                    if (got <= 0)
                        break;
                    offset += got;
                }
            }
            ::close(fd);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(reader);
    reader();
    for (std::thread &thread : pool)
        thread.join();
    return seconds(timer);
}

void compareThreads(const QString &songFolder)
{
    const int cores = UsableCores();
    std::printf("songs: %s, adding on 1 thread and on %d (every usable core); reading alone: the first two thirds "
                "of each file on %d threads, the least the walk's rules allow\n",
                qPrintable(songFolder), cores, cores);
    for (int round = 1; round <= 3; ++round) {
        int one = 0, all = 0;
        const double single = addFolderTimed(songFolder, 1, one);
        const double parallel = addFolderTimed(songFolder, 0, all);
        const double reading = readTwoThirdsTimed(songFolder, cores);
        std::printf("round %d: 1 thread %6.3f s  %d threads %6.3f s  (%d and %d added)  ratio %.2f  | reading alone "
                    "%6.3f s, adding/reading %.2f  load %s\n",
                    round, single, cores, parallel, one, all, parallel / single, reading, parallel / reading,
                    loadAverage().constData());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int fileCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    const QString folder = dir.path() + QStringLiteral("/music/");
    qint64 bytes = 0;
    for (int i = 0; i < fileCount; ++i) {
        const QString sub = folder + QStringLiteral("disc %1/").arg(i / 100);
        QDir().mkpath(sub);
        QFile file(sub + QStringLiteral("track %1.mp3").arg(i, 5, 10, QLatin1Char('0')));
        const QByteArray song = songBytes(i);
        if (!file.open(QIODevice::WriteOnly) || file.write(song) != song.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        bytes += song.size();
    }
    std::printf("folder: %d files in %d subfolders, %.1f MB\n", fileCount, (fileCount + 99) / 100,
                double(bytes) / 1048576.0);

    JobList list;
    AddContext context(list);
    context.options.repairInvalid = false;
    QElapsedTimer timer;
    timer.start();
    const int added = AddPaths(context, {folder});
    const double ours = seconds(timer);
    std::printf("sonivex AddPaths:  %6.3f s  %9.0f files/s  (%d added)\n", ours, added / ours, added);
    if (added != fileCount)
        std::printf("warning: %d of %d files were added\n", added, fileCount);

    const QString songFolder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString mediainfo = QStandardPaths::findExecutable(QStringLiteral("mediainfo"));
    if (mediainfo.isEmpty()) {
        std::printf("mediainfo: not found, no comparison\n");
        if (!songFolder.isEmpty())
            compareThreads(songFolder);
        return 0;
    }
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    timer.restart();
    process.start(mediainfo, {folder});
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
        std::printf("mediainfo: did not run\n");
        return 1;
    }
    const double theirs = seconds(timer);
    std::printf("mediainfo folder:  %6.3f s  %9.0f files/s\n", theirs, fileCount / theirs);
    std::printf("ratio (sonivex files/s / mediainfo files/s): %.2f\n", theirs / ours);
    if (!songFolder.isEmpty())
        compareThreads(songFolder);
    return 0;
}
