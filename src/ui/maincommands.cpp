// The commands of the main window: the slots behind its actions and keyboard shortcuts.
#include "ui/mainwindow.h"

#include "encoder/leveltables.h"
#include "encoder/preparebatch.h"
#include "joblist/joblist.h"
#include "joblist/namedpaths.h"
#include "settings/presetoperations.h"
#include "shell/startupoptions.h"
#include "ui/encoderoptionsdialog.h"
#include "ui/helptexts.h"
#include "ui/joblistmodel.h"
#include "ui/joblistview.h"
#include "ui/mainwindowhost.h"
#include "ui/settingspanel.h"
#include "ui/textnotice.h"

#include <QAction>
#include <QComboBox>
#include <QRadioButton>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QStatusBar>

#include <algorithm>

namespace {

// The start command's questions, asked through the window's host.
class HostQuestions : public BatchQuestions
{
public:
    // Keeps a reference to the host, so the object must not outlive it; startBatch makes it on the
    // stack just for the PrepareBatch call.
    HostQuestions(MainWindowHost &host, QWidget *parent) : m_host(host), m_parent(parent) {}
    // Warning and Question keep their meaning, and any other icon is shown as Information.
    void showMessage(const QString &title, const QString &text, Icon icon) override
    {
        const auto shown = icon == Icon::Warning ? MainWindowHost::Icon::Warning
                           : icon == Icon::Question ? MainWindowHost::Icon::Question
                                                    : MainWindowHost::Icon::Information;
        m_host.showMessage(m_parent, title, text, shown);
    }
    bool askYesNo(const QString &title, const QString &text) override
    {
        return m_host.askYesNo(m_parent, title, text);
    }

private:
    // The host that shows the messages; the parent widget it receives is the owner of each message
    // box.
    MainWindowHost &m_host;
    QWidget *m_parent;
};

// How long an adding report stays in the status bar before the list count shows again.
constexpr int StatusNoteMs = 30000;
// How many of the paths that added nothing the note names; "…" stands for the rest.
constexpr qsizetype NamesInNote = 100;

// Adds one trailing slash unless the text is empty or already ends in one: "/music" becomes
// "/music/", and "" stays "".
QString withSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder.append(QLatin1Char('/'));
    return folder;
}

} // namespace

// The shortcut table is looked up first, so a number found in both tables goes to the shortcut;
// emitting activated runs whatever action that key is connected to. A number in neither table does
// nothing.
void MainWindow::dispatch(int number)
{
    if (QShortcut *key = m_shortcuts.value(number))
        emit key->activated();
    else if (QAction *item = m_actions.value(number))
        item->trigger();
}

// Escape does nothing unless the host has an adding job running.
void MainWindow::stopAdding()
{
    if (m_host.addingBusy())
        m_host.requestAddingAbort();
}

// A minimized window is left minimized; only a normal window is maximized.
void MainWindow::toggleMaximized()
{
    if (isMaximized())
        showNormal();
    else if (!isMinimized())
        showMaximized();
}

// The operation codes come from the list menu: 0 selects all, 2 inverts the selection, 4 checks
// all, 5 unchecks all, 6 inverts the checks and 7 checks the selected rows.
void MainWindow::setRowStates(int operation)
{
    SetAllRowStates(m_rows, operation, true);
}

// The notice is shown only when the host reports that the command took effect; the new language is
// used from the next start.
void MainWindow::chooseLanguage(int command)
{
    if (m_host.runLanguageCommand(command))
        m_host.showMessage(this, m_context.texts.text(TextId::InformationTitle), m_context.texts.text(TextId::LanguageNextStartNotice), MainWindowHost::Icon::Information);
}

