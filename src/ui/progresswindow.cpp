/*
 * Builds and drives the progress window of a batch. Its controls are placed from rectangles in
 * base units that follow the window's width by stretching, scaling or centring. Lines for the
 * files in work sit between the two frames and push everything below them down. The setters take
 * texts and percentages from the batch's reporter, and the buttons, close box and check box write
 * requests into the shared BatchState. The bottom shows either a banner picture or a notice with a
 * button, both opening a web page. open() restores the saved place and width; finish() saves them
 * and is the only way the window really closes.
 */
#include "ui/progresswindow.h"

#include "batch/batchclock.h"
#include "batch/progressformat.h"
#include "ui/elidedlabel.h"
#include "ui/hovertracker.h"
#include "ui/randomsource.h"
#include "ui/uiscale.h"
#include "shell/webaddress.h"
#include "ui/webpage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The window's layout in pixels for a desktop font 13 pixels high.
constexpr int kWidth = 360;
constexpr int kHeight = 353;
constexpr int kSkipPauseMs = 250;
constexpr QRgb kOfferTextColor = 0xFF272B8Eu; // RGB(39, 43, 142)
// The lines of the files in work lie between the two frames, each this high.
constexpr int kLineHeight = 20;
constexpr int kLinesTop = 113;

// Appends a colon to the text table's entry.
QString caption(const TextTable &texts, int entry)
{
    return texts.text(entry) + QLatin1Char(':');
}

// The reporter doubles ampersands for labels that take "&" as a mnemonic mark; these labels show
// plain text, so the pairs become one ampersand again.
QString undoubleAmpersands(const QString &text)
{
    QString plain = text;
    plain.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return plain;
}

