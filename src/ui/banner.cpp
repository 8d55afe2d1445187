/*
 * Draws the progress-banner picture: a randomly chosen offer with its headline, link label and
 * icon on a tinted background. buildBanner makes all its random draws through RandomSource in a
 * fixed order, so the same draws give the same choices. The headline is rendered on its own by
 * renderTextImage, which wraps it with splitLines. It then shrinks one point at a time until it
 * fits above the label box. MixColors blends the headline tint and the background.
 */
#include "ui/banner.h"

#include "ui/pictures.h"
#include "ui/randomsource.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace {

struct TextLine
{
    QString text;
    int width = 0;
    int height = 0;
};

// Greedy word wrap: words are added while the line stays within wrapWidth, and a line feed always
// ends the line. A word wider than wrapWidth still goes alone on its line, and a wrapWidth of 0 or
// less turns wrapping off.
QList<TextLine> splitLines(const QString &text, const QFontMetrics &metrics, int wrapWidth)
{
    QList<TextLine> lines;
    QString line;
    // Marks a line with pending words, so text ending in a line feed gets no extra empty line,
    // while "a\n\nb" keeps its empty middle line.
    bool lineOpen = false;
    auto closeLine = [&] {
        lines.append({line, metrics.horizontalAdvance(line), metrics.height()});
        line.clear();
        lineOpen = false;
    };
    qsizetype start = 0;
    while (start < text.size()) {
        // A word runs up to and including its space, or up to its line feed.
        qsizetype end = start;
        while (end < text.size() && text.at(end) != QLatin1Char(' ') && text.at(end) != QLatin1Char('\n'))
            ++end;
        const bool endsWithFeed = end < text.size() && text.at(end) == QLatin1Char('\n');
        const QString word = text.mid(start, end - start + (end < text.size() && !endsWithFeed ? 1 : 0));
        if (wrapWidth > 0 && !line.isEmpty() && metrics.horizontalAdvance(line + word) > wrapWidth)
            closeLine();
        line += word;
        lineOpen = true;
        if (endsWithFeed)
            closeLine();
        start = end + 1;
    }
    if (lineOpen)
        closeLine();
    return lines;
}

// Headline decorations of the first style, chosen by a draw of 0..7.
QString decorate(const QString &line, int r)
{
    // Draws pair up: 0-1 add " ...", 2-3 "..!", 4-5 "..?", and 6-7 wrap the line in "... " and "
    // ?!".
    switch (r / 2) {
    case 0: return line + QStringLiteral(" ...");
    case 1: return line + QStringLiteral("..!");
    case 2: return line + QStringLiteral("..?");
    default: return QStringLiteral("... ") + line + QStringLiteral(" ?!");
    }
}

constexpr int MinHeadlinePointSize = 8;

QFont bannerFont(int pointSize, bool bold, bool italic)
{
    QFont font(QStringLiteral("Arial"), pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setStyleStrategy(QFont::PreferQuality);
    return font;
}

} // namespace

