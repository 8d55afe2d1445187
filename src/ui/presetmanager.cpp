/*
 * Implements the preset manager dialog and the desktop questions it asks. The controls are built
 * once from rectangles in base units scaled to the font, and they are placed again on every
 * resize. The list leaves out the store's first preset, so list row r shows preset index r + 1,
 * while the start combo shows every preset. Each action changes the PresetStore through the preset
 * operations, refills list and combo, and marks what changed. finish() then rebuilds the menus and
 * writes the file once.
 */
#include "ui/presetmanager.h"

#include "settings/presetoperations.h"
#include "ui/uiscale.h"

#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace {

// The layout in pixels for a desktop font 13 pixels high.
constexpr int kWidth = 360;
// The right-hand button column and the start row, in base units before Scaled() applies the font
// scale.
constexpr int kButtonX = 240;
constexpr int kButtonWidth = 110;
constexpr int kLabelWidth = 165;
constexpr int kComboX = 180;
constexpr int kDropDownRows = 30; // rows a drop-down list shows before it scrolls

} // namespace

QString DialogPresetQuestions::askName(QWidget *parent, const QString &prompt)
{
    bool ok = false;
    // `ok` is false on cancel, and the cancel then comes back as an empty name, which saveAsNew
    // treats as nothing to save.
    const QString name = QInputDialog::getText(parent, QString(), prompt, QLineEdit::Normal, QString(), &ok);
    return ok ? name : QString();
}

bool DialogPresetQuestions::askYesNo(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No); // replacing or restoring presets loses the user's own
    return box.exec() == QMessageBox::Yes;
}

QString PresetManager::rowText(int number, const QString &name)
{
    // For example, number 3 and name "Voice" give "3)  Voice".
    return QString::number(number) + QStringLiteral(")  ") + name;
}

PresetManager::PresetManager(PresetManagerContext context, PresetQuestions &questions, QWidget *owner)
    : QDialog(owner), m_context(std::move(context)), m_questions(questions)
{
    setWindowTitle(m_context.texts.text(TextId::PresetManagerTitle));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    m_scale = UiScale(font());
    {
        // Combo boxes and buttons of the desktop's style may need more than the 20 pixels a row
        // gets; the whole layout grows with them so that nothing is cut off.
        QComboBox probe;
        probe.addItem(QStringLiteral("0)  X"));
        // With a probe 26 pixels high the scale becomes 26 / 20 = 1.3 whenever the font alone gave
        // less.
        m_scale = std::max(m_scale, probe.sizeHint().height() / 20.0);
    }
    buildControls();

    // The first row is selected, and the start preset is recorded so that finish() can tell
    // whether the user changed it.
    fillList(0);
    fillStartCombo(m_context.presets.startPreset);
    m_initialStart = m_context.presets.startPreset;
    updateButtons();
    m_ok->setFocus();
}

