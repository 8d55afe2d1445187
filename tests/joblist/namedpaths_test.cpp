/*
 * PathsThatBroughtNothing takes the paths a user named and the listed entries. It returns the
 * named paths under which no entry lies, each once, in the order first named. The tests check
 * where a name stops counting as a folder of an entry, and a long list checked against many names.
 */
#include "joblist/namedpaths.h"

#include <gtest/gtest.h>

namespace {

std::vector<FileEntry> entriesAt(const QStringList &paths)
{
    std::vector<FileEntry> entries;
    for (const QString &path : paths) {
        FileEntry entry;
        entry.path = path;
        entries.push_back(entry);
    }
    return entries;
}

TEST(NamedPaths, OnlyPathsThatBroughtNoEntryAreNamed)
{
    const std::vector<FileEntry> entries =
        entriesAt({QStringLiteral("/music/Pop/a.mp3"), QStringLiteral("/music/Pop/Live/b.mp3"), QStringLiteral("/c.mp3")});
    const struct
    {
        const char *name;
        QString named;
        bool broughtNothing;
    } cases[] = {
        {"the file itself", QStringLiteral("/music/Pop/a.mp3"), false},
        {"its folder", QStringLiteral("/music/Pop"), false},
        {"its folder with a slash", QStringLiteral("/music/Pop/"), false},
        {"a folder further up", QStringLiteral("/music"), false},
        {"a subfolder", QStringLiteral("/music/Pop/Live"), false},
        {"the root", QStringLiteral("/"), false},
        {"a name that only starts like a folder", QStringLiteral("/music/Po"), true},
        {"a name that only starts like a file", QStringLiteral("/c.mp"), true},
        {"a folder of the same name start", QStringLiteral("/music/Pop/Liv"), true},
        {"a file named like a folder", QStringLiteral("/c.mp3/"), true},
        {"elsewhere", QStringLiteral("/other"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A name matches an entry that equals it or lies below it at a "/" boundary, and a folder
        // may carry a trailing slash. So "/music/Po" and "/music/Pop/Liv" bring nothing, "/"
        // brings every entry, and "/c.mp3/" brings nothing.
        EXPECT_EQ(PathsThatBroughtNothing({c.named}, entries), c.broughtNothing ? QStringList{c.named} : QStringList());
    }
    // Each is named once, in the order first named.
    EXPECT_EQ(PathsThatBroughtNothing({QStringLiteral("/x"), QStringLiteral("/music"), QStringLiteral("/y"),
                                       QStringLiteral("/x")},
                                      entries),
              (QStringList{QStringLiteral("/x"), QStringLiteral("/y")}));
    // With no entries at all, every name is returned.
    EXPECT_EQ(PathsThatBroughtNothing({QStringLiteral("/x")}, {}), QStringList{QStringLiteral("/x")});
}

// A second start of "sonivex /missing/*" with this many names against a list as long: checking
// each name against each entry would take minutes.
TEST(NamedPaths, ManyNamesAgainstALongList)
{
    constexpr int Count = 150000;
    QStringList listed;
    QStringList named;
    listed.reserve(Count);
    named.reserve(2 * Count);
    for (int i = 0; i < Count; ++i) {
        // The 150000 entries sit 100 to a folder, from "Album 0" to "Album 1499", and each missing
        // name is distinct before the list is doubled.
        listed << QStringLiteral("/music/Album %1/%2.mp3").arg(i / 100).arg(i);
        named << QStringLiteral("/missing/song %1.mp3").arg(i);
    }
    named << named; // every name twice
    named << QStringLiteral("/music/Album 7");
    const QStringList nothing = PathsThatBroughtNothing(named, entriesAt(listed));
    // Only "/music/Album 7" matches, through entries 700 to 799, so the 300001 names shrink to the
    // 150000 distinct missing ones, kept in naming order.
    ASSERT_EQ(nothing.size(), Count);
    EXPECT_EQ(nothing.first(), QStringLiteral("/missing/song 0.mp3"));
    EXPECT_EQ(nothing.last(), QStringLiteral("/missing/song %1.mp3").arg(Count - 1));
}

} // namespace
