#include "encoder/validator.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>

void RepairWithValidator(const QString &validatorPath, const QString &filePath)
{
    QProcess validator;
    validator.setProgram(validatorPath);
    // The file goes as one argument, made absolute so that no name can pass for an option and the
    // working folder does not matter.
    validator.setArguments({QFileInfo(filePath).absoluteFilePath(), QStringLiteral("-f"), QStringLiteral("-nb"),
                            QStringLiteral("-t")});
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.setStandardInputFile(QProcess::nullDevice());
    if (QCoreApplication::instance())
        validator.setWorkingDirectory(QCoreApplication::applicationDirPath());
    // Like the encoder, the validator dies with the program instead of working on unseen.
    validator.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    validator.start(QIODevice::ReadOnly);
    if (!validator.waitForStarted(-1))
        return;
    // Drain the output so the validator never stalls on a full pipe.
    for (;;) {
        while (validator.canReadLine())
            validator.readLine();
        if (validator.state() == QProcess::NotRunning)
            break;
        validator.waitForReadyRead(100);
    }
    validator.readAll();
    validator.waitForFinished(-1);
}
