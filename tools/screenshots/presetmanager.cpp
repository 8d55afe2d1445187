/*
 * Registers the "presetmanager" scene, which shows the preset manager in three situations. Two
 * show it holding the built-in presets plus some of the user's own (seven and nine stored). The
 * third is saving as a new preset, where code answers both the name prompt and the replace
 * question. samplePresets builds each store. onNextModal keeps polling the event loop for the next
 * modal window, so a callback can save and answer it while the manager's run waits.
 */
#include "shots.h"

#include "settings/presets.h"
#include "ui/presetmanager.h"

#include <QApplication>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// The built-in presets and a few of the user's own, one with a name too long for the list.
PresetStore samplePresets(const shots::Context &context, int stored)
{
    const PresetDefaults defaults = PresetDefaults::fromTexts(context.texts, context.sampleFolder);
    PresetStore store;
    for (int n = 0; n < BuiltInPresetCount; ++n)
        store.presets.append(BuiltInPreset(n, defaults));
    const QStringList own = {QStringLiteral("Audiobooks"), QStringLiteral("Car stereo, long drives and the old portable player"),
                             QStringLiteral("Podcasts"), QStringLiteral("Archive")};
    // Copies of built-in preset 2 are appended until the store holds stored + 1 entries. It holds
    // more only if the built-in presets alone exceed that. Each copy takes its position as number,
    // with names cycling through own.
    for (int i = 0; store.presets.size() <= stored; ++i) {
        Preset preset = BuiltInPreset(2, defaults);
        preset.number = qint8(store.presets.size());
        preset.name = own.value(i % own.size());
        store.presets.append(preset);
    }
    // The store starts on preset 2.
    store.startPreset = 2;
    return store;
}

// Does `step` on the next modal window, then `close` on it.
void onNextModal(std::function<void(QWidget *)> step)
{
    // The shared pointer lets the lambda queue copies of itself: every 10 ms it checks again,
    // until a modal widget is active. Then it calls step once and stops polling.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [step, poll]() {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            step(modal);
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    // The first check runs only once control is back in an event loop, such as the one dialog.run
    // enters below.
    QTimer::singleShot(0, *poll);
}

void presetManager(const shots::Context &context)
{
    // A header with its own id and version, passed to every manager built here.
    const SettingsFileHeader header{QStringLiteral("SHOT"), 1.0f};
    const PresetDefaults defaults = PresetDefaults::fromTexts(context.texts, context.sampleFolder);
    const QString file = context.sampleFolder + QStringLiteral("Presets");
    DialogPresetQuestions questions;

    // Managing a few presets.
    {
        PresetStore store = samplePresets(context, 7);
        EncoderSettings settings = store.presets.first().settings;
        PresetManager dialog({context.texts, store, settings, file, header, defaults, {}, {}, std::nullopt}, questions);
        context.saveMinAndLarge(&dialog, QStringLiteral("presetmanager"), QSize(900, 600));
        dialog.resize(dialog.minimumSize());
        dialog.list()->setCurrentRow(6);
        context.save(&dialog, QStringLiteral("presetmanager"), QStringLiteral("last-row"));
        dialog.hide();
    }

    // Nine stored presets: nothing more can be saved.
    {
        PresetStore store = samplePresets(context, 9);
        EncoderSettings settings = store.presets.first().settings;
        PresetManager dialog({context.texts, store, settings, file, header, defaults, {}, {}, std::nullopt}, questions);
        dialog.show();
        dialog.list()->setCurrentRow(8);
        context.save(&dialog, QStringLiteral("presetmanager"), QStringLiteral("nine"));
        dialog.hide();
    }

    // Saving as a new preset never shows the manager: the name prompt, then the replace question.
    {
        PresetStore store = samplePresets(context, 7);
        EncoderSettings settings = store.presets.first().settings;
        // A plain 600 by 400 owner, given to the manager as its parent.
        QWidget owner;
        owner.resize(600, 400);
        PresetManager dialog({context.texts, store, settings, file, header, defaults, {}, {}, std::nullopt}, questions,
                             &owner);
        // Preset 6's name, typed back in capitals, so the new name differs from a stored one only
        // in case.
        const QString taken = store.presets.at(6).name;
        // Capturing context by reference holds because dialog.run returns before presetManager
        // does.
        onNextModal([&context, taken](QWidget *prompt) {
            context.save(prompt, QStringLiteral("presetmanager"), QStringLiteral("name-prompt"));
            auto *input = qobject_cast<QInputDialog *>(prompt);
            if (input) {
                input->setTextValue(taken.toUpper());
                input->accept();
            } else {
                prompt->close();
            }
            // The second watcher starts only after the prompt has been answered, so the modal it
            // finds is the one that follows, the replace question.
            onNextModal([&context](QWidget *question) {
                context.save(question, QStringLiteral("presetmanager"), QStringLiteral("replace-question"));
                // Clicking No declines the replacement.
                if (auto *box = qobject_cast<QMessageBox *>(question))
                    box->button(QMessageBox::No)->click();
                else
                    question->close();
            });
        });
        // Blocks while the two callbacks save and answer the modal windows.
        dialog.run(PresetManager::SaveAsNew);
    }
}

shots::Register scene(QStringLiteral("presetmanager"), presetManager);

} // namespace
