#include "encoder/lamestatusline.h"

#include <gtest/gtest.h>

namespace {

struct LockCase
{
    const char *line;
    int total; // 0: stays unlocked
};

TEST(LameStatusLine, LocksOnlyWhenTheTotalSitsWithinTheFirstSixteenPositions)
{
    const LockCase cases[] = {
        {"    10/1234   ( 1%)|    0:00/    0:02|", 1234},
        {"     0/9   ( 0%)|", 9},
        {"1/23 ", 23},
        // the blank after the total stands at position 17: never locks
        {"           1/12345 ( 0%)", 0},
        // total starting after position 16
        {"                1/55 ", 0},
        // blank right after the slash: empty total
        {"   1/ 99", 0},
        // no slash: read from position 1; a word gives 0
        {"Encoding as 44.1 kHz j-stereo", 0},
        // no blank at all within 16 positions
        {"0123456789/0123456789012345678", 0},
        {"", 0},
        // a stop at position 2 is too early even with digits before it
        {"7 frames", 0},
    };
    for (const LockCase &c : cases) {
        LameStatusLine parser;
        EXPECT_FALSE(parser.parse(QString::fromLatin1(c.line)).has_value()) << c.line;
        EXPECT_EQ(parser.total(), c.total) << c.line;
        EXPECT_EQ(parser.locked(), c.total > 0) << c.line;
    }
}

TEST(LameStatusLine, LockedParserReportsTheShareOfFramesDone)
{
    LameStatusLine parser;
    parser.parse(QStringLiteral("     0/400   ( 0%)|"));
    ASSERT_TRUE(parser.locked());

    struct Step
    {
        const char *line;
        float percent; // < 0: no value
    } steps[] = {
        {"   100/400   (25%)|", 25.0f},
        {"   400/400   (100%)|", 100.0f},
        {"   800/401   (100%)|", 100.0f},  // above the locked total: limited to 100
        {"no slash in this line at all", -1.0f},
        {"                 /400", -1.0f},   // slash beyond position 16
        {"/400", 0.0f},                     // nothing before the slash counts as 0
        {"   3x/400", 0.75f},               // leading digits only
    };
    for (const Step &s : steps) {
        const auto result = parser.parse(QString::fromLatin1(s.line));
        if (s.percent < 0) {
            EXPECT_FALSE(result.has_value()) << s.line;
        } else {
            ASSERT_TRUE(result.has_value()) << s.line;
            EXPECT_FLOAT_EQ(*result, s.percent) << s.line;
        }
    }
    // The total found at locking stays.
    EXPECT_EQ(parser.total(), 400);
}

} // namespace
