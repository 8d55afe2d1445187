/*
 * Builds the settings panel as four group boxes in a two-column grid, with every pixel measure
 * scaled to the font. The folder field and the browse button pass dropped file paths on through
 * filesDropped. fillLevelCombo picks its table from the mode list's selection, so the mode list is
 * filled first. For the same reason, write refills the level list between setting the mode and
 * setting the level.
 */
#include "ui/settingspanel.h"

#include "encoder/leveltables.h"
#include "platform/texttable.h"
#include "ui/helptexts.h"
#include "ui/joblistview.h"
#include "ui/uiscale.h"

#include <QButtonGroup>
#include <QDragEnterEvent>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The designed widths of the settings frames (bitrate 325, channel and resampling 155 each, output
// 195, with 20 between): extra width is shared in these proportions.
constexpr int LeftFramesStretch = 325;
// With 104 extra pixels, column 0 gets about 104 × 325 / 520 = 65 and column 1 about 39.
constexpr int OutputFrameStretch = 195;

} // namespace

// Accepts only drags whose data gives DroppedPaths at least one path; since QLineEdit's handler is
// not called, any other drag is refused instead of dropping text.
void FolderDropEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (!DroppedPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void FolderDropEdit::dragMoveEvent(QDragMoveEvent *event)
{
    if (!DroppedPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

// The paths go out only through filesDropped; the field's text stays as it was, because
// QLineEdit's own drop handler never runs.
void FolderDropEdit::dropEvent(QDropEvent *event)
{
    const QStringList paths = DroppedPaths(event->mimeData());
    if (paths.isEmpty())
        return event->ignore();
    event->acceptProposedAction();
    emit filesDropped(paths);
}

// Drops reach this button only because the constructor turns on setAcceptDrops for it; the path
// test is the same as the field's.
void FolderDropButton::dragEnterEvent(QDragEnterEvent *event)
{
    if (!DroppedPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void FolderDropButton::dropEvent(QDropEvent *event)
{
    const QStringList paths = DroppedPaths(event->mimeData());
    if (paths.isEmpty())
        return event->ignore();
    event->acceptProposedAction();
    emit filesDropped(paths);
}

SettingsPanel::SettingsPanel(const TextTable &texts, QWidget *parent) : QWidget(parent), m_texts(texts)
{
    const double scale = UiScale(font());
    const auto label = [&](int entry) {
        auto *l = new QLabel(texts.text(entry) + QLatin1Char(':'), this);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };

    auto *bitrateFrame = new QGroupBox(texts.text(TextId::BitrateFrame), this);
    auto *modeLabel = label(TextId::ModeLabel);
    modeCombo = new QComboBox(this);
    // The mode list is filled now, so that fillLevelCombo, further down, finds a selected mode to
    // pick its table from.
    fillModeCombo();
    auto *levelLabel = label(TextId::LevelLabel);
    levelLabel->setToolTip(texts.text(TextId::LevelTip));
    levelCombo = new QComboBox(this);
    auto *bitrateRow = new QHBoxLayout(bitrateFrame);
    bitrateRow->addWidget(modeLabel);
    bitrateRow->addWidget(modeCombo, 1);
    // Scaled turns design pixels into font pixels: with a 26-pixel font line the scale is 2, and
    // this gap becomes 20.
    bitrateRow->addSpacing(Scaled(10, scale));
    bitrateRow->addWidget(levelLabel);
    bitrateRow->addWidget(levelCombo, 1);

    auto *channelFrame = new QGroupBox(texts.text(TextId::ChannelsFrame), this);
    channelCheck = new QCheckBox(this);
    channelCheck->setToolTip(texts.text(TextId::ChannelsTip));
    channelCombo = new QComboBox(this);
    fillChannelCombo();
    auto *channelRow = new QHBoxLayout(channelFrame);
    channelRow->addWidget(channelCheck);
    channelRow->addWidget(channelCombo, 1);

    auto *resampleFrame = new QGroupBox(texts.text(TextId::SampleRateFrame), this);
    resampleCheck = new QCheckBox(this);
    resampleCheck->setToolTip(texts.text(TextId::SampleRateTip));
    resampleCombo = new QComboBox(this);
    fillSampleRateCombo();
    auto *resampleRow = new QHBoxLayout(resampleFrame);
    resampleRow->addWidget(resampleCheck);
    resampleRow->addWidget(resampleCombo, 1);

    auto *outputFrame = new QGroupBox(texts.text(TextId::OutputFrame), this);
    folderOption = new QRadioButton(this);
    besideOption = new QRadioButton(texts.text(TextId::BesideSourcesOption), this);
    replaceOption = new QRadioButton(texts.text(TextId::ReplaceSourcesOption), this);
    folderEdit = new FolderDropEdit(this);
    folderEdit->setMinimumWidth(Scaled(80, scale));
    browseButton = new FolderDropButton(QStringLiteral("..."), this);
    browseButton->setToolTip(texts.text(TextId::OutputFolderTip));
    browseButton->setAcceptDrops(true);
    // The cap is the larger of 25 scaled pixels and the dots' width plus 16 of padding: dots 12
    // pixels wide at scale 1 give max(25, 28) = 28.
    browseButton->setMaximumWidth(
        std::max(Scaled(25, scale), browseButton->fontMetrics().horizontalAdvance(QStringLiteral("...")) + Scaled(16, scale)));
    keepDatesCheck = new QCheckBox(texts.text(TextId::KeepDatesOption), this);
    auto *outputGrid = new QGridLayout(outputFrame);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(folderOption);
    folderRow->addWidget(folderEdit, 1);
    folderRow->addWidget(browseButton);
    outputGrid->addLayout(folderRow, 0, 0);
    outputGrid->addWidget(besideOption, 1, 0);
    outputGrid->addWidget(replaceOption, 2, 0);
    outputGrid->addWidget(keepDatesCheck, 3, 0);
    // The button ids 0, 1 and 2 are the outputMode values stored in the settings record; the
    // group's default exclusivity lets only one option be on at a time.
    m_outputGroup = new QButtonGroup(this);
    m_outputGroup->addButton(folderOption, 0);
    m_outputGroup->addButton(besideOption, 1);
    m_outputGroup->addButton(replaceOption, 2);

    // The level list keeps one width for every mode: as wide as the widest of all its tables.
    int levelWidth = 0;
    for (int table = 0; table < BitrateModeCount; ++table) {
        // A throwaway combo on the stack is filled with one table only to read its size hint, and
        // is destroyed at the end of each pass.
        QComboBox probe;
        for (int row = 0; row < LevelRowCount(table); ++row)
            probe.addItem(LevelText(table, row));
        levelWidth = std::max(levelWidth, probe.sizeHint().width());
    }
    levelCombo->setMinimumWidth(levelWidth);
    fillLevelCombo();

    auto *lowerRow = new QHBoxLayout;
    lowerRow->setSpacing(Scaled(20, scale));
    lowerRow->addWidget(channelFrame, 1);
    lowerRow->addWidget(resampleFrame, 1);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(Scaled(10, scale), Scaled(5, scale), Scaled(10, scale), Scaled(5, scale));
    grid->setHorizontalSpacing(Scaled(20, scale));
    grid->setVerticalSpacing(Scaled(5, scale));
    grid->addWidget(bitrateFrame, 0, 0);
    grid->addLayout(lowerRow, 1, 0);
    grid->addWidget(outputFrame, 0, 1, 2, 1);
    grid->setColumnStretch(0, LeftFramesStretch);
    grid->setColumnStretch(1, OutputFrameStretch);
    // A fixed vertical policy keeps the panel at its size-hint height; spare height in the window
    // goes to other widgets.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SettingsPanel::fillModeCombo()
{
    modeCombo->clear();
    for (int mode = 0; mode < BitrateModeCount; ++mode)
        modeCombo->addItem(BitrateModeName(m_texts, mode));
}

void SettingsPanel::fillLevelCombo()
{
    // Clearing drops the old level selection, so a caller that needs a particular level sets it
    // after this call, as write does.
    levelCombo->clear();
    const int table = modeCombo->currentIndex();
    for (int row = 0; row < LevelRowCount(table); ++row)
        levelCombo->addItem(LevelText(table, row));
}

void SettingsPanel::fillChannelCombo()
{
    channelCombo->clear();
    for (int mode = 0; mode < ChannelModeCount; ++mode)
        channelCombo->addItem(ChannelModeName(m_texts, mode));
}

void SettingsPanel::fillSampleRateCombo()
{
    resampleCombo->clear();
    for (int row = 0; row < SampleRateCount; ++row)
        resampleCombo->addItem(SampleRateText(row));
}

int SettingsPanel::outputMode() const
{
    return m_outputGroup->checkedId();
}

void SettingsPanel::selectOutputMode(int mode)
{
    // A known id checks its button, and the exclusive group then unchecks the other two.
    if (QAbstractButton *button = m_outputGroup->button(mode)) {
        button->setChecked(true);
        return;
    }
    // Any other id clears all options: an exclusive group will not uncheck its checked button, so
    // exclusivity is off while they are cleared and back on afterwards.
    m_outputGroup->setExclusive(false);
    for (QAbstractButton *button : m_outputGroup->buttons())
        button->setChecked(false);
    m_outputGroup->setExclusive(true);
}

void SettingsPanel::setOutputFolder(const QString &folder)
{
    folderEdit->setText(folder);
    folderEdit->setToolTip(folder);
    folderOption->setChecked(true);
}

void SettingsPanel::read(EncoderSettings &settings) const
{
    // Indices are narrowed to qint8 and check boxes are stored as 1 or 0; an empty combo stores
    // -1.
    settings.bitrateMode = qint8(modeCombo->currentIndex());
    settings.bitrateIndex = qint8(levelCombo->currentIndex());
    settings.forceChannelMode = channelCheck->isChecked() ? 1 : 0;
    settings.channelMode = qint8(channelCombo->currentIndex());
    settings.resample = resampleCheck->isChecked() ? 1 : 0;
    settings.resampleRate = qint8(resampleCombo->currentIndex());
    settings.outputMode = qint8(outputMode());
    settings.outputFolder = folderEdit->text();
    settings.keepFileDates = keepDatesCheck->isChecked() ? 1 : 0;
}

void SettingsPanel::write(const EncoderSettings &settings)
{
    // The mode is set before the level list is refilled, so the stored level index is applied
    // within that mode's table.
    modeCombo->setCurrentIndex(settings.bitrateMode);
    fillLevelCombo();
    levelCombo->setCurrentIndex(settings.bitrateIndex);
    channelCheck->setChecked(settings.forceChannelMode != 0);
    channelCombo->setCurrentIndex(settings.channelMode);
    resampleCheck->setChecked(settings.resample != 0);
    resampleCombo->setCurrentIndex(settings.resampleRate);
    selectOutputMode(settings.outputMode);
    folderEdit->setText(settings.outputFolder);
    folderEdit->setToolTip(settings.outputFolder);
    // Dates are kept only for exactly 1, while the other flags count any nonzero value as on.
    keepDatesCheck->setChecked(settings.keepFileDates == 1);
}
