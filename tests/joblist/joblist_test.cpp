/*
 * Exercises JobList ids and paths: append hands out ids from 1 upward and refuses a path already
 * listed. The tests then check lookup, removal and ordering after appends and removals, including
 * appends from two threads.
 */
#include "joblist/joblist.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

FileEntry entryFor(const QString &path)
{
    FileEntry entry;
    entry.path = path;
    return entry;
}

TEST(JobList, IdsAndDuplicates)
{
    JobList list;
    EXPECT_EQ(list.append(entryFor("/a.mp3")), 1);
    EXPECT_EQ(list.append(entryFor("/b.mp3")), 2);
    EXPECT_EQ(list.append(entryFor("/a.mp3")), 0);  // same path: refused
    EXPECT_EQ(list.append(entryFor("/A.mp3")), 3);  // other spelling: another file here
    EXPECT_EQ(list.count(), 3);
    EXPECT_TRUE(list.remove(1));
    EXPECT_FALSE(list.remove(1));
    EXPECT_FALSE(list.containsPath("/a.mp3"));
    EXPECT_EQ(list.append(entryFor("/a.mp3")), 4); // never reused
    EXPECT_EQ(list.pathOf(4), QStringLiteral("/a.mp3"));
    EXPECT_EQ(list.pathOf(1), QString());
    EXPECT_EQ(list.find(2)->path, QStringLiteral("/b.mp3"));
    std::vector<std::int32_t> ids;
    for (const FileEntry &e : list.entries())
        ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{2, 3, 4}));
    // Ids 2 and 4 are removed and 99 is absent, giving 2. lastId still reports 4, the highest id
    // handed out, even though entry 4 is gone.
    EXPECT_EQ(list.remove({2, 4, 99}), 2);
    EXPECT_EQ(list.lastId(), 4);
}

TEST(JobList, AppendsFromTwoThreadsKeepEveryIdOnce)
{
    JobList list;
    auto adder = [&](const QString &prefix) {
        for (int i = 0; i < 2000; ++i)
            list.append(entryFor(prefix + QString::number(i)));
    };
    std::thread one(adder, QStringLiteral("/one/"));
    std::thread two(adder, QStringLiteral("/two/"));
    for (int i = 0; i < 200; ++i)
        list.remove(list.lastId());
    one.join();
    two.join();
    const std::vector<FileEntry> entries = list.entries();
    for (size_t i = 1; i < entries.size(); ++i)
        ASSERT_LT(entries[i - 1].id, entries[i].id);
    // The 4000 appends all use distinct paths, so each takes an id, and the last is 4000 whatever
    // the concurrent removals of lastId did.
    EXPECT_EQ(list.lastId(), 4000);
}

} // namespace
