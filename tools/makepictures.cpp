// Draws the toolbar images, the offer pictures and the language variants of the link image and
// writes them as PNG files into the folder given as the only argument (resources/pictures/).
// The files are committed; the build only embeds them. Run it again after changing a drawing:
//   cmake --build build --target sonivex_makepictures
//   QT_QPA_PLATFORM=offscreen build/sonivex_makepictures resources/pictures
// The Korean link text needs a font with Hangul (the fonts-nanum package).

#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <cmath>
#include <cstdio>

namespace {

// Every drawing starts from a fully transparent canvas, so any pixel that is not painted stays
// see-through in the saved PNG.
QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Called on each painter right after it opens on a canvas, before anything is drawn, so shapes and
// text get smoothed edges.
void prepare(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

// A sheet of paper with a folded corner and a music note, used by the add and remove images.
void drawDocument(QPainter &p, QRectF r)
{
    // The fold is 0.32 of the width; with the 19-wide sheet of the add and remove images it is
    // about 6.1 px. The five-sided outline stops that far short of the top right corner and cuts
    // diagonally down to the same distance below the top.
    const qreal fold = r.width() * 0.32;
    QPainterPath sheet;
    sheet.moveTo(r.left(), r.top());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.right(), r.bottom());
    sheet.lineTo(r.left(), r.bottom());
    sheet.closeSubpath();
    QLinearGradient paper(r.topLeft(), r.bottomRight());
    paper.setColorAt(0, QColor(255, 255, 255));
    paper.setColorAt(1, QColor(222, 230, 240));
    p.setPen(QPen(QColor(84, 104, 136), 1.2));
    p.setBrush(paper);
    p.drawPath(sheet);

    // The triangle lies inside the sheet, under its cut diagonal, so it must be drawn after the
    // sheet or the sheet's fill would cover it; it keeps the sheet's outline pen.
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    corner.closeSubpath();
    p.setBrush(QColor(190, 202, 220));
    p.drawPath(corner);

    // Eighth note.
    const QPointF head(r.left() + r.width() * 0.38, r.top() + r.height() * 0.72);
    // The head is an ellipse rx wide and 0.78 rx tall; for a 19-wide sheet rx is 2.85, so the head
    // is about 5.7 by 4.4 px.
    const qreal rx = r.width() * 0.15;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(52, 84, 150));
    p.drawEllipse(head, rx, rx * 0.78);
    // The stem sits 0.86 rx right of the head's centre, near its right edge, and rises to 30% of
    // the sheet's height.
    const qreal stemX = head.x() + rx * 0.86;
    const qreal stemTop = r.top() + r.height() * 0.30;
    // Flat caps end the stem exactly at its end points; the second line is the flag, running from
    // the stem's top 0.2 widths right and 0.1 heights down.
    p.setPen(QPen(QColor(52, 84, 150), 1.6, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(stemX, head.y()), QPointF(stemX, stemTop));
    p.drawLine(QPointF(stemX, stemTop), QPointF(stemX + r.width() * 0.2, stemTop + r.height() * 0.1));
}

// A round badge in the bottom right corner with a plus, a minus or a cross.
enum class Badge { Plus, Cross };

// The gradient's centre is moved up and left by 0.35 radius and spreads over 1.4 radii, so the
// light colour sits towards the top left. Any kind other than Plus draws the cross.
void drawBadge(QPainter &p, QPointF centre, qreal radius, QColor light, QColor dark, Badge kind)
{
    QRadialGradient fill(centre - QPointF(radius * 0.35, radius * 0.35), radius * 1.4);
    fill.setColorAt(0, light);
    fill.setColorAt(1, dark);
    p.setPen(QPen(dark.darker(130), 1.0));
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
    // With the radius 7.5 used by every caller, the white stroke is about 3.2 px wide and each
    // plus arm reaches a = 3.75 px from the centre.
    p.setPen(QPen(Qt::white, radius * 0.42, Qt::SolidLine, Qt::RoundCap));
    const qreal a = radius * 0.5;
    if (kind == Badge::Plus) {
        p.drawLine(centre + QPointF(-a, 0), centre + QPointF(a, 0));
        p.drawLine(centre + QPointF(0, -a), centre + QPointF(0, a));
    } else {
        // The diagonal arms run d along each axis, so their half length is d times the square root
        // of two, about 1.2 a: roughly 4.5 px against the plus arm's 3.75.
        const qreal d = a * 0.85;
        p.drawLine(centre + QPointF(-d, -d), centre + QPointF(d, d));
        p.drawLine(centre + QPointF(-d, d), centre + QPointF(d, -d));
    }
}

// Shared by the two add badges and the start button, so they keep the same green.
const QColor kGreenLight(132, 214, 84);
const QColor kGreenDark(46, 142, 32);

// The sheet spans 4.5 to 23.5 across, and the badge centred on its bottom right corner reaches 31,
// inside the 32 px canvas. The badge is drawn last so it covers the sheet's corner.
QImage addFilesImage()
{
    QImage image = blank(32, 32);
    QPainter p(&image);
    prepare(p);
    drawDocument(p, QRectF(4.5, 1.5, 19, 25));
    drawBadge(p, QPointF(23.5, 23.5), 7.5, kGreenLight, kGreenDark, Badge::Plus);
    return image;
}

// The back with its tab is drawn first and the front flap over it. The flap's top edge is wider
// than its bottom and starts further right, which gives the open-folder slant. The flap keeps the
// back's edge pen.
QImage addFolderImage()
{
    QImage image = blank(32, 32);
    QPainter p(&image);
    prepare(p);
    const QColor edge(170, 120, 20);
    // Back of the folder with its tab.
    QPainterPath back;
    back.moveTo(1.5, 6.5);
    back.lineTo(11.5, 6.5);
    back.lineTo(14.5, 9.5);
    back.lineTo(28.5, 9.5);
    back.lineTo(28.5, 26.5);
    back.lineTo(1.5, 26.5);
    back.closeSubpath();
    p.setPen(QPen(edge, 1.0));
    p.setBrush(QColor(236, 180, 60));
    p.drawPath(back);
    // Front flap.
    QPainterPath front;
    front.moveTo(1.5, 26.5);
    front.lineTo(4.5, 13.5);
    front.lineTo(30.5, 13.5);
    front.lineTo(28.5, 26.5);
    front.closeSubpath();
    // The flap's vertical gradient covers its own height, 13 to 27.
    QLinearGradient flap(QPointF(0, 13), QPointF(0, 27));
    flap.setColorAt(0, QColor(255, 222, 120));
    flap.setColorAt(1, QColor(246, 192, 70));
    p.setBrush(flap);
    p.drawPath(front);
    drawBadge(p, QPointF(23.5, 23.5), 7.5, kGreenLight, kGreenDark, Badge::Plus);
    return image;
}

// Same sheet and badge position as addFilesImage, with red colours and a cross.
QImage removeImage()
{
    QImage image = blank(32, 32);
    QPainter p(&image);
    prepare(p);
    drawDocument(p, QRectF(4.5, 1.5, 19, 25));
    drawBadge(p, QPointF(23.5, 23.5), 7.5, QColor(246, 110, 96), QColor(186, 30, 24), Badge::Cross);
    return image;
}

// A circle of radius 14.5 around (16, 16) fills the canvas from 1.5 to 30.5. Its gradient centre
// at (11, 10) lights the top left. The white triangle is also stroked with round joins, which
// rounds its corners.
QImage startImage()
{
    QImage image = blank(32, 32);
    QPainter p(&image);
    prepare(p);
    const QPointF centre(16, 16);
    QRadialGradient fill(QPointF(11, 10), 20);
    fill.setColorAt(0, kGreenLight);
    fill.setColorAt(1, kGreenDark);
    p.setPen(QPen(kGreenDark.darker(130), 1.0));
    p.setBrush(fill);
    p.drawEllipse(centre, 14.5, 14.5);
    QPainterPath play;
    play.moveTo(12.5, 8.5);
    play.lineTo(24.0, 16.0);
    play.lineTo(12.5, 23.5);
    play.closeSubpath();
    p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(play);
    return image;
}

// Offer pictures: a heart, a star and a gift box, each in a tall (36 x 50) and a square (48 x 48)
// form, stored with a colour palette.
QPainterPath heartPath(QRectF r)
{
    // The outline starts at the bottom point, 95% down, and runs through two mirrored cubic
    // curves, the left lobe and then the right one, meeting at the dip 25% down. Their control
    // points lie slightly outside r, to the sides and above the top, so the lobes swell towards
    // its edges.
    QPainterPath path;
    const qreal w = r.width(), h = r.height();
    path.moveTo(r.left() + w / 2, r.top() + h * 0.95);
    path.cubicTo(r.left() - w * 0.05, r.top() + h * 0.55, r.left() + w * 0.02, r.top() - h * 0.05,
                 r.left() + w / 2, r.top() + h * 0.25);
    path.cubicTo(r.right() - w * 0.02, r.top() - h * 0.05, r.right() + w * 0.05, r.top() + h * 0.55,
                 r.left() + w / 2, r.top() + h * 0.95);
    return path;
}

QPainterPath starPath(QPointF centre, qreal outer, qreal inner)
{
    // Ten corners alternate between the outer and the inner radius, each 36 degrees on from the
    // last, giving five points. The first is at minus 90 degrees, which points straight up because
    // y grows downwards. For example, i = 1 lies at minus 54 degrees on the inner radius.
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? outer : inner;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

void drawHeart(QPainter &p, QRectF r)
{
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0, QColor(255, 110, 110));
    fill.setColorAt(1, QColor(196, 20, 40));
    p.setPen(QPen(QColor(140, 10, 30), 1.2));
    p.setBrush(fill);
    p.drawPath(heartPath(r));
}

// The inner radius is 0.45 of the outer one, and round joins blunt the tips.
void drawStar(QPainter &p, QPointF centre, qreal radius)
{
    QLinearGradient fill(centre - QPointF(radius, radius), centre + QPointF(radius, radius));
    fill.setColorAt(0, QColor(255, 236, 120));
    fill.setColorAt(1, QColor(236, 160, 0));
    p.setPen(QPen(QColor(176, 110, 0), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(starPath(centre, radius, radius * 0.45));
}

// The lid takes 28% of the height and overhangs the body by 2 px on each side. Drawing order is
// body, lid, then the ribbon over the full height of both without an outline. The two bow loops
// come last and sit above the box's top edge, touching at the knot. For the tall box (width 27)
// the ribbon is about 4.9 px wide, and each loop is about 13.3 by 7.4 px, rising to y ≈ 9.1.
void drawGift(QPainter &p, QRectF box)
{
    const qreal lidHeight = box.height() * 0.28;
    const QRectF lid(box.left() - 2, box.top(), box.width() + 4, lidHeight);
    const QRectF body(box.left(), box.top() + lidHeight, box.width(), box.height() - lidHeight);
    p.setPen(QPen(QColor(24, 70, 140), 1.0));
    p.setBrush(QColor(60, 120, 210));
    p.drawRect(body);
    p.setBrush(QColor(86, 146, 230));
    p.drawRect(lid);
    const qreal ribbon = box.width() * 0.18;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 40, 50));
    p.drawRect(QRectF(box.center().x() - ribbon / 2, box.top(), ribbon, box.height()));
    // Bow.
    p.setPen(QPen(QColor(160, 20, 30), 1.0));
    p.setBrush(QColor(240, 60, 70));
    const QPointF knot(box.center().x(), box.top());
    const qreal loop = box.width() * 0.26;
    p.drawEllipse(QRectF(knot.x() - loop * 1.9, knot.y() - loop * 1.05, loop * 1.9, loop * 1.05));
    p.drawEllipse(QRectF(knot.x(), knot.y() - loop * 1.05, loop * 1.9, loop * 1.05));
}

// Converts to an 8-bit colour table with threshold dithering for alpha, so each pixel comes out
// either opaque or transparent.
QImage paletted(const QImage &image)
{
    return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdAlphaDither | Qt::ThresholdDither | Qt::AvoidDither);
}

