/*
 * Dispatches sonivex-cli's first argument. It handles the overall help, --version and "help
 * COMMAND" itself. Any other first word is looked up in the commands table, and the rest of the
 * arguments go to that command's run function. Unknown words give a usage error, worded as an
 * unknown option when they start with '-'. WriteText, used by the commands, writes text as UTF-8
 * bytes to the stream it is given.
 */
#include "cli/batchcommand.h"
#include "cli/command.h"
#include "cli/commandline.h"
#include "cli/infocommand.h"
#include "cli/presetscommand.h"
#include "platform/texttable.h"
#include "shell/programname.h"

#include <QCoreApplication>

#include <array>

namespace {

// The order here is the order of the command list in the overall help.
const std::array commands = {
    CliCommand{"info", "show the stream summary and tags of MPEG audio files", RunInfoCommand, InfoHelp},
    CliCommand{"presets", "list the stored presets with the encoder arguments each one gives", RunPresetsCommand, PresetsHelp},
    CliCommand{"batch", "re-encode files, folders and playlists with a preset", RunBatchCommand, BatchHelp},
};

const CliCommand *findCommand(const QString &name)
{
    for (const CliCommand &command : commands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

QString overallHelp()
{
    QString text = QStringLiteral("usage: sonivex-cli COMMAND [ARGUMENTS...]\n"
                                  "       sonivex-cli help [COMMAND] | -h | --help | --version\n\nCommands:\n");
    // A field width of -8 pads each name on the right to 8 characters, so the summaries line up.
    for (const CliCommand &command : commands)
        text += QStringLiteral("  %1  %2\n").arg(QString::fromLatin1(command.name), -8).arg(QString::fromLatin1(command.summary));
    text += QStringLiteral("\nRun \"sonivex-cli COMMAND --help\" or \"sonivex-cli help COMMAND\" for the arguments of a\n"
                           "command; \"sonivex-cli --version\" prints the program's name and version.\n"
                           "\nExit status: 0 success, 1 the work found a problem, 2 a usage error, 128 plus the\n"
                           "signal's number when a batch was interrupted (130 for Ctrl+C).\n");
    return text;
}

int printVersion()
{
    InfoTable info;
    // A table that cannot be loaded gives status 1, not a usage error.
    if (!LoadInfoTable(info)) {
        WriteText(stderr, QStringLiteral("sonivex-cli: the program's information table cannot be loaded\n"));
        return 1;
    }
    WriteText(stdout, VersionLine(QStringLiteral("sonivex-cli"), info) + QLatin1Char('\n'));
    return 0;
}

} // namespace

void WriteText(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // The bytes are written as they are, with no conversion to the locale's encoding.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    // The first argument is the program itself.
    arguments.removeFirst();
    if (arguments.isEmpty())
        return UsageError(QString(), QStringLiteral("no command given"));
    const QString name = arguments.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        WriteText(stdout, overallHelp());
        return 0;
    }
    if (name == QLatin1String("--version"))
        return printVersion();
    if (name == QLatin1String("help")) {
        if (arguments.isEmpty()) {
            WriteText(stdout, overallHelp());
            return 0;
        }
        const CliCommand *command = findCommand(arguments.first());
        // "help" takes exactly one known command name; having more than one argument is checked
        // first.
        if (arguments.size() > 1 || !command)
            return UsageError(QString(), arguments.size() > 1 ? QStringLiteral("help takes one command")
                                                              : QStringLiteral("unknown command \"%1\"").arg(arguments.first()));
        WriteText(stdout, QString::fromLatin1(command->help));
        return 0;
    }
    // The command gets only the arguments that follow its name.
    if (const CliCommand *command = findCommand(name))
        return command->run(arguments);
    if (name.startsWith(QLatin1Char('-')))
        return UsageError(QString(), QStringLiteral("unknown option \"%1\"").arg(name));
    return UsageError(QString(), QStringLiteral("unknown command \"%1\"").arg(name));
}