void PresetManager::buildControls()
{
    const TextTable &t = m_context.texts;
    const double s = m_scale;
    const auto button = [this](int entry) {
        auto *b = new QPushButton(m_context.texts.text(entry), this);
        // Only OK is the default button, so Return never triggers one of the editing buttons.
        b->setAutoDefault(false);
        return b;
    };

    m_explanation = new QLabel(t.text(TextId::PresetManagerExplanation), this);
    m_explanation->setTextFormat(Qt::PlainText);
    m_explanation->setWordWrap(true);
    m_explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (m_context.messageFont)
        m_explanation->setFont(*m_context.messageFont);

    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setTextElideMode(Qt::ElideRight);
    // The selected row stays marked while another control has the focus.
    QPalette palette = m_list->palette();
    // The inactive colours are copied from the active ones for both highlight roles.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    m_list->setPalette(palette);
    // The filter sits on the viewport because tooltip events for positions over the rows arrive
    // there.
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &PresetManager::updateButtons);

    m_save = button(TextId::SaveAsNewButton);
    m_delete = button(TextId::DeletePresetButton);
    m_up = button(TextId::MoveUpButton);
    m_down = button(TextId::MoveDownButton);
    m_restore = button(TextId::RestoreDefaultsButton);
    connect(m_save, &QPushButton::clicked, this, &PresetManager::saveAsNew);
    connect(m_delete, &QPushButton::clicked, this, &PresetManager::deleteSelected);
    connect(m_up, &QPushButton::clicked, this, [this] { moveSelected(true); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveSelected(false); });
    connect(m_restore, &QPushButton::clicked, this, &PresetManager::restoreDefaults);

    m_startLabel = new QLabel(t.text(TextId::StartPresetLabel) + QLatin1Char(':'), this);
    m_startLabel->setTextFormat(Qt::PlainText);
    m_startLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_startCombo = new QComboBox(this);
    m_startCombo->setMaxVisibleItems(kDropDownRows);
    // An index of -1 is ignored, so an emptied combo never writes -1 as the start preset.
    connect(m_startCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_context.presets.startPreset = index;
    });

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    // Top to bottom with a running y; the explanation is as high as its wrapped text.
    int y = Scaled(10, s);
    // heightForWidth gives -1 or 0 when it cannot tell a height, and 40 base units stand in then.
    int textHeight = m_explanation->heightForWidth(Scaled(340, s));
    if (textHeight <= 0)
        textHeight = Scaled(40, s);
    // The explanation alone keeps its margins when the dialog widens.
    m_placements.append({m_explanation, QRect(Scaled(10, s), y, Scaled(340, s), textHeight), true});
    y += textHeight + Scaled(10, s);
    // `y` is captured by reference, so each placement uses the running top at the time of the
    // call.
    const auto place = [&](QWidget *widget, int x, int dy, int w, int h) {
        m_placements.append({widget, QRect(Scaled(x, s), y + Scaled(dy, s), Scaled(w, s), Scaled(h, s)), false});
    };
    place(m_list, 10, 0, 225, 140);
    place(m_save, kButtonX, 0, kButtonWidth, 20);
    place(m_delete, kButtonX, 25, kButtonWidth, 20);
    place(m_up, kButtonX, 60, kButtonWidth, 20);
    place(m_down, kButtonX, 85, kButtonWidth, 20);
    place(m_restore, kButtonX, 120, kButtonWidth, 20);
    // The list is 140 units high; 155 leaves 15 units of gap before the start row.
    y += Scaled(155, s);
    place(m_startLabel, 10, 0, kLabelWidth, 20);
    place(m_startCombo, kComboX, 0, 170, 20);
    y += Scaled(40, s);
    place(m_ok, 110, 0, 140, 23);
    // The final `y` is the dialog's whole height, fixed below.
    y += Scaled(33, s);

    // The buttons and the label scale with the width; the narrowest width leaves room for
    // their longest text.
    double widen = 1.0;
    for (QPushButton *b : {m_save, m_delete, m_up, m_down, m_restore})
        widen = std::max(widen, double(b->sizeHint().width()) / Scaled(kButtonWidth, s));
    widen = std::max(widen, double(m_startLabel->sizeHint().width() + 2) / Scaled(kLabelWidth, s));
    // The list shows the longest preset name whole (with room for its scroll bar), as far as
    // a window of two thirds of the screen allows; a longer name shows in its row's tooltip.
    int widestRow = 0;
    for (const Preset &preset : m_context.presets.presets)
        widestRow = std::max(widestRow, m_list->fontMetrics().horizontalAdvance(rowText(preset.number, preset.name)));
    const int listNeeds = widestRow + 2 * m_list->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                          + Scaled(12, s);
    const QScreen *room = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // On a 1920-pixel screen at scale 1 this is 1280 / 360, about 3.56. Without a screen the limit
    // is 2.
    const double widestAllowed = room ? room->availableGeometry().width() * 2.0 / 3.0 / Scaled(kWidth, s) : 2.0;
    // The list's need is capped by the screen limit, but that cap never drops below 1, so the
    // dialog never gets narrower than the base width.
    widen = std::max(widen, std::min(double(listNeeds) / Scaled(225, s), std::max(1.0, widestAllowed)));
    m_baseWidth = Scaled(kWidth, s);
    const int minimumWidth = int(std::ceil(m_baseWidth * widen));

    setMinimumSize(minimumWidth, y);
    // Minimum and maximum height are equal, so the dialog can only change its width.
    setMaximumHeight(y);
    resize(minimumWidth, y);
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // The dialog is centred in the available area of the owner's screen, or of the main screen
        // when there is no owner.
        move(area.x() + (area.width() - minimumWidth) / 2, area.y() + (area.height() - y + 6) / 2);
    }
}

