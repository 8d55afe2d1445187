/*
 * Loads the program's pictures from PNG data compiled into the program. A file name is found by a
 * linear search of the blob table, and its bytes are wrapped in a QByteArray and read by Qt's
 * image reader through an in-memory buffer. LoadProgramPictures fills a ProgramPictures from the
 * icon file and the embedded toolbar, offer and link files, and picture() hands them out by
 * number. ProgramWindowIcon gathers the embedded icon sizes.
 */
#include "ui/pictures.h"

#include "ui/picturedata.h"

#include <QBuffer>
#include <QImageReader>
#include <cstring>

namespace {

QImage decode(const QByteArray &data, const char *format)
{
    // An empty array gives a null image at once, which callers take as "did not decode".
    if (data.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return reader.read();
}

QImage decodeEmbedded(const char *fileName)
{
    // The format is given as a hint, so the reader does not have to guess it from the bytes.
    return decode(EmbeddedPicture(fileName), "png");
}

} // namespace

const QImage &ProgramPictures::picture(int number) const
{
    // A static null image, so an unknown number can still be answered with a reference that
    // outlives the call.
    static const QImage none;
    if (number == 1)
        return icon;
    // Numbers map onto array indices by subtraction: number 4 gives toolbar[2], number 8 gives
    // offers[2].
    if (number >= 2 && number <= 5)
        return toolbar[number - 2];
    if (number >= 6 && number <= 11)
        return offers[number - 6];
    if (number == 12)
        return link;
    return none;
}

QByteArray EmbeddedPicture(const char *fileName)
{
    for (int i = 0; i < kPictureBlobCount; ++i) {
        if (std::strcmp(kPictureBlobs[i].name, fileName) == 0) {
            // fromRawData wraps the static table's bytes without copying them; the table lives as
            // long as the program.
            return QByteArray::fromRawData(reinterpret_cast<const char *>(kPictureBlobs[i].data),
                                           kPictureBlobs[i].size);
        }
    }
    return QByteArray();
}

bool LoadProgramPictures(const QByteArray &iconFile, int language, ProgramPictures &pictures)
{
    static const char *const toolbarFiles[] = {"toolbar-addfiles.png", "toolbar-addfolder.png",
                                               "toolbar-remove.png", "toolbar-start.png"};
    static const char *const offerFiles[] = {"offer-heart-tall.png", "offer-heart.png",
                                             "offer-star-tall.png",  "offer-star.png",
                                             "offer-gift-tall.png",  "offer-gift.png"};
    pictures.icon = decode(iconFile, "ico");
    // Toolbar images are decoded but left out of `complete`, so a missing one does not fail the
    // load.
    for (size_t i = 0; i < pictures.toolbar.size(); ++i)
        pictures.toolbar[i] = decodeEmbedded(toolbarFiles[i]);
    bool complete = !pictures.icon.isNull();
    for (size_t i = 0; i < pictures.offers.size(); ++i) {
        pictures.offers[i] = decodeEmbedded(offerFiles[i]);
        // One failed offer makes `complete` false, but the loop goes on and still decodes the
        // remaining offers.
        complete = complete && !pictures.offers[i].isNull();
    }
    pictures.link = QImage();
    // The language is written with two digits, padded with zero: language 7 asks for
    // "link-07.png". Any other language leaves the link null, and the load then reports false.
    if (language >= 0 && language <= 12) {
        const QByteArray name = QStringLiteral("link-%1.png").arg(language, 2, 10, QLatin1Char('0')).toLatin1();
        pictures.link = decodeEmbedded(name.constData());
    }
    return complete && !pictures.link.isNull();
}

QIcon ProgramWindowIcon(const QImage &fallback)
{
    QIcon carried;
    // Each size is looked up on its own; a size with no embedded file is skipped.
    for (int size : ProgramIconSizes) {
        const QByteArray name = QStringLiteral("sonivex-%1.png").arg(size).toLatin1();
        const QImage image = decodeEmbedded(name.constData());
        if (!image.isNull())
            carried.addPixmap(QPixmap::fromImage(image));
    }
    // The fallback is used only when not one embedded size decoded.
    if (carried.isNull() && !fallback.isNull())
        carried.addPixmap(QPixmap::fromImage(fallback));
    // The desktop theme's icon of that name wins; the carried sizes serve only when the theme has
    // none.
    return QIcon::fromTheme(QStringLiteral("sonivex"), carried);
}
