#include "cli/infocommand.h"

#include "cli/command.h"
#include "cli/commandline.h"
#include "cli/pathrefusal.h"
#include "encoder/encodersettings.h"
#include "joblist/addfiles.h"
#include "joblist/joblist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


const char *const InfoHelp =
    "usage: sonivex-cli info [-h | --help] [--] PATH...\n"
    "\n"
    "Adds the paths as the job list does and prints one line per file that joins it, in the\n"
    "list's order, with these fields separated by tabs:\n"
    "\n"
    "  path, title, artist, album, size in MB, modification date (dd.mm.yyyy hh:mm:ss),\n"
    "  average bitrate in kbps, bitrate kind (Constant or Variable), channel mode, sample rate\n"
    "  in Hz, copyright mark (x when set), original mark (x when set)\n"
    "\n"
    "A PATH may be an MPEG audio file (.mp1, .mp2, .mp3), a folder (its files and those of its\n"
    "subfolders, in name order) or an M3U, M3U8 or PLS playlist (its entries, in order). Each\n"
    "file is listed once. A file named directly that is not accepted gives its path and the\n"
    "reason, such as \"not an MPEG audio stream\"; files of a folder or playlist that are not\n"
    "accepted are skipped silently, and a folder or playlist that adds no file gives its path\n"
    "and \"nothing added\". What is left out on purpose gives its path and the reason: a playlist\n"
    "entry that names a folder (a playlist adds files only) and a link to a folder inside a\n"
    "folder (not followed). Damaged files are not repaired here. Relative paths are taken from\n"
    "the working folder; tabs and line breaks inside the texts are printed as spaces.\n"
    "\n"
    "Exit status: 0 when every path was accepted, 1 when any was not, 2 for a usage error.\n";

namespace {

// A field must not break the line format: control characters become spaces.
QString fieldText(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return text;
}

QString line(const QStringList &fields)
{
    QStringList cleaned;
    cleaned.reserve(fields.size());
    for (const QString &field : fields)
        cleaned.append(fieldText(field));
    return cleaned.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

// Prints each added file's columns as it joins the list, and each refused path's reason.
class Printer : public AddListener
{
public:
    void entryAdded(const FileEntry &entry, bool) override
    {
        // The row text: check-box column, id, then the columns from the path on.
        QStringList columns = entry.rowText.split(QLatin1Char('\n'));
        columns.removeLast();
        WriteText(stdout, line(columns.mid(2)));
    }

    void pathDone(const PathReport &report) override
    {
        for (const LeftOut &item : report.leftOut)
            WriteText(stdout, line({item.path, LeftOutReasonText(item.reason)}));
        const QString reason = PathRefusalReason(report);
        if (reason.isEmpty())
            return;
        WriteText(stdout, line({report.path, reason}));
        anyRefused = true;
    }

    bool anyRefused = false;
};

} // namespace

int RunInfoCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    if (const std::optional<int> exit = ParseCommandLine(parser, QStringLiteral("info"), InfoHelp, arguments))
        return *exit;
    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty())
        return UsageError(QStringLiteral("info"), QStringLiteral("no file, folder or playlist given"));

    const EncoderSettings defaults = DefaultEncoderSettings(QString());
    JobList list;
    Printer printer;
    AddContext context(list);
    context.options.recurseFolders = defaults.recurseFolders != 0;
    context.options.repairInvalid = false;
    context.listener = &printer;
    // One run over all paths, so that files named one by one are examined on every core too.
    QStringList absolutePaths;
    for (const QString &argument : paths)
        absolutePaths.append(QDir::cleanPath(QFileInfo(argument).absoluteFilePath()));
    AddPaths(context, absolutePaths);
    std::fflush(stdout);
    return printer.anyRefused ? 1 : 0;
}
