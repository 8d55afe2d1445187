// Copies made at once share one count of the room on their disk.
#include "platform/roombudget.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using platform::RoomBudget;

namespace {

constexpr qint64 MB = qint64(1) << 20;

TEST(RoomBudget, TwoCopiesShareTheRoomOfTheirDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two slots copy into folders of one disk that has 200 MB free; 64 MB must stay free.
    RoomBudget budget(64 * MB, [](const QString &) { return 200 * MB; });
    const QString slotA = dir.path();
    const QString slotB = dir.path() + "/.";

    RoomBudget::Claim first = budget.claim(slotA, 100 * MB);
    ASSERT_TRUE(first);
    EXPECT_EQ(budget.held(slotB), 100 * MB);
    // Alone, the second copy would fit (200 >= 100 + 64); beside the first it does not.
    EXPECT_FALSE(budget.claim(slotB, 100 * MB));
    EXPECT_TRUE(budget.claim(slotB, 36 * MB));
    EXPECT_FALSE(budget.claim(slotB, 37 * MB));
    // A refused claim holds nothing, and room comes back when a copy goes.
    first.release();
    EXPECT_EQ(budget.held(slotA), 0);
    RoomBudget::Claim second = budget.claim(slotB, 100 * MB);
    EXPECT_TRUE(second);
    // A claim handed on keeps its room until its last holder lets go.
    RoomBudget::Claim moved = std::move(second);
    EXPECT_FALSE(second);
    EXPECT_EQ(budget.held(slotA), 100 * MB);
    {
        RoomBudget::Claim gone = std::move(moved);
    }
    EXPECT_EQ(budget.held(slotA), 0);
}

TEST(RoomBudget, ManyAskingAtOnceNeverTakeMoreThanThereIs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 200 MB free, 64 MB kept: room for four copies of 30 MB, whichever threads ask first.
    RoomBudget budget(64 * MB, [](const QString &) { return 200 * MB; });
    constexpr int Slots = 8;
    std::vector<RoomBudget::Claim> claims(Slots);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < Slots; ++i) {
        threads.emplace_back([&, i] {
            while (!go.load()) {
            }
            claims[size_t(i)] = budget.claim(dir.path(), 30 * MB);
        });
    }
    go = true;
    for (std::thread &thread : threads)
        thread.join();
    int granted = 0;
    for (const RoomBudget::Claim &claim : claims)
        granted += claim ? 1 : 0;
    EXPECT_EQ(granted, 4);
    EXPECT_EQ(budget.held(dir.path()), 4 * 30 * MB);
}

TEST(RoomBudget, ADiskOfUnknownRoomIsNotLimited)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RoomBudget budget(64 * MB, [](const QString &) { return qint64(-1); });
    EXPECT_TRUE(budget.claim(dir.path(), 1000 * MB));
}

} // namespace