// Offer 0 is the heart, 1 the star, and any other value the gift. The tall form is 36 x 50 and the
// square one 48 x 48. In the tall form the heart is a 32-square box centred across, and the star's
// top point lies at y = 26 - 17 = 9.
QImage offerImage(int offer, bool tall)
{
    const int width = tall ? 36 : 48, height = tall ? 50 : 48;
    QImage image = blank(width, height);
    QPainter p(&image);
    prepare(p);
    switch (offer) {
    case 0:
        if (tall)
            drawHeart(p, QRectF(2, 9, 32, 32));
        else
            drawHeart(p, QRectF(3, 4, 42, 40));
        break;
    case 1:
        if (tall)
            drawStar(p, QPointF(18, 26), 17);
        else
            drawStar(p, QPointF(24, 25.5), 22);
        break;
    default:
        if (tall)
            drawGift(p, QRectF(4.5, 16.5, 27, 30));
        else
            drawGift(p, QRectF(7.5, 15.5, 33, 29));
        break;
    }
    // Painting ends before the picture is converted, so the converted image is the finished
    // drawing.
    p.end();
    return paletted(image);
}

// The link image: a small rounded button with a globe and the word for "website" in the
// language of its position (the language numbers 0 to 12).
const char *const kLinkWords[] = {
    "Webseite", "Koduleht", "Website", "Sitio web", "Site web", "홈페이지", "Sito web",
    "Website", "Site", "Сайт", "Sajt", "Webbplats", "Web sitesi",
};

