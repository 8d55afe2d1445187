/*
 * Tests the language setting in four parts: mapping a system locale's language to a menu index,
 * reading and writing the one-byte choice file behind the settings header, running menu commands
 * that change or clear the choice, and building the language menu. The tests chain save, command
 * and load against the same temporary path, because the file a command writes is the one a later
 * LoadLanguageChoice reads.
 */
#include "settings/language.h"
#include "settings/menuentries.h"
#include "settingsbytes.h"
#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace settingsbytes;

namespace {

// Gives every text entry the form "T<index>", so an expected menu text shows which text id it was
// built from.
TextTable numberedTexts()
{
    TextTable table;
    for (int i = 0; i < TextTable::EntryCount; ++i)
        table.entries << QStringLiteral("T%1").arg(i);
    return table;
}

TEST(Language, SystemLanguageIndex)
{
    struct Case
    {
        const char *locale;
        int index;
    };
    // Languages that share a table index map together: de_CH and de_AT both give 0, and sr_RS,
    // hr_HR and bs_BA all give 10. ja_JP and the "C" locale both land on 2.
    const Case cases[] = {
        {"de_CH", 0}, {"de_AT", 0}, {"et_EE", 1}, {"en_GB", 2}, {"ja_JP", 2}, {"es_MX", 3}, {"fr_CA", 4},
        {"ko_KR", 5}, {"it_IT", 6}, {"nl_BE", 7}, {"pt_BR", 8}, {"ru_RU", 9}, {"sr_RS", 10}, {"hr_HR", 10},
        {"bs_BA", 10}, {"sv_FI", 11}, {"tr_TR", 12}, {"C", 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SystemLanguageIndex(QLocale(QString::fromLatin1(c.locale)).language()), c.index) << c.locale;
    // Without an argument the index comes from the running system, so only its range can be
    // checked.
    const int system = SystemLanguageIndex();
    EXPECT_TRUE(system >= 0 && system < LanguageCount);
}

TEST(Language, StoredChoice)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Language"));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int index;
    };
    // Only a file of exactly the header plus one byte from 0 to 12 yields a stored index. A
    // shorter or longer file, another identifier, version or marker, or a byte out of range
    // returns the fallback passed in, here 7.
    const Case cases[] = {
        {"Korean", header() + QByteArray(1, 5), 5},
        {"German", header() + QByteArray(1, 0), 0},
        {"Turkish", header() + QByteArray(1, 12), 12},
        {"13 is no language", header() + QByteArray(1, 13), 7},
        {"negative", header() + QByteArray(1, char(0xff)), 7},
        {"no byte behind the header", header(), 7},
        {"cut inside the header", header().left(6), 7},
        {"longer than a header and one byte", header() + QByteArray(1, 5) + QByteArray(64, 'x'), 7},
        {"foreign header", QByteArray("XYZ\n") + header().mid(4) + QByteArray(1, 5), 7},
        {"older version", header(2.52f) + QByteArray(1, 5), 7},
        {"marker 2", header(2.53f, 2) + QByteArray(1, 5), 7},
        {"empty", QByteArray(), 7},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(testsupport::writeFile(path, c.bytes));
        EXPECT_EQ(LoadLanguageChoice(path, abcHeader(), 7), c.index) << c.name;
    }
    QFile::remove(path);
    // A missing file also returns the fallback.
    EXPECT_EQ(LoadLanguageChoice(path, abcHeader(), 7), 7) << "no file";

    ASSERT_TRUE(SaveLanguageChoice(path, abcHeader(), 9));
    EXPECT_EQ(testsupport::readFile(path), header() + QByteArray(1, 9));
    // Saving does not create the missing folder, so the write fails.
    EXPECT_FALSE(SaveLanguageChoice(dir.filePath(QStringLiteral("none/Language")), abcHeader(), 9));
}

TEST(Language, Commands)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Language"));
    int current = 2;
    // Choosing the language already in use writes no file and returns false.
    EXPECT_FALSE(RunLanguageCommand(LanguageFirstCommand + 2, current, path, abcHeader())) << "already in use";
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(RunLanguageCommand(LanguageFirstCommand + 11, current, path, abcHeader()));
    EXPECT_EQ(current, 11);
    EXPECT_EQ(LoadLanguageChoice(path, abcHeader(), 2), 11) << "the next start uses it";
    // 47 is outside the language commands, so nothing changes and false is returned.
    EXPECT_FALSE(RunLanguageCommand(47, current, path, abcHeader()));
    EXPECT_EQ(current, 11);
    // The automatic command removes the file, so a later load falls back to whatever index the
    // caller passes as the system's.
    EXPECT_TRUE(RunLanguageCommand(LanguageAutomaticCommand, current, path, abcHeader()));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(LoadLanguageChoice(path, abcHeader(), 2), 2) << "the next start follows the system";
}

TEST(Language, LanguageMenu)
{
    // Entry 0 is the automatic item with command 33 and entry 1 is a separator. Entry 2 + i is
    // language i with command 34 + i, so language 12 sits at entry 14 with command 46. Only entry
    // 7, language 5 (the current one passed in), is checked.
    const QList<MenuEntry> menu = BuildLanguageMenu(numberedTexts(), 5);
    ASSERT_EQ(menu.size(), 2 + LanguageCount);
    EXPECT_EQ(menu[0].command, 33);
    EXPECT_EQ(menu[0].text, QStringLiteral("T%1").arg(TextId::AutomaticLanguageItem));
    EXPECT_TRUE(menu[1].separator);
    EXPECT_EQ(menu[2].command, 34);
    EXPECT_EQ(menu[2].text, QStringLiteral("T%1  (Deutsch)").arg(TextId::FirstLanguageItem));
    EXPECT_EQ(menu[7].text, QStringLiteral("T%1  (\ud55c\uad6d\uc5b4)").arg(TextId::FirstLanguageItem + 5));
    EXPECT_EQ(menu[14].command, 46);
    EXPECT_EQ(menu[14].text, QStringLiteral("T%1  (T\u00fcrk\u00e7e)").arg(TextId::FirstLanguageItem + 12));
    for (int i = 2; i < menu.size(); ++i)
        EXPECT_EQ(menu[i].checked, i == 7) << i;
}

} // namespace