bool askWithMessageBox(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    // A press of Return must never be the destructive answer.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

ProgressWindow::Variant ProgressWindow::chooseVariant(RandomSource &random, bool bannerAvailable)
{
    // The draw is made in any case, so the window's other random choices do not depend on it.
    const bool banner = random.chance(0.75);
    // The banner is used when the draw (three chances in four) favours it and a banner exists.
    return banner && bannerAvailable ? Variant::Banner : Variant::Text;
}

ProgressWindow::ProgressWindow(const Context &context, Variant variant, const QImage &bannerImage, int bannerOffer,
                               QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_context(context), m_variant(variant), m_bannerOffer(bannerOffer)
{
    // A Banner variant without an image falls back to the text variant.
    if (m_variant == Variant::Banner && bannerImage.isNull())
        m_variant = Variant::Text;
    m_scale = UiScale(font());
    const TextTable &texts = context.texts;

    // Both actions are members, so they can be replaced; by default they use a message box and
    // OpenWebPage.
    askYesNo = [this](const QString &title, const QString &text) { return askWithMessageBox(this, title, text); };
    openPage = [this](int kind) {
        OpenWebPage(m_context.info, m_context.language, kind, m_bannerOffer);
    };

    auto label = [this](const QString &text, Qt::Alignment alignment) {
        auto *l = new QLabel(text, this);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(alignment | Qt::AlignVCenter);
        return l;
    };
    // Frames first, so that they lie beneath the controls drawn over them.
    m_fileGroup = new QGroupBox(texts.text(TextId::CurrentFileFrame), this);
    m_batchGroup = new QGroupBox(texts.text(TextId::AllFilesFrame), this);
    // Stretch keeps the left edge and adds the extra width, Scale multiplies position and width by
    // the width factor, and Centre keeps the control centred.
    place(m_fileGroup, {10, 10, 340, 100}, Follow::Stretch);
    place(m_batchGroup, {10, 120, 340, 80}, Follow::Stretch);

    m_nameCaption = label(caption(texts, TextId::NameCaption), Qt::AlignLeft);
    place(m_nameCaption, {20, 25, 110, 20}, Follow::Scale);
    m_fileName = new ElidedLabel(Qt::ElideRight, this);
    // "-" stands until the first file is reported.
    m_fileName->setFullText(QStringLiteral("-"));
    place(m_fileName, {135, 25, 205, 20}, Follow::Scale);
    m_folderCaption = label(caption(texts, TextId::FolderCaption), Qt::AlignLeft);
    place(m_folderCaption, {20, 50, 110, 20}, Follow::Scale);
    m_folder = new ElidedLabel(Qt::ElideMiddle, this);
    m_folder->setFullText(QStringLiteral("-"));
    place(m_folder, {135, 50, 205, 20}, Follow::Scale);
    m_fileBar = new QProgressBar(this);
    place(m_fileBar, {20, 80, 320, 20}, Follow::Stretch);

    m_filesLeftCaption = label(caption(texts, TextId::FilesLeftCaption), Qt::AlignRight);
    place(m_filesLeftCaption, {20, 135, 100, 20}, Follow::Scale);
    m_filesLeft = label(QStringLiteral("0"), Qt::AlignHCenter);
    place(m_filesLeft, {120, 135, 30, 20}, Follow::Scale);
    m_timeLeftCaption = label(caption(texts, TextId::TimeLeftCaption), Qt::AlignRight);
    place(m_timeLeftCaption, {160, 135, 125, 20}, Follow::Scale);
    m_timeLeft = label(UnestimatedTimeLeftText(), Qt::AlignHCenter);
    place(m_timeLeft, {285, 135, 55, 20}, Follow::Scale);
    m_overallBar = new QProgressBar(this);
    place(m_overallBar, {20, 165, 320, 25}, Follow::Stretch);
    // The range 0 to 100 matches the clamping in setFileBar and setOverallBar.
    for (QProgressBar *bar : {m_fileBar, m_overallBar}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
    }

    m_shutdown = new QCheckBox(texts.text(TextId::ShutDownOption), this);
    place(m_shutdown, {10, 210, 340, 20}, Follow::Stretch);
    m_skip = new QPushButton(texts.text(TextId::SkipFileButton), this);
    place(m_skip, {10, 245, 110, 23}, Follow::Scale);
    m_pause = new QPushButton(texts.text(TextId::PauseButton), this);
    place(m_pause, {145, 245, 100, 23}, Follow::Scale);
    m_stop = new QPushButton(texts.text(TextId::StopButton), this);
    place(m_stop, {250, 245, 100, 23}, Follow::Scale);

    if (m_variant == Variant::Banner) {
        m_bannerLabel = new QLabel(this);
        m_bannerLabel->setPixmap(QPixmap::fromImage(bannerImage));
        m_bannerLabel->setToolTip(texts.text(TextId::OpensWebPageTip));
        // The banner is not in the placement list; it keeps the image's size and is moved in
        // layoutControls.
        m_bannerLabel->resize(bannerImage.size());
    } else {
        m_offerText = new QLabel(texts.text(TextId::WebsiteNotice), this);
        m_offerText->setTextFormat(Qt::PlainText);
        m_offerText->setWordWrap(true);
        m_offerText->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        QPalette palette = m_offerText->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgb(kOfferTextColor));
        m_offerText->setPalette(palette);
        place(m_offerText, {10, 288, 340, 37}, Follow::Centre);
        m_linkButton = new QPushButton(texts.text(TextId::VisitWebsiteButton), this);
        m_linkButton->setToolTip(texts.text(TextId::OpensWebPageTip));
        m_linkButton->setAutoDefault(false);
        place(m_linkButton, {10, 323, 340, 23}, Follow::Centre);
        connect(m_linkButton, &QPushButton::clicked, this, [this] { openPage(WebPage::WebSite); });
    }

    for (QPushButton *button : {m_skip, m_pause, m_stop})
        button->setAutoDefault(false);
    connect(m_shutdown, &QCheckBox::clicked, this, &ProgressWindow::shutdownBoxClicked);
    connect(m_skip, &QPushButton::clicked, this, &ProgressWindow::requestSkip);
    connect(m_pause, &QPushButton::clicked, this, &ProgressWindow::togglePause);
    connect(m_stop, &QPushButton::clicked, this, &ProgressWindow::requestStop);

    // Mouse movement anywhere over the window decides the cursor over the link-like control.
    setMouseTracking(true);
    // Only the children that exist now are covered; work lines made later get the same setup in
    // setFilesInWork.
    for (QWidget *child : findChildren<QWidget *>()) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }

    const int height = Scaled(kHeight, m_scale);
    setMinimumSize(widthForTexts(), height);
    setMaximumHeight(height);
    resize(minimumWidth(), height);
    m_pause->setFocus();
}

ProgressWindow::~ProgressWindow() = default;

QWidget *ProgressWindow::place(QWidget *widget, QRect base, Follow follow)
{
    // Placements are kept in call order, and layoutControls applies them in that order.
    m_placed.append({widget, base, follow});
    return widget;
}

