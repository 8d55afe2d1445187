#include "ui/mainwindow.h"

#include "batch/batchplan.h"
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
#include <QMenuBar>
#include <QMouseEvent>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr int LinkWidth = 73;
constexpr int LinkHeight = 23;

} // namespace

MainWindow::MainWindow(MainWindowContext context, MainWindowHost &host)
    : m_context(std::move(context)), m_host(host), m_rows(JobListSortKinds())
{
    const TextTable &t = m_context.texts;
    setWindowTitle(ProgramName(m_context.info, false, false));
    setWindowIcon(ProgramWindowIcon(m_context.pictures ? m_context.pictures->icon : QImage()));

    buildPopupMenus();
    buildMainMenu();

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildToolbar(central);

    m_model = new JobListModel(m_rows, t, m_context.language, this);
    m_view = new JobListView(central);
    m_view->setJobModel(m_model);
    m_panel = new SettingsPanel(t, central);
    const double scale = m_panel->scale();
    auto *listRow = new QHBoxLayout;
    listRow->setContentsMargins(Scaled(10, scale), 0, Scaled(10, scale), 0);
    listRow->addWidget(m_view);
    column->addLayout(listRow, 1);
    column->addWidget(m_panel);
    setCentralWidget(central);
    buildStatusBar();

    // The list takes what the toolbar and the settings area leave of the initial 370 pixels.
    const int toolbarHeight = m_toolbar->sizeHint().height();
    m_view->setMinimumHeight(std::max(Scaled(370, scale) - m_panel->baseSize().height() - toolbarHeight,
                                      Scaled(40, scale)));
    m_view->setMinimumWidth(m_panel->baseSize().width() - Scaled(20, scale));
    // The status bar's fields show their texts whole, also when they are long in a language
    // (the count field with room for a five-digit count).
    const QFontMetrics metrics = m_statusFields[1]->fontMetrics();
    const int countWidth = std::max(metrics.horizontalAdvance(t.text(101)),
                                    metrics.horizontalAdvance(t.text(102) + QStringLiteral(": 00000")))
                           + Scaled(6, scale);
    const int statusWidth = m_statusFields[0]->minimumWidth() + countWidth
                            + std::max(m_statusFields[2]->minimumWidth(), m_statusFields[2]->sizeHint().width())
                            + Scaled(40, scale); // spacing and the size grip
    m_initialSize = QSize(std::max(m_panel->baseSize().width(), statusWidth),
                          menuBar()->sizeHint().height() + toolbarHeight + m_view->minimumHeight()
                              + m_panel->baseSize().height() + statusBar()->sizeHint().height());
    setMinimumSize(m_initialSize);
    resize(m_initialSize);

    buildShortcuts();
    connectControls();
    showListCount();
}

MainWindow::~MainWindow() = default;

QAction *MainWindow::makeAction(int number, const QString &text, bool checkable)
{
    auto *action = new QAction(text, this);
    action->setCheckable(checkable);
    connect(action, &QAction::triggered, this, [this, number] { dispatch(number); });
    m_actions.insert(number, action);
    return action;
}

void MainWindow::buildPopupMenus()
{
    const TextTable &t = m_context.texts;
    m_columnMenu = new QMenu(this);
    for (int number = 103; number <= 114; ++number)
        m_columnMenu->addAction(makeAction(number, t.text(number - 27), true));

    const QString ctrl = t.text(0);
    m_listMenu = new QMenu(this);
    m_listMenu->addAction(makeAction(116, t.text(88) + QStringLiteral("\tEnter")));
    m_listMenu->addAction(makeAction(117, t.text(91) + QLatin1Char('\t') + ctrl + QStringLiteral("+E")));
    m_listMenu->addSeparator();
    m_listMenu->addAction(makeAction(118, t.text(93) + QLatin1Char('\t') + ctrl + QStringLiteral("+A")));
    m_listMenu->addAction(makeAction(119, t.text(94)));
    m_listMenu->addSeparator();
    for (int number = 120; number <= 123; ++number)
        m_listMenu->addAction(makeAction(number, t.text(number - 25)));
}

