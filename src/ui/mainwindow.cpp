/*
 * Builds the main window and its commands: menus, toolbar, job list, a scrolling settings area and
 * a status bar, then sizes the window to its contents. Every command is a QAction stored in
 * m_actions under one or more numbers, and every key is a QShortcut stored in m_shortcuts under
 * its own number; dispatch and setAddingState reach them through these numbers. The size estimate
 * in the status bar is recomputed through a zero-interval single-shot timer, so that many changes
 * in one event-loop pass cost one computation. Moves, resizes and state changes are written into
 * the program options unless a layout is being applied, and a close request is routed through
 * closeMainWindow unless it was made for shutdown.
 */
#include "ui/mainwindow.h"

#include "batch/batchplan.h"
#include "batch/batchscheduler.h"
#include "batch/parallelfilesoption.h"

#include "joblist/columntitles.h"
#include "joblist/joblist.h"
#include "joblist/listcount.h"
#include "settings/language.h"
#include "settings/menuentries.h"
#include "ui/elidedlabel.h"
#include "shell/programname.h"
#include "ui/joblistmodel.h"
#include "ui/joblistview.h"
#include "ui/mainwindowhost.h"
#include "ui/pictures.h"
#include "ui/settingspanel.h"
#include "ui/uiscale.h"

#include <QActionGroup>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QActionGroup>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShortcut>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// The link picture's label size in pixels; unlike the other sizes here, it is not scaled with the
// font.
constexpr int LinkWidth = 73;
constexpr int LinkHeight = 23;

} // namespace

MainWindow::MainWindow(MainWindowContext context, MainWindowHost &host)
    : m_context(std::move(context)), m_host(host), m_rows(JobListSortKinds())
{
    const TextTable &t = m_context.texts;
    setWindowTitle(ProgramName(m_context.info, false, false));
    setWindowIcon(ProgramWindowIcon(m_context.pictures ? m_context.pictures->icon : QImage()));

    // The popup menus come first: the main menu's List menu reuses their actions, and the toolbar
    // later uses actions made in buildMainMenu.
    buildPopupMenus();
    buildMainMenu();

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The toolbar's row is added to the column layout before the list, so it sits above it.
    buildToolbar(central);

    m_model = new JobListModel(m_rows, t, m_context.language, this);
    m_view = new JobListView(central);
    m_view->setJobModel(m_model);
    // Made without a parent; setWidget below reparents it to the scroll area.
    m_panel = new SettingsPanel(t);
    // The settings area is never squeezed: on a screen too small for the whole window it scrolls
    // (see fitPanelToScreen) instead of overlapping the list.
    m_panelScroll = new QScrollArea(central);
    m_panelScroll->setFrameShape(QFrame::NoFrame);
    m_panelScroll->setWidgetResizable(true);
    m_panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_panelScroll->setWidget(m_panel);
    // A fixed vertical policy with the list's stretch of 1 gives all extra height to the list.
    m_panelScroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const double scale = UiScale(font());
    auto *listRow = new QHBoxLayout;
    listRow->setContentsMargins(Scaled(10, scale), 0, Scaled(10, scale), 0);
    listRow->addWidget(m_view);
    column->addLayout(listRow, 1);
    column->addWidget(m_panelScroll);
    setCentralWidget(central);
    buildStatusBar();
    // With an unbounded room the settings area gets its full size-hint height, which the minimum
    // list height below is measured against.
    fitPanelToScreen(QSize(1 << 20, 1 << 20));

    // The designed inner size is 560 x 370 below the menu bar, plus the status bar: the list takes
    // what the toolbar and the settings area leave of the 370 pixels. A larger font or longer
    // texts make the window as large as its contents need, with the list a few rows high.
    const int toolbarHeight = m_toolbar->sizeHint().height();
    const int listRowHeight = m_view->fontMetrics().height() + Scaled(6, scale);
    m_listRowsMinimum = m_view->horizontalHeader()->sizeHint().height() + 3 * listRowHeight;
    // For example, at scale 1 with a 40-pixel toolbar and a 200-pixel settings area the list gets
    // 130 pixels, unless the header plus three rows need more.
    m_listDesignedMinimum = std::max(Scaled(370, scale) - toolbarHeight - m_panelScroll->height(), m_listRowsMinimum);
    m_view->setMinimumHeight(m_listDesignedMinimum);
    // The status bar's fields show their texts whole, also when they are long in a language
    // (the count field with room for a five-digit count).
    const QFontMetrics metrics = m_statusFields[1]->fontMetrics();
    // The wider of the "no files" text and the files text with a five-digit count.
    const int countWidth = std::max(metrics.horizontalAdvance(t.text(TextId::StatusBarNoFiles)),
                                    metrics.horizontalAdvance(t.text(TextId::StatusBarFiles) + QStringLiteral(": 00000")))
                           + Scaled(6, scale) + 2; // the margins, and a pixel of rounding each side
    const int statusWidth = m_statusFields[0]->minimumWidth() + countWidth
                            + std::max(m_statusFields[2]->minimumWidth(), m_statusFields[2]->sizeHint().width())
                            + Scaled(40, scale); // spacing and the size grip
    m_statusFields[1]->setMinimumWidth(countWidth);
    const QSize contents = minimumSizeHint();
    // At least 560 scaled pixels, the status bar's fields and the contents' own minimum width; the
    // height is the contents' minimum.
    m_initialSize = QSize(std::max({Scaled(560, scale), statusWidth, contents.width()}), contents.height());
    setMinimumSize(m_initialSize);
    resize(m_initialSize);

    // Made after the menus, since the keys trigger actions held in m_commands.
    buildShortcuts();
    connectControls();
    showListCount();
}

