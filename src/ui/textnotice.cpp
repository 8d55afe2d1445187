#include "ui/textnotice.h"

#include "ui/uiscale.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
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
    m_text = new WrappedText(text, alignment, this);
    const int measured = m_text->heightForWidth(textWidth);
    m_textHeight = measured > 0 ? measured : Scaled(notice.textHeight, scale);
    m_text->setGeometry(m_margin, m_margin, textWidth, m_textHeight);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    const QSize buttonSize(Scaled(140, scale), Scaled(23, scale));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    const int clientWidth = textWidth + 2 * m_margin;
    const int buttonY = m_margin + m_textHeight + m_gap;
    const int clientHeight = buttonY + buttonSize.height() + m_margin;
    m_ok->setGeometry((clientWidth - buttonSize.width()) / 2, buttonY, buttonSize.width(), buttonSize.height());
    resize(clientWidth, clientHeight);
    if (notice.resizable == 1) {
        setMinimumSize(clientWidth, Scaled(63, scale));
    } else {
        setFixedSize(clientWidth, clientHeight);
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - clientWidth) / 2, area.y() + (area.height() - clientHeight + 6) / 2);
    }
    m_ok->setFocus();
}

QWidget *TextNoticeWindow::textArea() const
{
    return m_text;
}

void TextNoticeWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The text keeps its four margins; the button keeps its bottom margin and stays centred.
    const QSize button = m_ok->size();
    const int buttonY = height() - m_margin - button.height();
    m_ok->move((width() - button.width()) / 2, buttonY);
    m_text->setGeometry(m_margin, m_margin, width() - 2 * m_margin, qMax(0, buttonY - m_gap - m_margin));
}

void ShowTextNotice(TextNotice &notice)
{
    TextNoticeWindow window(notice);
    window.exec();
    notice.closed = 1;
}