void MainWindow::buildMainMenu()
{
    const TextTable &t = m_context.texts;
    const QString ctrl = t.text(0);
    QMenuBar *bar = menuBar();

    QMenu *file = bar->addMenu(t.text(2));
    file->addAction(makeAction(22, t.text(3)));
    file->addSeparator();
    file->addAction(makeAction(23, t.text(4) + QStringLiteral("...\t") + ctrl + QStringLiteral("+L")));
    file->addAction(makeAction(24, t.text(7) + QStringLiteral("...")));
    file->addSeparator();
    file->addAction(makeAction(25, t.text(8) + QLatin1Char('\t') + t.text(1)));
    file->addSeparator();
    file->addAction(makeAction(26, t.text(9)));

    QMenu *list = bar->addMenu(t.text(10));
    list->addActions(m_listMenu->actions());
    list->addSeparator();
    QMenu *columns = list->addMenu(t.text(11));
    columns->addActions(m_columnMenu->actions());

    QMenu *settings = bar->addMenu(t.text(12));
    m_programMenu = settings;
    QMenu *program = settings->addMenu(t.text(13));
    program->addAction(makeAction(27, t.text(14), true));
    program->addSeparator();
    program->addAction(makeAction(28, t.text(15), true));
    QMenu *adding = settings->addMenu(t.text(16));
    for (int number = 29; number <= 31; ++number)
        adding->addAction(makeAction(number, t.text(number - 12), true));
    settings->addAction(makeAction(32, t.text(20) + QStringLiteral("...\t") + ctrl + QStringLiteral("+X")));
    settings->addSeparator();
    QMenu *languages = settings->addMenu(t.text(21));
    // One language is ticked at a time, and choosing the ticked one leaves it ticked.
    auto *languageGroup = new QActionGroup(languages);
    languageGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (const MenuEntry &entry : BuildLanguageMenu(t, m_context.language)) {
        if (entry.separator) {
            languages->addSeparator();
            continue;
        }
        const bool language = entry.command >= LanguageFirstCommand;
        QAction *action = makeAction(entry.command, entry.text, language);
        if (language)
            languageGroup->addAction(action);
        action->setChecked(entry.checked);
        languages->addAction(action);
    }
    settings->addSeparator();
    settings->addAction(makeAction(47, t.text(36) + QStringLiteral("...")));
    settings->addSeparator();

    m_presetMenu = bar->addMenu(t.text(39));

    QMenu *help = bar->addMenu(t.text(41));
    help->addAction(makeAction(62, t.text(42) + QStringLiteral("\tF1")));
    help->addAction(makeAction(63, t.text(43)));
    QMenu *topics = help->addMenu(t.text(44));
    for (int number = 64; number <= 70; ++number)
        topics->addAction(makeAction(number, t.text(number - 19)));
    help->addSeparator();
    help->addAction(makeAction(71, t.text(52) + QStringLiteral("...")));
    help->addAction(makeAction(72, t.text(53)));
    help->addSeparator();
    help->addAction(makeAction(73, t.text(54)));
    help->addAction(makeAction(74, t.text(55)));

    m_titles = {file, list, settings, m_presetMenu, help};
    rebuildPresetEntries();
}

