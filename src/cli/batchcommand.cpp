#include "cli/batchcommand.h"

#include "batch/batchcontroller.h"
#include "batch/batchscheduler.h"
#include "batch/batchsetup.h"
#include "batch/batchterminal.h"
#include "batch/outputjournal.h"
#include "cli/batchreport.h"
#include "cli/command.h"
#include "cli/commandline.h"
#include "cli/encoderoptions.h"
#include "cli/pathlist.h"
#include "cli/dryrun.h"
#include "cli/pathrefusal.h"
#include "cli/runfolders.h"
#include "encoder/preparebatch.h"
#include "joblist/addfiles.h"
#include "joblist/joblist.h"
#include "platform/folders.h"
#include "platform/privatefolder.h"
#include "platform/terminaltext.h"
#include "settings/presetoperations.h"
#include "settings/presets.h"
#include "settings/settingsheader.h"
#include "shell/datafolder.h"
#include "shell/tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <csignal>
#include <optional>
#include <system_error>
#include <sys/eventfd.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

const char *const BatchHelp =
    "usage: sonivex-cli batch [-p N] [-o FOLDER | --beside | --replace] [-y] [-j N] [ENCODER SETTINGS]\n"
    "                         [--skip-smaller | --no-skip-smaller] [--dry-run] [--base=FOLDER]\n"
    "                         [--json] [--files-from=FILE [--null]] [--] PATH...\n"
    "\n"
    "Re-encodes MPEG audio files (MP1, MP2, MP3) as the window program's batch does. Each PATH is a\n"
    "file, a folder (its files are added, with its subfolders when the preset says so) or a\n"
    "playlist (M3U, M3U8, PLS); files are accepted by the same rules as in the job list.\n"
    "\n"
    "  -p, --preset=N       use preset N of your Presets file (default: your start preset; the\n"
    "                       built-in presets when you have none); a preset that does not exist\n"
    "                       is an error\n"
    "  -o, --output=FOLDER  put the new files into FOLDER (made when missing; a leading \"~/\" is\n"
    "                       the home folder)\n"
    "  --beside             put each new file into a folder \"output\" beside its source\n"
    "  --replace            replace the source files with the new files (needs --yes); a\n"
    "                       source stays when its new file would not be at least 1 % smaller\n"
    "  -y, --yes            replace existing files without asking; without it they are kept\n"
    "  -j, --jobs=N         work on up to N files at once (1 to 64; default: the number of\n"
    "                       processor cores this program may use); results keep the files' order\n"
    "  --base=FOLDER        with the folder structure kept, recreate the subfolders below FOLDER\n"
    "                       (which must hold every file) instead of below the folder all the\n"
    "                       files share; shards of one collection then place their files alike\n"
    "  --json               print one JSON object per line (JSON Lines) instead of the result\n"
    "                       lines and the summary (see below)\n"
    "  --files-from=FILE    read more paths from FILE (\"-\": standard input), one a line\n"
    "  --null               with --files-from: the paths are each ended by a NUL byte (find -print0)\n"
    "  --skip-smaller       leave out files whose average bitrate is already at or below what the\n"
    "                       settings give (the typical rate of a VBR quality), and files this\n"
    "                       program wrote at the same or a lower target (default: as the preset\n"
    "                       says, on unless switched off in the encoder options)\n"
    "  --no-skip-smaller    encode those files as well\n"
    "  --dry-run            print what would happen to each file (encode, replace, keep, left out\n"
    "                       and why) with its estimated new size, and the estimated saving; no file,\n"
    "                       folder or setting is written and damaged files are not repaired\n"
    "  -h, --help           print this help\n"
    "\n"
    "An option's value may follow after \"=\" or as the next argument (--output FOLDER, -o FOLDER).\n"
    "After \"--\" every argument is a PATH, even one that starts with \"-\".\n"
    "Without --output, --beside or --replace the preset decides where the new files go.\n"
    "Progress and the summary go to standard error; one line per file goes to standard output,\n"
    "with these fields separated by tabs: new file, result, MB before, MB after, change. Tabs and\n"
    "line breaks in names are printed as spaces there: a name that holds them needs --json. No\n"
    "control character of a name reaches the terminal, and a byte that is not valid UTF-8 is\n"
    "printed as \\xNN.\n"
    "\n"
    "With --json, standard output holds one object per line: {\"type\":\"left_out\", \"path\",\n"
    "\"reason\", \"reason_text\"} for each path that added nothing and each thing left out on the way\n"
    "(a folder this program made for its new files, reason \"output_folder\", also gets \"files\",\n"
    "which count in the summary's \"left_out\"), {\"type\":\"file\", \"source\",\n"
    "\"output\", \"status\" (a stable key such as \"done\"), \"status_text\" (in your language), \"error\",\n"
    "\"repaired\", \"size_before\", \"size_after\" (bytes), \"change_percent\"} for each file, then\n"
    "{\"type\":\"summary\", \"files\", \"processed\", \"done\", \"failed\", \"not_processed\", \"left_out\",\n"
    "\"size_before\", \"size_after\", \"interrupted\", \"signal\"}. A path that is not valid UTF-8 also\n"
    "gets the same key with \"_base64\" added, holding its exact bytes. The summary counts:\n"
    "  files          the files the batch took up\n"
    "  processed      those it got to: done, failed or left out at their target\n"
    "  done           files re-encoded, and files kept because the new file would not be smaller\n"
    "  failed         the other files it got to: failed, skipped or ended unfinished (see their\n"
    "                 \"status\")\n"
    "  not_processed  files the batch did not get to (it was stopped first)\n"
    "  left_out       paths that added nothing, the files of folders this program made for its\n"
    "                 new files, and files left out (already at or below the target, see\n"
    "                 --skip-smaller, or meeting another file of the batch)\n"
    "  size_before, size_after\n"
    "                 bytes of the files done or left out, before and after the batch (a source\n"
    "                 kept as it was counts the same both times)\n"
    "  interrupted, signal\n"
    "                 true and the signal's number when a signal stopped the batch; else false, null\n"
    "\n"
    "Encoder settings (each replaces one field of the preset; the rest stay as the preset has them):\n"
    "  --cbr=KBPS           constant bitrate: 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160,\n"
    "                       192, 224, 256 or 320\n"
    "  --abr=KBPS           average bitrate: 10, 30, 50, ... 310 (steps of 20)\n"
    "  --vbr=LEVEL          variable bitrate at the encoder's level (-V) 0 (best) to 10; a level\n"
    "                       with one decimal (2.5) uses the fine quality of the window's advanced\n"
    "                       variable settings\n"
    "  --min=KBPS, --max=KBPS, --strict-min\n"
    "                       with --vbr: the lowest and highest bitrate (one of the constant\n"
    "                       bitrates), and the lowest kept even in silence\n"
    "  --channels=MODE      auto (the encoder chooses), mono, joint, stereo or dual\n"
    "  --resample=HZ        8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100 or 48000; off\n"
    "                       keeps the source's rate\n"
    "  --quality=N          the encoder's algorithm quality, 0 to 9, 9 best (slowest)\n"
    "  --priority=N         the encoder's process priority, 0 (lowest) to 4 (highest)\n"
    "  --keep-dates, --no-keep-dates\n"
    "                       give each new file its source's dates\n"
    "  --keep-structure, --no-keep-structure\n"
    "                       recreate the sources' subfolders below the output folder\n"
    "  --repair, --no-repair\n"
    "                       repair files the stream check refuses with the validator, then retry\n"
    "  --recurse, --no-recurse\n"
    "                       a folder brings the files of its subfolders too\n"
    "  --copy-tags, --no-copy-tags\n"
    "                       carry the tags over to the new files\n"
    "  --copyright, --no-copyright\n"
    "                       set the copyright mark of the new files\n"
    "  --non-original, --no-non-original\n"
    "                       mark the new files as copies (the original mark cleared)\n"
    "\n"
    "Files whose names are not valid UTF-8 cannot be read by name; they are listed on standard error\n"
    "and left out. So is every PATH that adds nothing (missing, not an MPEG audio stream, too small,\n"
    "unreadable; a folder or playlist without such files), with its reason, and what the adding\n"
    "leaves out on its way: a folder this program made for its new files (it carries the output\n"
    "mark), a link to a folder, a playlist entry that names a folder or is a web address, a path\n"
    "longer than the system can open. A file is read by its frames: an MP3 named .mp2 is an MP3.\n"
    "\n"
    "A new file takes its place only when it holds the whole length of its source; a file whose\n"
    "new file would be shorter, or whose sample rate or channel count changes part-way, fails and\n"
    "its source is kept. \"repaired before encoding\" in the result says that the encoder read a\n"
    "copy the validator had repaired.\n"
    "\n"
    "Ctrl+C (or a termination request) ends the files in work in order, as a skip does, and stops\n"
    "the batch; a second one ends the program at once.\n"
    "\n"
    "Exit status: 0 when every file was done and every PATH added files, 1 otherwise, 2 for a\n"
    "usage error, a preset that does not exist, a setting the window does not allow, an output\n"
    "folder that cannot be made or a --files-from FILE that cannot be read (nothing is touched\n"
    "then), 128 plus the signal's number when the batch was interrupted (130 for Ctrl+C).\n";

