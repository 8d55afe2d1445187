/*
 * Gets the encoder and validator ready at start-up, either by writing the stored copies into the
 * data folder or by finding the system's programs on a PATH-like list. SettleTools picks the
 * branch by ToolSource, stops at the first program that fails, and on success leaves the usable
 * paths in DataPaths. A failure carries an optional detail that reason() builds from the program's
 * name and the system's error text.
 */
#include "shell/tools.h"

#include "shell/datafolder.h"
#include "shell/payload.h"
#include "platform/systemerror.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString reason(const QString &name, int error)
{
    return name + QStringLiteral(": ") + platform::systemErrorText(error);
}

} // namespace

QString FindSystemProgram(const QString &name, const QString &searchPath, int *error)
{
    const QString path = searchPath.isEmpty() ? QStringLiteral("/usr/local/bin:/usr/bin:/bin") : searchPath;
    // Stays ENOENT unless some entry held a matching regular file that could not be run; a later
    // runnable match still wins over that.
    int found = ENOENT;
    for (const QString &folder : path.split(QLatin1Char(':'))) {
        if (!folder.startsWith(QLatin1Char('/')))
            continue;
        const QString candidate = folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
        const QByteArray native = QFile::encodeName(candidate);
        struct stat st {};
        // Missing entries and non-regular files such as a folder named "lame" are passed over.
        if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (::access(native.constData(), X_OK) == 0)
            return candidate;
        found = EACCES;
    }
    if (error)
        *error = found;
    return QString();
}

ToolsOutcome SettleTools(ToolSource source, const PayloadData &encoder, const PayloadData &validator,
                         const QString &searchPath, DataPaths &paths)
{
    if (source == ToolSource::Carried) {
        // The file system's reason (a full or read-only data folder) is named; damaged stored data
        // is this build's fault and has none.
        const auto failure = [](const QString &path, int error) {
            // EBADMSG from EnsurePayload is taken as damaged stored data and, like error 0, yields
            // no detail.
            return error != 0 && error != EBADMSG ? reason(QFileInfo(path).fileName(), error) : QString();
        };
        int error = 0;
        if (!EnsurePayload({paths.encoderPath, encoder}, &error))
            return {ToolsOutcome::Encoder, failure(paths.encoderPath, error)};
        if (!EnsurePayload({paths.validatorPath, validator}, &error))
            return {ToolsOutcome::Validator, failure(paths.validatorPath, error)};
        return {};
    }

    int error = 0;
    const QString systemEncoder = FindSystemProgram(SystemEncoderName, searchPath, &error);
    if (systemEncoder.isEmpty())
        return {ToolsOutcome::Encoder, reason(SystemEncoderName, error)};
    const QString systemValidator = FindSystemProgram(SystemValidatorName, searchPath, &error);
    if (systemValidator.isEmpty())
        return {ToolsOutcome::Validator, reason(SystemValidatorName, error)};
    // Only the program's own names are removed; a folder in their place is left alone.
    for (const QString &leftover : {paths.encoderPath, paths.validatorPath}) {
        if (!leftover.isEmpty())
            QFile::remove(leftover);
    }
    paths.encoderPath = systemEncoder;
    paths.validatorPath = systemValidator;
    return {};
}
