#include "ui/encoderoptionsdialog.h"

#include "batch/batchplan.h"
#include "encoder/leveltables.h"
#include "settings/texttable.h"
#include "ui/uiscale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <cmath>

namespace {

// The output group's second row, for the check box that leaves out files at the target.
constexpr int SkipRowHeight = 30;

} // namespace

template <typename Control>
Control *EncoderOptionsDialog::place(Control *control, int x, int y, int width, int height, bool frame)
{
    m_placements.append({control, QRect(x, y, width, height), frame});
    return control;
}

EncoderOptionsDialog::EncoderOptionsDialog(const TextTable &texts, const EncoderSettings &s, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(texts.text(103));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_scale = UiScale(font());
    {
        QComboBox probe;
        probe.addItem(QStringLiteral("320"));
        m_scale = std::max(m_scale, probe.sizeHint().height() / 20.0);
    }
    const auto T = [&](int entry) { return texts.text(entry); };
    const auto label = [&](int entry, Qt::Alignment alignment, int x, int y, int w, int h) {
        auto *l = place(new QLabel(T(entry) + QLatin1Char(':'), this), x, y, w, h);
        l->setAlignment(alignment | Qt::AlignVCenter);
        return l;
    };
    const auto mark = [&](const char *text, Qt::Alignment alignment, int x, int y) {
        auto *l = place(new QLabel(QString::fromLatin1(text), this), x, y, 15, 20);
        l->setAlignment(alignment | Qt::AlignVCenter);
    };
    const auto box = [&](int entry, int x, int y, int w, int tooltip) {
        auto *b = place(new QCheckBox(T(entry), this), x, y, w, 20);
        if (tooltip > 0)
            b->setToolTip(T(tooltip));
        return b;
    };

    place(new QGroupBox(T(104) + QLatin1Char(':'), this), 10, 10, 310, 50 + SkipRowHeight, true);
    keepFoldersBox = box(105, 20, 30, 90, 106);
    copyTagsBox = box(107, 120, 30, 90, 108);
    keepDatesBox = box(109, 220, 30, 90, 0);
    skipSmallerBox = box(PlanText::SkipSmallerOption, 20, 60, 290, PlanText::SkipSmallerTip);
    // Everything below the output group moves down by the row it gained.
    const qsizetype firstBelow = m_placements.size();

    place(new QGroupBox(T(110) + QLatin1Char(':'), this), 10, 70, 310, 50, true);
    copyrightBox = box(111, 20, 90, 140, 0);
    nonOriginalBox = box(112, 170, 90, 140, 0);

    place(new QGroupBox(T(113), this), 10, 140, 310, 140, true);
    advancedBox = place(new QCheckBox(T(114) + QLatin1Char(':'), this), 20, 160, 290, 20);
    advancedBox->setToolTip(T(115));
    label(116, Qt::AlignRight, 20, 190, 90, 20);
    mark("-", Qt::AlignRight, 115, 190);
    qualitySlider = place(new QSlider(Qt::Horizontal, this), 130, 190, 165, 20);
    qualitySlider->setRange(0, 100);
    qualitySlider->setToolTip(T(117));
    mark("+", Qt::AlignLeft, 295, 190);
    label(118, Qt::AlignRight, 20, 220, 90, 20)->setToolTip(T(119));
    minimumCombo = place(new QComboBox(this), 115, 220, 65, 20);
    strictMinimumBox = box(120, 190, 220, 120, 121);
    label(122, Qt::AlignRight, 20, 250, 90, 20)->setToolTip(T(123));
    maximumCombo = place(new QComboBox(this), 115, 250, 65, 20);
    for (int row = 0; row < LevelRowCount(ConstantTable); ++row) {
        minimumCombo->addItem(LevelText(ConstantTable, row));
        maximumCombo->addItem(LevelText(ConstantTable, row));
    }

    place(new QGroupBox(T(124), this), 10, 300, 310, 80, true);
    label(125, Qt::AlignLeft, 20, 320, 90, 20)->setToolTip(T(126));
    priorityCombo = place(new QComboBox(this), 115, 320, 195, 20);
    for (int priority = 0; priority < EncoderPriorityCount; ++priority)
        priorityCombo->addItem(T(PriorityFirstTextEntry + priority));
    label(132, Qt::AlignLeft, 20, 350, 90, 20)->setToolTip(T(133));
    mark("-", Qt::AlignRight, 115, 350);
    effortSlider = place(new QSlider(Qt::Horizontal, this), 130, 350, 165, 20);
    effortSlider->setRange(0, 9);
    effortSlider->setTickPosition(QSlider::TicksBelow);
    effortSlider->setTickInterval(1);
    effortSlider->setPageStep(1);
    effortSlider->setToolTip(T(134));
    mark("+", Qt::AlignLeft, 295, 350);

    okButton = place(new QPushButton(QStringLiteral("OK"), this), 95, 400, 140, 23);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    for (qsizetype i = firstBelow; i < m_placements.size(); ++i)
        m_placements[i].base.translate(0, SkipRowHeight);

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
    connect(advancedBox, &QCheckBox::toggled, this, [this](bool checked) {
        updateEnabling();
        emit advancedToggled(checked);
    });
    updateEnabling();

    // Texts of some languages need more room than the layout gives them; the dialog then grows
    // in width, and every control keeps its share of the row.
    m_widthScale = m_scale;
    for (const Placement &p : std::as_const(m_placements)) {
        const auto *label = qobject_cast<QLabel *>(p.widget);
        const auto *button = qobject_cast<QAbstractButton *>(p.widget);
        const bool texted = (label && !label->text().isEmpty()) || (button && !button->text().isEmpty());
        if (texted && !p.frame && p.widget != okButton && p.base.width() > 0)
            m_widthScale = std::max(m_widthScale, double(p.widget->sizeHint().width()) / p.base.width());
    }
    m_widthScale = std::min(m_widthScale, 2.5 * m_scale);

    m_baseSize = QSize(Scaled(330, m_widthScale), Scaled(433 + SkipRowHeight, m_scale));
    setMinimumWidth(m_baseSize.width());
    setFixedHeight(m_baseSize.height());
    resize(m_baseSize);
    okButton->setFocus();
}

