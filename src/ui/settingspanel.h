#pragma once

#include "encoder/encodersettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

class QButtonGroup;
class QGroupBox;
class QLabel;
struct TextTable;

// A text field that takes dropped files instead of their text.
class FolderDropEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
signals:
    void filesDropped(const QStringList &paths);
protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

// A push button that takes dropped files.
class FolderDropButton : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;
signals:
    void filesDropped(const QStringList &paths);
protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

// The settings area under the job list: bitrate mode and level, channel mode, resampling and the
// output choice, laid out so that every text is whole in any language and at any font. Extra
// width is shared by the frames in the proportions of the window's designed layout.
class SettingsPanel : public QWidget
{
    Q_OBJECT
public:
    SettingsPanel(const TextTable &texts, QWidget *parent = nullptr);

    // Fills one choice list from its table; the level list follows the mode list's selection.
    void fillModeCombo();
    void fillLevelCombo();
    void fillChannelCombo();
    void fillSampleRateCombo();

    // Copies the controls into the settings record, and back. A record whose output mode is not
    // 0..2 selects no output option; no selected option reads as -1.
    void read(EncoderSettings &settings) const;
    void write(const EncoderSettings &settings);

    int outputMode() const;
    // Sets the folder field, its tooltip, and selects the output-folder option.
    void setOutputFolder(const QString &folder);

    QComboBox *modeCombo = nullptr;        // 86
    QComboBox *levelCombo = nullptr;       // 88
    QCheckBox *channelCheck = nullptr;     // 90
    QComboBox *channelCombo = nullptr;     // 91
    QCheckBox *resampleCheck = nullptr;    // 93
    QComboBox *resampleCombo = nullptr;    // 94
    QRadioButton *folderOption = nullptr;  // 96
    QRadioButton *besideOption = nullptr;  // 97
    QRadioButton *replaceOption = nullptr; // 98
    FolderDropEdit *folderEdit = nullptr;  // 99
    // Whether the new files keep their sources' dates: the same option as in the encoder options
    // and in each preset, shown beside the output choice because replaced sources lose theirs.
    QCheckBox *keepDatesCheck = nullptr;
    FolderDropButton *browseButton = nullptr; // 100

private:
    void selectOutputMode(int mode);

    const TextTable &m_texts;
    QButtonGroup *m_outputGroup = nullptr;
};
