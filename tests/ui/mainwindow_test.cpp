/*
 * Checks MainWindow through MainWindowFixture, which supplies a recording host, the settings,
 * options and presets, a job list and a temporary folder. Menus, toolbar buttons and shortcuts all
 * reach commands by number through dispatch, so most tests dispatch a number and then look at what
 * the host or settings recorded. The tests cover the command numbers, the settings panel, presets,
 * sorting, check marks and columns of the list, drops, closing, the adding state, keys, and how
 * menus and toolbar buttons share actions.
 */
#include "mainwindowfixture.h"
#include "uitestsupport.h"

#include "encoder/leveltables.h"
#include "ui/joblistview.h"
#include "ui/settingspanel.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Clears the selection first, then selects whole rows through their column-2 index; an empty list
// leaves nothing selected.
void selectRows(MainWindow &window, std::initializer_list<int> rows)
{
    QItemSelectionModel *selection = window.listView()->selectionModel();
    selection->clearSelection();
    for (int row : rows)
        selection->select(window.listView()->model()->index(row, 2),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Row ids in display order, so sorting shows up as a change of order.
QList<std::int32_t> shownIds(MainWindow &window)
{
    QList<std::int32_t> ids;
    for (int row = 0; row < window.rows().rowCount(); ++row)
        ids.append(window.rows().idAt(row));
    return ids;
}

// Each case lists every number that must reach one command. A new fixture for each number means
// each check sees a single dispatch.
TEST(MainWindowCommands, EveryNumberReachesItsCommand)
{
    struct Case
    {
        std::vector<int> numbers;
        const char *what;
        std::function<void(MainWindowFixture &)> prepare;
        std::function<bool(MainWindowFixture &)> done;
    };
    const auto none = [](MainWindowFixture &) {};
    const std::vector<Case> cases = {
        {{0, 23, 78}, "add files dialog", none, [](auto &f) { return f.host.fileDialogStarts.size() == 1; }},
        {{24, 79}, "add folder dialog", none, [](auto &f) { return f.host.folderDialogStarts.size() == 1; }},
        {{1, 25, 80}, "remove selected", [](auto &f) { selectRows(*f.window, {0}); },
         [](auto &f) { return f.jobList.count() == 1; }},
        {{2, 116}, "open file", [](auto &f) { selectRows(*f.window, {1}); },
         [](auto &f) { return f.host.openedFiles == QStringList{f.folder.filePath("b.mp3")}; }},
        {{3, 117}, "file manager", [](auto &f) { selectRows(*f.window, {1}); },
         [](auto &f) { return f.host.fileManagerPaths == QStringList{f.folder.filePath("b.mp3")}; }},
        {{5, 118}, "select all", none,
         [](auto &f) { return f.window->rows().selectedIds().size() == 2; }},
        {{6, 32}, "encoder options", none, [](auto &f) { return f.window->property("optionsSeen").toBool(); }},
        {{7, 48}, "save into the start preset",
         [](auto &f) {
             // The save item is enabled only for a start preset other than 0.
             f.presets.startPreset = 2;
             f.window->rebuildPresetEntries(); // the menu item is enabled for a start preset
         },
         [](auto &f) { return f.host.presetSaves == 1; }},
        {{18, 62}, "quick start", none,
         [](auto &f) { return f.host.notices.size() == 1 && f.host.notices[0].title == QStringLiteral("T%1 - T%2").arg(TextId::HelpMenu).arg(TextId::QuickStartItem); }},
        {{63}, "bitrate help", none, [](auto &f) { return f.host.notices.value(0).title == QStringLiteral("T%1 - T%2").arg(TextId::HelpMenu).arg(TextId::ModesAndChannelsItem); }},
        {{64, 65, 66, 67, 68, 69, 70}, "help topics", none, [](auto &f) { return f.host.notices.size() == 1; }},
        {{74}, "about", none,
         [](auto &f) { return f.host.notices.size() == 1 && f.host.notices[0].title.isEmpty(); }},
        {{19}, "stop adding", [](auto &f) { f.host.busy = true; }, [](auto &f) { return f.host.aborts == 1; }},
        {{22, 81}, "start batch", none, [](auto &f) { return f.host.batches.size() == 1; }},
        {{26}, "exit asks first", none, [](auto &f) { return f.host.questions == QStringList{QStringLiteral("T%1|T%2").arg(TextId::QuestionTitle).arg(TextId::QuitQuestion)}; }},
        {{27}, "keep on top", none, [](auto &f) { return f.options.stayOnTop == 1; }},
        {{28}, "exit after batch", none, [](auto &f) { return f.settings.exitAfterBatch == 1; }},
        {{29}, "subfolders", none, [](auto &f) { return f.settings.recurseFolders == 0; }},
        {{30}, "repair", none, [](auto &f) { return f.settings.repairInvalid == 0; }},
        {{31}, "check new files", none, [](auto &f) { return f.settings.checkNewFiles == 0; }},
        {{33, 34, 40, 46}, "language", none, [](auto &f) { return f.host.languageCommands.size() == 1; }},
        {{47}, "reset layout asks", none, [](auto &f) { return f.host.questions == QStringList{QStringLiteral("T%1|T%2").arg(TextId::QuestionTitle).arg(TextId::ResetLayoutQuestion)}; }},
        {{49}, "save as new preset", none, [](auto &f) { return f.host.presetManagerModes == QList<int>{1}; }},
        {{61}, "preset manager", none, [](auto &f) { return f.host.presetManagerModes == QList<int>{0}; }},
        {{71}, "web page", none, [](auto &f) { return f.host.webPages == QList<int>{4}; }},
        {{72}, "second web page", none, [](auto &f) { return f.host.webPages == QList<int>{5}; }},
        {{73}, "information window", none, [](auto &f) { return f.host.informationWindows == 1; }},
        {{105}, "column toggle", none, [](auto &f) { return f.options.columnVisible[4] == 0; }},
        {{119}, "invert selection", [](auto &f) { selectRows(*f.window, {0}); },
         [](auto &f) { return f.window->rows().isSelected(1) && !f.window->rows().isSelected(0); }},
        {{120}, "check all", [](auto &f) { f.window->rows().setChecked(0, false); },
         [](auto &f) { return f.window->rows().checkedIds().size() == 2; }},
        {{121}, "uncheck all", none, [](auto &f) { return f.window->rows().checkedIds().empty(); }},
        {{122}, "invert checks", [](auto &f) { f.window->rows().setChecked(0, false); },
         [](auto &f) { return f.window->rows().isChecked(0) && !f.window->rows().isChecked(1); }},
        {{123}, "check selected", [](auto &f) {
             f.window->rows().applyToAll(5, true);
             selectRows(*f.window, {1});
         },
         [](auto &f) { return !f.window->rows().isChecked(0) && f.window->rows().isChecked(1); }},
    };
    // Two files and an output folder give the list commands rows to work on.
    for (const Case &c : cases) {
        for (int number : c.numbers) {
            MainWindowFixture f;
            f.addFile("a.mp3", "Alpha");
            f.addFile("b.mp3", "Beta");
            f.settings.outputFolder = f.folder.path() + "/out/";
            f.window->writeSettingsPanel();
            c.prepare(f);
            // Numbers 6 and 32 open the encoder options window modally; the callback records that
            // it appeared and closes it with Escape so dispatch can return.
            if (number == 6 || number == 32) {
                uitest::onNextModal([&f](QWidget *modal) {
                    f.window->setProperty("optionsSeen", true);
                    QTest::keyClick(modal, Qt::Key_Escape);
                });
            }
            f.window->dispatch(number);
            EXPECT_TRUE(c.done(f)) << c.what << " by number " << number;
        }
    }
}

// The trailing comments give the bitrates of the old row and of the row chosen: the new mode takes
// the row whose value is nearest.
TEST(MainWindowSettings, ModeSwitchPicksTheNearestLevel)
{
    struct Case { int fromMode; int fromRow; int toMode; int expectedRow; };
    const Case cases[] = {
        {AverageTable, 15, ConstantTable, 16},  // 310 -> 320
        {AverageTable, 14, ConstantTable, 16},  // 290 -> 320
        {VariableTable, 10, ConstantTable, 15}, // nominal 258 -> 256
        {VariableTable, 3, ConstantTable, 9},   // nominal 100 -> 96
        {ConstantTable, 0, AverageTable, 0},    // 8 -> 10
    };
    for (const Case &c : cases) {
        MainWindowFixture f;
        f.settings.bitrateMode = qint8(c.fromMode);
        f.settings.bitrateIndex = qint8(c.fromRow);
        f.window->writeSettingsPanel();
        SettingsPanel *panel = f.window->settingsPanel();
        panel->modeCombo->setCurrentIndex(c.toMode);
        // setCurrentIndex does not emit activated, so the signal is emitted here as a user's
        // choice would emit it.
        emit panel->modeCombo->activated(c.toMode);
        // The level list is rebuilt with the row count of the new mode.
        EXPECT_EQ(panel->levelCombo->count(), LevelRowCount(c.toMode));
        EXPECT_EQ(panel->levelCombo->currentIndex(), c.expectedRow) << c.fromMode << "/" << c.fromRow;
        EXPECT_EQ(f.window->shownBitrateMode(), c.toMode);
    }
}

TEST(MainWindowSettings, ChoosingTheShownModeLeavesTheLevelAlone)
{
    MainWindowFixture f;
    SettingsPanel *panel = f.window->settingsPanel();
    panel->levelCombo->setCurrentIndex(3);
    // Choosing the mode that is already shown must keep level row 3.
    emit panel->modeCombo->activated(panel->modeCombo->currentIndex());
    EXPECT_EQ(panel->levelCombo->currentIndex(), 3);
}

// With advanced variable bitrate the level list is disabled, and choosing average bitrate enables
// it again.
TEST(MainWindowSettings, LevelIsDisabledForAdvancedVariableBitrate)
{
    MainWindowFixture f;
    f.settings.vbrAdvanced = 1;
    f.settings.bitrateMode = VariableTable;
    f.settings.bitrateIndex = 2;
    f.window->writeSettingsPanel();
    SettingsPanel *panel = f.window->settingsPanel();
    EXPECT_FALSE(panel->levelCombo->isEnabled());
    panel->modeCombo->setCurrentIndex(AverageTable);
    emit panel->modeCombo->activated(AverageTable);
    EXPECT_TRUE(panel->levelCombo->isEnabled());
}

TEST(MainWindowSettings, PanelRoundTripsTheSettings)
{
    MainWindowFixture f;
    EncoderSettings s = f.settings;
    s.bitrateMode = 0;
    s.bitrateIndex = 16;
    s.forceChannelMode = 1;
    s.channelMode = 3;
    s.resample = 1;
    s.resampleRate = 2;
    s.outputMode = 1;
    s.outputFolder = "/music/out/";
    f.settings = s;
    // Writes s into the panel, clears the settings, then reads them back; every field must survive
    // the trip.
    f.window->writeSettingsPanel();
    f.settings = EncoderSettings();
    f.window->readSettingsPanel();
    EXPECT_EQ(f.settings, s);

    // An output mode outside 0..2 selects no option, which reads back as -1.
    f.settings.outputMode = 5;
    f.window->writeSettingsPanel();
    f.window->readSettingsPanel();
    EXPECT_EQ(f.settings.outputMode, -1);
}

TEST(MainWindowPresets, CtrlDigitWithoutThatPresetAppliesPresetZero)
{
    MainWindowFixture f;
    // The number minus 8 gives the digit: 9 is Ctrl+1 and 15 is Ctrl+7.
    f.window->dispatch(9); // Ctrl+1
    EXPECT_EQ(f.settings, f.presets.presets[1].settings);
    EXPECT_EQ(f.window->settingsPanel()->modeCombo->currentIndex(), f.presets.presets[1].settings.bitrateMode);
    f.window->dispatch(15); // Ctrl+7 with presets 0 to 5
    EXPECT_EQ(f.settings, f.presets.presets[0].settings);
    EXPECT_EQ(f.window->settingsPanel()->modeCombo->currentIndex(), f.presets.presets[0].settings.bitrateMode);
    EXPECT_EQ(f.window->settingsPanel()->levelCombo->currentIndex(), f.presets.presets[0].settings.bitrateIndex);
    EXPECT_EQ(f.window->shownBitrateMode(), f.presets.presets[0].settings.bitrateMode);
}

// Number 7 does nothing while the start preset is 0. With start preset 3 it stores the panel's
// level row 2 into preset 3.
TEST(MainWindowPresets, SaveIntoStartPresetNeedsAStoredStartPreset)
{
    MainWindowFixture f;
    f.window->settingsPanel()->levelCombo->setCurrentIndex(2);
    f.window->dispatch(7);
    EXPECT_EQ(f.host.presetSaves, 0) << "start preset 0 is built in";
    f.presets.startPreset = 3;
    f.window->dispatch(7);
    EXPECT_EQ(f.host.presetSaves, 1);
    EXPECT_EQ(f.presets.presets[3].settings.bitrateIndex, 2);
}

TEST(MainWindowList, SortingThenRemovingTakesTheSelectedFiles)
{
    MainWindowFixture f;
    const auto c = f.addFile("c.mp3", "charlie");
    const auto a = f.addFile("a.mp3", "Alpha");
    const auto b = f.addFile("b.mp3", "bravo");
    JobListView *view = f.window->listView();
    // Column 3 is the title: "Alpha", "bravo", "charlie" sort as a, b, c.
    view->clickHeader(3); // title, ascending
    EXPECT_EQ(shownIds(*f.window), (QList<std::int32_t>{a, b, c}));
    EXPECT_EQ(view->horizontalHeader()->sortIndicatorSection(), 3);
    view->clickHeader(3); // descending
    EXPECT_EQ(shownIds(*f.window), (QList<std::int32_t>{c, b, a}));
    EXPECT_EQ(view->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    view->clickHeader(1); // the id column does not sort
    EXPECT_EQ(shownIds(*f.window), (QList<std::int32_t>{c, b, a}));

    // Rows 0 and 1 of the descending view hold charlie and bravo, so removal must follow the shown
    // order, not the order of adding.
    selectRows(*f.window, {0, 1}); // charlie and bravo
    f.window->dispatch(1);
    ASSERT_EQ(f.jobList.count(), 1);
    EXPECT_TRUE(f.jobList.find(a).has_value());
    EXPECT_EQ(shownIds(*f.window), (QList<std::int32_t>{a}));
    // Status field 1 shows the file count after the removal.
    EXPECT_EQ(f.window->statusField(1)->text(), QStringLiteral("T%1: 1").arg(TextId::StatusBarFiles));
}

TEST(MainWindowList, HeaderOfTheCheckColumnInvertsEveryCheckMark)
{
    MainWindowFixture f;
    f.addFile("a.mp3", "A", 5000, true);
    f.addFile("b.mp3", "B", 5000, false);
    // Column 0 holds the check marks: a click on its header inverts every mark and sets no sort
    // indicator.
    f.window->listView()->clickHeader(0);
    EXPECT_FALSE(f.window->rows().isChecked(0));
    EXPECT_TRUE(f.window->rows().isChecked(1));
    f.window->listView()->clickHeader(0);
    EXPECT_TRUE(f.window->rows().isChecked(0));
    EXPECT_FALSE(f.window->rows().isChecked(1));
    EXPECT_EQ(f.window->listView()->horizontalHeader()->sortIndicatorSection(), -1) << "no sort arrow";
}

TEST(MainWindowList, DoubleClickOpensOnlyFromTheTextColumns)
{
    MainWindowFixture f;
    f.addFile("a.mp3", "A");
    // The window is shown so that visualRect gives real positions for the clicks.
    f.window->show();
    JobListView *view = f.window->listView();
    selectRows(*f.window, {0});
    const QModelIndex check = view->model()->index(0, 0);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(check).center());
    EXPECT_TRUE(f.host.openedFiles.isEmpty());
    const QModelIndex path = view->model()->index(0, 2);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(path).center());
    EXPECT_EQ(f.host.openedFiles, QStringList{f.folder.filePath("a.mp3")});
}

// Row 0 names a file that was deleted and row 1 a file of size 0. Number 2 opens neither, while
// number 3 still passes both paths to the host.
TEST(MainWindowList, OpeningSkipsMissingAndEmptyFilesButTheFileManagerStillRuns)
{
    MainWindowFixture f;
    f.addFile("gone.mp3", "gone");
    f.addFile("empty.mp3", "empty", 0);
    QFile::remove(f.folder.filePath("gone.mp3"));
    for (int row : {0, 1}) {
        selectRows(*f.window, {row});
        f.window->dispatch(2);
        f.window->dispatch(3);
    }
    EXPECT_TRUE(f.host.openedFiles.isEmpty());
    EXPECT_EQ(f.host.fileManagerPaths, (QStringList{f.folder.filePath("gone.mp3"), f.folder.filePath("empty.mp3")}));
    selectRows(*f.window, {});
    f.window->dispatch(3);
    EXPECT_EQ(f.host.fileManagerPaths.last(), QString()) << "no selected row gives an empty path";
}

TEST(MainWindowList, HiddenColumnComesBackAtItsWidth)
{
    MainWindowFixture f;
    QHeaderView *header = f.window->listView()->horizontalHeader();
    // Width 120 is kept in the options while the column is hidden, and it comes back when number
    // 105 shows the column again.
    header->resizeSection(4, 120);
    f.window->dispatch(105); // hide the artist column
    EXPECT_TRUE(header->isSectionHidden(4));
    EXPECT_FALSE(f.window->action(105)->isChecked());
    EXPECT_EQ(f.options.columnWidth[4], 120);
    f.window->dispatch(105);
    EXPECT_FALSE(header->isSectionHidden(4));
    EXPECT_TRUE(f.window->action(105)->isChecked());
    EXPECT_EQ(header->sectionSize(4), 120);
}

TEST(MainWindowList, FirstTwoColumnsStayInFront)
{
    MainWindowFixture f;
    QHeaderView *header = f.window->listView()->horizontalHeader();
    const int artistAt = header->visualIndex(4);
    header->moveSection(artistAt, 0); // dropped before column 0: back where it was
    EXPECT_EQ(header->visualIndex(4), artistAt);
    header->moveSection(artistAt, 1); // dropped between columns 0 and 1: first movable place
    EXPECT_EQ(header->visualIndex(4), 2);
    header->moveSection(header->visualIndex(0), 5); // column 0 itself does not move
    EXPECT_EQ(header->visualIndex(0), 0);
    EXPECT_EQ(header->visualIndex(1), 1);
    // The options store the new order: artist, column 4, now stands in place 2.
    EXPECT_EQ(f.options.columnOrder[2], 4);
}

// Sends a drag-enter and then a drop of file URLs at (2, 2), as a real drag would, straight to the
// target.
void dropOn(QWidget *target, const QStringList &paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    if (auto *area = qobject_cast<QAbstractScrollArea *>(target))
        target = area->viewport(); // scroll areas take drops on their viewport
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// A dropped file gives its folder with a trailing slash, and the folder option takes over from the
// beside option. A dropped folder is taken as it is, with a slash added.
TEST(MainWindowDrops, DropsSetTheOutputFolder)
{
    MainWindowFixture f;
    f.addFile("song.mp3", "song");
    SettingsPanel *panel = f.window->settingsPanel();
    panel->besideOption->setChecked(true);
    dropOn(panel->folderEdit, {f.folder.filePath("song.mp3")});
    EXPECT_EQ(panel->folderEdit->text(), f.folder.path() + "/");
    EXPECT_TRUE(panel->folderOption->isChecked());
    EXPECT_EQ(panel->folderEdit->toolTip(), f.folder.path() + "/");

    QDir(f.folder.path()).mkdir("sub");
    dropOn(panel->folderEdit, {f.folder.filePath("sub")});
    EXPECT_EQ(panel->folderEdit->text(), f.folder.filePath("sub") + "/");

    dropOn(panel->folderEdit, {f.folder.filePath("nothing-here")});
    EXPECT_EQ(panel->folderEdit->text(), f.folder.filePath("sub") + "/") << "a missing path changes nothing";

    // On the browse button the folder dialog opens at the dropped file's folder.
    f.host.chosenFolder = f.folder.filePath("picked");
    // On the browse button the drop only sets where the dialog starts; the text comes from the
    // folder the host returns, with a slash added.
    dropOn(panel->browseButton, {f.folder.filePath("song.mp3")});
    EXPECT_EQ(f.host.folderDialogStarts, QStringList{f.folder.path() + "/"});
    EXPECT_EQ(panel->folderEdit->text(), f.folder.filePath("picked") + "/");
}

TEST(MainWindowDrops, DropsOnTheListStartAddingUnlessBusy)
{
    MainWindowFixture f;
    // A line feed in a name stays inside its path: the drop must not become "/music/Album" too.
    dropOn(f.window->listView(), {"/music/a.mp3", "/music/b", "/music/Album\nx.mp3"});
    EXPECT_EQ(f.host.addingRuns, (QList<QStringList>{{"/music/a.mp3", "/music/b", "/music/Album\nx.mp3"}}));
    // While the host is busy a drop starts no second adding run.
    f.host.busy = true;
    dropOn(f.window->listView(), {"/music/c.mp3"});
    EXPECT_EQ(f.host.addingRuns.size(), 1);
}

// Number 26 (exit) asks a question only when the list holds files. An empty list shuts down at
// once, and a "no" answer prevents shutdown.
TEST(MainWindowClose, QuestionOnlyWhenTheListHoldsFiles)
{
    MainWindowFixture empty;
    empty.window->dispatch(26);
    EXPECT_TRUE(empty.host.questions.isEmpty());
    EXPECT_EQ(empty.host.shutdowns, 1);

    MainWindowFixture one;
    one.addFile("a.mp3", "A", 5000, false); // even unchecked
    one.host.answers = {false};
    one.window->close();
    EXPECT_EQ(one.host.questions, QStringList{QStringLiteral("T%1|T%2").arg(TextId::QuestionTitle).arg(TextId::QuitQuestion)});
    EXPECT_EQ(one.host.shutdowns, 0);
    one.host.answers = {true};
    one.window->dispatch(26);
    EXPECT_EQ(one.host.shutdowns, 1);
}

TEST(MainWindowAdding, AddingStateTakesAwayTheListCommands)
{
    MainWindowFixture f;
    // Shortcut numbers disabled during adding; the kept ones include 19, which stops adding, and
    // 7.
    const std::vector<int> removed = {0, 1, 2, 3, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    const std::vector<int> kept = {7, 18, 19, 20};
    // The first four menus and toolbar numbers 78 to 81 follow the adding state, the help menu and
    // the settings panel stay enabled, and status field 0 shows adding or ready.
    auto check = [&](bool adding) {
        QList<QAction *> titles = f.window->menuBar()->actions();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(titles[i]->isEnabled(), !adding) << "menu " << i;
        EXPECT_TRUE(titles[4]->isEnabled()) << "help menu";
        for (int number : {78, 79, 80, 81})
            EXPECT_EQ(f.window->action(number)->isEnabled(), !adding) << "button " << number;
        for (int number : removed)
            EXPECT_EQ(f.window->shortcut(number)->isEnabled(), !adding) << "shortcut " << number;
        for (int number : kept)
            EXPECT_TRUE(f.window->shortcut(number)->isEnabled()) << "shortcut " << number;
        EXPECT_EQ(f.window->statusField(0)->text(), adding ? QStringLiteral("T%1").arg(TextId::StatusBarAdding) : QStringLiteral("T%1").arg(TextId::StatusBarReady));
        EXPECT_TRUE(f.window->settingsPanel()->isEnabled());
    };
    check(false);
    f.window->setAddingState(true);
    check(true);
    f.window->setAddingState(false);
    check(false);
}

TEST(MainWindowAdding, CommandLinePathsBecomeFullPaths)
{
    MainWindowFixture f;
    // Relative paths get the base folder put in front, absolute ones stay as they are and the
    // empty one is dropped. "sub/.." is not resolved and the line feed stays inside its path.
    f.window->addCommandLinePaths({"song.mp3", "/music/a.mp3", "", "sub/..\nb.mp3"}, "/opt/sonivex/");
    EXPECT_EQ(f.host.addingRuns,
              (QList<QStringList>{{"/opt/sonivex/song.mp3", "/music/a.mp3", "/opt/sonivex/sub/..\nb.mp3"}}));
}

TEST(MainWindowAdding, AddFilesDialogRemembersTheFolder)
{
    MainWindowFixture f;
    f.options.addFilesFolder = "/start/";
    f.host.chosenFiles = {"/music/x/a.mp3", "/music/y/Album\nb.mp3"};
    f.window->dispatch(0);
    EXPECT_EQ(f.host.fileDialogStarts, QStringList{"/start/"});
    // The dialog gets seven filters, and the third of them lists *.mp3.
    ASSERT_EQ(f.host.fileDialogFilters.size(), 7);
    EXPECT_TRUE(f.host.fileDialogFilters[2].contains("*.mp3"));
    EXPECT_EQ(f.host.addingRuns, (QList<QStringList>{{"/music/x/a.mp3", "/music/y/Album\nb.mp3"}}));
    // The folder of the first chosen file is remembered, with a trailing slash.
    EXPECT_EQ(f.options.addFilesFolder, "/music/x/");

    // An empty choice counts as cancelled: the remembered folder stays and no adding run starts.
    f.host.chosenFiles.clear(); // cancelled
    f.window->dispatch(0);
    EXPECT_EQ(f.options.addFilesFolder, "/music/x/");
    EXPECT_EQ(f.host.addingRuns.size(), 1);

    // Number 24 remembers the chosen folder with a slash added, but the adding run gets it exactly
    // as chosen.
    f.host.chosenFolder = "/music/z";
    f.window->dispatch(24);
    EXPECT_EQ(f.options.addFolderFolder, "/music/z/");
    EXPECT_EQ(f.host.addingRuns.last(), QStringList{"/music/z"});
}

TEST(MainWindowKeys, ShortcutsDeliverTheirNumbers)
{
    MainWindowFixture f;
    f.window->show();
    // Shortcuts fire only in the active window, so the test waits until it is active.
    QApplication::setActiveWindow(f.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    f.window->listView()->setFocus();
    QTest::keyClick(f.window.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(f.host.fileDialogStarts.size(), 1);
    QTest::keyClick(f.window.get(), Qt::Key_F1);
    EXPECT_EQ(f.host.notices.size(), 1);
    f.host.busy = true;
    // Escape stops adding only while the host is busy; otherwise it does nothing.
    QTest::keyClick(f.window.get(), Qt::Key_Escape);
    EXPECT_EQ(f.host.aborts, 1);
    f.host.busy = false;
    QTest::keyClick(f.window.get(), Qt::Key_Escape);
    EXPECT_EQ(f.host.aborts, 1) << "Escape while nothing is added does nothing";
}

TEST(MainWindowMenus, MenusCarryTheirTextsAndMarks)
{
    MainWindowFixture f;
    QList<QAction *> titles = f.window->menuBar()->actions();
    ASSERT_EQ(titles.size(), 5);
    const QStringList expected = {QStringLiteral("T%1").arg(TextId::FileMenu), QStringLiteral("T%1").arg(TextId::ListMenu), QStringLiteral("T%1").arg(TextId::SettingsMenu), QStringLiteral("T%1").arg(TextId::PresetsMenu), QStringLiteral("T%1").arg(TextId::HelpMenu)};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(titles[i]->text(), expected[i]);
    // A tab separates the item text from its key text.
    EXPECT_EQ(f.window->action(23)->text(), QStringLiteral("T%1...\tT%2+L").arg(TextId::AddFilesItem).arg(TextId::ControlKeyName));
    EXPECT_EQ(f.window->action(25)->text(), QStringLiteral("T%1\tT%2").arg(TextId::RemoveSelectedItem).arg(TextId::DeleteKeyName));
    EXPECT_EQ(f.window->action(116)->text(), QStringLiteral("T%1\tEnter").arg(TextId::OpenItem));
    EXPECT_EQ(f.window->action(62)->text(), QStringLiteral("T%1\tF1").arg(TextId::QuickStartItem));
    EXPECT_EQ(f.window->action(50)->text(), f.presets.presets[0].name + QStringLiteral("\tT%1+0").arg(TextId::ControlKeyName));
    EXPECT_FALSE(f.window->action(48)->isEnabled()) << "start preset 0";
    EXPECT_TRUE(f.window->action(36)->isChecked()) << "English is the current language";
    // The default columns: path, title, artist, size, bitrate, channels and sample rate shown.
    for (int column = 2; column <= 13; ++column)
        EXPECT_EQ(f.window->action(101 + column)->isChecked(), f.options.columnVisible[size_t(column)] == 1);
    EXPECT_EQ(f.window->columnMenu()->actions().size(), 12);
}

// A toolbar button and the menu item of the same command are one action: a click on the button
// runs the menu's command once, and disabling the command disables both. The button shows its
// own short text and tooltip; the menu item shows no picture.
TEST(MainWindowMenus, ToolbarButtonsAndMenuItemsShareOneActionPerCommand)
{
    MainWindowFixture f;
    f.window->show();
    // Item and button numbers must both return the same QAction as the actions() record.
    const MainActions &c = f.window->actions();
    const struct
    {
        int item, button;
        QAction *action;
        int text, tip; // entries of the placeholder table
    } pairs[] = {{23, 78, c.addFiles, TextId::AddFilesButton, TextId::AddFilesButtonTip},
                 {24, 79, c.addFolder, TextId::AddFolderButton, TextId::AddFolderButtonTip},
                 {25, 80, c.removeRows, TextId::RemoveButton, TextId::RemoveButtonTip},
                 {22, 81, c.start, TextId::StartButton, TextId::StartButtonTip}};
    for (const auto &p : pairs) {
        EXPECT_EQ(f.window->action(p.item), p.action) << p.item;
        EXPECT_EQ(f.window->action(p.button), p.action) << p.button;
        auto *button = qobject_cast<QToolButton *>(f.window->toolbar()->widgetForAction(p.action));
        ASSERT_NE(button, nullptr) << p.button;
        EXPECT_EQ(button->text(), QStringLiteral("T%1").arg(p.text));
        EXPECT_EQ(button->toolTip(), QStringLiteral("T%1").arg(p.tip));
        EXPECT_FALSE(p.action->isIconVisibleInMenu());
    }
    f.host.chosenFolder = "/music/z";
    // One click on the button must open exactly one folder dialog.
    QTest::mouseClick(f.window->toolbar()->widgetForAction(c.addFolder), Qt::LeftButton);
    EXPECT_EQ(f.host.folderDialogStarts.size(), 1) << "one click, one dialog";
    EXPECT_EQ(f.host.addingRuns.size(), 1);
    // The adding state disables the shared action, so the button is disabled too and dispatching
    // 24 does nothing.
    f.window->setAddingState(true);
    EXPECT_FALSE(f.window->toolbar()->widgetForAction(c.addFolder)->isEnabled());
    f.window->dispatch(24);
    EXPECT_EQ(f.host.folderDialogStarts.size(), 1) << "a disabled command does nothing";
    f.window->setAddingState(false);

    // Keys trigger the same actions as the menu items.
    int opened = 0;
    // Counts triggers of the shared encoder options action; the modal window is closed by Escape
    // as soon as it appears.
    QObject::connect(c.encoderOptions, &QAction::triggered, [&opened] { ++opened; });
    uitest::onNextModal([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    f.window->dispatch(6); // Ctrl+X
    EXPECT_EQ(opened, 1);
}

} // namespace