MainWindow::~MainWindow() = default;

// One action may be stored under several numbers (start has 22 and 81), so dispatch reaches it by
// each of them; an empty list stores it under none. A number used again replaces the earlier
// action in the table.
template <typename Slot>
QAction *MainWindow::command(std::initializer_list<int> numbers, const QString &text, Slot slot, bool checkable)
{
    auto *action = new QAction(text, this);
    action->setCheckable(checkable);
    connect(action, &QAction::triggered, this, slot);
    for (int number : numbers)
        m_actions.insert(number, action);
    return action;
}

void MainWindow::buildPopupMenus()
{
    const TextTable &t = m_context.texts;
    MainActions &c = m_commands;
    m_columnMenu = new QMenu(this);
    // Columns 2 to 13 get the action numbers 103 to 114, which toggleColumn and
    // applyProgramOptions look up again.
    for (int column = 2; column <= 13; ++column) {
        m_columnMenu->addAction(
            command({101 + column}, t.text(TextId::PathColumn + column - JobColumn::Path), [this, column] { toggleColumn(column); }, true));
    }

    const QString ctrl = t.text(TextId::ControlKeyName);
    // The key text after the tab is only a hint in the menu; the keys themselves come from
    // buildShortcuts.
    c.openFile = command({116}, t.text(TextId::OpenItem) + QStringLiteral("\tEnter"), &MainWindow::openCurrentFile);
    c.showInFileManager = command({117}, t.text(TextId::ShowInFileManagerItem) + QLatin1Char('\t') + ctrl + QStringLiteral("+E"),
                                  &MainWindow::showCurrentFileInFileManager);
    c.selectAll = command({118}, t.text(TextId::SelectAllItem) + QLatin1Char('\t') + ctrl + QStringLiteral("+A"), [this] { setRowStates(0); });
    c.invertSelection = command({119}, t.text(TextId::InvertSelectionItem), [this] { setRowStates(2); });
    c.checkAll = command({120}, t.text(TextId::CheckAllItem), [this] { setRowStates(4); });
    c.uncheckAll = command({121}, t.text(TextId::UncheckAllItem), [this] { setRowStates(5); });
    c.invertChecks = command({122}, t.text(TextId::InvertChecksItem), [this] { setRowStates(6); });
    c.checkSelected = command({123}, t.text(TextId::CheckSelectedItem), [this] { setRowStates(7); });
    m_listMenu = new QMenu(this);
    m_listMenu->addActions({c.openFile, c.showInFileManager});
    m_listMenu->addSeparator();
    m_listMenu->addActions({c.selectAll, c.invertSelection});
    m_listMenu->addSeparator();
    m_listMenu->addActions({c.checkAll, c.uncheckAll, c.invertChecks, c.checkSelected});
}