void PresetManager::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeControls();
}

// The explanation keeps its margins; the other controls scale with the width.
void PresetManager::placeControls()
{
    // At width 450 the factor is 1.25 and `extra` is 90: a button at x 240, width 110 goes to x
    // 300, width 138, and the explanation grows to 430.
    const double factor = double(width()) / m_baseWidth;
    const int extra = width() - m_baseWidth;
    for (const Placement &p : m_placements) {
        if (p.keepsMargins)
            p.widget->setGeometry(p.base.x(), p.base.y(), p.base.width() + extra, p.base.height());
        else
            p.widget->setGeometry(int(std::lround(p.base.x() * factor)), p.base.y(),
                                  int(std::lround(p.base.width() * factor)), p.base.height());
    }
}

QString PresetManager::rowToolTip(int row) const
{
    const QListWidgetItem *item = m_list->item(row);
    if (!item)
        return QString();
    // A row is as wide as its text; the part beyond the viewport's edge is cut off.
    const QRect rect = m_list->visualItemRect(item);
    // Rows are as wide as their text, so a right edge past the viewport means the text is cut off.
    const bool cut = rect.right() >= m_list->viewport()->width();
    return cut ? item->text() : QString();
}

bool PresetManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // Outside any row, itemAt gives null, the row is -1, and the tooltip is empty.
        const QString tip = rowToolTip(m_list->row(m_list->itemAt(help->pos())));
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, m_list->viewport());
        // The event is consumed, so the list never shows its own tooltip; an empty text hides one
        // already shown.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PresetManager::fillList(int selectedRow)
{
    // Signals are blocked while refilling, so updateButtons does not run on a half-filled list;
    // each caller calls it afterwards.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    const PresetList &presets = m_context.presets.presets;
    // Index 0 is skipped, which is why callers convert list rows to preset indices by adding one.
    for (int k = 1; k < presets.size(); ++k)
        m_list->addItem(rowText(presets.at(k).number, presets.at(k).name));
    // A row out of range, such as -1 after a delete, leaves nothing selected and no current row.
    if (selectedRow >= 0 && selectedRow < m_list->count()) {
        m_list->setCurrentRow(selectedRow, QItemSelectionModel::ClearAndSelect);
    } else {
        m_list->clearSelection();
        m_list->setCurrentRow(-1);
    }
}

void PresetManager::fillStartCombo(int start)
{
    const QSignalBlocker blocker(m_startCombo);
    m_startCombo->clear();
    int widest = 0;
    const QFontMetrics metrics(m_startCombo->font());
    for (const Preset &preset : m_context.presets.presets) {
        const QString text = rowText(preset.number, preset.name);
        m_startCombo->addItem(text);
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    // The drop-down list is made wide enough for its longest row plus frames and focus margins,
    // even when the combo itself is narrower.
    int dropDown = widest + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4
                   + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
    // Room for a scroll bar is added only when there are more rows than the drop-down shows.
    if (m_startCombo->count() > kDropDownRows)
        dropDown += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_startCombo->view()->setMinimumWidth(dropDown);
    // Signals are still blocked here, so setting the index does not write the start preset back
    // into the store.
    const int chosen = chooseStartPreset(m_context.presets, start);
    m_startCombo->setCurrentIndex(chosen);
}

int PresetManager::selectedRow() const
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void PresetManager::updateButtons()
{
    const int rows = m_list->count();
    const int row = selectedRow();
    // With 3 rows and the last row selected, Up is enabled and Down is not, since Down needs a row
    // below.
    m_save->setEnabled(rows < MaxStoredPresets);
    m_delete->setEnabled(row >= 0);
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row < rows - 1);
}