void MainWindow::connectControls()
{
    SettingsPanel *p = m_panel;
    // activated fires only for a choice the user makes, not for programmatic index changes, so
    // writing the panel does not tick the check boxes.
    connect(p->modeCombo, &QComboBox::activated, this, [this] { modeChanged(); });
    connect(p->channelCombo, &QComboBox::activated, p->channelCheck, [p] { p->channelCheck->setChecked(true); });
    connect(p->resampleCombo, &QComboBox::activated, p->resampleCheck, [p] { p->resampleCheck->setChecked(true); });
    // textEdited fires only for typing, so setting the folder from code neither changes the
    // tooltip nor selects the folder option.
    connect(p->folderEdit, &QLineEdit::textEdited, this, [p](const QString &text) {
        p->folderEdit->setToolTip(text);
        p->folderOption->setChecked(true);
    });
    connect(p->browseButton, &QPushButton::clicked, this, [this] { browseForFolder(m_panel->folderEdit->text()); });
    // A drop on the edit field sets the folder directly, while a drop on the button opens the
    // folder chooser at the dropped folder first.
    connect(p->folderEdit, &FolderDropEdit::filesDropped, this,
            [this](const QStringList &paths) { dropOnFolderField(paths, false); });
    connect(p->browseButton, &FolderDropButton::filesDropped, this,
            [this](const QStringList &paths) { dropOnFolderField(paths, true); });

    // The estimate in the status bar follows the checked rows and the settings that set the size.
    connect(m_model, &JobListModel::marksChanged, this, [this] { scheduleEstimate(); });
    // currentIndexChanged also fires for programmatic changes, such as writeSettingsPanel or
    // refilling the level combo.
    for (QComboBox *combo : {p->modeCombo, p->levelCombo})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { scheduleEstimate(); });
    // One switch between options toggles two buttons; the single-shot timer behind
    // scheduleEstimate turns the two calls into one estimate.
    for (QRadioButton *option : {p->folderOption, p->besideOption, p->replaceOption})
        connect(option, &QRadioButton::toggled, this, [this] { scheduleEstimate(); });

    connect(m_view, &JobListView::openRequested, this, [this] { openCurrentFile(); });
    connect(m_view, &JobListView::listMenuRequested, this, [this](QPoint at) { m_listMenu->popup(at); });
    connect(m_view, &JobListView::headerMenuRequested, this, [this](QPoint at) { m_columnMenu->popup(at); });
    connect(m_view, &JobListView::filesDropped, this, [this](const QStringList &paths) { startAdding(paths); });

    // The column layout that Properties keeps: widths of shown columns and the display order.
    QHeaderView *header = m_view->horizontalHeader();
    // Ignored while a layout is applied, while the view shares out extra width, for the check and
    // id columns, for hidden columns and for a zero size (hiding a section resizes it to 0).
    connect(header, &QHeaderView::sectionResized, this, [this, header](int column, int, int size) {
        if (m_applyingLayout || m_view->sharingWidth() || column < 2 || column >= ProgramOptions::ColumnCount
            || size <= 0 || header->isSectionHidden(column))
            return;
        // The column's own width: its share of a wide window's extra room is not kept.
        m_context.options.columnWidth[size_t(column)] = m_view->ownColumnWidth(column);
    });
    // The whole order is written again on each move: for each visual position, the logical column
    // shown there.
    connect(header, &QHeaderView::sectionMoved, this, [this, header] {
        if (m_applyingLayout)
            return;
        for (int visual = 0; visual < ProgramOptions::ColumnCount; ++visual)
            m_context.options.columnOrder[size_t(visual)] = header->logicalIndex(visual);
    });
}

// Each mode has its own level list. m_shownBitrateMode is the mode whose levels the combo holds,
// so choosing the same mode again keeps the level, and a new mode gets the row nearest to the old
// one.
void MainWindow::modeChanged()
{
    const int mode = m_panel->modeCombo->currentIndex();
    if (mode == m_shownBitrateMode)
        return;
    const int row = m_panel->levelCombo->currentIndex();
    m_panel->fillLevelCombo();
    m_panel->levelCombo->setCurrentIndex(NearestLevelRow(row, m_shownBitrateMode, mode));
    m_shownBitrateMode = mode;
    updateSettingsEnabling();
}