void MainWindow::buildMainMenu()
{
    const TextTable &t = m_context.texts;
    MainActions &c = m_commands;
    const QString ctrl = t.text(TextId::ControlKeyName);
    QMenuBar *bar = menuBar();

    QMenu *file = bar->addMenu(t.text(TextId::FileMenu));
    c.start = command({22, 81}, t.text(TextId::StartBatchItem), &MainWindow::startBatch);
    c.addFiles = command({23, 78}, t.text(TextId::AddFilesItem) + QStringLiteral("...\t") + ctrl + QStringLiteral("+L"), &MainWindow::addFilesDialog);
    c.addFolder = command({24, 79}, t.text(TextId::AddFolderItem) + QStringLiteral("..."), &MainWindow::addFolderDialog);
    c.removeRows = command({25, 80}, t.text(TextId::RemoveSelectedItem) + QLatin1Char('\t') + t.text(TextId::DeleteKeyName), &MainWindow::removeSelectedRows);
    c.exit = command({26}, t.text(TextId::ExitItem), &MainWindow::closeMainWindow);
    file->addAction(c.start);
    file->addSeparator();
    file->addActions({c.addFiles, c.addFolder});
    file->addSeparator();
    file->addAction(c.removeRows);
    file->addSeparator();
    file->addAction(c.exit);

    QMenu *list = bar->addMenu(t.text(TextId::ListMenu));
    // The List menu holds the same action objects as the popup, so their enabled and checked
    // states are shared.
    list->addActions(m_listMenu->actions());
    list->addSeparator();
    QMenu *columns = list->addMenu(t.text(TextId::ColumnsMenu));
    columns->addActions(m_columnMenu->actions());

    QMenu *settings = bar->addMenu(t.text(TextId::SettingsMenu));
    m_programMenu = settings;
    QMenu *program = settings->addMenu(t.text(TextId::ProgramMenu));
    c.stayOnTop = command({27}, t.text(TextId::KeepOnTopItem), &MainWindow::toggleStayOnTop, true);
    c.exitAfterBatch = command({28}, t.text(TextId::CloseAfterBatchItem), [this] { toggleSetting(m_commands.exitAfterBatch, &EncoderSettings::exitAfterBatch); }, true);
    c.recurseFolders = command({29}, t.text(TextId::IncludeSubfoldersItem), [this] { toggleSetting(m_commands.recurseFolders, &EncoderSettings::recurseFolders); }, true);
    c.repairInvalid = command({30}, t.text(TextId::RepairDamagedItem), [this] { toggleSetting(m_commands.repairInvalid, &EncoderSettings::repairInvalid); }, true);
    c.checkNewFiles = command({31}, t.text(TextId::CheckAddedFilesItem), [this] { toggleSetting(m_commands.checkNewFiles, &EncoderSettings::checkNewFiles); }, true);
    c.encoderOptions = command({32}, t.text(TextId::EncoderOptionsItem) + QStringLiteral("...\t") + ctrl + QStringLiteral("+X"), &MainWindow::runEncoderOptions);
    program->addAction(c.stayOnTop);
    program->addSeparator();
    program->addAction(c.exitAfterBatch);
    program->addSeparator();
    m_filesAtOnceMenu = program->addMenu(t.text(TextId::FilesAtOnceMenu));
    connect(m_filesAtOnceMenu, &QMenu::aboutToShow, this, &MainWindow::fillFilesAtOnceMenu);
    QMenu *adding = settings->addMenu(t.text(TextId::AddingFilesMenu));
    adding->addActions({c.recurseFolders, c.repairInvalid, c.checkNewFiles});
    settings->addAction(c.encoderOptions);
    settings->addSeparator();
    QMenu *languages = settings->addMenu(t.text(TextId::LanguageMenu));
    // One language is ticked at a time, and choosing the ticked one leaves it ticked.
    auto *languageGroup = new QActionGroup(languages);
    // With the Exclusive policy, clicking the ticked language leaves it ticked.
    languageGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (const MenuEntry &entry : BuildLanguageMenu(t, m_context.language)) {
        if (entry.separator) {
            languages->addSeparator();
            continue;
        }
        // Only entries at or above LanguageFirstCommand are checkable and grouped; the others are
        // plain commands.
        const bool language = entry.command >= LanguageFirstCommand;
        const int number = entry.command;
        QAction *action = command({number}, entry.text, [this, number] { chooseLanguage(number); }, language);
        if (language)
            languageGroup->addAction(action);
        action->setChecked(entry.checked);
        languages->addAction(action);
    }
    settings->addSeparator();
    c.resetLayout = command({47}, t.text(TextId::ResetLayoutItem) + QStringLiteral("..."), &MainWindow::resetLayout);
    settings->addAction(c.resetLayout);
    settings->addSeparator();

    m_presetMenu = bar->addMenu(t.text(TextId::PresetsMenu));
    // Not put in a menu here; rebuildPresetEntries adds it at its place among the presets.
    c.presetManager = command({PresetManagerCommand}, t.text(TextId::ManagePresetsItem), [this] { m_host.runPresetManager(0); });

    QMenu *help = bar->addMenu(t.text(TextId::HelpMenu));
    c.quickStart = command({62}, t.text(TextId::QuickStartItem) + QStringLiteral("\tF1"), [this] { showHelp(62); });
    c.modesHelp = command({63}, t.text(TextId::ModesAndChannelsItem), [this] { showHelp(63); });
    help->addActions({c.quickStart, c.modesHelp});
    QMenu *topics = help->addMenu(t.text(TextId::HelpTopicsMenu));
    // The help topics 64 to 70 use consecutive text ids starting at AddingFilesTopic.
    for (int number = 64; number <= 70; ++number)
        topics->addAction(command({number}, t.text(TextId::AddingFilesTopic + number - 64), [this, number] { showHelp(number); }));
    c.website = command({71}, t.text(TextId::WebsiteItem) + QStringLiteral("..."), [this] { m_host.openWebPage(4); });
    c.checkForUpdates = command({72}, t.text(TextId::CheckForUpdatesItem), [this] { m_host.openWebPage(5); });
    c.programInformation = command({73}, t.text(TextId::ProgramInformationItem), [this] { m_host.runProgramInformation(); });
    c.about = command({74}, t.text(TextId::AboutItem), [this] { showHelp(74); });
    help->addSeparator();
    help->addActions({c.website, c.checkForUpdates});
    help->addSeparator();
    help->addActions({c.programInformation, c.about});

    // Commands reached only by their keys (Escape, F11).
    c.stopAdding = command({}, QString(), &MainWindow::stopAdding);
    c.toggleMaximized = command({}, QString(), &MainWindow::toggleMaximized);

    // setAddingState relies on this order when it disables the first four titles.
    m_titles = {file, list, settings, m_presetMenu, help};
    rebuildPresetEntries();
}

