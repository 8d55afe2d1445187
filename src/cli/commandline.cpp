/*
 * Holds the parsing conventions shared by the sonivex-cli commands: usage errors with exit status
 * 2, a parse step that also answers -h/--help, and expansion of a leading tilde in folder
 * arguments.
 */
#include "cli/commandline.h"

#include "cli/command.h"
#include "platform/terminaltext.h"

#include <QDir>

int UsageError(const QString &command, const QString &message)
{
    // An empty command leaves only the program name as the prefix, and the message passes through
    // terminalText.
    const QString prefix = command.isEmpty() ? QStringLiteral("sonivex-cli: ")
                                             : QStringLiteral("sonivex-cli %1: ").arg(command);
    WriteText(stderr, prefix + platform::terminalText(message) + QStringLiteral("\nTry 'sonivex-cli --help'.\n"));
    return 2;
}

QCommandLineOption HelpOption()
{
    return QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
}

namespace {

// The parser's error in the form of this program's messages, naming an unknown option as it
// would be typed.
QString parseErrorText(const QCommandLineParser &parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString &name = unknown.first();
        // One-letter names get one dash and others two, so "q" reads as -q and "quiet" as --quiet.
        return QStringLiteral("unknown option \"%1%2\"").arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
    }
    // Qt's wording is kept, minus its final period and with a lower-case first letter, so it
    // follows the prefix that UsageError adds.
    QString text = parser.errorText();
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

} // namespace

std::optional<int> ParseCommandLine(QCommandLineParser &parser, const QString &command, const char *help,
                                    const QStringList &arguments)
{
    const QCommandLineOption helpOption = HelpOption();
    parser.addOption(helpOption);
    // The program name goes first because parse takes the first element as that name. Help is
    // checked only after a successful parse, so an unknown option beside --help is still a usage
    // error.
    if (!parser.parse(QStringList{QStringLiteral("sonivex-cli")} + arguments))
        return UsageError(command, parseErrorText(parser));
    if (parser.isSet(helpOption)) {
        WriteText(stdout, QString::fromLatin1(help));
        return 0;
    }
    return std::nullopt;
}

QString ExpandHomeFolder(const QString &path, QString &error)
{
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    // A lone "~" yields the home folder, and "~/music" yields the home folder plus "/music".
    // "~name/x" sets error naming "~name" and returns empty.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    error = QStringLiteral("\"%1\": only a leading \"~/\" is taken as the home folder; write the folder in full")
                .arg(path.section(QLatin1Char('/'), 0, 0));
    return {};
}