void MainWindow::updateSettingsEnabling()
{
    // While the options dialog is open, its unsaved Advanced box counts; otherwise the stored
    // setting does. The level combo is disabled only in the variable-table mode with Advanced on.
    const bool advanced = m_optionsDialog ? m_optionsDialog->advancedChecked() : m_context.settings.vbrAdvanced == 1;
    m_panel->levelCombo->setEnabled(!(m_panel->modeCombo->currentIndex() == VariableTable && advanced));
    if (m_optionsDialog)
        m_optionsDialog->setOutputMode(m_panel->outputMode());
}

void MainWindow::writeSettingsPanel()
{
    const EncoderSettings &s = m_context.settings;
    m_panel->write(s);
    m_commands.exitAfterBatch->setChecked(s.exitAfterBatch == 1);
    m_commands.recurseFolders->setChecked(s.recurseFolders == 1);
    m_commands.repairInvalid->setChecked(s.repairInvalid == 1);
    m_commands.checkNewFiles->setChecked(s.checkNewFiles == 1);
    // Taken after the panel is written, so that the next modeChanged compares against the mode now
    // shown.
    m_shownBitrateMode = m_panel->modeCombo->currentIndex();
    updateSettingsEnabling();
    scheduleEstimate();
}

void MainWindow::readSettingsPanel()
{
    m_panel->read(m_context.settings);
}

QString MainWindow::currentFilePath() const
{
    // The first selected row in row order; an empty string when no row is selected.
    for (int row = 0; row < m_rows.rowCount(); ++row) {
        if (m_rows.isSelected(row))
            return RowFilePath(m_rows, m_context.jobList, row);
    }
    return QString();
}

void MainWindow::showCurrentFileInFileManager()
{
    m_host.showInFileManager(currentFilePath());
}

void MainWindow::openCurrentFile()
{
    const QString path = currentFilePath();
    if (path.isEmpty())
        return;
    const QFileInfo file(path);
    // Only an existing regular file with at least one byte is opened.
    if (file.isFile() && file.size() > 0)
        m_host.openFile(path);
}