// The narrowest width at which no caption, button or check box text is cut off; never below
// the window's designed width.
int ProgressWindow::widthForTexts() const
{
    const double s = m_scale;
    const double designed = Scaled(kWidth, s);
    double needed = designed;
    for (const Placed &placed : m_placed) {
        int wanted = 0;
        if (auto *button = qobject_cast<QPushButton *>(placed.widget))
            wanted = button->sizeHint().width();
        else if (auto *box = qobject_cast<QCheckBox *>(placed.widget))
            wanted = box->sizeHint().width();
        else if (auto *label = qobject_cast<QLabel *>(placed.widget); label && !label->wordWrap()
                 && !qobject_cast<ElidedLabel *>(placed.widget))
            wanted = label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin() + 2;
        else if (auto *group = qobject_cast<QGroupBox *>(placed.widget))
            wanted = group->fontMetrics().horizontalAdvance(group->title()) + Scaled(24, s);
        // A control with no measurable text does not limit the width, except a centred one, whose
        // width is always worked out.
        if (wanted <= 0 && placed.follow != Follow::Centre)
            continue;
        const double base = Scaled(placed.base.width(), s);
        switch (placed.follow) {
        // A text needing 400 pixels in a 340-pixel stretched control of a 360-pixel window needs
        // 420: the margins stay.
        case Follow::Stretch: needed = std::max(needed, wanted + designed - base); break;
        // A button needing 143 pixels in a base of 110 needs 360 × 143 / 110, about 468, because
        // its width scales with the window.
        case Follow::Scale: needed = std::max(needed, designed * wanted / base); break;
        case Follow::Centre: needed = std::max(needed, centredWidth(placed) + designed - base); break;
        }
    }
    // The pause button also shows the other of its two captions.
    QPushButton probe(m_context.texts.text(TextId::ResumeButton));
    probe.setFont(m_pause->font());
    // 100 is the pause button's base width.
    needed = std::max(needed, designed * probe.sizeHint().width() / Scaled(100, s));
    return static_cast<int>(std::ceil(needed));
}

// A centred control keeps its designed width unless its text needs more: a button its caption,
// a wrapped text its lines within the designed height.
int ProgressWindow::centredWidth(const Placed &placed) const
{
    const QRect r = Scaled(placed.base, m_scale);
    int w = r.width();
    if (auto *button = qobject_cast<QPushButton *>(placed.widget))
        w = std::max(w, button->sizeHint().width());
    if (auto *label = qobject_cast<QLabel *>(placed.widget); label && label->wordWrap()) {
        // The width grows in steps of 10 scaled pixels until the wrapped text fits the designed
        // height, but stops at four times the designed width.
        while (label->heightForWidth(w) > r.height() && w < 4 * r.width())
            w += Scaled(10, m_scale);
    }
    return w;
}

int ProgressWindow::linesHeight() const
{
    // Three lines at scale 1 take 3 × 20 + 4 = 64 pixels.
    return m_lines.isEmpty() ? 0 : Scaled(static_cast<int>(m_lines.size()) * kLineHeight + 4, m_scale);
}

void ProgressWindow::fitHeight()
{
    // The height stays fixed to the base height plus the lines, so only the width can be dragged.
    const int height = Scaled(kHeight, m_scale) + linesHeight();
    setMinimumHeight(height);
    setMaximumHeight(height);
    resize(width(), height);
    layoutControls();
}

void ProgressWindow::layoutControls()
{
    const double s = m_scale;
    const int designed = Scaled(kWidth, s);
    const int extra = width() - designed;
    const double factor = static_cast<double>(width()) / designed;
    const int below = linesHeight();
    for (int n = 0; n < m_lines.size(); ++n) {
        const int top = Scaled(kLinesTop + n * kLineHeight, s);
        const int left = Scaled(20, s);
        // The name takes three fifths of the inner width: at width 360 that is 320 × 3 / 5 = 192,
        // leaving 128 for the bar.
        const int nameWidth = (width() - 2 * left) * 3 / 5;
        m_lines[n].name->setGeometry(left, top, nameWidth - Scaled(5, s), Scaled(kLineHeight - 2, s));
        m_lines[n].bar->setGeometry(left + nameWidth, top + Scaled(3, s), width() - 2 * left - nameWidth,
                                    Scaled(kLineHeight - 8, s));
    }
    for (const Placed &placed : m_placed) {
        QRect r = Scaled(placed.base, s);
        // Controls whose base top lies below the lines' top move down by the lines' height;
        // everything in the upper frame stays.
        if (placed.base.y() > kLinesTop)
            r.translate(0, below);
        switch (placed.follow) {
        case Follow::Stretch:
            placed.widget->setGeometry(r.x(), r.y(), r.width() + extra, r.height());
            break;
        case Follow::Scale: {
            const int left = static_cast<int>(std::lround(r.x() * factor));
            // Both edges are scaled and rounded, so neighbouring controls keep their spacing after
            // rounding.
            const int right = static_cast<int>(std::lround((r.x() + r.width()) * factor));
            placed.widget->setGeometry(left, r.y(), right - left, r.height());
            break;
        }
        case Follow::Centre: {
            // A centred control never gets wider than the window less 10 scaled pixels on each
            // side.
            const int w = std::min(centredWidth(placed), width() - 2 * Scaled(10, s));
            placed.widget->setGeometry((width() - w) / 2, r.y(), w, r.height());
            break;
        }
        }
    }
    if (m_bannerLabel) {
        const QSize size = m_bannerLabel->size();
        // The banner is centred in a 60-unit band that starts at 288, below any work lines.
        const int top = Scaled(288, s) + below + (Scaled(60, s) - size.height()) / 2;
        m_bannerLabel->move((width() - size.width()) / 2, top);
    }
}

void ProgressWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void ProgressWindow::open()
{
    const ProgramOptions &options = m_context.options;
    const int height = minimumHeight();
    // The saved width counts only when it is wider than the minimum; the height is always the
    // minimum.
    const int width = std::max(minimumWidth(), options.progressWidth);
    resize(width, height);
    QRect wanted(options.progressX, options.progressY, width, height);
    // A placement on a screen that is no longer there is replaced by the middle of the main
    // screen, so the window cannot open out of reach.
    bool onScreen = false;
    for (QScreen *screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(wanted.adjusted(0, 0, 0, -height + 30));
    if (!onScreen) {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            wanted.moveCenter(screen->availableGeometry().center());
    }
    move(wanted.topLeft());
    show();
}

void ProgressWindow::finish()
{
    ProgramOptions &options = m_context.options;
    // The position is clamped to ±32767, and the width and height to between the designed size and
    // 9999.
    options.progressX = std::clamp(x(), -32767, 32767);
    options.progressY = std::clamp(y(), -32767, 32767);
    options.progressWidth = std::clamp(width(), kWidth, 9999);
    // The height is saved without the work lines, so the next opening starts from the base height.
    options.progressHeight = std::clamp(height() - linesHeight(), kHeight, 9999);
    // Set before close(), so closeEvent lets this close through.
    m_finishing = true;
    close();
}

void ProgressWindow::closeEvent(QCloseEvent *event)
{
    if (m_finishing) {
        event->accept();
        return;
    }
    // Closing the window while the batch runs asks to stop the batch; the program stays.
    event->ignore();
    requestClose();
}

void ProgressWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape reaches the window from whichever control has the focus, and acts like the close box.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        requestClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ProgressWindow::requestClose()
{
    // After finish() a close request no longer asks anything.
    if (m_finishing)
        return;
    requestStop();
}

void ProgressWindow::requestStop()
{
    // A second request is ignored once stopping is decided or while the question is already open.
    if (m_context.state.stopRequested.load() == 1 || m_context.state.stopQuestionOpen.load() == 1)
        return;
    confirmStop();
}

// While the question is open the worker holds still, so no file ends unnoticed meanwhile.
void ProgressWindow::confirmStop()
{
    BatchState &state = m_context.state;
    state.stopQuestionOpen = 1;
    const bool yes = askYesNo(m_context.texts.text(TextId::QuestionTitle), m_context.texts.text(TextId::StopBatchQuestion));
    if (yes) {
        state.stopRequested = 1;
        // Pausing is cleared with the stop, and the pause caption is reset, so a paused batch does
        // not keep waiting.
        state.pauseRequested = 0;
        m_pause->setText(m_context.texts.text(TextId::PauseButton));
        disableControls();
    }
    // Cleared whatever the answer, so the worker goes on.
    state.stopQuestionOpen = 0;
}

void ProgressWindow::disableControls()
{
    for (QPushButton *button : {m_skip, m_pause, m_stop})
        button->setEnabled(false);
}

void ProgressWindow::togglePause()
{
    BatchState &state = m_context.state;
    if (state.stopRequested.load() == 1)
        return;
    // `paused` is true when the batch was running, so the click pauses it and shows the resume
    // caption.
    const bool paused = state.pauseRequested.load() == 0;
    state.pauseRequested = paused ? 1 : 0;
    m_pause->setText(m_context.texts.text(paused ? TextId::ResumeButton : TextId::PauseButton));
}

void ProgressWindow::requestSkip()
{
    BatchState &state = m_context.state;
    if (state.stopRequested.load() == 1)
        return;
    state.skipRequested = 1;
    // A short rest before the next skip, so that a double click does not skip two files.
    m_skip->setEnabled(false);
    // The button is re-enabled after 250 ms, unless a stop was decided meanwhile, which keeps it
    // disabled.
    QTimer::singleShot(kSkipPauseMs, this, [this] {
        if (m_context.state.stopRequested.load() == 0)
            m_skip->setEnabled(true);
    });
}

void ProgressWindow::shutdownBoxClicked(bool checked)
{
    if (checked) {
        // Only a "yes" to the question leaves the box checked.
        m_shutdown->setChecked(false);
        // The batch may end meanwhile: it waits for the answer before this window goes, and
        // the answer counts.
        m_context.state.questionOpen = 1;
        const bool yes = askYesNo(m_context.texts.text(TextId::QuestionTitle),
                                  m_context.texts.text(TextId::ShutDownOption) + QLatin1Char('?'));
        m_shutdown->setChecked(yes);
        m_context.state.shutdownWhenDone = yes ? 1 : 0;
        m_context.state.questionOpen = 0;
        return;
    }
    // Unchecking needs no question and clears the request at once.
    m_context.state.shutdownWhenDone = m_shutdown->isChecked() ? 1 : 0;
}

QWidget *ProgressWindow::linkControl() const
{
    // The banner is the link control in the banner variant, else the button; either may be null.
    if (m_bannerLabel)
        return m_bannerLabel;
    return m_linkButton;
}

void ProgressWindow::trackMouse(QPoint windowPosition)
{
    QWidget *control = linkControl();
    if (!control)
        return;
    // The shared tracker's result against the link control's geometry decides between the hand and
    // the arrow cursor.
    const int result = HoverTracker::shared().track(windowPosition, control->geometry(), BatchClockMs());
    setCursor(HoverShowsHand(result) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool ProgressWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        // mapTo turns the child's local position into window coordinates, the same coordinates as
        // the link control's geometry.
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (widget)
            trackMouse(widget->mapTo(this, mouse->position().toPoint()));
    } else if (event->type() == QEvent::MouseButtonRelease && watched == m_bannerLabel) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a left-button release inside the banner opens the page; a drag that ends outside
        // does nothing.
        if (mouse->button() == Qt::LeftButton && m_bannerLabel->rect().contains(mouse->position().toPoint()))
            openPage(WebPage::BannerOffer);
    }
    // Events are passed on, so the controls still get their own mouse handling.
    return QWidget::eventFilter(watched, event);
}