void MainWindow::rebuildPresetEntries()
{
    // The save items at the end of the settings menu, and the presets menu.
    for (int number : {SaveToStartPresetCommand, SaveAsNewPresetCommand}) {
        // The old save items are taken out of the table and the menu and deleted later, since this
        // may run inside one of their triggered slots.
        if (QAction *old = m_actions.take(number)) {
            m_programMenu->removeAction(old);
            old->deleteLater();
        }
    }
    for (const MenuEntry &entry : BuildPresetSaveItems(m_context.presets, m_context.texts)) {
        QAction *action = entry.command == SaveToStartPresetCommand
                              ? command({entry.command}, entry.text, &MainWindow::saveToStartPreset)
                              : command({entry.command}, entry.text, [this] { m_host.runPresetManager(1); });
        action->setEnabled(entry.enabled);
        m_programMenu->addAction(action);
    }
    for (QAction *old : std::as_const(m_presetActions)) {
        // Every number that points to the old action is erased, because command may have stored
        // one action under several numbers.
        for (auto it = m_actions.begin(); it != m_actions.end();) {
            it = it.value() == old ? m_actions.erase(it) : std::next(it);
        }
        old->deleteLater();
    }
    m_presetActions.clear();
    // The manager action is taken out first so that it can be put back at its place among the new
    // entries.
    m_presetMenu->removeAction(m_commands.presetManager);
    m_presetMenu->clear();
    for (const MenuEntry &entry : BuildPresetMenu(m_context.presets.presets, m_context.texts)) {
        if (entry.command == PresetManagerCommand) {
            m_commands.presetManager->setText(entry.text);
            m_commands.presetManager->setEnabled(entry.enabled);
            m_presetMenu->addAction(m_commands.presetManager);
            continue;
        }
        // The preset's number is the entry's command less PresetFirstCommand, e.g.
        // PresetFirstCommand + 3 gives preset 3; for a separator the value is not used.
        const int preset = entry.command - PresetFirstCommand;
        QAction *action = entry.separator ? m_presetMenu->addSeparator()
                                          : command({entry.command}, entry.text, [this, preset] { switchPreset(preset); });
        action->setEnabled(entry.enabled);
        if (!entry.separator)
            m_presetMenu->addAction(action);
        // Separators go into the list as well, so the next rebuild removes them too.
        m_presetActions.append(action);
    }
}

