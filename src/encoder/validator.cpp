#include "encoder/validator.h"

#include "encoder/runlimit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>

namespace {

// How often a silent validator's clock and the stop flag are looked at.
constexpr int LookSpacingMs = 100;

} // namespace

RepairRun RepairWithValidator(const QString &validatorPath, const QString &filePath, qint64 limitMs,
                              const std::atomic<bool> *stop)
{
    if (validatorPath.isEmpty())
        return RepairRun::NotStarted;
    const QFileInfo file(filePath);
    if (limitMs < 0)
        limitMs = RunLimit().msFor(file.size());
    QProcess validator;
    validator.setProgram(validatorPath);
    // The file goes as one argument, made absolute so that no name can pass for an option and the
    // working folder does not matter.
    validator.setArguments({file.absoluteFilePath(), QStringLiteral("-f"), QStringLiteral("-nb"), QStringLiteral("-t")});
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.setStandardInputFile(QProcess::nullDevice());
    if (QCoreApplication::instance())
        validator.setWorkingDirectory(QCoreApplication::applicationDirPath());
    // Like the encoder, the validator dies with the program instead of working on unseen.
    validator.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    QElapsedTimer clock;
    clock.start();
    validator.start(QIODevice::ReadOnly);
    if (!validator.waitForStarted(-1))
        return RepairRun::NotStarted;
    RepairRun outcome = RepairRun::Ended;
    // Drain the output so the validator never stalls on a full pipe.
    for (;;) {
        while (validator.canReadLine())
            validator.readLine();
        if (validator.state() == QProcess::NotRunning)
            break;
        if (stop && stop->load()) {
            outcome = RepairRun::Stopped;
            break;
        }
        const qint64 left = limitMs - clock.elapsed();
        if (left <= 0) {
            outcome = RepairRun::TimedOut;
            break;
        }
        validator.waitForReadyRead(int(std::min<qint64>(left, LookSpacingMs)));
        validator.readAll();
    }
    if (outcome != RepairRun::Ended)
        validator.kill();
    validator.readAll();
    validator.waitForFinished(-1);
    return outcome;
}