void MainWindow::rebuildPresetEntries()
{
    // The save items at the end of the settings menu, and the presets menu.
    for (int number : {SaveToStartPresetCommand, SaveAsNewPresetCommand}) {
        if (QAction *old = m_actions.take(number)) {
            m_programMenu->removeAction(old);
            old->deleteLater();
        }
    }
    for (const MenuEntry &entry : BuildPresetSaveItems(m_context.presets, m_context.texts)) {
        QAction *action = makeAction(entry.command, entry.text);
        action->setEnabled(entry.enabled);
        m_programMenu->addAction(action);
    }
    for (QAction *old : std::as_const(m_presetActions)) {
        for (auto it = m_actions.begin(); it != m_actions.end();) {
            it = it.value() == old ? m_actions.erase(it) : std::next(it);
        }
        old->deleteLater();
    }
    m_presetActions.clear();
    m_presetMenu->clear();
    for (const MenuEntry &entry : BuildPresetMenu(m_context.presets.presets, m_context.texts)) {
        QAction *action = entry.separator ? m_presetMenu->addSeparator() : makeAction(entry.command, entry.text);
        action->setEnabled(entry.enabled);
        if (!entry.separator)
            m_presetMenu->addAction(action);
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
    struct Button { int number; int text; int tooltip; };
    const Button buttons[] = {{78, 56, 57}, {79, 58, 59}, {80, 60, 61}, {81, 62, 63}};
    for (int i = 0; i < 4; ++i) {
        const Button &b = buttons[i];
        if (b.number == 81)
            m_toolbar->addSeparator();
        QAction *action = makeAction(b.number, t.text(b.text));
        action->setToolTip(t.text(b.tooltip));
        if (m_context.pictures && !m_context.pictures->toolbar[size_t(i)].isNull())
            action->setIcon(QIcon(QPixmap::fromImage(m_context.pictures->toolbar[size_t(i)])));
        m_toolbar->addAction(action);
    }
    row->addWidget(m_toolbar, 1);

    auto *link = new QLabel(central);
    link->setFixedSize(LinkWidth, LinkHeight);
    if (m_context.pictures)
        link->setPixmap(QPixmap::fromImage(m_context.pictures->link));
    link->setToolTip(t.text(272));
    link->setCursor(Qt::PointingHandCursor);
    link->installEventFilter(this);
    m_link = link;
    row->addWidget(link, 0, Qt::AlignVCenter);
    row->addSpacing(Scaled(10, UiScale(font())));
    static_cast<QVBoxLayout *>(central->layout())->addLayout(row);
}

void MainWindow::buildStatusBar()
{
    const double scale = m_panel->scale();
    QStatusBar *bar = statusBar();
    for (int field = 0; field < 3; ++field) {
        auto *label = new QLabel(bar);
        label->setContentsMargins(Scaled(3, scale), 0, Scaled(3, scale), 0);
        m_statusFields.append(label);
    }
    // The activity field holds the idle and the busy notice; both fit whatever the language.
    QLabel *activity = m_statusFields[0];
    int activityWidth = Scaled(210, scale);
    for (int entry : {99, 100}) {
        activityWidth = std::max(activityWidth, activity->fontMetrics().horizontalAdvance(m_context.texts.text(entry))
                                                    + Scaled(12, scale));
    }
    activity->setText(m_context.texts.text(99));
    activity->setFixedWidth(activityWidth);
    m_statusFields[2]->setText(m_context.info.text(11));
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
    m_estimateTimer->setInterval(0);
    connect(m_estimateTimer, &QTimer::timeout, this, [this] {
        EncoderSettings shown = m_context.settings;
        m_panel->read(shown);
        m_estimateField->setFullText(EstimateStatusText(m_context.jobList, m_rows.checkedIds(), shown, m_context.texts));
    });
}

void MainWindow::scheduleEstimate()
{
    if (m_estimateTimer && !m_estimateTimer->isActive())
        m_estimateTimer->start();
}

QLabel *MainWindow::statusField(int field) const
{
    return m_statusFields.value(field);
}

void MainWindow::buildShortcuts()
{
    struct Key { QKeySequence keys; int number; };
    QList<Key> keys = {
        {QKeySequence(Qt::CTRL | Qt::Key_L), 0}, {QKeySequence(Qt::Key_Delete), 1},
        {QKeySequence(Qt::Key_Return), 2},       {QKeySequence(Qt::CTRL | Qt::Key_E), 3},
        {QKeySequence(Qt::CTRL | Qt::Key_A), 5}, {QKeySequence(Qt::CTRL | Qt::Key_X), 6},
        {QKeySequence(Qt::CTRL | Qt::Key_S), 7}, {QKeySequence(Qt::Key_F1), 18},
        {QKeySequence(Qt::Key_Escape), 19},      {QKeySequence(Qt::Key_F11), 20},
    };
    for (int digit = 0; digit <= 9; ++digit)
        keys.append({QKeySequence(Qt::CTRL | (Qt::Key_0 + digit)), 8 + digit});
    for (const Key &key : keys) {
        auto *shortcut = new QShortcut(key.keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        const int number = key.number;
        connect(shortcut, &QShortcut::activated, this, [this, number] { dispatch(number); });
        m_shortcuts.insert(number, shortcut);
    }
    // The keypad's Enter key works like Return.
    m_enterShortcut = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    connect(m_enterShortcut, &QShortcut::activated, this, [this] { dispatch(2); });
}

void MainWindow::showListCount()
{
    m_statusFields[1]->setText(ListCountText(m_context.texts, m_context.jobList.count()));
    scheduleEstimate();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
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
    if (m_applyingLayout || !isVisible())
        return;
    ProgramOptions &o = m_context.options;
    if (isMinimized())
        return;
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