void MainWindow::buildToolbar(QWidget *central)
{
    const TextTable &t = m_context.texts;
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_toolbar = new QToolBar(central);
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(QSize(32, 32));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The buttons trigger the menu's actions; they show their own short text, tooltip and image.
    struct Button { QAction *action; int text; int tooltip; };
    // The order matches the toolbar pictures, since picture i goes to button i.
    const Button buttons[] = {{m_commands.addFiles, TextId::AddFilesButton, TextId::AddFilesButtonTip},
                              {m_commands.addFolder, TextId::AddFolderButton, TextId::AddFolderButtonTip},
                              {m_commands.removeRows, TextId::RemoveButton, TextId::RemoveButtonTip},
                              {m_commands.start, TextId::StartButton, TextId::StartButtonTip}};
    for (int i = 0; i < 4; ++i) {
        const Button &b = buttons[i];
        // A separator sets the start button apart from the three list buttons.
        if (b.action == m_commands.start)
            m_toolbar->addSeparator();
        b.action->setIconText(t.text(b.text));
        b.action->setToolTip(t.text(b.tooltip));
        // The images show only on the toolbar, not in the menus that hold the same actions.
        b.action->setIconVisibleInMenu(false);
        if (m_context.pictures && !m_context.pictures->toolbar[size_t(i)].isNull())
            b.action->setIcon(QIcon(QPixmap::fromImage(m_context.pictures->toolbar[size_t(i)])));
        m_toolbar->addAction(b.action);
    }
    row->addWidget(m_toolbar, 1);

    auto *link = new QLabel(central);
    link->setFixedSize(LinkWidth, LinkHeight);
    if (m_context.pictures)
        link->setPixmap(QPixmap::fromImage(m_context.pictures->link));
    link->setToolTip(t.text(TextId::WebsiteNotice));
    link->setCursor(Qt::PointingHandCursor);
    // The label has no click signal; eventFilter turns a left press on it into opening web page 4.
    link->installEventFilter(this);
    m_link = link;
    row->addWidget(link, 0, Qt::AlignVCenter);
    row->addSpacing(Scaled(10, UiScale(font())));
    // This relies on the constructor having given central a QVBoxLayout.
    static_cast<QVBoxLayout *>(central->layout())->addLayout(row);
}

