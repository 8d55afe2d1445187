#pragma once

#include "encoder/encodersettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSlider;
struct TextTable;

// The encoder options that the main window does not show: output handling, header flags, the
// advanced variable-bitrate limits and the encoder process. OK copies the controls into the
// settings; Escape or the close box discards the changes.
class EncoderOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    EncoderOptionsDialog(const TextTable &texts, const EncoderSettings &settings, QWidget *parent = nullptr);

    bool advancedChecked() const;
    // The main window's output mode: keeping the folder structure matters only for mode 0.
    void setOutputMode(int mode);
    // Copies the thirteen fields this dialog edits (the twelve of the Presets record and
    // skipSmaller).
    void copyTo(EncoderSettings &settings) const;

    QCheckBox *keepFoldersBox = nullptr;   // 126
    QCheckBox *copyTagsBox = nullptr;      // 127
    QCheckBox *keepDatesBox = nullptr;     // 128
    QCheckBox *skipSmallerBox = nullptr;
    QCheckBox *copyrightBox = nullptr;     // 130
    QCheckBox *nonOriginalBox = nullptr;   // 131
    QCheckBox *advancedBox = nullptr;      // 133
    QSlider *qualitySlider = nullptr;      // 136
    QComboBox *minimumCombo = nullptr;     // 139
    QCheckBox *strictMinimumBox = nullptr; // 140
    QComboBox *maximumCombo = nullptr;     // 142
    QComboBox *priorityCombo = nullptr;    // 145
    QSlider *effortSlider = nullptr;       // 148
    QPushButton *okButton = nullptr;       // 150

signals:
    void advancedToggled(bool checked);

private:
    void updateEnabling();
};
