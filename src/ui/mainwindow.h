#pragma once

#include "encoder/encodersettings.h"
#include "joblist/fileentry.h"
#include "joblist/rowmodel.h"
#include "settings/presets.h"
#include "settings/programoptions.h"
#include "platform/texttable.h"

#include <QFont>
#include <QHash>
#include <QMainWindow>
#include <initializer_list>
#include <optional>

class ElidedLabel;
class EncoderOptionsDialog;
class JobList;
class JobListModel;
class JobListView;
class MainWindowHost;
class QLabel;
class QMenu;
class QScrollArea;
class QShortcut;
class QTimer;
class QToolBar;
class SettingsPanel;
struct ProgramPictures;

// Everything the main window shows and edits; it lives as long as the program.
struct MainWindowContext
{
    const TextTable &texts;
    const InfoTable &info;
    int language = 2;
    JobList &jobList;
    ProgramOptions &options;
    EncoderSettings &settings;
    PresetStore &presets;
    const ProgramPictures *pictures = nullptr; // toolbar and link images; none in some tests
    std::optional<QFont> messageFont;
};

// The main window's commands, one action each. A menu item, a toolbar button and a keyboard
// shortcut of the same command all trigger its one action; each action runs its own slot. The
// numbers are the elements' identifiers.
struct MainActions
{
    QAction *start = nullptr;             // 22, button 81
    QAction *addFiles = nullptr;          // 23, button 78, Ctrl+L
    QAction *addFolder = nullptr;         // 24, button 79
    QAction *removeRows = nullptr;        // 25, button 80, Delete
    QAction *exit = nullptr;              // 26
    QAction *stayOnTop = nullptr;         // 27
    QAction *exitAfterBatch = nullptr;    // 28
    QAction *recurseFolders = nullptr;    // 29
    QAction *repairInvalid = nullptr;     // 30
    QAction *checkNewFiles = nullptr;     // 31
    QAction *encoderOptions = nullptr;    // 32, Ctrl+X
    QAction *resetLayout = nullptr;       // 47
    QAction *presetManager = nullptr;     // 61
    QAction *quickStart = nullptr;        // 62, F1
    QAction *modesHelp = nullptr;         // 63
    QAction *website = nullptr;           // 71
    QAction *checkForUpdates = nullptr;   // 72
    QAction *programInformation = nullptr; // 73
    QAction *about = nullptr;             // 74
    QAction *openFile = nullptr;          // 116, Enter
    QAction *showInFileManager = nullptr; // 117, Ctrl+E
    QAction *selectAll = nullptr;         // 118, Ctrl+A
    QAction *invertSelection = nullptr;   // 119
    QAction *checkAll = nullptr;          // 120
    QAction *uncheckAll = nullptr;        // 121
    QAction *invertChecks = nullptr;      // 122
    QAction *checkSelected = nullptr;     // 123
    QAction *stopAdding = nullptr;        // Escape
    QAction *toggleMaximized = nullptr;   // F11
};