bool EncoderOptionsDialog::advancedChecked() const
{
    return advancedBox->isChecked();
}

void EncoderOptionsDialog::setOutputMode(int mode)
{
    keepFoldersBox->setEnabled(mode != 1 && mode != 2);
}

void EncoderOptionsDialog::updateEnabling()
{
    const bool advanced = advancedBox->isChecked();
    for (QWidget *control : {static_cast<QWidget *>(qualitySlider), static_cast<QWidget *>(minimumCombo),
                             static_cast<QWidget *>(strictMinimumBox), static_cast<QWidget *>(maximumCombo)})
        control->setEnabled(advanced);
}

void EncoderOptionsDialog::copyTo(EncoderSettings &s) const
{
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

void EncoderOptionsDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Frames keep their left and right margins; the controls inside scale with the width, and
    // the OK button stays centred.
    const int extra = width() - m_baseSize.width();
    const double factor = double(width()) / m_baseSize.width();
    for (const Placement &p : m_placements) {
        const QRect r(Scaled(p.base.x(), m_widthScale), Scaled(p.base.y(), m_scale),
                      Scaled(p.base.width(), m_widthScale), Scaled(p.base.height(), m_scale));
        if (p.frame)
            p.widget->setGeometry(r.x(), r.y(), r.width() + extra, r.height());
        else if (p.widget == okButton)
            p.widget->setGeometry((width() - r.width()) / 2, r.y(), r.width(), r.height());
        else
            p.widget->setGeometry(int(std::lround(r.x() * factor)), r.y(), int(std::lround(r.width() * factor)),
                                  r.height());
    }
}
