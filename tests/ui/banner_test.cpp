// The progress banner and the text images it is drawn from.
#include "ui/banner.h"
#include "ui/pictures.h"
#include "ui/randomsource.h"
#include "shell/webaddress.h"

#include <QFontMetrics>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Whether any pixel of `image` in the column range [left, right) is not transparent.
bool inkIn(const QImage &image, int left, int right, int top = 0, int bottom = -1)
{
    // A negative bottom means the full height, so callers can pass just a top row to look below
    // the first line.
    if (bottom < 0)
        bottom = image.height();
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
        }
    }
    return false;
}

QFont testFont()
{
    // The same font goes to renderTextImage and to QFontMetrics, so expected sizes hold even if
    // the family falls back to another.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    return font;
}

TEST(RenderTextImage, NothingToDrawGivesNoImage)
{
    // Empty text and text of only line feeds give a null image, not blank lines; the text size in
    // the message tells which case failed.
    for (const QString &text : {QString(), QStringLiteral("\n"), QStringLiteral("\n\n")}) {
        TextImageRequest request;
        request.text = text;
        EXPECT_TRUE(renderTextImage(request).isNull()) << text.size();
    }
}

TEST(RenderTextImage, OneLineIsAsWideAsItsText)
{
    TextImageRequest request;
    request.text = QStringLiteral("Smaller files");
    request.font = testFont();
    const QImage image = renderTextImage(request);
    const QFontMetrics metrics(testFont());
    // Width is the advance of the whole text and height one line's height, with no padding.
    EXPECT_EQ(image.size(), QSize(metrics.horizontalAdvance(request.text), metrics.height()));
    // Colour 0 draws opaque black on a transparent ground.
    bool black = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            black = black || (qAlpha(pixel) == 255 && qRed(pixel) == 0 && qGreen(pixel) == 0 && qBlue(pixel) == 0);
        }
    }
    EXPECT_TRUE(black);
    // The top-right pixel is expected unpainted, so the ground is transparent rather than filled.
    EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, 0)), 0);
}

TEST(RenderTextImage, WrapsAtWordsAndLineFeeds)
{
    const QFontMetrics metrics(testFont());
    struct Case
    {
        const char *text;
        int wrapWidth;
        int lines;
    };
    // A wrap width of zero or below means no wrapping, so only line feeds break lines; at the
    // advance of "one two three ", the seven words are expected on three lines.
    const Case cases[] = {
        {"one two three four five six seven", 0, 1},
        {"one two three four five six seven", -5, 1},
        {"one two\nthree", 0, 2},
        {"one two three four five six seven", metrics.horizontalAdvance("one two three "), 3},
        // A single word wider than the wrap width keeps its own line.
        {"extraordinarily", 10, 1},
        {"a extraordinarily b", 10, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TextImageRequest request;
        request.text = QString::fromLatin1(c.text);
        request.font = testFont();
        request.wrapWidth = c.wrapWidth;
        const QImage image = renderTextImage(request);
        EXPECT_EQ(image.height(), c.lines * metrics.height());
        // The width bound is checked only for the wrapped "one ..." text; a single long word may
        // be wider than its wrap width.
        if (c.wrapWidth > 0 && c.lines > 1 && QString::fromLatin1(c.text).startsWith("one")) {
            EXPECT_LE(image.width(), c.wrapWidth);
        }
    }
}

TEST(RenderTextImage, AlignsShortLinesLeftRightOrCentred)
{
    // A long first line and a short second one: where the short one's ink lies tells the alignment.
    const QFontMetrics metrics(testFont());
    struct Case
    {
        int alignment;
        bool left, right;
    };
    // Alignments 1, 2 and 3 are expected to put the short line's ink at the left, at the right and
    // in neither outer quarter; 7 and 0 are expected to draw as 1.
    const Case cases[] = {{1, true, false}, {2, false, true}, {3, false, false}, {7, true, false}, {0, true, false}};
    QImage leftAligned;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alignment);
        TextImageRequest request;
        request.text = QStringLiteral("WWWWWWWWWWWWWWWW\nii");
        request.font = testFont();
        request.alignment = c.alignment;
        const QImage image = renderTextImage(request);
        ASSERT_FALSE(image.isNull());
        const int top = metrics.height();
        // The image width comes from the long W line; "ii" is narrow enough that centred ink
        // touches neither outer quarter.
        const int quarter = image.width() / 4;
        EXPECT_EQ(inkIn(image, 0, quarter, top), c.left);
        EXPECT_EQ(inkIn(image, image.width() - quarter, image.width(), top), c.right);
        // The second line must show ink somewhere, so false left or right results come from
        // placement, not from missing text.
        EXPECT_TRUE(inkIn(image, 0, image.width(), top));
        if (c.alignment == 1) {
            // Alignment 1 comes first among the cases, so leftAligned is set before 7 and 0 are
            // compared against it.
            leftAligned = image;
        } else if (c.alignment == 7 || c.alignment == 0) {
            EXPECT_EQ(image, leftAligned); // an unknown alignment draws exactly as left
        }
    }
}

class BannerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Setup stops the test if the pictures cannot be loaded, since buildBanner needs them.
        ASSERT_TRUE(LoadProgramPictures(ProgramIconFile().toByteArray(), 2, pictures));
        // Every text is the placeholder "T<n>"; entries 266 to 271 get two lines named by their
        // entry number, so a headline shows which entry and line it came from.
        for (int i = 0; i < TextTable::EntryCount; ++i)
            texts.entries.append(QStringLiteral("T%1").arg(i));
        for (int entry = 266; entry <= 271; ++entry)
            texts.entries[entry] = QStringLiteral("First%1\nSecond%1 line").arg(entry);
    }

    Banner build(quint32 seed)
    {
        // Every choice buildBanner makes is drawn from this seeded source, so one seed fixes the
        // whole banner.
        RandomSource random(seed);
        Banner banner;
        EXPECT_TRUE(buildBanner(texts, pictures, random, colors, banner));
        return banner;
    }

    TextTable texts;
    ProgramPictures pictures;
    BannerColors colors;
};

TEST_F(BannerTest, SameSeedSameBanner)
{
    const Banner a = build(12345);
    const Banner b = build(12345);
    EXPECT_EQ(a.image, b.image);
    EXPECT_EQ(a.headline, b.headline);
    // Another seed makes other choices somewhere among a few tries.
    bool differs = false;
    // Seeds 1 to 5 are tried because any one of them could happen to make the same choices as
    // 12345.
    for (quint32 seed = 1; seed < 6; ++seed)
        differs = differs || build(seed).image != a.image;
    EXPECT_TRUE(differs);
}

