/*
 * Tests PresetManager, the dialog that lists stored presets and saves the current settings as a
 * new one. It also deletes, moves and restores presets and chooses the start preset.
 * ManagerFixture supplies what the manager's context needs, with callbacks standing in for the
 * main window, and ScriptedQuestions answers name and yes/no prompts from queues so no real prompt
 * opens. Tests open the manager in Manage mode through manage(), whose modal callback must close
 * the dialog. They then read the Presets file back with storedNames to see what was written and
 * with which start preset. Preset 0 appears only in the start combo, never in the list.
 */
#include "ui/presetmanager.h"

#include "uitestsupport.h"

#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>

namespace {

// Answers the manager's questions from a script and records what was asked.
class ScriptedQuestions : public PresetQuestions
{
public:
    std::deque<QString> names;  // answers to the name prompt; cancelled when none is left
    std::deque<bool> answers;   // answers to yes/no questions; "no" when none is left
    QStringList asked;          // "name:<prompt>" or "<title>|<text>"
    // The parent widget each prompt was given, in call order.
    QList<QWidget *> parents;

    QString askName(QWidget *parent, const QString &prompt) override
    {
        asked.append(QStringLiteral("name:") + prompt);
        parents.append(parent);
        if (names.empty())
            return {};
        const QString name = names.front();
        names.pop_front();
        return name;
    }
    bool askYesNo(QWidget *parent, const QString &title, const QString &text) override
    {
        asked.append(title + QLatin1Char('|') + text);
        parents.append(parent);
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Counts how often a widget was shown.
class ShowCounter : public QObject
{
public:
    // Counts Show events only; returning false lets the widget still handle every event.
    int shows = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

// Placeholder texts ("T42" for entry 42, and "P0" to "P5" naming the built-in presets), the
// built-in presets and a Presets file path in a temporary folder. The main window is stood in for
// by the current settings, a counter of menu rebuilds and a settings reader that marks what it
// read.
struct ManagerFixture
{
    TextTable texts;
    QTemporaryDir folder;
    QString file;
    SettingsFileHeader header{QStringLiteral("ABC"), 2.53f};
    PresetDefaults defaults;
    PresetStore store;
    EncoderSettings settings;
    ScriptedQuestions questions;
    // Incremented by the manager's menu-rebuild callback.
    int rebuilds = 0;
    // Incremented by the settings-reader callback, which also sets bitrateIndex to 13 so a saved
    // preset shows it got the settings read at that moment.
    int settingsReads = 0;
    // Parent of every manager the fixture makes; SaveAsNew prompts appear over it.
    QWidget owner;

    // Preset 0 is followed by storedPresets presets numbered from 1; numbers up to 5 copy built-in
    // presets 1 to 5, later ones copy preset 1 as "Extra n", so 7 gives P0, P1 to P5, Extra 6,
    // Extra 7.
    explicit ManagerFixture(int storedPresets = 5)
    {
        for (int i = 0; i < TextTable::EntryCount; ++i)
            texts.entries.append(QStringLiteral("T%1").arg(i));
        for (int k = 0; k < BuiltInPresetCount; ++k)
            texts.entries[TextId::FirstBuiltInPresetName + k] = QStringLiteral("P%1").arg(k);
        file = folder.filePath(QStringLiteral("Presets"));
        defaults = PresetDefaults::fromTexts(texts, folder.path() + QStringLiteral("/"));
        store.presets.append(BuiltInPreset(0, defaults));
        for (int n = 1; n <= storedPresets; ++n) {
            Preset preset = BuiltInPreset(n <= 5 ? n : 1, defaults);
            preset.number = qint8(n);
            if (n > 5)
                preset.name = QStringLiteral("Extra %1").arg(n);
            store.presets.append(preset);
        }
        // The current settings start as preset 0's.
        settings = store.presets.first().settings;
    }

    std::unique_ptr<PresetManager> manager()
    {
        PresetManagerContext context{texts, store, settings, file, header, defaults,
                                     [this] {
                                         ++settingsReads;
                                         settings.bitrateIndex = 13; // what the controls show
                                     },
                                     [this] { ++rebuilds; }, std::nullopt};
        return std::make_unique<PresetManager>(context, questions, &owner);
    }

    // Runs the manager in mode 0; `act` works the open dialog and must close it.
    void manage(const std::function<void(PresetManager &)> &act)
    {
        auto dialog = manager();
        // Runs once the dialog is modal; the ASSERT checks it is this manager.
        uitest::onNextModal([&](QWidget *modal) {
            ASSERT_EQ(modal, dialog.get());
            act(*dialog);
        });
        // Blocks until act closes the dialog.
        dialog->run(PresetManager::Manage);
    }

    // The names of the stored presets in the file, or "no file".
    QStringList storedNames(int *start = nullptr) const
    {
        // A missing file reads as the single name "no file", so tests compare it like any other
        // list.
        if (!QFile::exists(file))
            return {QStringLiteral("no file")};
        // Reading the file back, not the in-memory store, shows what was actually written.
        const PresetStore read = loadPresets(file, header, defaults);
        if (start)
            *start = read.startPreset;
        QStringList names;
        // Skips preset 0 and checks that each stored preset's number equals its position; for
        // example, the third entry read must carry number 3.
        for (int k = 1; k < read.presets.size(); ++k) {
            EXPECT_EQ(read.presets.at(k).number, k);
            names << read.presets.at(k).name;
        }
        return names;
    }
};

QStringList rows(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QStringList items(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

int selected(const QListWidget *list)
{
    const QList<QListWidgetItem *> chosen = list->selectedItems();
    // Returns -1 when nothing is selected, else the first selected row.
    return chosen.isEmpty() ? -1 : list->row(chosen.first());
}

void selectRow(QListWidget *list, int row)
{
    // Makes the row current and the only selected one.
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

// Names of stored presets 1 to 5 as the default fixture has them, without preset 0.
const QStringList BuiltInNames{"P1", "P2", "P3", "P4", "P5"};

TEST(PresetManager, OpensWithTheListTheStartPresetAndRowZeroSelected)
{
    ManagerFixture f;
    // Start preset 4 is combo entry 4, since the combo lists preset 0 first.
    f.store.startPreset = 4;
    auto dialog = f.manager();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("T%1").arg(TextId::PresetManagerTitle));
    EXPECT_EQ(dialog->explanation()->text(), QStringLiteral("T%1").arg(TextId::PresetManagerExplanation));
    EXPECT_EQ(rows(dialog->list()),
              QStringList({"1)  P1", "2)  P2", "3)  P3", "4)  P4", "5)  P5"}));
    EXPECT_EQ(selected(dialog->list()), 0);
    EXPECT_EQ(items(dialog->startCombo()).first(), "0)  P0");
    // Six entries: preset 0 plus the five stored presets.
    EXPECT_EQ(dialog->startCombo()->count(), 6);
    EXPECT_EQ(dialog->startCombo()->currentIndex(), 4);
    EXPECT_EQ(dialog->initialStart(), 4);
    EXPECT_EQ(dialog->startLabel()->text(), QStringLiteral("T%1:").arg(TextId::StartPresetLabel));
    EXPECT_TRUE(dialog->okButton()->isDefault());

    // A start preset beyond the last preset shows and becomes preset 0.
    ManagerFixture beyond;
    // With presets 0 to 5, start preset 8 does not exist; the manager resets it to 0 in the store
    // itself, not only in the combo.
    beyond.store.startPreset = 8;
    auto other = beyond.manager();
    EXPECT_EQ(other->startCombo()->currentIndex(), 0);
    EXPECT_EQ(beyond.store.startPreset, 0);
}

TEST(PresetManager, ButtonStatesFollowTheSelectionAndTheNumberOfPresets)
{
    // Save is enabled below nine stored presets, delete needs a selection, up needs one below the
    // first row, and down needs one above the last row; for example, 9 presets at row 3 allow all
    // but save.
    struct Case { int stored; int row; bool save, remove, up, down; };
    const Case cases[] = {
        {5, 0, true, true, false, true},
        {5, 2, true, true, true, true},
        {5, 4, true, true, true, false},
        {5, -1, true, false, false, false},
        {1, 0, true, true, false, false},
        {8, 7, true, true, true, false},
        {9, 3, false, true, true, true},
        {9, 8, false, true, true, false},
        {0, -1, true, false, false, false},
    };
    for (const Case &c : cases) {
        // A fresh fixture and dialog per case, so no selection carries over.
        ManagerFixture f(c.stored);
        auto dialog = f.manager();
        if (c.row >= 0) {
            selectRow(dialog->list(), c.row);
        } else {
            dialog->list()->clearSelection();
        }
        const auto where = testing::Message() << c.stored << " presets, row " << c.row;
        EXPECT_EQ(dialog->saveButton()->isEnabled(), c.save) << where;
        EXPECT_EQ(dialog->deleteButton()->isEnabled(), c.remove) << where;
        EXPECT_EQ(dialog->upButton()->isEnabled(), c.up) << where;
        EXPECT_EQ(dialog->downButton()->isEnabled(), c.down) << where;
    }
}

TEST(PresetManager, SavingANewPresetAppendsItAndWritesTheFileOnClose)
{
    ManagerFixture f;
    // The one scripted name answers the prompt the save button raises.
    f.questions.names = {QStringLiteral("Loud")};
    f.manage([&](PresetManager &d) {
        d.saveButton()->click();
        // The new preset gets the next number, 6; it becomes the selected row 5 and the start
        // preset, combo entry 6.
        EXPECT_EQ(rows(d.list()).last(), QStringLiteral("6)  Loud"));
        EXPECT_EQ(selected(d.list()), 5);
        EXPECT_EQ(d.startCombo()->currentIndex(), 6);
        EXPECT_EQ(d.startCombo()->itemText(6), QStringLiteral("6)  Loud"));
        EXPECT_FALSE(QFile::exists(f.file)) << "written only when the dialog closes";
        d.okButton()->click();
    });
    // Only the name prompt; a fresh name raises no replace question.
    EXPECT_EQ(f.questions.asked, QStringList({QStringLiteral("name:T%1").arg(TextId::NewPresetNameQuestion)}));
    // One settings read for the save and one menu rebuild in all.
    EXPECT_EQ(f.settingsReads, 1);
    EXPECT_EQ(f.rebuilds, 1);
    int start = -1;
    EXPECT_EQ(f.storedNames(&start), BuiltInNames + QStringList{"Loud"});
    EXPECT_EQ(start, 6);
    EXPECT_EQ(loadPresets(f.file, f.header, f.defaults).presets.at(6).settings.bitrateIndex, 13)
        << "the settings the main window showed";
}

TEST(PresetManager, ANameTakenIgnoringCaseAsksWhetherToReplace)
{
    struct Case { const char *name; bool replace; QStringList names; int row; bool asked; };
    // Names are matched ignoring case against stored presets; yes replaces preset 3 in place under
    // the new spelling, no stores it as "p3 2", and P0 never clashes because preset 0 is not
    // matched.
    const Case cases[] = {
        {"p3", true, {"P1", "P2", "p3", "P4", "P5"}, 2, true},
        {"p3", false, BuiltInNames + QStringList{"p3 2"}, 5, true},
        {"P0", true, BuiltInNames + QStringList{"P0"}, 5, false}, // preset 0's name is free
    };
    for (const Case &c : cases) {
        ManagerFixture f;
        f.questions.names = {QString::fromLatin1(c.name)};
        f.questions.answers = {c.replace};
        // -2 shows that the callback never ran.
        int selectedRow = -2;
        f.manage([&](PresetManager &d) {
            d.saveButton()->click();
            selectedRow = selected(d.list());
            // Closing by the close box still writes the change.
            d.close();
        });
        const auto where = testing::Message() << c.name << (c.replace ? " yes" : " no");
        EXPECT_EQ(f.questions.asked.contains(QStringLiteral("T%1|T%2").arg(TextId::QuestionTitle).arg(TextId::ReplacePresetQuestion)), c.asked) << where;
        EXPECT_EQ(selectedRow, c.row) << where;
        int start = -1;
        EXPECT_EQ(f.storedNames(&start), c.names) << where;
        // The saved preset becomes the start preset: row + 1, because row 0 holds preset 1.
        EXPECT_EQ(start, c.row + 1) << where;
    }
}

TEST(PresetManager, CancelledOrEmptyNameChangesNothingInEitherMode)
{
    // A null answer from an empty queue and an empty string must both count as no name.
    for (int mode : {PresetManager::Manage, PresetManager::SaveAsNew}) {
        for (const QString &answer : {QString(), QStringLiteral("")}) {
            ManagerFixture f;
            const PresetStore before = f.store;
            // A null answer comes from leaving the queue empty.
            if (!answer.isNull())
                f.questions.names = {answer};
            if (mode == PresetManager::Manage) {
                f.manage([](PresetManager &d) {
                    d.saveButton()->click();
                    EXPECT_EQ(d.list()->count(), 5);
                    d.okButton()->click();
                });
            } else {
                // SaveAsNew asks for the name directly, without a modal callback.
                f.manager()->run(mode);
            }
            EXPECT_EQ(f.questions.asked, QStringList({QStringLiteral("name:T%1").arg(TextId::NewPresetNameQuestion)})) << mode;
            // Nothing changed: the store equals its copy, with no settings read, no rebuild and no
            // file.
            EXPECT_EQ(f.store, before) << mode;
            EXPECT_EQ(f.settingsReads, 0) << mode;
            EXPECT_EQ(f.rebuilds, 0) << mode;
            EXPECT_FALSE(QFile::exists(f.file)) << mode;
        }
    }
}

TEST(PresetManager, SaveAsNewModeNeverShowsTheWindow)
{
    ManagerFixture f;
    f.questions.names = {QStringLiteral("Quiet")};
    auto dialog = f.manager();
    ShowCounter counter;
    // The filter sees every Show event of the dialog, so zero proves SaveAsNew never showed it.
    dialog->installEventFilter(&counter);
    dialog->run(PresetManager::SaveAsNew);
    EXPECT_EQ(counter.shows, 0);
    EXPECT_EQ(f.questions.parents, QList<QWidget *>({&f.owner})) << "the prompt goes over the owner";
    int start = -1;
    EXPECT_EQ(f.storedNames(&start), BuiltInNames + QStringList{"Quiet"});
    EXPECT_EQ(start, 6);
    EXPECT_EQ(f.rebuilds, 1);

    // With nine stored presets it closes without asking or writing anything.
    ManagerFixture full(9);
    full.questions.names = {QStringLiteral("Tenth")};
    full.manager()->run(PresetManager::SaveAsNew);
    EXPECT_TRUE(full.questions.asked.isEmpty());
    EXPECT_EQ(full.store.presets.size(), 10);
    EXPECT_EQ(full.rebuilds, 0);
    EXPECT_FALSE(QFile::exists(full.file));

    // Mode 0 shows it.
    ManagerFixture shown;
    auto managed = shown.manager();
    ShowCounter shownCounter;
    managed->installEventFilter(&shownCounter);
    // Clicks OK as soon as the dialog is modal, only to end the run.
    uitest::onNextModal([](QWidget *modal) { static_cast<PresetManager *>(modal)->okButton()->click(); });
    managed->run(PresetManager::Manage);
    EXPECT_EQ(shownCounter.shows, 1);
}

TEST(PresetManager, DeletingRenumbersClearsTheSelectionAndTheStartPreset)
{
    ManagerFixture f;
    // Start preset 3 is moved by the deletion's renumbering; the test shows it falls back to 0.
    f.store.startPreset = 3;
    f.manage([&](PresetManager &d) {
        // Row 1 is P2; after it is deleted the later rows move up and renumber, so P3 becomes
        // "2)".
        selectRow(d.list(), 1);
        d.deleteButton()->click();
        EXPECT_EQ(rows(d.list()), QStringList({"1)  P1", "2)  P3", "3)  P4", "4)  P5"}));
        EXPECT_EQ(selected(d.list()), -1);
        EXPECT_FALSE(d.deleteButton()->isEnabled());
        EXPECT_FALSE(d.upButton()->isEnabled());
        EXPECT_FALSE(d.downButton()->isEnabled());
        EXPECT_EQ(d.startCombo()->currentIndex(), 0);
        EXPECT_EQ(d.startCombo()->count(), 5);
        d.close();
    });
    // Deleting asks for no confirmation.
    EXPECT_TRUE(f.questions.asked.isEmpty());
    int start = -1;
    EXPECT_EQ(f.storedNames(&start), QStringList({"P1", "P3", "P4", "P5"}));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(f.rebuilds, 1);
}

TEST(PresetManager, MovingSwapsWithTheNeighbourAndMakesPresetZeroTheStart)
{
    // A move swaps the selected row with its neighbour and keeps that preset selected at its new
    // row; for example, row 2 up puts P3 at row 1. Every move resets the start preset to 0, here
    // from 2.
    struct Case { int row; bool up; int newRow; QStringList names; };
    const Case cases[] = {
        {2, true, 1, {"P1", "P3", "P2", "P4", "P5"}},
        {2, false, 3, {"P1", "P2", "P4", "P3", "P5"}},
        {1, true, 0, {"P2", "P1", "P3", "P4", "P5"}},
        {3, false, 4, {"P1", "P2", "P3", "P5", "P4"}},
    };
    for (const Case &c : cases) {
        ManagerFixture f;
        f.store.startPreset = 2;
        f.manage([&](PresetManager &d) {
            selectRow(d.list(), c.row);
            (c.up ? d.upButton() : d.downButton())->click();
            EXPECT_EQ(selected(d.list()), c.newRow) << c.row;
            EXPECT_EQ(d.startCombo()->currentIndex(), 0) << c.row;
            EXPECT_EQ(d.list()->item(c.newRow)->text(), QStringLiteral("%1)  %2").arg(c.newRow + 1).arg(c.names[c.newRow]));
            // Escape closes the dialog, and the moved order is still written.
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        int start = -1;
        EXPECT_EQ(f.storedNames(&start), c.names) << c.row << (c.up ? " up" : " down");
        EXPECT_EQ(start, 0);
    }
}

TEST(PresetManager, ChoosingAnotherStartPresetSavesHoweverTheDialogCloses)
{
    struct Case { const char *how; std::function<void(PresetManager &)> close; };
    // Every way of closing, including Enter in the list, must save a changed start preset.
    const Case cases[] = {
        {"OK", [](PresetManager &d) { d.okButton()->click(); }},
        {"Escape", [](PresetManager &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](PresetManager &d) { d.close(); }},
        {"Enter", [](PresetManager &d) { QTest::keyClick(d.list(), Qt::Key_Return); }},
    };
    for (const Case &c : cases) {
        ManagerFixture f;
        f.manage([&](PresetManager &d) {
            d.startCombo()->setCurrentIndex(2);
            c.close(d);
        });
        int start = -1;
        EXPECT_EQ(f.storedNames(&start), BuiltInNames) << c.how;
        EXPECT_EQ(start, 2) << c.how;
        EXPECT_EQ(f.rebuilds, 1) << c.how;
    }

    // Choosing the start preset it had leaves the file and the menus alone.
    ManagerFixture same;
    // Going to another start preset and back to the original counts as no change, so nothing is
    // written or rebuilt.
    same.store.startPreset = 1;
    same.manage([](PresetManager &d) {
        d.startCombo()->setCurrentIndex(3);
        d.startCombo()->setCurrentIndex(1);
        d.okButton()->click();
    });
    EXPECT_EQ(same.storedNames(), QStringList({"no file"}));
    EXPECT_EQ(same.rebuilds, 0);
}

TEST(PresetManager, RestoringDeletesTheFileAndWritesOnlyWhenSomethingChangesLater)
{
    // file is the expected storedNames result, start the stored start preset (-1 when there is no
    // file), and kept the in-memory store's size including preset 0.
    struct Case { const char *name; std::function<void(PresetManager &)> after; QStringList file; int start; int kept; };
    const Case cases[] = {
        {"nothing after", [](PresetManager &) {}, {"no file"}, -1, 6},
        {"start preset 3", [](PresetManager &d) { d.startCombo()->setCurrentIndex(3); }, BuiltInNames, 3, 6},
        {"delete", [](PresetManager &d) { d.deleteButton()->click(); }, BuiltInNames.mid(1), 0, 5},
    };
    for (const Case &c : cases) {
        // Seven stored presets with start 6, written beforehand, so restoring has something to
        // discard.
        ManagerFixture f(7);
        f.store.startPreset = 6;
        ASSERT_TRUE(savePresets(f.file, f.store, f.header));
        // Yes to the restore question.
        f.questions.answers = {true};
        f.manage([&](PresetManager &d) {
            d.deleteButton()->click(); // a change before restoring does not count any more
            // Restoring deletes the file at once, brings back the five built-in presets with start
            // 0, and resets the changed state, so closing writes only if a later step changes
            // something.
            d.restoreButton()->click();
            EXPECT_FALSE(QFile::exists(f.file)) << c.name;
            EXPECT_EQ(rows(d.list()), QStringList({"1)  P1", "2)  P2", "3)  P3", "4)  P4", "5)  P5"}));
            EXPECT_EQ(selected(d.list()), 0);
            EXPECT_EQ(d.startCombo()->count(), 6);
            EXPECT_EQ(d.startCombo()->currentIndex(), 0);
            EXPECT_EQ(d.initialStart(), 0);
            EXPECT_FALSE(d.changed());
            c.after(d);
            d.close();
        });
        EXPECT_EQ(f.questions.asked, QStringList({QStringLiteral("T%1|T%2").arg(TextId::QuestionTitle).arg(TextId::RestorePresetsQuestion)})) << c.name;
        int start = -1;
        EXPECT_EQ(f.storedNames(&start), c.file) << c.name;
        EXPECT_EQ(start, c.start) << c.name;
        EXPECT_EQ(f.rebuilds, 1) << c.name << ": the menus show the restored presets";
        EXPECT_EQ(f.store.presets.size(), c.kept) << c.name;
    }

    // Answering no keeps everything.
    ManagerFixture kept(7);
    ASSERT_TRUE(savePresets(kept.file, kept.store, kept.header));
    // Keeps the file's bytes from before the dialog, to compare with afterwards.
    const QByteArray before = [&] { QFile in(kept.file); in.open(QIODevice::ReadOnly); return in.readAll(); }();
    kept.manage([](PresetManager &d) {
        d.restoreButton()->click();
        // With no scripted answer the question gets no, and all seven presets stay listed.
        EXPECT_EQ(d.list()->count(), 7);
        d.close();
    });
    QFile after(kept.file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    EXPECT_EQ(kept.rebuilds, 0);
}

TEST(PresetManager, OnlyTheWidthChangesAndTheButtonsHoldTheirTexts)
{
    ManagerFixture f;
    // Long texts make the save button and start label grow; each must get at least its size hint's
    // width.
    f.texts.entries[TextId::SaveAsNewButton] = QStringLiteral("Save the current settings as a new preset...");
    f.texts.entries[TextId::StartPresetLabel] = QStringLiteral("The preset applied at every start");
    auto dialog = f.manager();
    dialog->show();
    // Equal minimum and maximum heights fix the height.
    EXPECT_EQ(dialog->minimumHeight(), dialog->maximumHeight());
    EXPECT_GE(dialog->minimumWidth(), 360);
    for (QWidget *text : std::initializer_list<QWidget *>{dialog->saveButton(), dialog->startLabel()})
        EXPECT_GE(text->width(), text->sizeHint().width()) << text->metaObject()->className();
    // The list stays left of the buttons, the label left of the combo, the combo above OK and the
    // explanation above the list.
    EXPECT_LE(dialog->list()->geometry().right(), dialog->saveButton()->x());
    EXPECT_LE(dialog->startLabel()->geometry().right(), dialog->startCombo()->x());
    EXPECT_LE(dialog->startCombo()->geometry().bottom(), dialog->okButton()->y());
    EXPECT_LE(dialog->explanation()->geometry().bottom(), dialog->list()->y());

    // The gap from the explanation's right edge to the window's edge must stay the same when the
    // window widens.
    const int textMargin = dialog->width() - dialog->explanation()->geometry().right();
    const int listWidth = dialog->list()->width();
    // Doubling the width must roughly double the list and keep OK centred, within 2 pixels.
    dialog->resize(dialog->width() * 2, dialog->height());
    EXPECT_EQ(dialog->width() - dialog->explanation()->geometry().right(), textMargin);
    EXPECT_NEAR(dialog->list()->width(), 2 * listWidth, 2);
    EXPECT_NEAR(dialog->okButton()->geometry().center().x(), dialog->width() / 2, 2);
    dialog->hide();
}

TEST(PresetManager, ARowTooNarrowForItsNameShowsItAsTooltip)
{
    ManagerFixture f(2);
    // Only stored preset 2 gets a name wider than the list; with two stored presets it is in row
    // 1.
    f.store.presets[2].name = QStringLiteral("A name much longer than the list is wide, so that it ends in dots");
    auto dialog = f.manager();
    dialog->show();
    // rowToolTip is empty for a row whose text fits and for a row that does not exist, and
    // otherwise gives the row's full text.
    EXPECT_EQ(dialog->rowToolTip(0), QString());
    EXPECT_EQ(dialog->rowToolTip(1), dialog->list()->item(1)->text());
    EXPECT_EQ(dialog->rowToolTip(2), QString()) << "no such row";
    // Four times the width is enough for the long name to fit.
    dialog->resize(dialog->width() * 4, dialog->height());
    EXPECT_EQ(dialog->rowToolTip(1), QString()) << "wide enough";
    dialog->hide();
}

TEST(PresetManager, DesktopQuestionsReturnWhatTheUserAnswered)
{
    // DialogPresetQuestions opens real Qt dialogs, worked here from the modal callback.
    DialogPresetQuestions questions;
    uitest::onNextModal([](QWidget *modal) {
        auto *input = qobject_cast<QInputDialog *>(modal);
        ASSERT_NE(input, nullptr);
        // The prompt becomes the input dialog's label, with no window title and empty starting
        // text.
        EXPECT_EQ(input->labelText(), QStringLiteral("Name:"));
        EXPECT_TRUE(input->windowTitle().isEmpty());
        EXPECT_TRUE(input->textValue().isEmpty());
        input->setTextValue(QStringLiteral("Evening"));
        input->accept();
    });
    EXPECT_EQ(questions.askName(nullptr, QStringLiteral("Name:")), QStringLiteral("Evening"));

    uitest::onNextModal([](QWidget *modal) {
        auto *input = qobject_cast<QInputDialog *>(modal);
        ASSERT_NE(input, nullptr);
        input->setTextValue(QStringLiteral("Evening"));
        // Rejecting gives an empty name even though text was typed.
        input->reject();
    });
    EXPECT_TRUE(questions.askName(nullptr, QStringLiteral("Name:")).isEmpty()) << "cancelled";

    for (bool yes : {true, false}) {
        uitest::onNextModal([yes](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            ASSERT_NE(box, nullptr);
            // askYesNo shows a question-icon message box with the given title and text, and
            // returns true only for Yes.
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Question"));
            EXPECT_EQ(box->text(), QStringLiteral("Replace?"));
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        EXPECT_EQ(questions.askYesNo(nullptr, QStringLiteral("Question"), QStringLiteral("Replace?")), yes);
    }
}

} // namespace
