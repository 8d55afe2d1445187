/*
 * Checks the text helpers of the progress window. Time left switches from minutes:seconds to
 * hours:minutes:seconds at one hour, titles put a two-decimal percentage before the program name,
 * and label text doubles each ampersand so it shows literally.
 */
#include "batch/progressformat.h"

#include <gtest/gtest.h>

TEST(ProgressFormat, TimeLeftShowsHoursFromOneHourOn)
{
    const struct
    {
        int seconds;
        const char *text;
    } cases[] = {
        {0, "00:00"},     {1, "00:01"},     {59, "00:59"},        {61, "01:01"},
        {3599, "59:59"},  {3600, "01:00:00"}, {35999, "09:59:59"}, {86399, "23:59:59"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatTimeLeft(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(ProgressFormat, TitlesAndLabels)
{
    EXPECT_EQ(ProgressTitle(0.0, "Sonivex"), "0.00% - Sonivex");
    EXPECT_EQ(ProgressTitle(12.5, "Sonivex"), "12.50% - Sonivex");
    // 99.999 rounds to two decimals, so the title reads 100.00% before the batch has actually
    // finished.
    EXPECT_EQ(ProgressTitle(99.999, "Sonivex"), "100.00% - Sonivex");
    EXPECT_EQ(PausedProgressTitle(33.3333, "Paused", "Sonivex"), "33.33% Paused - Sonivex");

    const struct
    {
        const char *text, *label;
    } labels[] = {
        {"Rock & Roll.mp3", "Rock && Roll.mp3"},
        {"&&", "&&&&"},
        {"&", "&&"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto &c : labels)
        EXPECT_EQ(LiteralLabelText(c.text), QString::fromLatin1(c.label)) << c.text;
}