QColor MixColors(const QColor &a, const QColor &b, double f)
{
    auto channel = [f](int x, int y) { return static_cast<int>(std::lround(x * f + y * (1.0 - f))); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

QImage renderTextImage(const TextImageRequest &request)
{
    const QRgb color = request.color == 0 ? 0xFF000000u : request.color;
    const QFont font = request.font.value_or(QFont());
    // Alignment 1 is left, 2 right and 3 centred, as the drawing loop shows; any other value falls
    // back to 1.
    const int alignment = request.alignment >= 1 && request.alignment <= 3 ? request.alignment : 1;

    const QFontMetrics metrics(font);
    const QList<TextLine> lines = splitLines(request.text, metrics, request.wrapWidth);
    int width = 0;
    int height = 0;
    for (const TextLine &line : lines) {
        width = std::max(width, line.width);
        height += line.height;
    }
    if (lines.isEmpty() || width <= 0 || height <= 0)
        return QImage();

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(color));
    int y = 0;
    for (const TextLine &line : lines) {
        int x = 0;
        if (alignment == 2)
            x = width - line.width;
        else if (alignment == 3)
            x = static_cast<int>(std::lround((width - line.width) / 2.0));
        painter.drawText(QRect(x, y, line.width, line.height), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         line.text);
        y += line.height;
    }
    return image;
}

bool buildBanner(const TextTable &texts, const ProgramPictures &pictures, RandomSource &random,
                 const BannerColors &colors, Banner &banner)
{
    // Reset first, so after a false return the banner holds only the fields filled before the
    // failure.
    banner = Banner();
    // Style 1 comes up with probability 0.4 and gets a bold italic 13-point headline, centring and
    // decorations; style 2 gets a plain 10-point one.
    banner.style = random.chance(0.4) ? 1 : 2;
    const bool first = banner.style == 1;
    const QFont headlineFont = first ? bannerFont(13, true, true) : bannerFont(10, false, false);
    const QFont labelFont = bannerFont(9, first, false);

    banner.offer = random.below(3);
    // Each offer owns two headline entries and two icons; for example, offer 1 with a draw of 1
    // uses entry FirstBannerHeadline + 3 and icon 9.
    const int headlineEntry = TextId::FirstBannerHeadline + 2 * banner.offer + random.below(2);
    banner.iconNumber = 6 + 2 * banner.offer + random.below(2);
    const QString entry = texts.text(headlineEntry);
    // The first style uses the entry's text before its line feed and the second style the text
    // after it; with no feed, the second style gets an empty headline.
    const qsizetype feed = entry.indexOf(QLatin1Char('\n'));
    if (first)
        banner.headline = decorate(feed < 0 ? entry : entry.left(feed), random.below(8));
    else
        banner.headline = feed < 0 ? QString() : entry.mid(feed + 1);
    banner.label = texts.text(TextId::FirstBannerLinkText + random.below(3));

    const QImage &icon = pictures.picture(banner.iconNumber);
    if (icon.isNull())
        return false;
    // The icon is drawn at x = textSpace, so the text gets 325 minus the icon's width, 15 fewer in
    // style 1; a 64-pixel icon gives 261 or 246.
    const int textSpace = 325 - icon.width() - (first ? 15 : 0);

    TextImageRequest headlineRequest;
    headlineRequest.text = banner.headline;
    // The window text colour blended half and half with a random 24-bit RGB colour.
    headlineRequest.color = MixColors(colors.windowText, QColor::fromRgb(static_cast<QRgb>(random.below(0x1000000))), 0.5)
                                .rgb();
    headlineRequest.font = headlineFont;
    headlineRequest.alignment = first ? 3 : 1;
    headlineRequest.wrapWidth = textSpace - 20;
    QImage image(Banner::Width, Banner::Height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    const double face = random.next31() * (1.0 / 2147483648.0);
    image.fill(MixColors(colors.buttonFace, Qt::white, face));

    QPainter painter(&image);
    if (!painter.isActive())
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The label box, a small green button-like shape under the headline.
    const QFontMetrics labelMetrics(labelFont);
    const int labelWidth = labelMetrics.horizontalAdvance(banner.label);
    const int labelHeight = labelMetrics.height();
    // The box is the label plus 28 pixels of padding, centred in the text space less 5, with its
    // top at 56 minus the label height (4 higher in style 1). A 60-pixel label in 261 gives x =
    // (261 - 88 - 5) / 2 = 84.
    const QRect box((textSpace - (labelWidth + 28) - 5) / 2, 56 - labelHeight - (first ? 4 : 0), labelWidth + 28,
                    labelHeight + 2);
    // The headline goes above the box. One that the desktop's fonts make too tall for that room
    // is drawn a point smaller at a time rather than cut off at the top.
    QImage headline = renderTextImage(headlineRequest);
    // Stops at 8 points or once the headline fits in the room above the box; a null image has
    // height 0 and stops the loop at once.
    for (int size = headlineFont.pointSize() - 1; size >= MinHeadlinePointSize && headline.height() > box.y(); --size) {
        headlineRequest.font->setPointSize(size);
        headline = renderTextImage(headlineRequest);
    }
    banner.headlineHeight = headline.height();
    banner.labelBox = box;
    banner.headlinePointSize = headlineRequest.font->pointSize();

    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0.0, QColor(158, 206, 59));
    gradient.setColorAt(1.0, QColor(99, 175, 27));
    painter.setBrush(gradient);
    painter.setPen(QColor(135, 183, 37));
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);

    // White label text over a soft grey shadow one pixel below it.
    painter.setFont(labelFont);
    const QRect textArea(box.x() + 14, box.y() + 2, labelWidth, labelHeight);
    painter.setPen(QColor(144, 144, 144, 128));
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, banner.label);
    painter.setPen(Qt::white);
    painter.drawText(textArea.translated(0, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, banner.label);

    // The headline above the box, with a faint copy one pixel lower as its shadow. A headline
    // too tall even at the smallest size starts above the image and is clipped.
    if (!headline.isNull()) {
        // Centres the headline in the room above the box; for example, box.y() 30 and a 20-pixel
        // headline give y 5.
        const int y = (box.y() - headline.height()) / 2;
        const int x = first ? (textSpace - headline.width() - 5) / 2 : 15;
        painter.setOpacity(80.0 / 255.0);
        painter.drawImage(x, y + 1, headline);
        painter.setOpacity(1.0);
        painter.drawImage(x, y, headline);
    }

    painter.drawImage(textSpace, (Banner::Height - icon.height()) / 2, icon);

    // Antialiasing is turned off for the frame so the 1-pixel rectangle stays sharp along the
    // image edge.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 204, 0), 1));
    painter.drawRect(0, 0, Banner::Width - 1, Banner::Height - 1);
    painter.end();

    banner.image = image;
    return true;
}
