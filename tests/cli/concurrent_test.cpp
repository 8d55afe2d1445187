// Several sonivex-cli commands at once on different files: started together on a fresh data
// folder (each unpacks the stored programs), and a collection split into shards run by GNU
// parallel, which must come to what one batch of the whole collection does.
#include "batchcommandfixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <memory>
#include <vector>

namespace {

class Concurrent : public BatchCommand
{
protected:
    // Relative path and bytes of every file below `folder`.
    QMap<QString, QByteArray> filesBelow(const QString &folder) const
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            files[file.mid(folder.size())] = readFile(file);
        }
        return files;
    }

    // The summary object that ends a --json batch's output.
    static QJsonObject summaryOf(const QByteArray &output)
    {
        const QList<QByteArray> lines = output.trimmed().split('\n');
        return QJsonDocument::fromJson(lines.last()).object();
    }
};

TEST_F(Concurrent, SixCommandsStartedTogetherOnAFreshDataFolder)
{
    constexpr int Commands = 6;
    QStringList sources;
    for (int n = 0; n < Commands; ++n)
        sources << song(n % 3, QStringLiteral("music/%1.mp3").arg(n));
    // Each round starts from a data folder that does not exist yet, so every command finds the
    // stored programs missing and unpacks them while the others do.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const QString home = path(QStringLiteral("round%1").arg(round));
        extraEnvironment["HOME"] = home;
        extraEnvironment["XDG_DATA_HOME"] = home + "/data";
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int n = 0; n < Commands; ++n) {
            processes.push_back(std::make_unique<QProcess>());
            start(*processes.back(), {"-o", home + QStringLiteral("/out%1").arg(n), sources[n]});
        }
        for (int n = 0; n < Commands; ++n) {
            QProcess &process = *processes[size_t(n)];
            ASSERT_TRUE(process.waitForFinished(300000));
            const QString err = QString::fromUtf8(process.readAllStandardError());
            EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
            EXPECT_FALSE(err.contains("couldn't be loaded")) << err.toStdString();
            EXPECT_GT(QFileInfo(home + QStringLiteral("/out%1/%2.mp3").arg(n).arg(n)).size(), 10000);
        }
        // The programs are there once, whole, with no half-written copy beside them.
        InfoTable info;
        ASSERT_TRUE(LoadInfoTable(info));
        const QString data = perUserDataFolder(home + "/data/", info);
        const QStringList programs = QDir(data).entryList({"*.exe*"}, QDir::Files | QDir::Hidden);
        EXPECT_EQ(programs, (QStringList{"Encoder.exe", "Validator.exe"}));
    }
    EXPECT_EQ(temporaryLeftovers(), QStringList());
}

TEST_F(Concurrent, ShardsThroughGnuParallelMatchOneBatch)
{
    if (QStandardPaths::findExecutable("parallel").isEmpty())
        GTEST_SKIP() << "GNU parallel is needed (Debian package parallel)";
    // Five named files, two of which are not MPEG audio: after sorting, each of the two shards
    // gets one of those, so each shard fails and the statuses add up to two.
    song(0, "music/1-one.mp3");
    ASSERT_TRUE(testsupport::writeFile(path("music/2-junk.mp3"), QByteArray(6000, 'x')));
    ASSERT_TRUE(testsupport::writeFile(path("music/sub/3-more junk.mp3"), QByteArray(6000, 'y')));
    song(1, "music/sub/4-two.mp3");
    song(2, "music/sub/5-three\tin tabs.mp3");

    // The README's example, with this test's folders.
    const QString script = QStringLiteral(R"(
set -u
cli=$1
cd "$2"
find "$PWD/music" -name '*.mp3' -print0 | sort -z > all.list
split -d -n r/2 -t '\0' all.list shard.
parallel --sshlogin : --workdir . --joblog jobs.log \
  "$cli batch --json --null --files-from={} --base=$PWD/music -o $PWD/sharded > {}.json" ::: shard.??
echo "parallel $?"
"$cli" batch --json --null --files-from=all.list --base="$PWD/music" -o "$PWD/single" > single.json
echo "single $?"
)");
    QProcess shell;
    QProcessEnvironment env = environment();
    env.insert("PARALLEL", "--will-cite");
    shell.setProcessEnvironment(env);
    shell.start("bash", {"-c", script, "bash", testsupport::binaryPath("sonivex-cli"), root.path()});
    ASSERT_TRUE(shell.waitForFinished(600000));
    const QString statuses = QString::fromUtf8(shell.readAllStandardOutput());
    const QString err = QString::fromUtf8(shell.readAllStandardError());
    EXPECT_EQ(statuses, "parallel 2\nsingle 1\n") << err.toStdString();

    // The joblog holds each shard's own status: 1, as one batch of its files gives.
    const QList<QByteArray> jobs = readFile(path("jobs.log")).trimmed().split('\n');
    ASSERT_EQ(jobs.size(), 3) << jobs.join('\n').toStdString();
    for (const QByteArray &job : jobs.mid(1))
        EXPECT_EQ(job.split('\t').value(6), "1") << job.toStdString();

    // The same new files, byte for byte (one shard alone holds no file of the top folder: the
    // base keeps its subfolder), and the shards' counts add up to the single batch's.
    const QMap<QString, QByteArray> sharded = filesBelow(path("sharded"));
    EXPECT_EQ(sharded.keys(), (QStringList{"/1-one.mp3", "/sub/4-two.mp3", "/sub/5-three\tin tabs.mp3"}));
    EXPECT_TRUE(sharded == filesBelow(path("single")));
    const QJsonObject single = summaryOf(readFile(path("single.json")));
    int done = 0;
    int leftOut = 0;
    for (const char *shard : {"shard.00.json", "shard.01.json"}) {
        const QJsonObject summary = summaryOf(readFile(path(shard)));
        done += summary["done"].toInt();
        leftOut += summary["left_out"].toInt();
    }
    EXPECT_EQ(single["done"].toInt(), 3);
    EXPECT_EQ(single["left_out"].toInt(), 2);
    EXPECT_EQ(done, single["done"].toInt());
    EXPECT_EQ(leftOut, single["left_out"].toInt());
}

} // namespace