void MainWindow::buildStatusBar()
{
    const double scale = UiScale(font());
    QStatusBar *bar = statusBar();
    // Field 0 shows the activity, field 1 the list count and field 2 the web address.
    for (int field = 0; field < 3; ++field) {
        auto *label = new QLabel(bar);
        label->setContentsMargins(Scaled(3, scale), 0, Scaled(3, scale), 0);
        m_statusFields.append(label);
    }
    // The activity field holds the idle and the busy notice; both fit whatever the language.
    QLabel *activity = m_statusFields[0];
    // At least 210 scaled pixels, or the wider of the two notices plus 12.
    int activityWidth = Scaled(210, scale);
    for (int entry : {TextId::StatusBarReady, TextId::StatusBarAdding}) {
        activityWidth = std::max(activityWidth, activity->fontMetrics().horizontalAdvance(m_context.texts.text(entry))
                                                    + Scaled(12, scale));
    }
    activity->setText(m_context.texts.text(TextId::StatusBarReady));
    activity->setFixedWidth(activityWidth);
    m_statusFields[2]->setText(m_context.info.text(InfoId::WebAddress));
    m_statusFields[2]->setAlignment(Qt::AlignCenter);
    m_statusFields[2]->setMinimumWidth(Scaled(150, scale));
    // The saving comes first: a narrow window cuts the rest and shows it whole as the tooltip.
    m_estimateField = new ElidedLabel(Qt::ElideRight, bar);
    m_estimateField->setContentsMargins(Scaled(3, scale), 0, Scaled(3, scale), 0);
    bar->addWidget(m_statusFields[0]);
    // The count keeps the room of its text; the estimate beside it takes the rest.
    bar->addWidget(m_statusFields[1]);
    bar->addWidget(m_estimateField, 1);
    bar->addPermanentWidget(m_statusFields[2]);
    m_estimateTimer = new QTimer(this);
    m_estimateTimer->setSingleShot(true);
    // Single-shot with a zero interval, the estimate runs once after the current event has been
    // handled, however many changes came before.
    m_estimateTimer->setInterval(0);
    connect(m_estimateTimer, &QTimer::timeout, this, [this] {
        // The panel is read into a copy, so the estimate follows the panel without changing the
        // stored settings.
        EncoderSettings shown = m_context.settings;
        m_panel->read(shown);
        m_estimateField->setFullText(EstimateStatusText(m_context.jobList, m_rows.checkedIds(), shown, m_context.texts));
    });
}

void MainWindow::scheduleEstimate()
{
    // Does nothing before buildStatusBar has made the timer; a pending run is not restarted.
    if (m_estimateTimer && !m_estimateTimer->isActive())
        m_estimateTimer->start();
}

QLabel *MainWindow::statusField(int field) const
{
    // Gives nullptr for a field number outside 0 to 2.
    return m_statusFields.value(field);
}

void MainWindow::buildShortcuts()
{
    const MainActions &c = m_commands;
    // Each key's number is what dispatch and setAddingState look up; number 4 is not used.
    struct Key { QKeySequence keys; int number; QAction *action; };
    const QList<Key> keys = {
        {QKeySequence(Qt::CTRL | Qt::Key_L), 0, c.addFiles},         {QKeySequence(Qt::Key_Delete), 1, c.removeRows},
        {QKeySequence(Qt::Key_Return), 2, c.openFile},               {QKeySequence(Qt::CTRL | Qt::Key_E), 3, c.showInFileManager},
        {QKeySequence(Qt::CTRL | Qt::Key_A), 5, c.selectAll},        {QKeySequence(Qt::CTRL | Qt::Key_X), 6, c.encoderOptions},
        {QKeySequence(Qt::Key_F1), 18, c.quickStart},                {QKeySequence(Qt::Key_Escape), 19, c.stopAdding},
        {QKeySequence(Qt::Key_F11), 20, c.toggleMaximized},
    };
    const auto addKey = [this](const QKeySequence &keys, int number) {
        auto *shortcut = new QShortcut(keys, this);
        // A WindowShortcut works while this window is the active one.
        shortcut->setContext(Qt::WindowShortcut);
        m_shortcuts.insert(number, shortcut);
        return shortcut;
    };
    for (const Key &key : keys)
        connect(addKey(key.keys, key.number), &QShortcut::activated, key.action, &QAction::trigger);
    // Ctrl+S saves into the start preset whether or not its menu item is there.
    connect(addKey(QKeySequence(Qt::CTRL | Qt::Key_S), 7), &QShortcut::activated, this, &MainWindow::saveToStartPreset);
    // Ctrl+digit applies the preset of that number; a number without a preset falls back as
    // switching presets does.
    for (int digit = 0; digit <= 9; ++digit) {
        // Ctrl+0 to Ctrl+9 get the numbers 8 to 17 and switch to preset 0 to 9.
        connect(addKey(QKeySequence(Qt::CTRL | (Qt::Key_0 + digit)), 8 + digit), &QShortcut::activated, this,
                [this, digit] { switchPreset(digit); });
    }
    // The keypad's Enter key works like Return.
    m_enterShortcut = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    connect(m_enterShortcut, &QShortcut::activated, c.openFile, &QAction::trigger);
}