// Questions go over the dialog while it is shown, else over its owner.
QWidget *PresetManager::questionParent()
{
    return isVisible() ? this : parentWidget();
}

void PresetManager::saveAsNew()
{
    // Checked again because run(SaveAsNew) calls this without the button's enabled state.
    if (m_list->count() >= MaxStoredPresets)
        return;
    const TextTable &t = m_context.texts;
    const QString name = m_questions.askName(questionParent(), t.text(TextId::NewPresetNameQuestion));
    if (name.isEmpty())
        return;
    // The main window's controls are read first, so the new preset holds what the user currently
    // sees.
    if (m_context.readSettings)
        m_context.readSettings();
    // The callback is asked only when the save would replace a preset; a negative result leaves
    // the list, combo and flags as they were.
    const int number = saveAsNewPreset(m_context.presets, name, m_context.settings, [&](const Preset &) {
        return m_questions.askYesNo(questionParent(), t.text(TextId::QuestionTitle), t.text(TextId::ReplacePresetQuestion));
    });
    if (number < 0)
        return;
    // The list row of preset `number` is `number - 1`, because list rows start at store index 1.
    fillList(number - 1);
    fillStartCombo(number);
    m_changed = true;
    updateButtons();
}

void PresetManager::deleteSelected()
{
    const int row = selectedRow();
    // The selected row plus one is the preset's index in the store.
    if (row < 0 || !deletePreset(m_context.presets, row + 1))
        return;
    fillList(-1);
    updateButtons();
    fillStartCombo(0);
    m_changed = true;
}

void PresetManager::moveSelected(bool up)
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const bool moved = up ? movePresetUp(m_context.presets, row + 1) : movePresetDown(m_context.presets, row + 1);
    if (!moved)
        return;
    // The selection follows the moved preset to its new row.
    fillList(up ? row - 1 : row + 1);
    fillStartCombo(0);
    m_changed = true;
    updateButtons();
}

void PresetManager::restoreDefaults()
{
    const TextTable &t = m_context.texts;
    if (!m_questions.askYesNo(questionParent(), t.text(TextId::QuestionTitle), t.text(TextId::RestorePresetsQuestion)))
        return;
    // The file stays deleted until a later change calls for it; the next start builds the same
    // built-in presets from nothing.
    m_context.presets = restoreDefaultPresets(m_context.presetsFile, m_context.header, m_context.defaults);
    // The list and the start preset are refilled from the restored store and recorded anew.
    fillList(0);
    fillStartCombo(m_context.presets.startPreset);
    m_initialStart = m_context.presets.startPreset;
    // Nothing is left to write, but the menus must still show the built-in presets, so only
    // `m_menusStale` is set.
    m_changed = false;
    m_menusStale = true;
    updateButtons();
}

void PresetManager::run(int mode)
{
    // In SaveAsNew mode the dialog is never shown; questions then go over the owner.
    if (mode == SaveAsNew)
        saveAsNew();
    else
        exec();
    finish();
}

void PresetManager::finish()
{
    hide();
    // A different start preset alone is enough for the file to be written.
    if (m_context.presets.startPreset != m_initialStart)
        m_changed = true;
    if ((m_changed || m_menusStale) && m_context.rebuildMenus)
        m_context.rebuildMenus();
    // The file is written only after real changes; a restore alone rebuilds the menus without
    // writing.
    if (m_changed)
        savePresets(m_context.presetsFile, m_context.presets, m_context.header);
}
