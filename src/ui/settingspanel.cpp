#include "ui/settingspanel.h"

#include "analysis/streaminfo.h"
#include "encoder/leveltables.h"
#include "settings/texttable.h"
#include "ui/joblistview.h"
#include "ui/uiscale.h"

#include <QButtonGroup>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Panel coordinates: the window's coordinates at its initial size (560 wide), less the 215
// pixels above the panel (toolbar and job list).
constexpr int PanelTop = 215;
constexpr int PanelWidth = 560;
constexpr int PanelHeight = 370 - PanelTop;

} // namespace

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

void FolderDropEdit::dropEvent(QDropEvent *event)
{
    const QStringList paths = DroppedPaths(event->mimeData());
    if (paths.isEmpty())
        return event->ignore();
    event->acceptProposedAction();
    emit filesDropped(paths);
}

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

template <typename Control>
Control *SettingsPanel::place(Control *control, int x, int y, int width, int height)
{
    m_placements.append({control, QRect(x, y - PanelTop, width, height)});
    return control;
}

SettingsPanel::SettingsPanel(const TextTable &texts, QWidget *parent) : QWidget(parent), m_texts(texts)
{
    // Grow every measure with the desktop font, and enough for a choice list to show its text.
    m_scale = UiScale(font());
    {
        QComboBox probe;
        probe.addItem(QStringLiteral("Joint Stereo"));
        m_scale = std::max(m_scale, probe.sizeHint().height() / 20.0);
    }
    auto label = [&](int entry) { return texts.text(entry) + QLatin1Char(':'); };

    place(new QGroupBox(texts.text(64), this), 10, 230, 325, 50);
    auto *modeLabel = place(new QLabel(label(65), this), 20, 250, 65, 20);
    modeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    modeCombo = place(new QComboBox(this), 90, 250, 75, 20);
    fillModeCombo();
    auto *levelLabel = place(new QLabel(label(66), this), 180, 250, 75, 20);
    levelLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    levelLabel->setToolTip(texts.text(67));
    levelCombo = place(new QComboBox(this), 260, 250, 65, 20);
    fillLevelCombo();

    place(new QGroupBox(texts.text(68), this), 10, 290, 155, 50);
    channelCheck = place(new QCheckBox(this), 25, 310, 20, 20);
    channelCheck->setToolTip(texts.text(69));
    channelCombo = place(new QComboBox(this), 45, 310, 110, 20);
    fillChannelCombo();

    place(new QGroupBox(texts.text(70), this), 180, 290, 155, 50);
    resampleCheck = place(new QCheckBox(this), 195, 310, 20, 20);
    resampleCheck->setToolTip(texts.text(71));
    resampleCombo = place(new QComboBox(this), 215, 310, 110, 20);
    fillSampleRateCombo();

    place(new QGroupBox(texts.text(72), this), 355, 230, 195, 110);
    folderOption = place(new QRadioButton(this), 365, 250, 20, 20);
    besideOption = place(new QRadioButton(texts.text(74), this), 365, 280, 175, 20);
    replaceOption = place(new QRadioButton(texts.text(75), this), 365, 310, 175, 20);
    folderEdit = place(new FolderDropEdit(this), 385, 250, 125, 20);
    browseButton = place(new FolderDropButton(QStringLiteral("..."), this), 515, 250, 25, 20);
    browseButton->setToolTip(texts.text(73));
    browseButton->setAcceptDrops(true);
    keepDatesCheck = place(new QCheckBox(texts.text(109), this), 365, 343, 175, 20);
    m_outputGroup = new QButtonGroup(this);
    m_outputGroup->addButton(folderOption, 0);
    m_outputGroup->addButton(besideOption, 1);
    m_outputGroup->addButton(replaceOption, 2);

    // The choice lists show their whole texts: a list wider than its place opens wider.
    for (QComboBox *combo : {modeCombo, levelCombo, channelCombo, resampleCombo})
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    // Texts of some languages need more room than the layout gives them; the whole panel then
    // grows in width, so that every control keeps its share of the row.
    m_widthScale = m_scale;
    const std::pair<QWidget *, int> texted[] = {{modeLabel, 65}, {levelLabel, 75}, {besideOption, 175},
                                                {replaceOption, 175}, {keepDatesCheck, 175}};
    for (const auto &[widget, width] : texted)
        m_widthScale = std::max(m_widthScale, double(widget->sizeHint().width()) / width);
    m_widthScale = std::min(m_widthScale, 2.5 * m_scale);

    m_baseSize = QSize(Scaled(PanelWidth, m_widthScale), Scaled(PanelHeight, m_scale));
    setMinimumSize(m_baseSize);
    setFixedHeight(m_baseSize.height());
}

void SettingsPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const double factor = double(width()) / m_baseSize.width();
    for (const Placement &p : m_placements) {
        const QRect r(Scaled(p.base.x(), m_widthScale), Scaled(p.base.y(), m_scale),
                      Scaled(p.base.width(), m_widthScale), Scaled(p.base.height(), m_scale));
        const int x = int(std::lround(r.x() * factor));
        const int w = int(std::lround(r.width() * factor));
        p.widget->setGeometry(x, r.y(), w, r.height());
    }
}

void SettingsPanel::fillModeCombo()
{
    modeCombo->clear();
    for (int mode = 0; mode < BitrateModeCount; ++mode)
        modeCombo->addItem(StreamCodeText(BitrateModeStreamCode(mode)));
}

void SettingsPanel::fillLevelCombo()
{
    levelCombo->clear();
    const int table = modeCombo->currentIndex();
    for (int row = 0; row < LevelRowCount(table); ++row)
        levelCombo->addItem(LevelText(table, row));
}

void SettingsPanel::fillChannelCombo()
{
    channelCombo->clear();
    for (int mode = 0; mode < ChannelModeCount; ++mode)
        channelCombo->addItem(StreamCodeText(ChannelModeStreamCode(mode)));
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
    if (QAbstractButton *button = m_outputGroup->button(mode)) {
        button->setChecked(true);
        return;
    }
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
    keepDatesCheck->setChecked(settings.keepFileDates == 1);
}