void MainWindow::showListCount()
{
    m_statusFields[1]->setText(ListCountText(m_context.texts, m_context.jobList.count()));
    scheduleEstimate();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A left press on the link label is consumed after opening the page; any other event goes on
    // as usual.
    if (watched == m_link && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        m_host.openWebPage(4);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_closingForShutdown) {
        event->accept();
        return;
    }
    // Closing from the title bar is refused here and handled like the Exit command, which may ask
    // first.
    event->ignore();
    closeMainWindow();
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    recordGeometry();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    recordGeometry();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        recordGeometry();
}

void MainWindow::recordGeometry()
{
    // Nothing is recorded while a layout is applied or while the window is hidden.
    if (m_applyingLayout || !isVisible())
        return;
    ProgramOptions &o = m_context.options;
    if (isMinimized())
        return;
    // While maximized only the flag changes, so the normal position and size stay remembered for
    // restoring; a minimized window changes nothing.
    if (isMaximized() || isFullScreen()) {
        o.mainMaximized = 1;
        return;
    }
    o.mainX = pos().x();
    o.mainY = pos().y();
    o.mainWidth = width();
    o.mainHeight = height();
    o.mainMaximized = 0;
}

void MainWindow::fitPanelToScreen(QSize room)
{
    // The list and the settings area share what the menu, the toolbar and the status bar leave:
    // the list gives way first, down to a few rows; then the settings area scrolls, so that
    // nothing is squeezed below its size and overlaps its neighbour.
    const int bar = m_panelScroll->horizontalScrollBar()->sizeHint().height();
    const int panelWidth = m_panel->minimumSizeHint().width();
    int panelHeight = m_panel->sizeHint().height();
    // A panel wider than the room gets a horizontal scroll bar, whose height is added to the
    // panel's.
    if (panelWidth > room.width())
        panelHeight += bar;
    const int rest = room.height() - menuBar()->sizeHint().height() - m_toolbar->sizeHint().height()
                     - statusBar()->sizeHint().height();
    const int designedList = m_listDesignedMinimum > 0 ? m_listDesignedMinimum : m_listRowsMinimum;
    int listHeight = designedList;
    // For example, with 510 pixels left, a 130-pixel list and a 300-pixel panel fit as they are.
    // With 350 left and a three-row list of 100, the list gets max(100, 50) = 100 and the panel
    // min(300, 250) = 250 pixels, and it scrolls.
    if (rest < designedList + panelHeight) {
        listHeight = std::max(m_listRowsMinimum, rest - panelHeight);
        panelHeight = std::max(bar * 3, std::min(panelHeight, rest - listHeight));
    }
    m_view->setMinimumHeight(listHeight);
    // As wide as the panel needs, but no wider than the room, and never less than three scroll-bar
    // heights.
    m_panelScroll->setMinimumWidth(std::min(panelWidth, std::max(room.width(), bar * 3)));
    m_panelScroll->setFixedHeight(panelHeight);
}

void MainWindow::fillFilesAtOnceMenu()
{
    m_filesAtOnceMenu->clear();
    // The menu is rebuilt each time it opens, from what the options file holds.
    const int chosen = ReadParallelFilesOption(m_optionsFile);
    // Up to twice the cores this program may use, at least 4.
    const int most = std::clamp(2 * DefaultParallelFiles(), 4, MaximumParallelFiles);
    auto *group = new QActionGroup(m_filesAtOnceMenu);
    // A stored number above that limit still gets an entry, so the current choice always shows
    // ticked.
    for (int files = 1; files <= std::max(most, chosen); ++files) {
        QAction *action = m_filesAtOnceMenu->addAction(QString::number(files));
        action->setCheckable(true);
        action->setChecked(files == chosen);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, files] { WriteParallelFilesOption(m_optionsFile, files); });
    }
    // Without an options file path the choice cannot be stored, so the menu is disabled.
    m_filesAtOnceMenu->setEnabled(!m_optionsFile.isEmpty());
}
