/*
 * Checks LoadProgramPictures, which fills a ProgramPictures from an icon file's bytes and a
 * language number and reports whether it succeeded. A 16×16 one-colour image saved as ICO in
 * memory serves as the icon file. The tests check the size and palette format of each numbered
 * picture and the link image for each language. They also check which inputs make the load fail.
 */
#include "ui/pictures.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

QByteArray smallIconFile()
{
    // Encoding through a QBuffer keeps the icon file in memory, so the tests need no file on disk.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(20, 90, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "ico");
    return bytes;
}

TEST(Pictures, EveryPictureHasItsSizeAndKind)
{
    ProgramPictures pictures;
    // Language 2 is one whose link image exists.
    ASSERT_TRUE(LoadProgramPictures(smallIconFile(), 2, pictures));
    struct Case { int number; QSize size; bool palette; };
    const Case cases[] = {
        {1, {16, 16}, false},  {2, {32, 32}, false}, {3, {32, 32}, false}, {4, {32, 32}, false},
        {5, {32, 32}, false},  {6, {36, 50}, true},  {7, {48, 48}, true},  {8, {36, 50}, true},
        {9, {48, 48}, true},   {10, {36, 50}, true}, {11, {48, 48}, true}, {12, {73, 23}, false},
    };
    for (const Case &c : cases) {
        const QImage &image = pictures.picture(c.number);
        EXPECT_EQ(image.size(), c.size) << "picture " << c.number;
        EXPECT_EQ(image.format() == QImage::Format_Indexed8, c.palette) << "picture " << c.number;
        // Pictures 2 to 5 must also keep an alpha channel.
        if (c.number >= 2 && c.number <= 5) {
            EXPECT_TRUE(image.hasAlphaChannel()) << "picture " << c.number;
        }
    }
    // A number past the last picture gives a null image rather than an error.
    EXPECT_TRUE(pictures.picture(13).isNull());
}

TEST(Pictures, EachLanguageHasItsOwnLinkImage)
{
    QList<QImage> seen;
    // Languages 0 to 12 all load; 13 fails, as the next test shows.
    for (int language = 0; language <= 12; ++language) {
        ProgramPictures pictures;
        ASSERT_TRUE(LoadProgramPictures(smallIconFile(), language, pictures)) << language;
        EXPECT_EQ(pictures.link.size(), QSize(73, 23));
        seen.append(pictures.link);
    }
    // English (2) and Dutch (7) share their word; German and Russian differ from English.
    EXPECT_EQ(seen[2], seen[7]);
    EXPECT_NE(seen[0], seen[2]);
    EXPECT_NE(seen[9], seen[2]);
}

TEST(Pictures, MissingTestedPicturesFailTheLoad)
{
    ProgramPictures pictures;
    EXPECT_FALSE(LoadProgramPictures(QByteArray(), 2, pictures)) << "no icon";
    EXPECT_FALSE(LoadProgramPictures(QByteArray("not an icon"), 2, pictures)) << "damaged icon";
    EXPECT_FALSE(LoadProgramPictures(smallIconFile(), 13, pictures)) << "no link image for language 13";
    EXPECT_FALSE(LoadProgramPictures(smallIconFile(), -1, pictures));
}

} // namespace
