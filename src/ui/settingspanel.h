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
// output choice. Its controls keep their distance to the window's bottom and scale their
// horizontal position and width with the window's width.
class SettingsPanel : public QWidget
{
    Q_OBJECT
public:
    SettingsPanel(const TextTable &texts, QWidget *parent = nullptr);

    // The panel's size at the window's smallest size.
    QSize baseSize() const { return m_baseSize; }
    double scale() const { return m_scale; }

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

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    template <typename Control> Control *place(Control *control, int x, int y, int width, int height);
    void selectOutputMode(int mode);

    struct Placement
    {
        QWidget *widget;
        QRect base; // at the smallest window width, before scaling
    };
    const TextTable &m_texts;
    QList<Placement> m_placements;
    QButtonGroup *m_outputGroup = nullptr;
    double m_scale = 1.0;      // every measure: the desktop font's size
    double m_widthScale = 1.0; // horizontal measures: also wide enough for the longest text
    QSize m_baseSize;
};