void ProgressWindow::setTitle(const QString &title)
{
    setWindowTitle(title);
}

void ProgressWindow::setTimeLeft(const QString &text)
{
    m_timeLeft->setText(text);
}

void ProgressWindow::setFileName(const QString &text)
{
    // The reporter doubles ampersands, so pairs are turned back into single ones before display.
    m_fileName->setFullText(undoubleAmpersands(text));
}

void ProgressWindow::setFolder(const QString &text)
{
    m_folder->setFullText(undoubleAmpersands(text));
}

void ProgressWindow::setFilesLeft(const QString &text)
{
    m_filesLeft->setText(text);
}

void ProgressWindow::setFileBar(int percent)
{
    // Out-of-range percentages are clamped to 0 to 100: -5 shows as 0, 130 as 100.
    m_fileBar->setValue(std::clamp(percent, 0, 100));
}

void ProgressWindow::setOverallBar(int percent)
{
    m_overallBar->setValue(std::clamp(percent, 0, 100));
}

void ProgressWindow::setFilesInWork(const QList<FileLine> &lines)
{
    // The count is compared before lines are added or removed, because only a change in count
    // calls for a new height.
    const bool resized = lines.size() != m_lines.size();
    while (m_lines.size() > lines.size()) {
        // Surplus lines are removed from the end and their widgets deleted.
        const WorkLine gone = m_lines.takeLast();
        delete gone.name;
        delete gone.bar;
    }
    while (m_lines.size() < lines.size()) {
        WorkLine line;
        line.name = new ElidedLabel(Qt::ElideMiddle, this);
        line.bar = new QProgressBar(this);
        line.bar->setRange(0, 100);
        line.bar->setTextVisible(false);
        // New lines get the same mouse tracking and filter as the other children, and are shown
        // explicitly because they are created after the window may already be visible.
        for (QWidget *widget : {static_cast<QWidget *>(line.name), static_cast<QWidget *>(line.bar)}) {
            widget->setMouseTracking(true);
            widget->installEventFilter(this);
            widget->show();
        }
        m_lines.append(line);
    }
    // Lines are reused by position, so line n always shows the n-th entry given.
    for (int n = 0; n < lines.size(); ++n) {
        m_lines[n].name->setFullText(lines[n].name);
        m_lines[n].bar->setValue(std::clamp(lines[n].percent, 0, 100));
    }
    // A new height also lays the controls out again, moving everything below the lines.
    if (resized)
        fitHeight();
}
