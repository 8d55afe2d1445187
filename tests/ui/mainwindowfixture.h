/*
 * Builds a complete main window for UI tests without the real program. FakeHost takes every
 * request the window makes of its host, records it in public fields and answers from values a test
 * sets beforehand. MainWindowFixture owns the tables, job list, options, settings and presets
 * passed in the window's context. It fills the text tables with placeholders, builds the built-in
 * presets from defaults rooted in its temporary folder and takes the first preset's settings as
 * the current ones. It then creates the window and pushes the settings panel and program options
 * into it. addFile writes a real file into that folder before adding the job, so each row's file
 * exists on disk.
 */
#pragma once

#include "encoder/preparebatch.h"
#include "joblist/joblist.h"
#include "settings/presets.h"
#include "settings/programoptions.h"
#include "platform/texttable.h"
#include "ui/mainwindow.h"
#include "ui/mainwindowhost.h"
#include "ui/textnotice.h"

#include <QTemporaryDir>
#include <deque>
#include <memory>

// Records what the main window asks of the program and answers from a script.
class FakeHost : public MainWindowHost
{
public:
    int shutdowns = 0;
    // What addingBusy reports; false unless a test sets it.
    bool busy = false;
    QList<QStringList> addingRuns;
    int aborts = 0;
    QList<PreparedBatch> batches;
    QList<int> webPages;
    QList<int> presetManagerModes;
    int informationWindows = 0;
    QList<int> languageCommands;
    // Only decides what runLanguageCommand returns; every command is recorded in languageCommands
    // whatever this holds.
    bool languageChanges = false;
    int presetSaves = 0;
    int layoutResets = 0;
    QStringList openedFiles;
    QStringList fileManagerPaths;
    QStringList fileDialogStarts;
    QStringList fileDialogFilters;
    // What chooseFiles returns; empty unless a test fills it.
    QStringList chosenFiles;
    QStringList folderDialogStarts;
    // What chooseFolder returns; empty unless a test sets it.
    QString chosenFolder;
    QStringList questions;
    std::deque<bool> answers; // answers to yes/no questions; "no" when none is left
    QStringList messages;
    QList<TextNotice> notices;

    void shutdownProgram() override { ++shutdowns; }
    bool addingBusy() const override { return busy; }
    void startAdding(const QStringList &paths) override { addingRuns.append(paths); }
    void requestAddingAbort() override { ++aborts; }
    void startBatch(const PreparedBatch &batch) override { batches.append(batch); }
    void openWebPage(int kind) override { webPages.append(kind); }
    void runPresetManager(int mode) override { presetManagerModes.append(mode); }
    void runProgramInformation() override { ++informationWindows; }
    bool runLanguageCommand(int command) override
    {
        languageCommands.append(command);
        return languageChanges;
    }
    void savePresets() override { ++presetSaves; }
    ProgramOptions defaultLayout() override
    {
        ++layoutResets;
        // Uses the same screen size the fixture starts its own options from, and counts each
        // reset.
        return DefaultProgramOptions(QSize(1280, 1024));
    }
    void openFile(const QString &path) override { openedFiles.append(path); }
    void showInFileManager(const QString &path) override { fileManagerPaths.append(path); }
    QStringList chooseFiles(QWidget *, const QString &start, const QStringList &filters) override
    {
        fileDialogStarts.append(start);
        // Only the latest filter list is kept, while dialog starts accumulate one per call.
        fileDialogFilters = filters;
        return chosenFiles;
    }
    QString chooseFolder(QWidget *, const QString &start) override
    {
        folderDialogStarts.append(start);
        return chosenFolder;
    }
    bool askYesNo(QWidget *, const QString &title, const QString &text) override
    {
        // Title and text are joined with '|' so a test compares one string per question.
        questions.append(title + QLatin1Char('|') + text);
        // An exhausted script answers no, so unscripted questions decline.
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void showMessage(QWidget *, const QString &title, const QString &text, Icon) override
    {
        messages.append(title + QLatin1Char('|') + text);
    }
    void showNotice(TextNotice &notice) override
    {
        notices.append(notice);
        // No notice window opens, so the notice is marked closed here; it is taken by non-const
        // reference, so the caller sees the change.
        notice.closed = 1;
    }
};

// A main window over placeholder texts ("T42" for entry 42), the built-in presets and a job list
// whose files live in a temporary folder.
struct MainWindowFixture
{
    TextTable texts;
    InfoTable info;
    JobList jobList;
    ProgramOptions options;
    EncoderSettings settings;
    PresetStore presets;
    FakeHost host;
    QTemporaryDir folder;
    // Declared last, so by the language's reverse destruction order it is destroyed before the
    // tables, job list and settings it was built over.
    std::unique_ptr<MainWindow> window;

    // Language 2 is the default; the controls test relies on entry 2 being the one ticked at
    // start.
    explicit MainWindowFixture(int language = 2)
    {
        // One placeholder per entry, so any shown text can be predicted as "T" plus its index.
        for (int i = 0; i < TextTable::EntryCount; ++i)
            texts.entries.append(QStringLiteral("T%1").arg(i));
        for (int i = 0; i < InfoTable::EntryCount; ++i)
            info.entries.append(QStringLiteral("I%1").arg(i));
        options = DefaultProgramOptions(QSize(1280, 1024));
        const PresetDefaults defaults = PresetDefaults::fromTexts(texts, folder.path() + QStringLiteral("/"));
        for (int n = 0; n < BuiltInPresetCount; ++n)
            presets.presets.append(BuiltInPreset(n, defaults));
        // The current settings start as the first built-in preset's, which the dates test expects
        // to be unticked.
        settings = presets.presets.first().settings;
        MainWindowContext context{texts, info, language, jobList, options, settings, presets, nullptr, {}};
        window = std::make_unique<MainWindow>(context, host);
        // The window shows the settings and options only after these two calls, so tests start
        // from a window that already displays them.
        window->writeSettingsPanel();
        window->applyProgramOptions();
    }

    // Adds a file of `size` bytes to the job list and its row to the window; returns its id.
    std::int32_t addFile(const QString &name, const QString &title, qint64 size = 5000, bool checked = true)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // Fills the file with exactly size bytes, so its size on disk matches entry.size.
        file.write(QByteArray(size, 'x'));
        file.close();
        FileEntry entry;
        entry.path = path;
        entry.fileName = name;
        entry.title = title;
        entry.size = size;
        // The id comes from the job list and is stored in the entry before the window sees it.
        const std::int32_t id = jobList.append(entry);
        entry.id = id;
        // The row text is 14 newline-terminated columns with only id, path, title and size in MiB
        // filled; for example 5000 bytes gives 5000 / 1048576 = 0.00.
        QStringList columns(14);
        columns[1] = QString::number(id);
        columns[2] = path;
        columns[3] = title;
        columns[6] = QString::number(size / 1048576.0, 'f', 2);
        for (const QString &column : columns)
            entry.rowText += column + QLatin1Char('\n');
        // checked sets the row's tick in the window.
        window->appendEntry(entry, checked);
        return id;
    }
};
