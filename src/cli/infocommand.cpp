/*
 * Runs the info command. It parses the options and gathers the paths from the arguments and any
 * --files-from list. It adds them to a fresh job list through AddPaths, with a Printer as the
 * listener. The Printer prints each file as it joins the list and each left-out or refused path
 * once that path is done, as tab-separated text or as JSON Lines, and keeps counts for the closing
 * JSON summary. Names from a list that are not valid UTF-8 cannot be added, so they are reported
 * at their recorded places between runs of readable paths. The exit status rests only on the
 * Printer's refused count.
 */
#include "cli/infocommand.h"

#include "cli/command.h"
#include "cli/commandline.h"
#include "cli/jsonlines.h"
#include "cli/pathlist.h"
#include "cli/pathrefusal.h"
#include "encoder/encodersettings.h"
#include "joblist/addfiles.h"
#include "joblist/joblist.h"
#include "platform/terminaltext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>


// Printed by --help and by "help info"; the JSON fields and reason keys it names are the ones the
// Printer below writes.
const char *const InfoHelp =
    "usage: sonivex-cli info [--json] [--files-from=FILE [--null]] [--] PATH...\n"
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
    "entry that names a folder (a playlist adds files only) or is a web address, a link to a\n"
    "folder inside a folder (not followed), a folder this program made for its new files (it\n"
    "carries the output mark; with the number of its audio files) and a path longer than the\n"
    "system can open. Damaged files are not repaired here. Relative paths are taken from the\n"
    "working folder; control characters inside the texts (tabs and line breaks included) are\n"
    "printed as spaces, so a name that holds them needs --json to be read back exactly, and a\n"
    "byte of a name that is not valid UTF-8 is printed as \\xNN.\n"
    "\n"
    "  --json               print one JSON object per line instead (JSON Lines): for each file\n"
    "                       {\"type\":\"file\", \"path\", \"title\", \"artist\", \"album\", \"size\" (bytes),\n"
    "                       \"modified\" (ISO 8601 with offset), \"bitrate\" (kbps), \"bitrate_kind\",\n"
    "                       \"channel_mode\", \"sample_rate\" (Hz), \"copyright\", \"original\"}, for a\n"
    "                       path left out {\"type\":\"refused\" or \"left_out\", \"path\", \"reason\" (a\n"
    "                       stable key), \"reason_text\"} (an output folder, reason \"output_folder\",\n"
    "                       also gets \"files\", which count as left out), then {\"type\":\"summary\",\n"
    "                       \"listed\", \"refused\", \"left_out\"}. A name that is not valid UTF-8\n"
    "                       also gets \"path_base64\" with its exact bytes.\n"
    "  --files-from=FILE    read more paths from FILE (\"-\": standard input), one a line\n"
    "  --null               with --files-from: the paths are each ended by a NUL byte (find -print0)\n"
    "  -h, --help           print this help\n"
    "\n"
    "Exit status: 0 when every path was accepted, 1 when any was not, 2 for a usage error or a\n"
    "--files-from FILE that cannot be read.\n";

