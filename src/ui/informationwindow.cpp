/*
 * Builds the program information text and shows it in a dialog with a read-only text box and an OK
 * button. The constructor fills the text, gives the window its scaled minimum size and centres it
 * in the primary screen's free area. placeContents lays the box and button out by hand, and
 * resizeEvent runs it again so both follow every size change.
 */
#include "ui/informationwindow.h"

#include "ui/uiscale.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

// The window's layout in pixels for a desktop font 13 pixels high.
constexpr int kWidth = 360;
constexpr int kHeight = 288;

} // namespace

QString ProgramInformationText(const InfoTable &info)
{
    QStringList lines;
    // Name and version share the first line; each empty string becomes a blank line in the joined
    // text.
    lines << info.text(InfoId::DisplayName) + QLatin1Char(' ') + info.text(InfoId::Version) << info.text(InfoId::AboutDescription) << info.text(InfoId::Copyright) << QString() << QString();
    lines << info.text(InfoId::Description) << info.text(InfoId::CarriedOverNote) << info.text(InfoId::RepairNote) << QString() << info.text(InfoId::WarrantyNote) << QString();
    lines << info.text(InfoId::ComponentsHeading) + QLatin1Char(':');
    // Components come from eight consecutive entries starting at FirstComponent, numbered " 1. "
    // to " 8. ".
    for (int i = 1; i <= 8; ++i)
        lines << QStringLiteral(" %1. ").arg(i) + info.text(InfoId::FirstComponent + i - 1);
    // An optional line of just "-" is left out, together with the blank line before it.
    if (info.text(InfoId::OptionalLine) != QLatin1String("-"))
        lines << QString() << info.text(InfoId::OptionalLine);
    lines << QString() << info.text(InfoId::ClosingThanks) << QString() << QString() << info.text(InfoId::AddressesIntro) << QString();
    lines << QStringLiteral("Website: ") + info.text(InfoId::WebAddress) << QStringLiteral("Email: ") + info.text(InfoId::EmailAddress);
    return lines.join(QStringLiteral("\r\n"));
}

InformationWindow::InformationWindow(const TextTable &texts, const InfoTable &info, QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(texts.text(TextId::ProgramInformationTitle));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // All pixel sizes below are taken from the dialog's font through this scale.
    m_scale = UiScale(font());

    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QString shown = ProgramInformationText(info);
    // The shared text ends lines in CR LF; the text box is given LF endings only.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_text->setPlainText(shown);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    m_ok->setFocus();

    // The base layout, scaled, is both the smallest allowed size and the starting size.
    const QSize smallest(Scaled(kWidth, m_scale), Scaled(kHeight, m_scale));
    setMinimumSize(smallest);
    resize(smallest);
    // Without a primary screen the window keeps the position the system gives it.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - QPoint(smallest.width() / 2, smallest.height() / 2));
    }
    placeContents();
}

void InformationWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeContents();
}

// The text box keeps all four margins; the button keeps its bottom margin and stays centred.
void InformationWindow::placeContents()
{
    const double s = m_scale;
    const int margin = Scaled(10, s);
    // The button takes its base size or the style's hint, whichever is larger, so a large font
    // does not cut its label.
    const int okHeight = std::max(Scaled(23, s), m_ok->sizeHint().height());
    const int okWidth = std::max(Scaled(140, s), m_ok->sizeHint().width());
    const int okY = height() - margin - okHeight;
    // The box ends 15 scaled pixels above the button; at scale 1 in a 360 by 288 window with a
    // 23-pixel button, the button sits at y 255 and the box is 340 wide and 230 high.
    m_text->setGeometry(margin, margin, width() - 2 * margin, okY - Scaled(15, s) - margin);
    m_ok->setGeometry((width() - okWidth) / 2, okY, okWidth, okHeight);
}
