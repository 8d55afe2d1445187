/*
 * Checks how an encoder priority from 0 to 4 becomes a nice value. When a negative value is
 * refused, those priorities clamp to 0, and out-of-range priorities give 0. The value chosen for
 * this process must be one that NiceValueAllowed accepts.
 */
#include "encoder/encoderpriority.h"

#include <gtest/gtest.h>

namespace {

TEST(EncoderPriority, NiceValues)
{
    struct Case
    {
        int priority;
        int allowed;
        int refused;
    };
    const Case cases[] = {
        {0, 19, 19}, {1, 10, 10}, {2, 0, 0}, {3, -5, 0}, {4, -10, 0}, {-1, 0, 0}, {5, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EncoderNiceValue(c.priority, true), c.allowed) << c.priority;
        EXPECT_EQ(EncoderNiceValue(c.priority, false), c.refused) << c.priority;
    }
}

TEST(EncoderPriority, ThisProcessNeverGetsAValueItMayNotSet)
{
    EXPECT_TRUE(NiceValueAllowed(0));
    EXPECT_TRUE(NiceValueAllowed(19));
    for (int priority = 0; priority <= 4; ++priority) {
        const int nice = EncoderNiceValueForThisProcess(priority);
        EXPECT_TRUE(NiceValueAllowed(nice)) << priority;
        EXPECT_TRUE(nice == EncoderNiceValue(priority, true) || nice == EncoderNiceValue(priority, false));
    }
}

} // namespace