namespace {

QString line(const QStringList &fields)
{
    // Each field goes through platform::terminalText on its own, before the tabs and the final
    // line feed are added, so the separators added here are never rewritten.
    QStringList cleaned;
    cleaned.reserve(fields.size());
    for (const QString &field : fields)
        cleaned.append(platform::terminalText(field));
    return cleaned.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

// The columns of a list row from the path on: path, title, artist, album, MB, date, kbps, bitrate
// kind, channel mode, Hz, copyright mark, original mark.
QStringList rowColumns(const FileEntry &entry)
{
    // The row text: check-box column, id, then the columns from the path on.
    QStringList columns = entry.rowText.split(QLatin1Char('\n'));
    // The last piece of the split is dropped and mid(2) skips the check-box column and the id.
    // Index 0 is then the path, 6 the kbps, 7 the bitrate kind, 8 the channel mode, 9 the Hz, and
    // 10 and 11 the two marks, as fileObject reads them.
    columns.removeLast();
    return columns.mid(2);
}

QJsonObject fileObject(const FileEntry &entry)
{
    // Text fields, size and date come straight from the entry; the stream values are parsed back
    // from the row's columns. QStringList::value gives an empty string for a missing index, so a
    // short row yields 0 and false rather than failing.
    const QStringList columns = rowColumns(entry);
    QJsonObject object{{QStringLiteral("type"), QStringLiteral("file")}};
    PutPath(object, QStringLiteral("path"), entry.path);
    object.insert(QStringLiteral("title"), entry.title);
    object.insert(QStringLiteral("artist"), entry.artist);
    object.insert(QStringLiteral("album"), entry.album);
    object.insert(QStringLiteral("size"), qint64(entry.size));
    object.insert(QStringLiteral("modified"), IsoDateWithOffset(entry.modified));
    // A kbps column of "192" gives 192; text that is not a number gives 0.
    object.insert(QStringLiteral("bitrate"), columns.value(6).toInt());
    // Display texts become keys, so "Joint Stereo" gives "joint_stereo".
    object.insert(QStringLiteral("bitrate_kind"), TextKey(columns.value(7)));
    object.insert(QStringLiteral("channel_mode"), TextKey(columns.value(8)));
    object.insert(QStringLiteral("sample_rate"), columns.value(9).toInt());
    // A mark is true when its column holds any text (the "x" of the text row) and false when it is
    // empty.
    object.insert(QStringLiteral("copyright"), !columns.value(10).isEmpty());
    object.insert(QStringLiteral("original"), !columns.value(11).isEmpty());
    return object;
}

QJsonObject refusalObject(const char *type, const QJsonObject &path, const QString &key, const QString &reason)
{
    // Starts from the path object, so "path", and "path_base64" when PutPath or PutNativePath
    // added it, carry over unchanged; the type and reason fields are then added.
    QJsonObject object = path;
    object.insert(QStringLiteral("type"), QString::fromLatin1(type));
    object.insert(QStringLiteral("reason"), key);
    object.insert(QStringLiteral("reason_text"), reason);
    return object;
}

QJsonObject pathObject(const QString &path)
{
    QJsonObject object;
    PutPath(object, QStringLiteral("path"), path);
    return object;
}

// Prints each added file's columns as it joins the list, and each refused path's reason.
class Printer : public AddListener
{
public:
    explicit Printer(bool json) : json(json) {}

    // Every reported entry counts as listed; the second argument is not used here.
    void entryAdded(const FileEntry &entry, bool) override
    {
        ++listed;
        if (json)
            writeJson(fileObject(entry));
        else
            WriteText(stdout, line(rowColumns(entry)));
    }

    void pathDone(const PathReport &report) override
    {
        // Items left out on purpose are printed before the path's own refusal, if it has one.
        for (const LeftOut &item : report.leftOut) {
            // An output folder counts with the files it holds: they are what was left out.
            const bool outputFolder = item.reason == LeftOutReason::OutputFolder;
            // An output folder holding 5 audio files adds 5; a web address or a linked folder adds
            // 1.
            leftOut += outputFolder ? item.files : 1;
            if (json) {
                QJsonObject object = refusalObject("left_out", pathObject(item.path), LeftOutReasonKey(item.reason),
                                                   LeftOutReasonText(item.reason));
                if (outputFolder)
                    object.insert(QStringLiteral("files"), item.files);
                writeJson(object);
            } else {
                WriteText(stdout, line({item.path, LeftOutText(item)}));
            }
        }
        // PathRefusalReason is empty when the path added or listed a file, or only named a file
        // already listed. So only paths that brought nothing count as refused and raise the exit
        // status.
        const QString reason = PathRefusalReason(report);
        if (reason.isEmpty())
            return;
        ++refused;
        if (json)
            writeJson(refusalObject("refused", pathObject(report.path), PathRefusalKey(report), reason));
        else
            WriteText(stdout, line({report.path, reason}));
    }

    // A name from a list that is not valid UTF-8: it cannot be opened by name.
    void unreadableName(const QByteArray &native)
    {
        // Counted as refused like any other path that adds nothing. In JSON, PutNativePath keeps
        // the exact bytes in "path_base64"; the text line shows them through terminalText.
        ++refused;
        const QString reason = QStringLiteral("the name is not valid UTF-8");
        if (json) {
            QJsonObject path;
            PutNativePath(path, QStringLiteral("path"), native);
            writeJson(refusalObject("refused", path, QStringLiteral("not_utf8"), reason));
        } else {
            WriteText(stdout, line({platform::terminalText(native), reason}));
        }
    }

    // Only JSON output ends with a summary; the text form has none, so its lines hold only files
    // and reasons.
    void summary()
    {
        if (json)
            writeJson({{QStringLiteral("type"), QStringLiteral("summary")},
                       {QStringLiteral("listed"), listed},
                       {QStringLiteral("refused"), refused},
                       {QStringLiteral("left_out"), leftOut}});
    }

    // Public because RunInfoCommand turns it into the exit status after all paths are done.
    int refused = 0;

private:
    static void writeJson(const QJsonObject &object)
    {
        // JsonLine already ends the object with a line feed; the bytes go to stdout unchanged.
        const QByteArray bytes = JsonLine(object);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    }

    bool json;
    // listed and leftOut feed only the JSON summary.
    int listed = 0;
    int leftOut = 0;
};

} // namespace

int RunInfoCommand(const QStringList &arguments)
{
    const QCommandLineOption jsonOption(QStringLiteral("json"));
    QCommandLineParser parser;
    parser.addOption(jsonOption);
    parser.addOptions(PathListOptions());
    // A returned value ends the command at once with that status.
    if (const std::optional<int> exit = ParseCommandLine(parser, QStringLiteral("info"), InfoHelp, arguments))
        return *exit;
    PathList paths;
    if (const std::optional<PathListError> error = CollectPaths(parser, paths)) {
        // An error marked as usage goes through UsageError; otherwise the --files-from list could
        // not be read, which gives status 2 with the message on stderr.
        if (error->usage)
            return UsageError(QStringLiteral("info"), error->message);
        WriteText(stderr, QStringLiteral("sonivex-cli info: %1\n").arg(platform::terminalText(error->message)));
        return 2;
    }
    // With --files-from, an empty list is accepted and simply prints no file lines; without it,
    // naming nothing is a usage error.
    if (paths.paths.isEmpty() && paths.unreadable.isEmpty() && !paths.fromFile)
        return UsageError(QStringLiteral("info"), QStringLiteral("no file, folder or playlist given"));

    // Only the folder recursion choice is taken from the default settings. Repair is turned off,
    // so damaged files are reported rather than repaired.
    const EncoderSettings defaults = DefaultEncoderSettings(QString());
    JobList list;
    Printer printer(parser.isSet(jsonOption));
    AddContext context(list);
    context.options.recurseFolders = defaults.recurseFolders != 0;
    context.options.repairInvalid = false;
    // The context points at the printer, which lives until after the last AddPaths call below.
    context.listener = &printer;
    // In the order given: a name that cannot be read takes its place among the others. The
    // readable names between two such places are added in one run, so that files named one by
    // one are examined on every core.
    qsizetype unreadable = 0;
    QStringList run;
    // n runs one past the last path, so names recorded after every readable path (unreadableAt
    // equal to the count) are still printed. Example: paths a, b, c with one unreadable X at place
    // 1. At n 0, a goes into the run. At n 1, the run [a] is added, X is printed and b starts a
    // new run. c joins it, and after the loop [b, c] is added.
    for (qsizetype n = 0; n <= paths.paths.size(); ++n) {
        if (unreadable < paths.unreadable.size() && paths.unreadableAt.at(unreadable) <= n) {
            if (!run.isEmpty())
                AddPaths(context, run);
            run.clear();
        }
        // Several unreadable names can share one place; they are printed in the order the list
        // gave them.
        for (; unreadable < paths.unreadable.size() && paths.unreadableAt.at(unreadable) <= n; ++unreadable)
            printer.unreadableName(paths.unreadable.at(unreadable));
        // Relative paths are resolved against the working folder and cleaned before they are
        // added.
        if (n < paths.paths.size())
            run.append(QDir::cleanPath(QFileInfo(paths.paths.at(n)).absoluteFilePath()));
    }
    if (!run.isEmpty())
        AddPaths(context, run);
    printer.summary();
    // Everything written to stdout with fwrite is flushed before the status is returned.
    std::fflush(stdout);
    // Left-out items never change the status; only refused paths give 1.
    return printer.refused > 0 ? 1 : 0;
}
