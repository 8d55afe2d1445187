/*
 * Builds the modal dialog for the encoder options the main window does not show, fills it from an
 * EncoderSettings and writes the edited values back only when the caller asks. The constructor
 * lays out four framed groups above a centred OK button, loads each control from the settings and
 * sizes the dialog. updateEnabling keeps the four variable-bitrate controls enabled only while the
 * advanced box is checked. setOutputMode may gray out the keep-folders box. copyTo is the only
 * path from the controls back into settings, so a caller reads them after the dialog was accepted.
 */
#include "ui/encoderoptionsdialog.h"

#include "batch/batchplan.h"
#include "encoder/leveltables.h"
#include "platform/texttable.h"
#include "ui/uiscale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <algorithm>

EncoderOptionsDialog::EncoderOptionsDialog(const TextTable &texts, const EncoderSettings &s, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(texts.text(TextId::EncoderOptionsTitle));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Every pixel measure below goes through Scaled with this one factor, so margins, spacing and
    // the designed size grow together with the desktop font.
    const double scale = UiScale(font());
    const auto T = [&](int entry) { return texts.text(entry); };
    // Field labels get a trailing colon and are centred vertically so they line up with the
    // control beside them in the grid.
    const auto label = [&](int entry, Qt::Alignment alignment) {
        auto *l = new QLabel(T(entry) + QLatin1Char(':'), this);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(alignment | Qt::AlignVCenter);
        return l;
    };
    const auto mark = [&](const char *text) { return new QLabel(QString::fromLatin1(text), this); };
    const auto box = [&](int entry, int tooltip) {
        auto *b = new QCheckBox(T(entry), this);
        // A tooltip entry of 0 means the box gets no tooltip.
        if (tooltip > 0)
            b->setToolTip(T(tooltip));
        return b;
    };
    // A slider between a "-" and a "+" mark.
    const auto scaleRow = [&](QSlider *slider) {
        auto *row = new QHBoxLayout;
        row->addWidget(mark("-"));
        row->addWidget(slider, 1);
        row->addWidget(mark("+"));
        return row;
    };

    auto *outputFrame = new QGroupBox(T(TextId::OutputFilesFrame) + QLatin1Char(':'), this);
    keepFoldersBox = box(TextId::KeepFoldersOption, TextId::KeepFoldersTip);
    copyTagsBox = box(TextId::CopyTagsOption, TextId::CopyTagsTip);
    keepDatesBox = box(TextId::KeepDatesOption, 0);
    skipSmallerBox = box(TextId::SkipSmallerOption, TextId::SkipSmallerTip);
    auto *outputRows = new QVBoxLayout(outputFrame);
    auto *outputRow = new QHBoxLayout;
    outputRow->addWidget(keepFoldersBox);
    outputRow->addWidget(copyTagsBox);
    outputRow->addWidget(keepDatesBox);
    outputRow->addStretch(1);
    outputRows->addLayout(outputRow);
    outputRows->addWidget(skipSmallerBox);

    auto *flagsFrame = new QGroupBox(T(TextId::HeaderFlagsFrame) + QLatin1Char(':'), this);
    copyrightBox = box(TextId::CopyrightedOption, 0);
    nonOriginalBox = box(TextId::NotOriginalOption, 0);
    auto *flagsRow = new QHBoxLayout(flagsFrame);
    flagsRow->addWidget(copyrightBox);
    flagsRow->addWidget(nonOriginalBox);
    flagsRow->addStretch(1);

    auto *variableFrame = new QGroupBox(T(TextId::VariableBitrateFrame), this);
    // Made directly rather than through box() because its text carries a trailing colon like a
    // field label.
    advancedBox = new QCheckBox(T(TextId::AdvancedSettingsOption) + QLatin1Char(':'), this);
    advancedBox->setToolTip(T(TextId::AdvancedSettingsTip));
    qualitySlider = new QSlider(Qt::Horizontal, this);
    qualitySlider->setRange(0, 100);
    qualitySlider->setToolTip(T(TextId::QualityTip));
    auto *minimumLabel = label(TextId::MinimumLabel, Qt::AlignRight);
    minimumLabel->setToolTip(T(TextId::MinimumTip));
    minimumCombo = new QComboBox(this);
    strictMinimumBox = box(TextId::StrictMinimumOption, TextId::StrictMinimumTip);
    auto *maximumLabel = label(TextId::MaximumLabel, Qt::AlignRight);
    maximumLabel->setToolTip(T(TextId::MaximumTip));
    maximumCombo = new QComboBox(this);
    // Both combos list the same constant-bitrate level table, so an index means the same level in
    // either; the settings store these indexes, not bitrates.
    for (int row = 0; row < LevelRowCount(ConstantTable); ++row) {
        minimumCombo->addItem(LevelText(ConstantTable, row));
        maximumCombo->addItem(LevelText(ConstantTable, row));
    }
    auto *variableGrid = new QGridLayout(variableFrame);
    variableGrid->addWidget(advancedBox, 0, 0, 1, 2);
    variableGrid->addWidget(label(TextId::QualityLabel, Qt::AlignRight), 1, 0);
    variableGrid->addLayout(scaleRow(qualitySlider), 1, 1);
    auto *minimumRow = new QHBoxLayout;
    minimumRow->addWidget(minimumCombo);
    minimumRow->addSpacing(Scaled(10, scale));
    minimumRow->addWidget(strictMinimumBox);
    minimumRow->addStretch(1);
    variableGrid->addWidget(minimumLabel, 2, 0);
    variableGrid->addLayout(minimumRow, 2, 1);
    auto *maximumRow = new QHBoxLayout;
    maximumRow->addWidget(maximumCombo);
    maximumRow->addStretch(1);
    variableGrid->addWidget(maximumLabel, 3, 0);
    variableGrid->addLayout(maximumRow, 3, 1);
    variableGrid->setColumnStretch(1, 1);

    auto *encoderFrame = new QGroupBox(T(TextId::EncoderProcessFrame), this);
    auto *priorityLabel = label(TextId::PriorityLabel, Qt::AlignLeft);
    priorityLabel->setToolTip(T(TextId::PriorityTip));
    priorityCombo = new QComboBox(this);
    // The priority names are consecutive text entries starting at FirstPriorityName, one per
    // priority, so a combo index equals the stored priority.
    for (int priority = 0; priority < EncoderPriorityCount; ++priority)
        priorityCombo->addItem(T(TextId::FirstPriorityName + priority));
    auto *effortLabel = label(TextId::EffortLabel, Qt::AlignLeft);
    effortLabel->setToolTip(T(TextId::EffortTip));
    effortSlider = new QSlider(Qt::Horizontal, this);
    effortSlider->setRange(0, 9);
    effortSlider->setTickPosition(QSlider::TicksBelow);
    effortSlider->setTickInterval(1);
    // With a page step of 1, Page Up and Page Down move one tick of the 0..9 scale instead of
    // jumping.
    effortSlider->setPageStep(1);
    effortSlider->setToolTip(T(TextId::EffortScaleTip));
    auto *encoderGrid = new QGridLayout(encoderFrame);
    encoderGrid->addWidget(priorityLabel, 0, 0);
    encoderGrid->addWidget(priorityCombo, 0, 1);
    encoderGrid->addWidget(effortLabel, 1, 0);
    encoderGrid->addLayout(scaleRow(effortSlider), 1, 1);
    encoderGrid->setColumnStretch(1, 1);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setDefault(true);
    okButton->setMinimumWidth(Scaled(140, scale));
    // OK only accepts; nothing is written until the caller calls copyTo.
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    auto *okRow = new QHBoxLayout;
    okRow->addStretch(1);
    okRow->addWidget(okButton);
    okRow->addStretch(1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Scaled(10, scale), Scaled(10, scale), Scaled(10, scale), Scaled(10, scale));
    column->setSpacing(Scaled(10, scale));
    for (QGroupBox *frame : {outputFrame, flagsFrame, variableFrame, encoderFrame})
        column->addWidget(frame);
    column->addStretch(1);
    column->addLayout(okRow);

    // A stored 1 checks a box; any other value leaves it unchecked.
    keepFoldersBox->setChecked(s.keepFolderStructure == 1);
    copyTagsBox->setChecked(s.copyTags == 1);
    keepDatesBox->setChecked(s.keepFileDates == 1);
    skipSmallerBox->setChecked(s.skipSmaller == 1);
    copyrightBox->setChecked(s.markCopyright == 1);
    nonOriginalBox->setChecked(s.markNonOriginal == 1);
    advancedBox->setChecked(s.vbrAdvanced == 1);
    qualitySlider->setValue(s.vbrQuality);
    minimumCombo->setCurrentIndex(s.vbrMinBitrate);
    strictMinimumBox->setChecked(s.vbrStrictMin == 1);
    maximumCombo->setCurrentIndex(s.vbrMaxBitrate);
    priorityCombo->setCurrentIndex(s.encoderPriority);
    effortSlider->setValue(s.encoderQuality);
    // Connected after the values are loaded, so loading the advanced box emits no advancedToggled;
    // the explicit call below sets the initial enabling instead.
    connect(advancedBox, &QCheckBox::toggled, this, [this](bool checked) {
        updateEnabling();
        emit advancedToggled(checked);
    });
    updateEnabling();

    // The designed 330 x 463 at the desktop font, larger where the texts need it; only the width
    // can change.
    const QSize contents = minimumSizeHint();
    // The larger of the scaled design and what the laid-out texts need: if the texts need 360
    // pixels and the scaled design is 330, the minimum width is 360. The height is then fixed, so
    // only the width can grow.
    setMinimumWidth(std::max(Scaled(330, scale), contents.width()));
    setFixedHeight(std::max(Scaled(463, scale), contents.height()));
    // Opens at the narrowest allowed width with the fixed height.
    resize(minimumWidth(), height());
    // Focus starts on OK, so Return accepts at once.
    okButton->setFocus();
}