// The globe has no fill, so the button's gradient shows through. The narrow ellipse at 0.45 of the
// width is a meridian; the two lines are the equator and the axis.
void drawGlobe(QPainter &p, QPointF centre, qreal radius)
{
    p.setPen(QPen(Qt::white, 1.1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius, radius);
    p.drawEllipse(centre, radius * 0.45, radius);
    p.drawLine(centre - QPointF(radius, 0), centre + QPointF(radius, 0));
    p.drawLine(centre - QPointF(0, radius), centre + QPointF(0, radius));
}

QImage linkImage(const QString &word)
{
    // The frame is inset by half a pixel, so its 1 px border falls on pixel centres. The globe,
    // centred at 11.5 with radius 6.5, spans 5 to 18, leaving 20 to 71 for the text.
    QImage image = blank(73, 23);
    QPainter p(&image);
    prepare(p);
    const QRectF frame(0.5, 0.5, 72, 22);
    QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
    fill.setColorAt(0, QColor(88, 150, 230));
    fill.setColorAt(1, QColor(30, 86, 176));
    p.setPen(QPen(QColor(22, 60, 130), 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(frame, 5, 5);
    drawGlobe(p, QPointF(11.5, 11.5), 6.5);

    // The largest bold size up to 9 points at which the word fits beside the globe.
    const QRectF textArea(20, 1, 51, 21);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Steps down by a quarter point from 9 and stops at the first size whose width is at most 51
    // px. If even 5 points is too wide, the loop runs out with the font still at 5 points.
    for (qreal size = 9.0; size >= 5.0; size -= 0.25) {
        font.setPointSizeF(size);
        if (QFontMetricsF(font).horizontalAdvance(word) <= textArea.width())
            break;
    }
    p.setFont(font);
    // The word is drawn first in translucent dark blue one pixel lower, then in white on top, so
    // it carries a drop shadow; drawn the other way round, the shadow would cover the white.
    p.setPen(QColor(10, 30, 80, 140));
    p.drawText(textArea.translated(0, 1), Qt::AlignCenter, word);
    p.setPen(Qt::white);
    p.drawText(textArea, Qt::AlignCenter, word);
    return image;
}

// Writes the image as PNG to the folder and names the path on failure; the false result makes main
// stop writing.
bool save(const QImage &image, const QDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The application is built before the argument check because it takes its own options out of
    // argv and argc. The fonts used for the link text also need it.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // The folder is not created; a missing folder ends the run with status 2.
    if (!folder.exists()) {
        std::fprintf(stderr, "no folder %s\n", argv[1]);
        return 2;
    }
    // The && chain stops at the first failed save, and ok then gates both loops below, so nothing
    // after a failure is written.
    bool ok = save(addFilesImage(), folder, QStringLiteral("toolbar-addfiles.png"))
        && save(addFolderImage(), folder, QStringLiteral("toolbar-addfolder.png"))
        && save(removeImage(), folder, QStringLiteral("toolbar-remove.png"))
        && save(startImage(), folder, QStringLiteral("toolbar-start.png"));
    // Indexed by offer number, matching offerImage's switch: 0 heart, 1 star, 2 gift.
    const char *const offerNames[] = {"heart", "star", "gift"};
    for (int offer = 0; ok && offer < 3; ++offer) {
        ok = save(offerImage(offer, true), folder, QStringLiteral("offer-%1-tall.png").arg(offerNames[offer]))
            && save(offerImage(offer, false), folder, QStringLiteral("offer-%1.png").arg(offerNames[offer]));
    }
    // Runs over the 13 entries of kLinkWords. The index is padded to two digits, so language 5 is
    // written as link-05.png.
    for (int language = 0; ok && language < 13; ++language) {
        // The words are UTF-8 in the source, so decoding them as UTF-8 keeps the Hangul and
        // Cyrillic letters intact.
        const QString word = QString::fromUtf8(kLinkWords[language]);
        ok = save(linkImage(word), folder, QStringLiteral("link-%1.png").arg(language, 2, 10, QLatin1Char('0')));
    }
    // Exits with 0 only if every image was saved.
    return ok ? 0 : 1;
}