// "" or a path that does not exist gives ""; a folder gives itself with a slash; a file gives the
// text up to its last slash, e.g. "/a/b/song.mp3" gives "/a/b/". A file path without a slash gives
// "", since lastIndexOf returns -1 and left(0) is empty.
QString MainWindow::FolderOf(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QString();
    if (info.isDir())
        return withSlash(path);
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

void MainWindow::startAdding(const QStringList &paths)
{
    // Paths given while an adding job runs are ignored, not queued.
    if (!paths.isEmpty() && !m_host.addingBusy())
        m_host.startAdding(paths);
}

void MainWindow::addFilesDialog()
{
    const TextTable &t = m_context.texts;
    // Each filter shows its text; the patterns in the last brackets are hidden. Upper-case
    // extensions are listed too, since file names are case-sensitive here.
    const auto filter = [](const QString &text, const QString &extensions) {
        QStringList patterns;
        for (const QString &extension : extensions.split(QLatin1Char(' ')))
            patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
        // For example "MP3  (*.mp3)" with "mp3" gives "MP3  (*.mp3) (*.mp3 *.MP3)".
        return text + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    };
    const QStringList filters = {
        filter(t.text(TextId::MpegAudioFilesFilter) + QStringLiteral(" & ") + t.text(TextId::PlaylistsFilter) + QStringLiteral("  (*.mp3, *.m3u, *.pls, ...)"),
               QStringLiteral("mp1 mp2 mp3 m3u m3u8 pls")),
        filter(t.text(TextId::MpegAudioFilesFilter) + QStringLiteral("  (*.mp3, *.mp2, ...)"), QStringLiteral("mp1 mp2 mp3")),
        filter(QStringLiteral("MP3  (*.mp3)"), QStringLiteral("mp3")),
        filter(QStringLiteral("MP2  (*.mp2)"), QStringLiteral("mp2")),
        filter(QStringLiteral("MP1  (*.mp1)"), QStringLiteral("mp1")),
        filter(t.text(TextId::PlaylistsFilter) + QStringLiteral("  (*.m3u, *.pls)"), QStringLiteral("m3u m3u8 pls")),
        QStringLiteral("*.* (*)"),
    };
    const QStringList chosen = m_host.chooseFiles(this, m_context.options.addFilesFolder, filters);
    // An empty list means the dialog was cancelled; the remembered folder is then left unchanged.
    if (chosen.isEmpty())
        return;
    const QString first = chosen.first();
    // The next dialog opens in the first chosen file's folder, with its trailing slash.
    m_context.options.addFilesFolder = first.left(first.lastIndexOf(QLatin1Char('/')) + 1);
    startAdding(chosen);
}

void MainWindow::addFolderDialog()
{
    const QString folder = m_host.chooseFolder(this, m_context.options.addFolderFolder);
    if (folder.isEmpty())
        return;
    // The folder is remembered with a slash, but it is passed to the host as the chooser returned
    // it.
    m_context.options.addFolderFolder = withSlash(folder);
    startAdding({folder});
}

void MainWindow::removeSelectedRows()
{
    // Repainting is off while the rows go, so the view paints once afterwards; showListCount then
    // updates the count and the estimate.
    m_view->setUpdatesEnabled(false);
    RemoveSelectedRows(m_rows, m_context.jobList);
    m_view->setUpdatesEnabled(true);
    showListCount();
}

void MainWindow::toggleColumn(int column)
{
    // The check and id columns cannot be hidden; the column menu's action for a column has the
    // number 101 plus the column.
    if (column < 2 || column >= ProgramOptions::ColumnCount)
        return;
    ProgramOptions &o = m_context.options;
    QAction *item = m_actions.value(101 + column);
    if (o.columnVisible[size_t(column)] == 1) {
        o.columnVisible[size_t(column)] = 0;
        item->setChecked(false);
        // The own width is saved before hiding, so that showing the column again restores it
        // without any share of extra room.
        o.columnWidth[size_t(column)] = m_view->ownColumnWidth(column);
        m_view->hideJobColumn(column);
    } else {
        o.columnVisible[size_t(column)] = 1;
        item->setChecked(true);
        m_view->showJobColumn(column, o.columnWidth[size_t(column)]);
    }
}

void MainWindow::toggleStayOnTop()
{
    ProgramOptions &o = m_context.options;
    o.stayOnTop = o.stayOnTop == 0 ? 1 : 0;
    m_commands.stayOnTop->setChecked(o.stayOnTop == 1);
    const bool visible = isVisible();
    // Changing a window flag on a visible widget hides it in Qt, so a visible window is shown,
    // raised and activated again.
    setWindowFlag(Qt::WindowStaysOnTopHint, o.stayOnTop == 1);
    if (visible) {
        show();
        raise();
        activateWindow();
    }
}

void MainWindow::toggleSetting(QAction *item, qint8 EncoderSettings::*field)
{
    qint8 &value = m_context.settings.*field;
    // A pointer to member selects the field; 0 becomes 1 and any other value becomes 0 (for
    // example 2 becomes 0).
    value = value == 0 ? 1 : 0;
    item->setChecked(value == 1);
}

void MainWindow::switchPreset(int number)
{
    // A negative result from selectPreset shuts the program down; otherwise the panel shows the
    // chosen preset's settings.
    if (selectPreset(m_context.presets.presets, number, m_context.settings) < 0) {
        m_host.shutdownProgram();
        return;
    }
    writeSettingsPanel();
}

void MainWindow::saveToStartPreset()
{
    // Without a start preset (a number below 1), nothing is saved; the panel is read first so that
    // unsaved changes are included.
    if (m_context.presets.startPreset < 1)
        return;
    readSettingsPanel();
    storeSettingsToPreset(m_context.presets.presets, m_context.presets.startPreset, m_context.settings);
    m_host.savePresets();
}

void MainWindow::startBatch()
{
    BatchRequest request;
    request.addingFiles = m_host.addingBusy();
    request.jobListCount = m_context.jobList.count();
    // Settings and checked ids are gathered only when no adding runs and the list has entries;
    // PrepareBatch gets the busy flag and the count and decides what to tell the user.
    if (!request.addingFiles && request.jobListCount > 0) {
        readSettingsPanel();
        for (std::int32_t id : m_rows.checkedIds())
            request.checkedIds.append(id);
    }
    // Copied after readSettingsPanel, so the batch uses what the panel shows.
    request.settings = m_context.settings;
    HostQuestions questions(m_host, this);
    PreparedBatch batch;
    if (PrepareBatch(request, m_context.texts, questions, &batch))
        m_host.startBatch(batch);
}

void MainWindow::runEncoderOptions()
{
    // The dates option is also in the main window; the dialog starts from what that shows.
    m_context.settings.keepFileDates = m_panel->keepDatesCheck->isChecked() ? 1 : 0;
    EncoderOptionsDialog dialog(m_context.texts, m_context.settings, this);
    // Set while the modal dialog runs, so that updateSettingsEnabling reads the dialog's Advanced
    // box; it is cleared before the dialog is destroyed at the end of this method.
    m_optionsDialog = &dialog;
    dialog.setOutputMode(m_panel->outputMode());
    connect(&dialog, &EncoderOptionsDialog::advancedToggled, this, [this] { updateSettingsEnabling(); });
    updateSettingsEnabling();
    // On Cancel the settings keep everything except keepFileDates, which was already taken from
    // the panel.
    if (dialog.exec() == QDialog::Accepted) {
        dialog.copyTo(m_context.settings);
        m_panel->keepDatesCheck->setChecked(m_context.settings.keepFileDates == 1);
        scheduleEstimate();
    }
    m_optionsDialog = nullptr;
    updateSettingsEnabling();
}

void MainWindow::showHelp(int number)
{
    TextNotice notice = BuildHelpNotice(m_context.texts, m_context.info, m_context.language, number);
    notice.ownerWindow = this;
    notice.font = m_context.messageFont;
    m_host.showNotice(notice);
}

void MainWindow::resetLayout()
{
    if (!m_host.askYesNo(this, m_context.texts.text(TextId::QuestionTitle), m_context.texts.text(TextId::ResetLayoutQuestion)))
        return;
    m_context.options = m_host.defaultLayout();
    const bool visible = isVisible();
    // Hiding also makes applyProgramOptions use the estimated frame and keeps recordGeometry from
    // writing the moves it makes.
    hide();
    applyProgramOptions();
    if (visible)
        show();
}

void MainWindow::browseForFolder(const QString &start)
{
    const QString folder = m_host.chooseFolder(this, start);
    if (!folder.isEmpty())
        m_panel->setOutputFolder(withSlash(folder));
}

void MainWindow::dropOnFolderField(const QStringList &paths, bool askFirst)
{
    if (paths.isEmpty())
        return;
    // Only the first dropped path counts; its folder may be "" (the chooser then gets an empty
    // start).
    const QString folder = FolderOf(paths.first());
    if (askFirst)
        browseForFolder(folder);
    else if (!folder.isEmpty())
        m_panel->setOutputFolder(folder);
}

void MainWindow::closeMainWindow()
{
    // The user is asked only when the list has entries.
    if (m_context.jobList.count() == 0
        || m_host.askYesNo(this, m_context.texts.text(TextId::QuestionTitle), m_context.texts.text(TextId::QuitQuestion)))
        m_host.shutdownProgram();
}

void MainWindow::closeForShutdown()
{
    // The flag lets closeEvent accept this close instead of routing it through closeMainWindow.
    m_closingForShutdown = true;
    close();
}

void MainWindow::setAddingState(bool adding)
{
    // True only when adding goes from on to off; that is when the paths that added nothing are
    // reported.
    const bool ended = m_adding && !adding;
    m_adding = adding;
    if (adding)
        statusBar()->clearMessage();
    // The first four menu titles (file, list, settings, presets) are disabled; the help menu stays
    // usable.
    for (int title = 0; title < 4; ++title)
        m_titles[title]->menuAction()->setEnabled(!adding);
    for (QAction *button : {m_commands.addFiles, m_commands.addFolder, m_commands.removeRows, m_commands.start})
        button->setEnabled(!adding);
    // Numbers 7 (Ctrl+S), 18 (F1), 19 (Escape) and 20 (F11) are left out, so Escape can still stop
    // the adding; 8 to 17 are the Ctrl+digit keys.
    for (int number : {0, 1, 2, 3, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17})
        m_shortcuts.value(number)->setEnabled(!adding);
    m_enterShortcut->setEnabled(!adding);
    m_statusFields[0]->setText(m_context.texts.text(adding ? TextId::StatusBarAdding : TextId::StatusBarReady));
    showListCount();
    if (ended)
        reportPathsThatAddedNothing();
}

void MainWindow::appendEntry(const FileEntry &entry, bool checked)
{
    m_rows.appendRow(entry.id, entry.rowText, checked);
    showListCount();
}

void MainWindow::addCommandLinePaths(const QStringList &pendingPaths, const QString &workingFolder)
{
    addNamedPaths(ResolvePendingPaths(pendingPaths, workingFolder));
}

void MainWindow::addNamedPaths(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    // The named paths are remembered until the next report, which compares them with the list's
    // entries.
    m_namedPaths += paths;
    const bool wasBusy = m_host.addingBusy();
    m_host.startAdding(paths);
    // A host that added nothing at all (no job started) is checked at once.
    if (!wasBusy && !m_host.addingBusy() && !m_adding)
        reportPathsThatAddedNothing();
}

void MainWindow::noteLeftOutOutputs(int count, const QStringList &folders)
{
    // The counts add up over every call until reportPathsThatAddedNothing clears them.
    m_leftOutOutputs += count;
    m_leftOutOutputFolders += folders;
}

void MainWindow::reportPathsThatAddedNothing()
{
    QStringList notes;
    // Every folder left out is named, even one without audio files: the user may wonder why a
    // folder brought nothing.
    if (!m_leftOutOutputFolders.isEmpty())
        notes << m_context.texts.text(TextId::OutputFilesLeftOut).arg(m_leftOutOutputs) + QStringLiteral(" (")
                     + m_leftOutOutputFolders.join(QStringLiteral(", ")) + QLatin1Char(')');
    // Cleared on every report, so each note covers only the adding since the last one.
    m_leftOutOutputs = 0;
    m_leftOutOutputFolders.clear();
    QStringList nothing = PathsThatBroughtNothing(m_namedPaths, m_context.jobList.entries());
    m_namedPaths.clear();
    // The note is one line of the status bar: the first names show which paths failed, and more
    // would only slow down every repaint of the window (150,000 names took 2 s each).
    if (nothing.size() > NamesInNote) {
        // For example 250 paths become the first 100 and "…", 101 names in all.
        nothing.resize(NamesInNote);
        nothing << QStringLiteral("…");
    }
    if (!nothing.isEmpty())
        notes.prepend(m_context.texts.text(TextId::NothingAddedFrom).arg(nothing.join(QStringLiteral(", "))));
    if (!notes.isEmpty())
        statusBar()->showMessage(notes.join(QStringLiteral("  ")), StatusNoteMs);
}

void MainWindow::bringToFront()
{
    // Only the minimized flag is cleared, so a maximized window comes back maximized.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (isHidden())
        return; // a batch runs; its own window is in front
    raise();
    activateWindow();
}