namespace {

struct Options
{
    std::optional<int> preset;
    std::optional<int> outputMode;
    QString outputFolder;
    QString base;
    bool yes = false;
    std::optional<int> jobs;
    bool json = false;
    bool dryRun = false;
    std::optional<bool> skipSmaller;
    EncoderOverrides encoder;
    PathList paths;
};

int usageError(const QString &message)
{
    return UsageError(QStringLiteral("batch"), message);
}

// Parses the arguments; returns an exit code when the command ends here.
std::optional<int> parseOptions(const QStringList &arguments, Options &options)
{
    const QCommandLineOption preset({QStringLiteral("p"), QStringLiteral("preset")}, QString(), QStringLiteral("N"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")}, QString(), QStringLiteral("FOLDER"));
    const QCommandLineOption beside(QStringLiteral("beside"));
    const QCommandLineOption replace(QStringLiteral("replace"));
    const QCommandLineOption yes(QStringList{QStringLiteral("y"), QStringLiteral("yes")});
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption base(QStringLiteral("base"), QString(), QStringLiteral("FOLDER"));
    const QCommandLineOption skip(QStringLiteral("skip-smaller"));
    const QCommandLineOption noSkip(QStringLiteral("no-skip-smaller"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"));
    const QCommandLineOption jobs({QStringLiteral("j"), QStringLiteral("jobs")}, QString(), QStringLiteral("N"));
    QCommandLineParser parser;
    parser.addOptions({preset, output, beside, replace, yes, json, base, skip, noSkip, dryRun, jobs});
    parser.addOptions(EncoderOverrides::options());
    parser.addOptions(PathListOptions());
    if (const std::optional<int> exit = ParseCommandLine(parser, QStringLiteral("batch"), BatchHelp, arguments))
        return exit;

    if (parser.isSet(preset)) {
        bool ok = false;
        const int n = parser.value(preset).toInt(&ok);
        if (!ok || n < 0 || n > MaxStoredPresets)
            return usageError(QStringLiteral("the preset must be a number from 0 to %1").arg(MaxStoredPresets));
        options.preset = n;
    }
    const int places = int(parser.isSet(output)) + int(parser.isSet(beside)) + int(parser.isSet(replace));
    if (places > 1)
        return usageError(QStringLiteral("choose one of --output, --beside and --replace"));
    if (parser.isSet(output)) {
        if (parser.value(output).isEmpty())
            return usageError(QStringLiteral("--output needs a folder"));
        QString error;
        options.outputFolder = ExpandHomeFolder(parser.value(output), error);
        if (options.outputFolder.isEmpty())
            return usageError(QStringLiteral("--output ") + error);
        options.outputMode = 0;
    } else if (parser.isSet(beside)) {
        options.outputMode = 1;
    } else if (parser.isSet(replace)) {
        options.outputMode = 2;
    }
    if (parser.isSet(jobs)) {
        bool ok = false;
        const int n = parser.value(jobs).toInt(&ok);
        if (!ok || n < 1 || n > MaximumParallelFiles)
            return usageError(QStringLiteral("--jobs must be a number from 1 to %1").arg(MaximumParallelFiles));
        options.jobs = n;
    }
    if (parser.isSet(base)) {
        QString error;
        const QString folder = parser.value(base).isEmpty() ? QString() : ExpandHomeFolder(parser.value(base), error);
        if (folder.isEmpty())
            return usageError(error.isEmpty() ? QStringLiteral("--base needs a folder") : QStringLiteral("--base ") + error);
        options.base = platform::withTrailingSlash(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    }
    options.yes = parser.isSet(yes);
    options.json = parser.isSet(json);
    options.dryRun = parser.isSet(dryRun);
    if (options.dryRun && options.json)
        return usageError(QStringLiteral("--dry-run prints its plan as lines; --json is not available with it"));
    if (parser.isSet(skip) && parser.isSet(noSkip))
        return usageError(QStringLiteral("choose one of --skip-smaller and --no-skip-smaller"));
    if (parser.isSet(skip) || parser.isSet(noSkip))
        options.skipSmaller = parser.isSet(skip);
    if (const std::optional<QString> error = options.encoder.read(parser))
        return usageError(*error);
    if (const std::optional<PathListError> error = CollectPaths(parser, options.paths)) {
        if (error->usage)
            return usageError(error->message);
        WriteText(stderr, QStringLiteral("sonivex-cli batch: %1\n").arg(platform::terminalText(error->message)));
        return 2;
    }
    if (options.paths.paths.isEmpty() && options.paths.unreadable.isEmpty() && !options.paths.fromFile)
        return usageError(QStringLiteral("no file, folder or playlist given"));
    return std::nullopt;
}

// The first Ctrl+C (or a termination request, or the terminal going away) ends the file in work
// and the batch in an orderly way, so no temporary file stays behind; a second one ends the
// program at once.
//
// A signal handler may take no lock, so it only notes the signal and writes to an eventfd (both
// async-signal-safe); an InterruptWatcher thread reads it and asks the batch to stop through the
// state's flags, whose change wakes the worker.
std::atomic<int> interruptingSignal{0};
// Made once and kept open for the life of the process, so a handler still running on another
// thread never writes to a descriptor that was closed or reused meanwhile.
std::atomic<int> interruptFd{-1};

void onInterrupt(int signalNumber)
{
    const int savedErrno = errno;
    int none = 0;
    interruptingSignal.compare_exchange_strong(none, signalNumber);
    if (const int fd = interruptFd.load(); fd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
    }
    std::signal(signalNumber, SIG_DFL);
    errno = savedErrno;
}

// Installs onInterrupt for SIGINT, SIGTERM and SIGHUP while it lives, and turns a caught signal
// into a call of `stop` (once) on a thread of its own: a stop of the batch, or of the adding.
class InterruptWatcher
{
public:
    explicit InterruptWatcher(std::function<void()> stop) : stop(std::move(stop))
    {
        static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");
        if (interruptFd.load() < 0)
            interruptFd = ::eventfd(0, EFD_CLOEXEC);
        // Without an eventfd or a thread nobody would act on a caught signal: the signals keep
        // their default action, and the next run cleans up after a batch they end.
        if (interruptFd.load() < 0)
            return;
        try {
            thread = std::thread([this] { watch(); });
        } catch (const std::system_error &) {
            return;
        }
        for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
            std::signal(signalNumber, onInterrupt);
    }

    ~InterruptWatcher()
    {
        if (!thread.joinable())
            return;
        for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
            std::signal(signalNumber, SIG_DFL);
        ending = true;
        const std::uint64_t one = 1;
        while (::write(interruptFd.load(), &one, sizeof one) < 0 && errno == EINTR) {
        }
        thread.join();
    }

    InterruptWatcher(const InterruptWatcher &) = delete;
    InterruptWatcher &operator=(const InterruptWatcher &) = delete;

private:
    void watch()
    {
        const int fd = interruptFd.load();
        for (;;) {
            // Blocks until the handler or the destructor writes.
            std::uint64_t count = 0;
            if (::read(fd, &count, sizeof count) < 0 && errno != EINTR)
                return;
            if (interruptingSignal.load() != 0 && !stopped) {
                stopped = true;
                stop();
            }
            if (ending.load())
                return;
        }
    }

    const std::function<void()> stop;
    std::thread thread;
    std::atomic<bool> ending{false};
    bool stopped = false;
};

// Names this system's encoding cannot carry (bytes that are not UTF-8) can be neither listed nor
// opened by name, so the adding passes over them without a word. They are named here, as they
// stand (and with --json in Base64 too), so the user knows which files the batch leaves out.
void reportUnreadableNames(const QStringList &paths, bool recurse, BatchReport &report)
{
    namespace fs = std::filesystem;
    auto check = [&](const fs::path &entry) {
        const QByteArray name(entry.filename().c_str());
        if (QFile::encodeName(QFile::decodeName(name)) != name)
            report.leftOutNative(QByteArray(entry.c_str()));
    };
    for (const QString &path : paths) {
        const fs::path top(QFile::encodeName(path).toStdString());
        std::error_code error;
        if (!fs::is_directory(fs::symlink_status(top, error)))
            continue;
        if (recurse) {
            for (fs::recursive_directory_iterator it(top, fs::directory_options::skip_permission_denied, error), end;
                 !error && it != end; it.increment(error))
                check(it->path());
        } else {
            for (fs::directory_iterator it(top, fs::directory_options::skip_permission_denied, error), end;
                 !error && it != end; it.increment(error))
                check(it->path());
        }
    }
}

// Names on standard error every path of the command line that added nothing, with its reason,
// and every file or folder the adding left out on its way.
class RefusalReporter : public AddListener
{
public:
    explicit RefusalReporter(BatchReport &report) : report(report) {}
    void entryAdded(const FileEntry &, bool) override {}
    void pathDone(const PathReport &path) override
    {
        for (const LeftOut &item : path.leftOut)
            report.leftOut(item);
        const QString reason = PathRefusalReason(path);
        if (!reason.isEmpty())
            report.leftOut(path.path, PathRefusalKey(path), reason, true);
    }

private:
    BatchReport &report;
};

// Makes the output folder with its parents; false, after a word on standard error, when it
// cannot be had.
bool makeOutputFolder(const QString &path)
{
    std::error_code error;
    const std::filesystem::path folder(QFile::encodeName(path).toStdString());
    std::filesystem::create_directories(folder, error);
    if (!error && !std::filesystem::is_directory(folder, error))
        error = std::make_error_code(std::errc::not_a_directory);
    if (!error)
        return true;
    WriteText(stderr, QStringLiteral("sonivex-cli batch: the output folder %1 cannot be made: %2\n")
                          .arg(platform::terminalText(path), QString::fromLocal8Bit(error.message())));
    return false;
}

// Adds the paths as a batch would, without the validator's repair copies, and prints the plan.
int runDryRun(const Options &options, const EncoderSettings &settings, const TextTable &texts)
{
    JobList jobs;
    AddContext adding(jobs);
    adding.options.recurseFolders = settings.recurseFolders == 1;
    adding.options.repairInvalid = false;
    QStringList absolutePaths;
    for (const QString &path : options.paths.paths)
        absolutePaths << QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Refusals go to standard error as in a batch; the plan is the only thing on standard output.
    BatchReport report(jobs, texts, false, interruptingSignal);
    for (const QByteArray &native : options.paths.unreadable)
        report.leftOutNative(native);
    reportUnreadableNames(absolutePaths, adding.options.recurseFolders, report);
    RefusalReporter refusals(report);
    adding.listener = &refusals;
    AddPaths(adding, absolutePaths);
    adding.listener = nullptr;
    if (jobs.count() == 0) {
        WriteText(stderr, QStringLiteral("sonivex-cli batch: no MPEG audio file found\n"));
        return 1;
    }
    if (!PrintDryRun(stdout, jobs, adding.leftOut, settings, texts))
        return 1;
    return report.leftOutCount() == 0 ? 0 : 1;
}

} // namespace

int RunBatchCommand(const QStringList &arguments)
{
    // A reader that goes away (`| head -n 1`) must not end the command in the middle of a file:
    // the failed write asks the batch to stop in order instead (see TerminalFrontEnd).
    std::signal(SIGPIPE, SIG_IGN);
    Options options;
    if (const std::optional<int> exit = parseOptions(arguments, options))
        return *exit;

    InfoTable info;
    TextTable texts;
    if (!LoadInfoTable(info) || !LoadTextTable(2, texts)) {
        WriteText(stderr, QStringLiteral("sonivex-cli batch: the program's texts could not be read\n"));
        return 1;
    }

    // The data folder and the two programs, as the window program settles them at start.
    const QString programFolder = platform::programFolder();
    const SettingsFileHeader header = SettingsFileHeader::fromInfoTable(info);
    // A dry run only reads: it makes no data folder, and finds the settings where they are.
    const QString dataFolder = hasPortableSettings(programFolder, header) ? portablePrefix(programFolder, info)
                               : options.dryRun ? perUserDataFolder(platform::applicationDataFolder(), info)
                                                : ChooseDataFolder(platform::applicationDataFolder(), programFolder, info);
    DataPaths paths = DataPaths::forDataFolder(dataFolder);

    // The settings of the chosen preset, then the output place of the command line: settled before
    // anything is unpacked or touched. The built-in presets put the new files where the window
    // program's do: below the desktop, else the music folder, else the home folder.
    const PresetStore store = loadPresets(paths.presetsFile, header,
                                          PresetDefaults::fromTexts(texts, platform::outputBaseFolder()));
    if (options.preset && *options.preset >= store.presets.size()) {
        WriteText(stderr, QStringLiteral("sonivex-cli batch: preset %1 does not exist; the presets are 0 to %2 "
                                         "(see sonivex-cli presets)\n")
                              .arg(*options.preset)
                              .arg(store.presets.size() - 1));
        return 2;
    }
    EncoderSettings settings;
    if (selectPreset(store.presets, options.preset.value_or(store.startPreset), settings) < 0) {
        WriteText(stderr, QStringLiteral("sonivex-cli batch: no preset can be applied\n"));
        return 1;
    }
    if (const std::optional<QString> error = options.encoder.applyTo(settings))
        return usageError(*error);
    if (options.outputMode) {
        settings.outputMode = static_cast<qint8>(*options.outputMode);
        if (*options.outputMode == 0)
            settings.outputFolder = platform::withTrailingSlash(
                QDir::cleanPath(QFileInfo(options.outputFolder).absoluteFilePath()));
    }
    if (options.skipSmaller)
        settings.skipSmaller = *options.skipSmaller ? 1 : 0;
    if (settings.outputMode == 2 && !options.yes && !options.dryRun) {
        WriteText(stderr, QStringLiteral("sonivex-cli batch: replacing the source files cannot be undone; "
                                         "add --yes to confirm\n"));
        return 2;
    }
    switch (ValidateSettings(settings, true)) {
    case SettingsBatchConditionFails:
        WriteText(stderr, QStringLiteral("sonivex-cli batch: %1\n").arg(UnusableSettingsText(texts, settings)));
        return 2;
    case SettingsOutOfRange:
        WriteText(stderr, QStringLiteral("sonivex-cli batch: %1\n").arg(texts.text(TextId::SettingsInvalid)));
        return 2;
    default:
        break;
    }
    if (options.dryRun)
        return runDryRun(options, settings, texts);
    const BuiltInTools tools = ThisBuildsTools();
    const ToolsOutcome settled = SettleTools(tools.source, tools.encoder, tools.validator,
                                             qEnvironmentVariable("PATH"), paths);
    if (settled.failed != ToolsOutcome::None) {
        const QString which = settled.failed == ToolsOutcome::Encoder ? QStringLiteral("encoder")
                                                                      : QStringLiteral("validator");
        const QString reason = settled.detail.isEmpty()
                                   ? QString()
                                   : QStringLiteral(" (%1)").arg(platform::terminalText(settled.detail));
        WriteText(stderr, QStringLiteral("sonivex-cli batch: the %1 couldn't be loaded%2\n").arg(which, reason));
        return 1;
    }
    settings.exitAfterBatch = 0; // a terminal always gets its results

    // Temporary files in a folder of this run's own inside the program's temp folder: the window
    // program's clean-up leaves subfolders alone, and this one goes when the command ends.
    const QString tempRoot = tempFolderPath(platform::userRuntimeFolder(info.text(InfoId::Identifier)), info);
    const QString tempFolder = tempRoot + RunFolderName() + QLatin1Char('/');
    if (tempRoot.isEmpty() || !platform::createPrivateFolder(tempRoot) || !platform::createPrivateFolder(tempFolder)) {
        WriteText(stderr, QStringLiteral("sonivex-cli batch: no private temporary folder can be had\n"));
        return 1;
    }
    // Repair copies can be as large as a song: they go to a run folder on disk, not in memory.
    const QString cacheRoot = platform::userCacheFolder(info.text(InfoId::Identifier));
    const QString repairRoot = cacheRoot.isEmpty() ? QString() : cacheRoot + QStringLiteral("repair/");
    QString repairFolder = tempFolder;
    if (!repairRoot.isEmpty() && platform::createPrivateFolder(repairRoot))
        repairFolder = repairRoot + RunFolderName() + QLatin1Char('/');
    // What a killed command left behind goes at the next run, whatever that run does.
    RemoveEndedRunFolders(tempRoot);
    if (repairFolder != tempFolder)
        RemoveEndedRunFolders(repairRoot);
    RemoveAbandonedOutputs(tempRoot + QStringLiteral("outputs/"), paths.encoderPath);

    JobList jobs;
    AddContext adding(jobs);
    adding.options.recurseFolders = settings.recurseFolders == 1;
    adding.options.repairInvalid = settings.repairInvalid == 1;
    adding.options.tempFolder = repairFolder;
    adding.options.useValidator(paths.validatorPath);
    QStringList absolutePaths;
    for (const QString &path : options.paths.paths)
        absolutePaths << QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    BatchReport report(jobs, texts, options.json, interruptingSignal);
    for (const QByteArray &native : options.paths.unreadable)
        report.leftOutNative(native);
    reportUnreadableNames(absolutePaths, adding.options.recurseFolders, report);
    RefusalReporter refusals(report);
    adding.listener = &refusals;
    // A request to end while files are being added ends the adding in order: a validator at
    // work is ended and its repair copy removed, and nothing is encoded.
    std::atomic<bool> stopAdding{false};
    adding.abortRequest = &stopAdding;
    adding.options.stopRepair = &stopAdding;
    {
        const InterruptWatcher watcher([&stopAdding] { stopAdding = true; });
        AddPaths(adding, absolutePaths);
    }
    adding.listener = nullptr;
    if (const int signalNumber = interruptingSignal.load()) {
        platform::removeFolderFiles(tempFolder);
        platform::removeFolderFiles(repairFolder);
        WriteText(stderr, QStringLiteral("sonivex-cli batch: interrupted while adding files; nothing was encoded\n"));
        return 128 + signalNumber;
    }

    BatchQueue queue;
    for (const FileEntry &entry : jobs.entries()) {
        queue << entry.id;
        if (!options.base.isEmpty() && !entry.folder.startsWith(options.base)) {
            platform::removeFolderFiles(tempFolder);
            platform::removeFolderFiles(repairFolder);
            WriteText(stderr, QStringLiteral("sonivex-cli batch: --base %1 does not hold %2\n")
                                  .arg(platform::terminalText(options.base), platform::terminalText(entry.path)));
            return 2;
        }
    }
    if (queue.isEmpty()) {
        platform::removeFolderFiles(tempFolder);
        platform::removeFolderFiles(repairFolder);
        WriteText(stderr, QStringLiteral("sonivex-cli batch: no MPEG audio file found\n"));
        if (options.json)
            report.showNoResultsNotice();
        return 1;
    }
    // Made once every other check has passed (a usage error leaves nothing behind) and before
    // any file is touched, so that a folder that cannot be had stops the command rather than
    // failing every file.
    if (settings.outputMode == 0 && !makeOutputFolder(settings.outputFolder)) {
        platform::removeFolderFiles(tempFolder);
        platform::removeFolderFiles(repairFolder);
        return 2;
    }

    BatchPlaces places;
    places.encoderPath = paths.encoderPath;
    places.validatorPath = paths.validatorPath;
    places.tempFolder = tempFolder;
    places.repairFolder = repairFolder;
    // Beside the window program's journals (its temporary folder is tempRoot): each cleans up
    // after the other.
    places.outputJournalFolder = tempRoot + QStringLiteral("outputs/");
    places.structureBase = options.base;
    places.parallelFiles = options.jobs.value_or(DefaultParallelFiles());
    const BatchJob job = MakeBatchJob(settings, places, &jobs);

    BatchState state;
    ResultList results;
    TerminalUi ui(stderr, options.yes);
    // No power-off from here: nothing asks for it, and without one the command needs no D-Bus
    // libraries at start.
    BatchController controller(job, {&queue, &state, &results, &ui, &texts, &report, nullptr});

    {
        const InterruptWatcher watcher([&state] {
            state.skipRequested = 1;
            state.stopRequested = 1;
        });
        controller.run();
    }

    platform::removeFolderFiles(tempFolder);
    platform::removeFolderFiles(repairFolder);
    if (const int signalNumber = interruptingSignal.load()) {
        std::fflush(stdout);
        WriteText(stderr, QStringLiteral("sonivex-cli batch: the batch was interrupted; the file in work was ended "
                                         "in order\n"));
        return 128 + signalNumber;
    }
    return report.everyFileDone() && report.leftOutCount() == 0 && !report.streamFailed() ? 0 : 1;
}