bool EncoderOptionsDialog::advancedChecked() const
{
    return advancedBox->isChecked();
}

void EncoderOptionsDialog::setOutputMode(int mode)
{
    // Modes 1 and 2 only disable the box; its checked state is kept and still copied by copyTo.
    keepFoldersBox->setEnabled(mode != 1 && mode != 2);
}

void EncoderOptionsDialog::updateEnabling()
{
    const bool advanced = advancedBox->isChecked();
    // The four controls take the advanced box's state; while disabled they keep their values, and
    // copyTo still writes them.
    for (QWidget *control : {static_cast<QWidget *>(qualitySlider), static_cast<QWidget *>(minimumCombo),
                             static_cast<QWidget *>(strictMinimumBox), static_cast<QWidget *>(maximumCombo)})
        control->setEnabled(advanced);
}

void EncoderOptionsDialog::copyTo(EncoderSettings &s) const
{
    // Boxes are written as 1 or 0; the slider values (0..100 and 0..9) and combo indexes are
    // narrowed to qint8, which these ranges fit.
    s.keepFolderStructure = keepFoldersBox->isChecked() ? 1 : 0;
    s.copyTags = copyTagsBox->isChecked() ? 1 : 0;
    s.keepFileDates = keepDatesBox->isChecked() ? 1 : 0;
    s.skipSmaller = skipSmallerBox->isChecked() ? 1 : 0;
    s.markCopyright = copyrightBox->isChecked() ? 1 : 0;
    s.markNonOriginal = nonOriginalBox->isChecked() ? 1 : 0;
    s.vbrAdvanced = advancedBox->isChecked() ? 1 : 0;
    s.vbrQuality = qint8(qualitySlider->value());
    s.vbrMinBitrate = qint8(minimumCombo->currentIndex());
    s.vbrStrictMin = strictMinimumBox->isChecked() ? 1 : 0;
    s.vbrMaxBitrate = qint8(maximumCombo->currentIndex());
    s.encoderPriority = qint8(priorityCombo->currentIndex());
    s.encoderQuality = qint8(effortSlider->value());
}