TEST_F(BannerTest, ChoicesFitTheOfferAndTheStyle)
{
    QSet<int> styles, offers, icons, labels;
    // 200 seeds are drawn so that every style, offer, icon and label is expected to appear at
    // least once.
    for (quint32 seed = 0; seed < 200; ++seed) {
        SCOPED_TRACE(seed);
        const Banner banner = build(seed);
        ASSERT_EQ(banner.image.size(), QSize(340, 60));
        ASSERT_GE(banner.offer, 0);
        ASSERT_LE(banner.offer, 2);
        // Offer n is expected to use icon 6+2n or 7+2n and entry 266+2n or 267+2n; offer 1 gives
        // icon 8 or 9 and entry 268 or 269.
        EXPECT_TRUE(banner.iconNumber == 6 + 2 * banner.offer || banner.iconNumber == 7 + 2 * banner.offer);
        const QString first = QStringLiteral("First%1").arg(266 + 2 * banner.offer);
        const QString firstOther = QStringLiteral("First%1").arg(267 + 2 * banner.offer);
        // Style 1 takes the chosen entry's first line with decoration; style 2 takes its whole
        // second line unchanged.
        if (banner.style == 1) {
            // The first line, decorated in one of four ways; never the second line.
            EXPECT_TRUE(banner.headline.contains(first) || banner.headline.contains(firstOther)) << banner.headline.toStdString();
            EXPECT_FALSE(banner.headline.contains(QStringLiteral("Second")));
            EXPECT_TRUE(banner.headline.endsWith(" ...") || banner.headline.endsWith("..!")
                        || banner.headline.endsWith("..?")
                        || (banner.headline.startsWith("... ") && banner.headline.endsWith(" ?!")));
        } else {
            EXPECT_EQ(banner.style, 2);
            EXPECT_TRUE(banner.headline == QStringLiteral("Second%1 line").arg(266 + 2 * banner.offer)
                        || banner.headline == QStringLiteral("Second%1 line").arg(267 + 2 * banner.offer));
        }
        styles << banner.style;
        offers << banner.offer;
        icons << banner.iconNumber;
        // Everything after the label's first character is read as a number, so the placeholder
        // "T274" gives 274.
        labels << banner.label.mid(1).toInt();
        // The one-pixel frame in amber round the whole image.
        for (QPoint corner : {QPoint(0, 0), QPoint(339, 0), QPoint(0, 59), QPoint(339, 59), QPoint(170, 0)})
            EXPECT_EQ(banner.image.pixel(corner) & 0xFFFFFF, 0xFFCC00u);
    }
    EXPECT_EQ(styles, (QSet<int>{1, 2}));
    EXPECT_EQ(offers, (QSet<int>{0, 1, 2}));
    EXPECT_EQ(icons, (QSet<int>{6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(labels, (QSet<int>{274, 275, 276}));
}

TEST_F(BannerTest, TooLongHeadlineShrinksThenWraps)
{
    // Every offer's second line is six repeats of a phrase, long enough that style 2 headlines are
    // expected at 8 points over at least three lines.
    for (int entry = 266; entry <= 271; ++entry)
        texts.entries[entry] = QStringLiteral("x\n") + QStringLiteral("a rather long headline ").repeated(6);
    // The expected line height comes from an 8-point Arial font, the same size the test expects in
    // headlinePointSize.
    QFont smallest(QStringLiteral("Arial"));
    smallest.setPointSize(8);
    const int lineHeight = QFontMetrics(smallest).height();
    int style2 = 0;
    for (quint32 seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        const Banner banner = build(seed);
        EXPECT_EQ(banner.image.size(), QSize(340, 60));
        if (banner.style != 2)
            continue;
        ++style2;
        EXPECT_EQ(banner.headlinePointSize, 8);
        EXPECT_GE(banner.headlineHeight, 3 * lineHeight);
    }
    // At least one of the 40 seeds must pick style 2, or the loop checked nothing.
    EXPECT_GT(style2, 0);
}

// With every language's own texts, whatever the draws, the headline fits above the label box
// and the box inside the text space left of the icon.
TEST_F(BannerTest, EveryLanguageFits)
{
    for (int language = 0; language < TextTable::LanguageCount; ++language) {
        SCOPED_TRACE(language);
        // Each language's real texts replace the placeholders from SetUp; LoadTextTable is
        // expected to return 1 for every index.
        ASSERT_EQ(LoadTextTable(language, texts), 1);
        for (quint32 seed = 0; seed < 30; ++seed) {
            const Banner banner = build(seed);
            EXPECT_LE(banner.headlineHeight, banner.labelBox.y()) << banner.headline.toStdString();
            EXPECT_GE(banner.labelBox.x(), 1) << banner.label.toStdString();
            EXPECT_LE(banner.labelBox.bottom(), 59);
            // The label box must end before the column where the chosen icon starts on the
            // 340-pixel-wide image.
            EXPECT_LE(banner.labelBox.right(), 340 - pictures.picture(banner.iconNumber).width());
        }
    }
}

TEST_F(BannerTest, MissingIconGivesNoBanner)
{
    // With every offer picture empty, buildBanner must fail and leave banner.image null.
    pictures.offers.fill(QImage());
    RandomSource random(3);
    Banner banner;
    EXPECT_FALSE(buildBanner(texts, pictures, random, colors, banner));
    EXPECT_TRUE(banner.image.isNull());
}

TEST_F(BannerTest, ClickOpensThePageOfTheChosenOffer)
{
    InfoTable info;
    for (int i = 0; i < InfoTable::EntryCount; ++i)
        info.entries.append(QStringLiteral("I%1").arg(i));
    // With placeholder info texts, offer 0 is expected to open I22, offer 1 I20 and offer 2 I21.
    const QString pages[] = {"I22", "I20", "I21"};
    for (quint32 seed = 0; seed < 20; ++seed) {
        const Banner banner = build(seed);
        EXPECT_EQ(WebPageAddress(info, 2, WebPage::BannerOffer, banner.offer), pages[banner.offer]);
    }
}

TEST(MixColors, EvenMixRoundsEachChannel)
{
    // The weight is the first colour's share, and halves round up: (0+255)/2 = 127.5 gives 128 and
    // (31+60)/2 = 45.5 gives 46; 1.0 gives the first colour, 0.0 the second.
    EXPECT_EQ(MixColors(QColor(0, 0, 0), QColor(255, 255, 255), 0.5), QColor(128, 128, 128));
    EXPECT_EQ(MixColors(QColor(10, 20, 31), QColor(20, 40, 60), 0.5), QColor(15, 30, 46));
    EXPECT_EQ(MixColors(QColor(200, 100, 0), Qt::white, 1.0), QColor(200, 100, 0));
    EXPECT_EQ(MixColors(QColor(200, 100, 0), Qt::white, 0.0), QColor(255, 255, 255));
}

} // namespace
