// sonivex-cli batch --replace killed at random moments, many times over. After every kill each
// source is whole or replaced by a whole encoding, and the next command, ending in order, leaves
// no temporary file behind. SONIVEX_KILL_ROUNDS sets the number of rounds (tests/killloop runs
// a long series and prints the figures).
#include "batchcommandfixture.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <csignal>
#include <iostream>

namespace {

// The next command runs at once after each kill, without waiting for the killed command's
// encoder: an encoder never writes on after its program is gone.
// The parameter is the number of files in work at once (--jobs).
class KillLoop : public BatchCommand, public ::testing::WithParamInterface<int>
{
};

TEST_P(KillLoop, KilledAtRandomMomentsLosesNothing)
{
    const QString jobs = QStringLiteral("--jobs=%1").arg(GetParam());
    const int rounds = qEnvironmentVariableIsSet("SONIVEX_KILL_ROUNDS") ? qEnvironmentVariableIntValue("SONIVEX_KILL_ROUNDS")
                                                                        : 8;
    const QStringList names = {"music/one.mp3", "music/two.mp3", "music/three.mp3"};
    auto freshSources = [&] {
        QStringList sources;
        for (int n = 0; n < names.size(); ++n) {
            QFile::remove(path(names[n]));
            sources << song(n, names[n]);
        }
        return sources;
    };

    // An undisturbed run gives the span the kills are spread over.
    QStringList sources = freshSources();
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(batch({"--replace", "--yes", jobs, sources[0], sources[1], sources[2]}).exitCode, 0);
    const qint64 span = qMax<qint64>(timer.elapsed() * 5 / 4, 200);
    QDir(path("home")).removeRecursively(); // the first killed run unpacks the programs again

    int killedRunning = 0, intact = 0, replaced = 0, damaged = 0, leftAfterNextRun = 0;
    for (int round = 0; round < rounds; ++round) {
        sources = freshSources();
        QProcess process;
        start(process, {"--replace", "--yes", jobs, sources[0], sources[1], sources[2]});
        QThread::msleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(span)));
        if (process.state() == QProcess::Running)
            ++killedRunning;
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        const bool reaped = process.waitForFinished(10000);

        for (int n = 0; n < names.size(); ++n) {
            switch (sourceState(sources[n], n)) {
            case SourceState::Intact: ++intact; break;
            case SourceState::Replaced: ++replaced; break;
            case SourceState::Damaged:
                ++damaged;
                ADD_FAILURE() << "round " << round << ": " << sources[n].toStdString() << " is damaged";
                break;
            }
        }
        batch({"--output=" + path("out"), path("nothing-here")});
        const QStringList left = temporaryLeftovers();
        if (!left.isEmpty()) {
            ++leftAfterNextRun;
            QString journals;
            for (const QString &file : left) {
                QFile journal(root.path() + file);
                if (file.endsWith(".journal") && journal.open(QIODevice::ReadOnly))
                    journals += "\n" + file + ":\n" + QString::fromLatin1(journal.readAll());
            }
            ADD_FAILURE() << "round " << round << ": left behind: " << left.join(", ").toStdString()
                          << (reaped ? "" : " (the killed command had not ended after 10 s)") << journals.toStdString();
        }
    }
    std::cout << "kill loop: " << GetParam() << " at once, " << rounds << " rounds, " << killedRunning << " killed while running, span "
              << span << " ms; sources intact " << intact << ", replaced whole " << replaced << ", damaged "
              << damaged << "; rounds with files left after the next run " << leftAfterNextRun << std::endl;
}

INSTANTIATE_TEST_SUITE_P(FilesAtOnce, KillLoop, ::testing::Values(1, 2, 4),
                         [](const ::testing::TestParamInfo<int> &info) { return "jobs" + std::to_string(info.param); });

} // namespace
