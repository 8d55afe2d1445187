#pragma once

#include "encoder/encodersettings.h"
#include "settings/presets.h"
#include "settings/settingsheader.h"
#include "platform/texttable.h"

#include <QDialog>
#include <QFont>
#include <QList>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// The questions the preset manager asks. The program answers them with the desktop's dialogs,
// tests from a script.
class PresetQuestions
{
public:
    virtual ~PresetQuestions() = default;
    // The name of a new preset; empty when the user cancels.
    virtual QString askName(QWidget *parent, const QString &prompt) = 0;
    virtual bool askYesNo(QWidget *parent, const QString &title, const QString &text) = 0;
};

// The questions as an input box and a message box with a question icon.
class DialogPresetQuestions : public PresetQuestions
{
public:
    QString askName(QWidget *parent, const QString &prompt) override;
    bool askYesNo(QWidget *parent, const QString &title, const QString &text) override;
};

// What the preset manager works on; all of it outlives one opening.
struct PresetManagerContext
{
    const TextTable &texts;
    PresetStore &presets;
    EncoderSettings &settings;   // the current settings, saved into new presets
    QString presetsFile;         // the Presets file's path
    SettingsFileHeader header;
    PresetDefaults defaults;     // the built-in presets that restoring brings back
    std::function<void()> readSettings;  // reads the main window's controls into `settings`
    std::function<void()> rebuildMenus;  // rebuilds the main window's preset entries
    std::optional<QFont> messageFont;    // for the explanation; the dialog's font when absent
};

// The preset manager: saves the current settings as a new preset, deletes and reorders the
// stored presets, restores the built-in ones and chooses the start preset. Changes are written
// to the Presets file when the dialog closes, and the main window's preset menus are rebuilt.
class PresetManager : public QDialog
{
    Q_OBJECT
public:
    enum Mode { Manage = 0, SaveAsNew = 1 };

    PresetManager(PresetManagerContext context, PresetQuestions &questions, QWidget *owner = nullptr);

    // Manage: shows the dialog until the user closes it. SaveAsNew: never shows it; asks for the
    // name, saves, and closes. Both then finish: menus rebuilt and the file written as needed.
    void run(int mode);

    bool changed() const { return m_changed; }
    bool menusStale() const { return m_menusStale; }
    int initialStart() const { return m_initialStart; }

    QLabel *explanation() const { return m_explanation; }
    QListWidget *list() const { return m_list; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *upButton() const { return m_up; }
    QPushButton *downButton() const { return m_down; }
    QPushButton *restoreButton() const { return m_restore; }
    QLabel *startLabel() const { return m_startLabel; }
    QComboBox *startCombo() const { return m_startCombo; }
    QPushButton *okButton() const { return m_ok; }

    // The full text of a list row when the row is too narrow to show it, else nothing.
    QString rowToolTip(int row) const;

    // The text of preset `number` named `name` in the list and the combo box.
    static QString rowText(int number, const QString &name);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void placeControls();
    void fillList(int selectedRow);
    void fillStartCombo(int start);
    void updateButtons();
    int selectedRow() const;
    QWidget *questionParent();

    void saveAsNew();
    void deleteSelected();
    void moveSelected(bool up);
    void restoreDefaults();
    void finish();

    PresetManagerContext m_context;
    PresetQuestions &m_questions;
    int m_initialStart = 0;
    bool m_changed = false;
    bool m_menusStale = false;

    struct Placement
    {
        QWidget *widget;
        QRect base;        // at the base width, already scaled to the font
        bool keepsMargins; // stretches with the width; the others also scale their position
    };
    QList<Placement> m_placements;
    double m_scale = 1.0;
    int m_baseWidth = 360;

    QLabel *m_explanation = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_up = nullptr;
    QPushButton *m_down = nullptr;
    QPushButton *m_restore = nullptr;
    QLabel *m_startLabel = nullptr;
    QComboBox *m_startCombo = nullptr;
    QPushButton *m_ok = nullptr;
};
