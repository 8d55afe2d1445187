#include "cli/batchcommand.h"
#include "cli/command.h"
#include "cli/infocommand.h"
#include "cli/presetscommand.h"

#include <QCoreApplication>

#include <array>

namespace {

const std::array commands = {
    CliCommand{"info", "show the stream summary and tags of MPEG audio files", RunInfoCommand},
    CliCommand{"presets", "list the stored presets with the encoder arguments each one gives", RunPresetsCommand},
    CliCommand{"batch", "re-encode files, folders and playlists with a preset", RunBatchCommand},
};

QString overallHelp()
{
    QString text = QStringLiteral("usage: sonivex-cli COMMAND [ARGUMENTS...]\n\nCommands:\n");
    for (const CliCommand &command : commands)
        text += QStringLiteral("  %1  %2\n").arg(QString::fromLatin1(command.name), -8).arg(QString::fromLatin1(command.summary));
    text += QStringLiteral("\nRun \"sonivex-cli COMMAND --help\" for the arguments of a command.\n");
    return text;
}

} // namespace

void WriteText(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    if (arguments.isEmpty()) {
        WriteText(stderr, overallHelp());
        return 2;
    }
    const QString name = arguments.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        WriteText(stdout, overallHelp());
        return 0;
    }
    for (const CliCommand &command : commands) {
        if (name == QLatin1String(command.name))
            return command.run(arguments);
    }
    WriteText(stderr, QStringLiteral("sonivex-cli: unknown command \"%1\"\n\n").arg(name) + overallHelp());
    return 2;
}
