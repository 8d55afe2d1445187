// Draws the program icon: a rounded square in blue and teal with a white sound wave and an
// orange arrow (audio going in, smaller audio coming out).
//
// sonivex_iconmaker OUTPUT_DIR
//
// Writes sonivex-N.png for the desktop sizes and sonivex.ico, the 16 x 16 icon file that the
// program carries (24-bit colour with a transparency mask: exactly 894 bytes).

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QtEndian>

#include <cstdio>

namespace {

QImage drawIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);

    // Background tile.
    QLinearGradient tile(0, 0, 16, 16);
    tile.setColorAt(0, QColor(0x25, 0x63, 0xEB));
    tile.setColorAt(1, QColor(0x0F, 0x76, 0x6E));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(0.25, 0.25, 15.5, 15.5), 3.4, 3.4);

    // A lighter rim at the top gives the tile some depth at the larger sizes.
    if (size >= 32) {
        QLinearGradient shine(0, 0, 0, 8);
        shine.setColorAt(0, QColor(255, 255, 255, 70));
        shine.setColorAt(1, QColor(255, 255, 255, 0));
        painter.setBrush(shine);
        painter.drawRoundedRect(QRectF(0.25, 0.25, 15.5, 8), 3.4, 3.4);
    }

    // Sound wave: four bars of different heights, centred on the middle line.
    painter.setBrush(Qt::white);
    const qreal barWidth = 1.8;
    const qreal bars[][2] = {{2.3, 6.0}, {5.0, 10.0}, {7.7, 7.0}, {10.4, 4.0}};
    for (const auto &bar : bars)
        painter.drawRoundedRect(QRectF(bar[0], 8 - bar[1] / 2, barWidth, bar[1]), 0.9, 0.9);

    // Arrow pointing right: the re-encoded result.
    QPainterPath arrow;
    arrow.moveTo(12.4, 5.0);
    arrow.lineTo(14.7, 8.0);
    arrow.lineTo(12.4, 11.0);
    arrow.closeSubpath();
    painter.setBrush(QColor(0xF5, 0x9E, 0x0B));
    painter.drawPath(arrow);
    painter.end();
    return image;
}

// A one-image icon file: directory, bitmap header, 24-bit pixels bottom-up, then the 1-bit
// transparency mask (1 = transparent), rows padded to four bytes.
QByteArray iconFile(const QImage &drawn)
{
    const QImage image = drawn.convertToFormat(QImage::Format_ARGB32);
    const int size = image.width();
    const int pixelRow = (size * 3 + 3) / 4 * 4;
    const int maskRow = ((size + 31) / 32) * 4;
    const int bitmapBytes = 40 + pixelRow * size + maskRow * size;

    QByteArray out;
    auto put16 = [&out](quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); };
    auto put32 = [&out](quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); };
    put16(0); put16(1); put16(1);
    out.append(char(size)); out.append(char(size)); out.append(char(0)); out.append(char(0));
    put16(1); put16(24); put32(quint32(bitmapBytes)); put32(22);
    put32(40); put32(quint32(size)); put32(quint32(size * 2)); put16(1); put16(24);
    put32(0); put32(quint32(pixelRow * size + maskRow * size)); put32(0); put32(0); put32(0); put32(0);

    for (int y = size - 1; y >= 0; --y) {
        QByteArray row(pixelRow, '\0');
        for (int x = 0; x < size; ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) < 128)
                continue;
            row[x * 3] = char(qBlue(p));
            row[x * 3 + 1] = char(qGreen(p));
            row[x * 3 + 2] = char(qRed(p));
        }
        out += row;
    }
    for (int y = size - 1; y >= 0; --y) {
        QByteArray row(maskRow, '\0');
        for (int x = 0; x < size; ++x)
            if (qAlpha(image.pixel(x, y)) < 128)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        out += row;
    }
    return out;
}

bool save(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sonivex_iconmaker OUTPUT_DIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString path = dir.filePath(QString("sonivex-%1.png").arg(size));
        if (!drawIcon(size).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    if (!save(dir.filePath("sonivex.ico"), iconFile(drawIcon(16)))) {
        std::fprintf(stderr, "cannot write the icon file\n");
        return 1;
    }
    return 0;
}
