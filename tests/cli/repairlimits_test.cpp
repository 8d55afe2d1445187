// sonivex-cli batch and the repair of damaged files while they are added: a request to end the
// command ends the validator at work and leaves no repair copy behind.
#include "batchcommandfixture.h"

#include <csignal>
#include <unistd.h>

namespace {

constexpr int LongWaitMs = 120000;

class RepairLimits : public BatchCommand
{
protected:
    // The command's validator (its own, or the system's), once there is one; 0 when none came
    // (or it ended at once).
    static pid_t validatorOf(const QProcess &process)
    {
        for (int attempt = 0; attempt < 6000 && process.state() == QProcess::Running; ++attempt) {
            for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
                const QByteArray stat = readFile("/proc/" + entry + "/stat");
                const qsizetype close = stat.lastIndexOf(')');
                if (close < 0 || !(stat.contains("(Validator.exe)") || stat.contains("(mp3val)")))
                    continue;
                const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
                if (fields.value(1).toLongLong() == process.processId())
                    return pid_t(entry.toLongLong());
            }
            QThread::msleep(2);
        }
        return 0;
    }

    QStringList filesBelow(const QString &folder) const
    {
        QStringList found;
        QDirIterator it(path(folder), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }

    // The audio of song `n` without its leading ID3v2 tag.
    static QByteArray songFrames(int n)
    {
        const QByteArray bytes = readFile(songs->filePath(QStringLiteral("song%1.mp3").arg(n)));
        if (!bytes.startsWith("ID3") || bytes.size() < 10)
            return bytes;
        const auto b = [&](int i) { return qint64(quint8(bytes[i])); };
        return bytes.mid(10 + ((b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9)));
    }
};

TEST_F(RepairLimits, ARequestToEndWhileAddingEndsTheValidatorAndRemovesItsCopy)
{
    extraEnvironment.insert("XDG_CACHE_HOME", path("cache"));
    // A few frames, more junk than the scan crosses, then a long stream: the validator can mend
    // it, and takes a moment over it.
    const QByteArray frames = songFrames(0);
    QByteArray damaged = frames.left(2000) + QByteArray(100000, '\0');
    for (int i = 0; i < 200; ++i)
        damaged += frames;
    const QString source = path("music/damaged.mp3");
    ASSERT_TRUE(testsupport::writeFile(source, damaged));

    QProcess process;
    start(process, {"--output=" + path("out"), source});
    const pid_t validator = validatorOf(process);
    if (validator <= 0) {
        process.waitForFinished(LongWaitMs);
        GTEST_SKIP() << "the validator ended before the test could hold it";
    }
    // Held while the request comes, as a validator that hangs would be.
    ::kill(validator, SIGSTOP);
    EXPECT_FALSE(filesBelow("cache").isEmpty()) << "the repair copy should be there";
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(LongWaitMs));
    ::kill(validator, SIGCONT);

    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 128 + SIGTERM);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(err.contains("interrupted while adding files")) << err.toStdString();
    // Ended and reaped by the command, not left to run on.
    EXPECT_NE(::kill(validator, 0), 0);
    EXPECT_EQ(filesBelow("cache"), QStringList());
    EXPECT_EQ(readFile(source), damaged);
    EXPECT_EQ(temporaryLeftovers(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(path("out/damaged.mp3")));
}

} // namespace