// The program's main window: menu bar, toolbar, job list, settings area and status bar. Every
// command is a named action (MainActions); menu items, toolbar buttons and keyboard shortcuts
// trigger them.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The options file that keeps how many files a batch works on at once (see
    // parallelfilesoption.h); the settings menu offers the choice once it is set.
    void setOptionsFile(const QString &path) { m_optionsFile = path; }
    MainWindow(MainWindowContext context, MainWindowHost &host);
    ~MainWindow() override;

    // Uses the element with this identifier as the user would: a keyboard shortcut's number
    // activates the shortcut, a menu item's or toolbar button's number triggers its action (a
    // disabled action does nothing). Unknown numbers are ignored.
    void dispatch(int number);
    const MainActions &actions() const { return m_commands; }

    // Start-up: fills the settings controls, applies the stored layout, and remembers the mode.
    void writeSettingsPanel();
    void readSettingsPanel();
    void applyProgramOptions();
    void updateSettingsEnabling();
    void rebuildPresetEntries();

    // The adding job's reports (on the main thread).
    void setAddingState(bool adding);
    void appendEntry(const FileEntry &entry, bool checked);

    // Turns relative command-line paths into paths below `workingFolder` (the folder the program
    // was started in) and adds them.
    void addCommandLinePaths(const QStringList &pendingPaths, const QString &workingFolder);
    // Adds full paths from the command line or a second start, also while the adding job runs
    // (it takes them before it ends). A path that adds nothing is named in the status bar once
    // the adding job is done.
    void addNamedPaths(const QStringList &paths);
    // The adding job left out files of folders the program made for its new files; reported
    // in the status bar when the job ends.
    void noteLeftOutOutputs(int count, const QStringList &folders);
    // Brings the window to the front (a second start asked for it).
    void bringToFront();

    // Shows the number of files in the job list in the status bar (also after others changed it).
    void showListCount();
    // Estimates the checked files' size after a batch with the settings shown, once the current
    // burst of changes is over.
    void scheduleEstimate();
    ElidedLabel *estimateField() const { return m_estimateField; }

    // Asks before ending when the job list holds files.
    void closeMainWindow();
    // Closes the window without asking (the orderly end is under way).
    void closeForShutdown();

    RowModel &rows() { return m_rows; }
    JobListView *listView() const { return m_view; }
    SettingsPanel *settingsPanel() const { return m_panel; }
    QAction *action(int number) const { return m_actions.value(number); }
    QShortcut *shortcut(int number) const { return m_shortcuts.value(number); }
    QMenu *columnMenu() const { return m_columnMenu; }
    QMenu *listMenu() const { return m_listMenu; }
    QToolBar *toolbar() const { return m_toolbar; }
    QLabel *statusField(int field) const;
    QWidget *linkImage() const { return m_link; }
    int shownBitrateMode() const { return m_shownBitrateMode; }
    bool adding() const { return m_adding; }
    QSize initialSize() const { return m_initialSize; }
    EncoderOptionsDialog *encoderOptionsDialog() const { return m_optionsDialog; }

    // The folder of an existing folder or file, ending in "/"; empty when nothing is there.
    static QString FolderOf(const QString &path);

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Building (mainwindow.cpp). `command` makes a command's action, reached by the element
    // numbers given, and connects it to `slot`.
    template <typename Slot>
    QAction *command(std::initializer_list<int> numbers, const QString &text, Slot slot, bool checkable = false);
    void buildPopupMenus();
    void buildMainMenu();
    void buildToolbar(QWidget *central);
    void buildStatusBar();
    void buildShortcuts();
    void connectControls();
    void recordGeometry();
    // Lets the settings area scroll when the window cannot be as large as its contents.
    void fitPanelToScreen(QSize room);

    // Commands (maincommands.cpp).
    void modeChanged();
    void openCurrentFile();
    void showCurrentFileInFileManager();
    QString currentFilePath() const;
    void addFilesDialog();
    void addFolderDialog();
    void startAdding(const QStringList &paths);
    void removeSelectedRows();
    void setRowStates(int operation);
    void toggleColumn(int column);
    void toggleStayOnTop();
    void toggleSetting(QAction *item, qint8 EncoderSettings::*field);
    void switchPreset(int number);
    void saveToStartPreset();
    void startBatch();
    void runEncoderOptions();
    void chooseLanguage(int command);
    void showHelp(int number);
    void stopAdding();
    void toggleMaximized();
    void resetLayout();
    void browseForFolder(const QString &start);
    void dropOnFolderField(const QStringList &paths, bool askFirst);

    MainWindowContext m_context;
    MainWindowHost &m_host;
    RowModel m_rows;
    JobListModel *m_model = nullptr;
    JobListView *m_view = nullptr;
    SettingsPanel *m_panel = nullptr;
    QScrollArea *m_panelScroll = nullptr;
    QToolBar *m_toolbar = nullptr;
    QWidget *m_link = nullptr;
    QMenu *m_columnMenu = nullptr;
    QMenu *m_listMenu = nullptr;
    QList<QMenu *> m_titles; // the five menus of the menu bar
    QMenu *m_presetMenu = nullptr;
    QMenu *m_programMenu = nullptr;
    QMenu *m_filesAtOnceMenu = nullptr;
    QString m_optionsFile;
    void fillFilesAtOnceMenu();
    QList<QAction *> m_presetActions;
    MainActions m_commands;
    QHash<int, QAction *> m_actions; // by element number; several numbers may share an action
    QHash<int, QShortcut *> m_shortcuts;
    QShortcut *m_enterShortcut = nullptr; // the keypad's Enter, with Return
    QList<QLabel *> m_statusFields;
    ElidedLabel *m_estimateField = nullptr; // the size the checked files are expected to have after a batch
    QTimer *m_estimateTimer = nullptr; // one estimate for a burst of changes
    QSize m_initialSize;
    int m_listRowsMinimum = 0;     // the list's header and three rows
    int m_listDesignedMinimum = 0; // the list's height in the designed smallest window
    int m_shownBitrateMode = 0;
    bool m_adding = false;
    bool m_applyingLayout = false;
    bool m_closingForShutdown = false;
    EncoderOptionsDialog *m_optionsDialog = nullptr; // while the encoder options are open
    QStringList m_namedPaths; // handed to the adding job; checked once it is done
    int m_leftOutOutputs = 0; // files of the program's output folders the adding job left out
    QStringList m_leftOutOutputFolders; // those folders
    void reportPathsThatAddedNothing();
};

// `wanted` (a window's inner area) moved and shrunk as far as needed to lie, with its `frame`
// around it, on the screen it mostly covers (the primary screen when none).
QRect FitToScreen(const QRect &wanted, const QMargins &frame = QMargins());
