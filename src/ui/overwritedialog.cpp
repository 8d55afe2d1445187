/*
 * Asks, in a modal dialog, what to do about the file at the request's path, offering Replace,
 * Keep, Replace all and Keep all, with a countdown on the Keep button that answers Keep when it
 * runs out. The constructor builds the labels and buttons and sizes and centres the window. The
 * first show starts the timer, each tick counts down, and mouse movement over any part stops the
 * countdown. Every answer goes through finish, which ends exec so that ask can return it.
 */
#include "ui/overwritedialog.h"

#include "ui/uiscale.h"

#include <QEvent>
#include <QShowEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace {

// The window's layout in pixels for a desktop font 13 pixels high.
constexpr int kWidth = 300;
constexpr int kHeight = 186;

} // namespace

QString OverwriteDialog::folderPart(const QString &path)
{
    // Both separators are searched. lastIndexOf gives -1 when there is none, so the folder part is
    // empty. For example, "C:\a/b.mp3" gives cut 4 and the folder "C:\a/".
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.left(cut + 1);
}

QString OverwriteDialog::namePart(const QString &path)
{
    // Whatever follows the folder part, or the whole path when it has no separator.
    return path.mid(folderPart(path).size());
}

OverwriteDialog::OverwriteDialog(const OverwriteRequest &request, QWidget *owner, int tickMs, int countFrom)
    : QDialog(owner), m_request(request), m_count(countFrom)
{
    setWindowTitle(request.title);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_scale = UiScale(font());

    m_heading = new QLabel(request.heading + QLatin1Char(':'), this);
    m_folder = new QLabel(this);
    m_folder->setToolTip(folderPart(request.path));
    m_name = new QLabel(this);
    m_name->setToolTip(namePart(request.path));
    m_question = new QLabel(request.question, this);
    // Plain text, so a path or text containing markup is shown as it is.
    for (QLabel *label : {m_heading, m_folder, m_name, m_question})
        label->setTextFormat(Qt::PlainText);

    auto makeButton = [this](const QString &text, const QString &tip, OverwriteAnswer answer) {
        auto *button = new QPushButton(text, this);
        button->setToolTip(tip);
        // Without this, a focused button would become the default. Only Keep stays the default.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, answer]() { finish(answer); });
        return button;
    };
    m_replace = makeButton(request.replaceText, request.replaceTip, OverwriteAnswer::Replace);
    m_keep = makeButton(request.keepText, request.keepTip, OverwriteAnswer::Keep);
    m_replaceAll = makeButton(request.replaceAllText, request.replaceAllTip, OverwriteAnswer::ReplaceAll);
    m_keepAll = makeButton(request.keepAllText, request.keepAllTip, OverwriteAnswer::KeepAll);
    m_keep->setDefault(true);
    m_keep->setFocus();

    // Mouse movement anywhere over the window stops the countdown, also over its labels and buttons.
    setMouseTracking(true);
    installEventFilter(this);
    // Child widgets get mouse moves themselves, so each needs tracking and this filter.
    // findChildren only sees widgets that already exist, so this must follow their creation.
    for (QWidget *child : findChildren<QWidget *>()) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }

    const int width = Scaled(kWidth, m_scale);
    const int height = Scaled(kHeight, m_scale);
    setMinimumSize(width, height);
    // The height is fixed. Only the width can grow, and placeContents spreads it.
    setMaximumHeight(height);
    resize(width, height);
    // With no primary screen, the window keeps Qt's own placement.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - QPoint(width / 2, height / 2));
    }

    // Keeps the interval positive when tickMs is zero or negative.
    m_timer.setInterval(std::max(1, tickMs));
    connect(&m_timer, &QTimer::timeout, this, &OverwriteDialog::tick);
}

void OverwriteDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A later show does not restart the countdown or undo a stop.
    if (!m_countdownStarted) {
        m_countdownStarted = true;
        m_timer.start();
    }
}

OverwriteAnswer OverwriteDialog::ask()
{
    exec();
    return m_answer;
}

void OverwriteDialog::tick()
{
    // The number appears only from the first tick on. With countFrom 3, the button shows [3], [2],
    // [1], [0], and the tick that shows [0] answers Keep.
    m_keep->setText(m_request.keepText + QStringLiteral(" [") + QString::number(m_count) + QLatin1Char(']'));
    if (m_count <= 0) {
        finish(OverwriteAnswer::Keep);
        return;
    }
    --m_count;
}

void OverwriteDialog::stopCountdown()
{
    // Once stopped, the Keep text is restored only the first time.
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    m_keep->setText(m_request.keepText);
}

void OverwriteDialog::finish(OverwriteAnswer answer)
{
    // Stopping first keeps a pending tick from finishing a second time.
    m_timer.stop();
    m_answer = answer;
    done(static_cast<int>(answer));
}

void OverwriteDialog::reject()
{
    // Escape and closing the window give Closed, not Keep.
    finish(OverwriteAnswer::Closed);
}

bool OverwriteDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove)
        stopCountdown();
    // Nothing is consumed, so the watched widgets still get every event.
    return QDialog::eventFilter(watched, event);
}

void OverwriteDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeContents();
}

// Places the contents for the current width: the text rows and the buttons' right column grow
// with the window; the folder and name are shortened to fit.
void OverwriteDialog::placeContents()
{
    const double s = m_scale;
    // Width beyond the designed one. At scale 1 and width 400, extra is 100: the text rows get 100
    // more pixels and the right button column moves from 160 to 260.
    const int extra = std::max(0, width() - Scaled(kWidth, s));
    const int rowHeight = std::max(Scaled(20, s), fontMetrics().height() + 2);
    m_heading->setGeometry(Scaled(10, s), Scaled(10, s), Scaled(280, s) + extra, rowHeight);
    m_folder->setGeometry(Scaled(15, s), Scaled(35, s), Scaled(275, s) + extra, rowHeight);
    m_name->setGeometry(Scaled(20, s), Scaled(55, s), Scaled(270, s) + extra, rowHeight);
    m_question->setGeometry(Scaled(10, s), Scaled(90, s), Scaled(280, s) + extra, rowHeight);

    const QFontMetrics metrics = m_folder->fontMetrics();
    // Shortened after setGeometry so the new widths apply. The folder loses its middle and the
    // name its end, and the tooltips keep the full text.
    m_folder->setText(metrics.elidedText(folderPart(m_request.path), Qt::ElideMiddle, m_folder->width()));
    m_name->setText(metrics.elidedText(namePart(m_request.path), Qt::ElideRight, m_name->width()));

    const int buttonWidth = Scaled(120, s);
    const int buttonHeight = Scaled(23, s);
    const int rightColumn = Scaled(160, s) + extra;
    m_replace->setGeometry(Scaled(20, s), Scaled(120, s), buttonWidth, buttonHeight);
    m_keep->setGeometry(rightColumn, Scaled(120, s), buttonWidth, buttonHeight);
    m_replaceAll->setGeometry(Scaled(20, s), Scaled(153, s), buttonWidth, buttonHeight);
    m_keepAll->setGeometry(rightColumn, Scaled(153, s), buttonWidth, buttonHeight);
}

OverwriteAnswer AskOverwrite(const OverwriteRequest &request, QWidget *owner)
{
    OverwriteDialog dialog(request, owner);
    return dialog.ask();
}
