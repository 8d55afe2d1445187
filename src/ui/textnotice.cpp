#include "ui/textnotice.h"

#include "ui/uiscale.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

// A block of text broken at word boundaries, and inside a word only when the word alone is wider
// than the line (the way a multi-line edit field breaks its text).
class WrappedText : public QWidget
{
public:
    WrappedText(const QString &text, Qt::Alignment alignment, QWidget *parent)
        : QWidget(parent), m_text(text), m_alignment(alignment)
    {
    }

    const QString &text() const { return m_text; }

    // Height of the text laid out at `width`; 0 for an empty text.
    int heightForWidth(int width) const override
    {
        if (m_text.isEmpty())
            return 0;
        qreal height = 0;
        forEachLine(width, [&](const QTextLine &line, qreal) { height = line.y() + line.height(); });
        return static_cast<int>(std::ceil(height));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        forEachLine(width(), [&](const QTextLine &line, qreal x) { line.draw(&painter, QPointF(x, 0)); });
    }

private:
    template <typename Visit> void forEachLine(int width, Visit visit) const
    {
        QTextOption option(m_alignment);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        const QStringList paragraphs = m_text.split(QLatin1Char('\n'));
        qreal y = 0;
        const QFontMetricsF metrics(font());
        for (const QString &paragraph : paragraphs) {
            QTextLayout layout(paragraph, font());
            layout.setTextOption(option);
            layout.beginLayout();
            bool any = false;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                line.setPosition(QPointF(0, y));
                y += line.height();
                any = true;
                visit(line, 0.0);
            }
            layout.endLayout();
            if (!any)
                y += metrics.height();
        }
    }

    QString m_text;
    Qt::Alignment m_alignment;
};

TextNoticeWindow::TextNoticeWindow(const TextNotice &notice) : QDialog(notice.ownerWindow)
{
    setWindowTitle(notice.title);
    setModal(true);
    if (notice.font)
        setFont(*notice.font);
    const double scale = UiScale(font());
    m_margin = Scaled(10, scale);
    m_gap = Scaled(20, scale);
    const int textWidth = Scaled(notice.textWidth, scale);

    QString text = notice.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A final line break ends the last line; it does not start another one.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    const Qt::Alignment alignment = (notice.textFlags & 1) ? Qt::AlignHCenter : Qt::AlignLeft;
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(false);
    m_text = new WrappedText(text, alignment, m_scroll);
    m_scroll->setWidget(m_text);
    const int measured = m_text->heightForWidth(textWidth);
    m_textHeight = measured > 0 ? measured : Scaled(notice.textHeight, scale);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    const QSize buttonSize(Scaled(140, scale), Scaled(23, scale));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    // A resizable notice opens no taller than its designed text height and scrolls the rest (the
    // user may make it larger); any text taller than the screen allows scrolls inside a window
    // that fits the screen its owner is on.
    QRect area(0, 0, 1 << 20, 1 << 20);
    const QScreen *screen = notice.ownerWindow ? notice.ownerWindow->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        area = screen->availableGeometry();
    const int frame = Scaled(40, scale); // title bar and borders
    int textHeight = m_textHeight;
    if (notice.resizable == 1 && notice.textHeight > 0)
        textHeight = std::min(textHeight, Scaled(notice.textHeight, scale));
    int clientWidth = textWidth + 2 * m_margin;
    const int fixedPart = 2 * m_margin + m_gap + buttonSize.height();
    if (fixedPart + textHeight + frame > area.height())
        textHeight = std::max(Scaled(40, scale), area.height() - frame - fixedPart);
    if (textHeight < m_textHeight)
        clientWidth += m_scroll->verticalScrollBar()->sizeHint().width() + m_margin / 2;
    const int buttonY = m_margin + textHeight + m_gap;
    const int clientHeight = buttonY + buttonSize.height() + m_margin;
    m_ok->setGeometry((clientWidth - buttonSize.width()) / 2, buttonY, buttonSize.width(), buttonSize.height());
    m_scroll->setGeometry(m_margin, m_margin, clientWidth - 2 * m_margin, textHeight);
    fitText();
    resize(clientWidth, clientHeight);
    if (notice.resizable == 1 || textHeight < m_textHeight) {
        setMinimumSize(clientWidth, Scaled(63, scale));
    } else {
        setFixedSize(clientWidth, clientHeight);
    }
    move(area.x() + (area.width() - clientWidth) / 2, area.y() + std::max(0, (area.height() - clientHeight + 6) / 2));
    m_ok->setFocus();
}

// The text takes the scroll area's width and as much height as its lines need.
void TextNoticeWindow::fitText()
{
    int width = m_scroll->width();
    if (m_text->heightForWidth(width) > m_scroll->height())
        width -= m_scroll->verticalScrollBar()->sizeHint().width() + m_margin / 2; // a gap before the bar
    m_text->resize(width, std::max(m_text->heightForWidth(width), m_scroll->height()));
}

QWidget *TextNoticeWindow::textArea() const
{
    return m_scroll;
}

void TextNoticeWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The text keeps its four margins; the button keeps its bottom margin and stays centred.
    const QSize button = m_ok->size();
    const int buttonY = height() - m_margin - button.height();
    m_ok->move((width() - button.width()) / 2, buttonY);
    m_scroll->setGeometry(m_margin, m_margin, width() - 2 * m_margin, qMax(0, buttonY - m_gap - m_margin));
    fitText();
}

void ShowTextNotice(TextNotice &notice)
{
    TextNoticeWindow window(notice);
    window.exec();
    notice.closed = 1;
}
