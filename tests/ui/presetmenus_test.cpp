/*
 * Drives the preset manager over a real main window and checks what the menus show afterwards.
 * WindowWithManager builds a new PresetManagerContext on each run and connects the manager's read
 * and rebuild callbacks to the window. NamedQuestions supplies scripted answers to the manager's
 * questions. When a test passes an action, that action runs inside the manager's next modal
 * window, and the manager is closed afterwards. The tests then look up the window's actions by id
 * and compare their texts, enabled states and pointers.
 */
#include "mainwindowfixture.h"
#include "ui/presetmanager.h"
#include "uitestsupport.h"

#include <QAction>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Answers every question from its two fields and ignores the parent and the prompt texts, so a
// test sets name or yes before calling run.
class NamedQuestions : public PresetQuestions
{
public:
    QString name;
    bool yes = false;
    QString askName(QWidget *, const QString &) override { return name; }
    bool askYesNo(QWidget *, const QString &, const QString &) override { return yes; }
};

// The preset manager over a real main window, wired the way the program wires it.
struct WindowWithManager : MainWindowFixture
{
    NamedQuestions questions;
    QString file = folder.filePath(QStringLiteral("Presets"));

    // The manager is created for this call only. When act is given, it is hooked to the next modal
    // so that it works on the open manager, and close() ends the manager afterwards.
    void run(int mode, const std::function<void(PresetManager &)> &act = {})
    {
        PresetManagerContext context{texts,
                                     presets,
                                     settings,
                                     file,
                                     SettingsFileHeader{QStringLiteral("ABC"), 2.53f},
                                     PresetDefaults::fromTexts(texts, folder.path() + QStringLiteral("/")),
                                     [this] { window->readSettingsPanel(); },
                                     [this] { window->rebuildPresetEntries(); },
                                     std::nullopt};
        PresetManager manager(context, questions, window.get());
        if (act) {
            uitest::onNextModal([&](QWidget *) {
                act(manager);
                manager.close();
            });
        }
        manager.run(mode);
    }
};

TEST(PresetMenus, ANewPresetTakesTheWindowsSettingsAndAppearsInTheMenus)
{
    WindowWithManager f;
    // Preset 3's settings go onto the controls and the record is then reset to preset 0, so the
    // saved result shows which of the two was read.
    f.settings = f.presets.presets.at(3).settings;
    f.window->writeSettingsPanel();
    f.settings = f.presets.presets.at(0).settings; // the controls, not the record, are saved
    ASSERT_FALSE(f.window->action(48)->isEnabled()) << "start preset 0";
    ASSERT_EQ(f.window->action(56), nullptr);

    f.questions.name = QStringLiteral("Night");
    f.run(PresetManager::SaveAsNew);

    // The new preset takes slot 6, so its menu item is action 56 with shortcut digit 6.
    QAction *added = f.window->action(56);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->text(), QStringLiteral("Night\tT%1+6").arg(TextId::ControlKeyName));
    EXPECT_TRUE(f.window->action(48)->isEnabled()) << "the new preset is the start preset";
    // The controls' fields come from the window; the others stay as the record held them.
    EncoderSettings expected = f.presets.presets.at(0).settings;
    // The member pointers in LeadingSettingsFields pick out each field that the panel holds, and
    // only those fields are copied from preset 3.
    for (EncoderSettingsByte field : LeadingSettingsFields)
        expected.*field = f.presets.presets.at(3).settings.*field;
    EXPECT_EQ(f.presets.presets.at(6).settings, expected);
    EXPECT_TRUE(QFile::exists(f.file));
    f.window->dispatch(50);
    f.window->dispatch(56);
    EXPECT_EQ(f.settings, expected) << "the menu item applies the new preset";
}

TEST(PresetMenus, MenusAreRebuiltOnlyWhenThePresetsChanged)
{
    WindowWithManager f;
    // Compared by pointer, because the test relies on a rebuild replacing this QAction object even
    // when the texts stay the same.
    QAction *before = f.window->action(51);
    f.run(PresetManager::Manage, [](PresetManager &) {});
    EXPECT_EQ(f.window->action(51), before) << "nothing changed";

    f.run(PresetManager::Manage, [](PresetManager &d) { d.deleteButton()->click(); });
    ASSERT_NE(f.window->action(51), nullptr);
    // After one deletion, slot 1 shows built-in name 2 and slot 5 is empty, so the later presets
    // moved up by one.
    EXPECT_EQ(f.window->action(51)->text(),
              QStringLiteral("T%1\tT%2+1").arg(TextId::FirstBuiltInPresetName + 2).arg(TextId::ControlKeyName));
    EXPECT_EQ(f.window->action(55), nullptr);

    // Restoring alone writes nothing, but the menus show the built-in presets again.
    f.questions.yes = true;
    // Setting yes to true confirms the restore question.
    f.run(PresetManager::Manage, [](PresetManager &d) { d.restoreButton()->click(); });
    EXPECT_FALSE(QFile::exists(f.file));
    ASSERT_NE(f.window->action(55), nullptr);
    EXPECT_EQ(f.window->action(55)->text(),
              QStringLiteral("T%1\tT%2+5").arg(TextId::FirstBuiltInPresetName + 5).arg(TextId::ControlKeyName));
}

} // namespace
