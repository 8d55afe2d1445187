/*
 * Checks the built-in text tables: the program icon file, whose length must equal istf::KeyLength,
 * the information table, and every language's text table loaded through LoadInfoTable and
 * LoadTextTable. The menus list says which entries are menu texts, grouped by menu. It drives both
 * the check that access keys are unique per menu and, through isMenuEntry, the rule that all other
 * texts carry no '&'. loadLanguage wraps LoadTextTable in a non-fatal expectation, so a loop over
 * all languages keeps reporting after one fails. Further tests cover Korean menu endings, two-line
 * banner headlines and placeholder markers that must match English.
 */
#include "platform/istf.h"
#include "platform/texttable.h"

#include <QRegularExpression>
#include <QSet>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Entries that no window shows; they may stay empty.
const QSet<int> unusedEntries{138, 139, 285, 295};

// Every menu of the program with the entries of its text items. Show in file manager appears twice
// in the results window's menu (output and source) and is listed once.
struct Menu
{
    // Used only to name the menu in failure messages.
    const char *name;
    // Text ids of the items in this menu. Each must carry exactly one access key, and no key may
    // repeat within this list.
    QList<int> entries;
};
// An id listed in several menus, such as SelectAllItem, is checked against each of those menus
// separately. The language menu holds AutomaticLanguageItem plus thirteen consecutive ids starting
// at FirstLanguageItem.
const QList<Menu> menus = {
    {"menu bar", {TextId::FileMenu, TextId::ListMenu, TextId::SettingsMenu, TextId::PresetsMenu, TextId::HelpMenu}},
    {"file",
     {TextId::StartBatchItem, TextId::AddFilesItem, TextId::AddFolderItem, TextId::RemoveSelectedItem,
      TextId::ExitItem}},
    {"list and list pop-up",
     {TextId::OpenItem, TextId::ShowInFileManagerItem, TextId::SelectAllItem, TextId::InvertSelectionItem,
      TextId::CheckAllItem, TextId::UncheckAllItem, TextId::InvertChecksItem, TextId::CheckSelectedItem,
      TextId::ColumnsMenu}},
    {"columns",
     {TextId::PathColumn, TextId::TitleColumn, TextId::ArtistColumn, TextId::AlbumColumn, TextId::SizeColumn,
      TextId::ModifiedColumn, TextId::BitrateColumn, TextId::BitrateKindColumn, TextId::ChannelsColumn,
      TextId::SampleRateColumn, TextId::CopyrightColumn, TextId::OriginalColumn}},
    {"settings",
     {TextId::ProgramMenu, TextId::AddingFilesMenu, TextId::EncoderOptionsItem, TextId::LanguageMenu,
      TextId::ResetLayoutItem, TextId::SaveToStartPresetItem, TextId::SaveAsNewPresetItem}},
    {"settings > program", {TextId::KeepOnTopItem, TextId::CloseAfterBatchItem}},
    {"settings > adding files",
     {TextId::IncludeSubfoldersItem, TextId::RepairDamagedItem, TextId::CheckAddedFilesItem}},
    {"settings > language",
     {TextId::AutomaticLanguageItem, TextId::FirstLanguageItem, TextId::FirstLanguageItem + 1,
      TextId::FirstLanguageItem + 2, TextId::FirstLanguageItem + 3, TextId::FirstLanguageItem + 4,
      TextId::FirstLanguageItem + 5, TextId::FirstLanguageItem + 6, TextId::FirstLanguageItem + 7,
      TextId::FirstLanguageItem + 8, TextId::FirstLanguageItem + 9, TextId::FirstLanguageItem + 10,
      TextId::FirstLanguageItem + 11, TextId::FirstLanguageItem + 12}},
    {"presets", {TextId::ManagePresetsItem}},
    {"help",
     {TextId::QuickStartItem, TextId::ModesAndChannelsItem, TextId::HelpTopicsMenu, TextId::WebsiteItem,
      TextId::CheckForUpdatesItem, TextId::ProgramInformationItem, TextId::AboutItem}},
    {"help > topics",
     {TextId::AddingFilesTopic, TextId::OptionsAndOutputTopic, TextId::EncoderOptionsTopic, TextId::DuringBatchTopic,
      TextId::ResultsWindowTopic, TextId::PresetsTopic, TextId::TipsAndTricksTopic}},
    {"results",
     {TextId::OpenOutputFileItem, TextId::ShowInFileManagerItem, TextId::OpenSourceFileItem, TextId::FileReportItem,
      TextId::SelectAllItem, TextId::InvertSelectionItem}},
};

// Linear search through every menu; an entry found in any of them counts as a menu text.
bool isMenuEntry(int entry)
{
    for (const Menu &menu : menus)
        if (menu.entries.contains(entry))
            return true;
    return false;
}

// The access key of a menu text: the character after a single "&"; "&&" is a literal ampersand.
QList<QChar> accessKeys(const QString &text)
{
    QList<QChar> keys;
    // The loop stops one character before the end, so a trailing lone '&' yields no key.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'&')
            continue;
        if (text.at(i + 1) != u'&')
            keys.append(text.at(i + 1).toLower());
        // Skipping the following character consumes "&&" as one literal. For "&&&x", position 0
        // pairs with 1 and gives no key, then position 2 pairs with 'x' and yields the key 'x'.
        ++i;
    }
    return keys;
}

TextTable loadLanguage(int language)
{
    TextTable table;
    // EXPECT rather than ASSERT, so a failed load still returns a table and the caller's checks
    // report against it. LoadTextTable returns 1 on success and 0 for an index outside the valid
    // range.
    EXPECT_EQ(LoadTextTable(language, table), 1) << "language " << language;
    return table;
}

} // namespace

TEST(BuiltInTexts, KeyImageIsTheSixteenPixelIconFile)
{
    const QByteArrayView icon = ProgramIconFile();
    ASSERT_EQ(icon.size(), istf::KeyLength);
    EXPECT_EQ(icon.first(6), QByteArrayView("\0\0\1\0\1\0", 6)); // icon file with one image
    // Width and height of the single image must both be 16.
    EXPECT_EQ(quint8(icon[6]), 16);
    EXPECT_EQ(quint8(icon[7]), 16);
    // The four bytes at offset 14 are the image size in the directory entry, and the 6-byte header
    // plus one 16-byte entry make 22. The sum therefore equals the file length only when the file
    // holds exactly one image and nothing after it.
    EXPECT_EQ(qFromLittleEndian<quint32>(icon.data() + 14) + 22, quint32(icon.size()));
}

TEST(BuiltInTexts, InformationTableLoadsWithItsFixedEntries)
{
    InfoTable info;
    ASSERT_EQ(LoadInfoTable(info), 1);
    ASSERT_EQ(info.entries.size(), InfoTable::EntryCount);
    for (int i = 0; i < InfoTable::EntryCount; ++i)
        EXPECT_FALSE(info.text(i).isEmpty()) << "entry " << i;
    EXPECT_EQ(info.text(InfoId::DisplayName), QStringLiteral("Sonivex"));
    EXPECT_EQ(info.text(InfoId::Identifier), QStringLiteral("Sonivex"));
    EXPECT_EQ(info.text(InfoId::Version), QStringLiteral("2.53"));
    bool isNumber = false;
    // toFloat sets isNumber only if the whole text parses, so the version text may hold no letters
    // or extra marks.
    EXPECT_FLOAT_EQ(info.text(InfoId::Version).toFloat(&isNumber), 2.53f);
    EXPECT_TRUE(isNumber);
    // Names end up in file and folder names and in the settings files' first line.
    const QRegularExpression fileNameSafe(QStringLiteral("^[A-Za-z0-9._-]+$"));
    EXPECT_TRUE(fileNameSafe.match(info.text(InfoId::DisplayName)).hasMatch());
    EXPECT_TRUE(fileNameSafe.match(info.text(InfoId::Identifier)).hasMatch());
    for (int address : {20, 21, 22, 23, 24, 25, 26})
        EXPECT_TRUE(info.text(address).startsWith(QStringLiteral("https://example.org/")))
            << "entry " << address;
    EXPECT_TRUE(info.text(InfoId::EmailAddress).contains(u'@'));
    for (int line = 41; line <= 48; ++line)
        EXPECT_NE(info.text(line), QStringLiteral("-")) << "entry " << line;
}

TEST(BuiltInTexts, EveryLanguageLoadsAndOnlyValidIndexesDo)
{
    // Valid indexes run from 0 to LanguageCount - 1, and each must yield exactly EntryCount
    // entries.
    for (int language = 0; language < TextTable::LanguageCount; ++language)
        EXPECT_EQ(loadLanguage(language).entries.size(), TextTable::EntryCount);
    // Indexes outside the table, including a negative one, must make the loader return 0.
    for (int language : {-1, 13, 127}) {
        TextTable table;
        EXPECT_EQ(LoadTextTable(language, table), 0) << "language " << language;
    }
}

TEST(BuiltInTexts, EveryShownEntryHasText)
{
    for (int language = 0; language < TextTable::LanguageCount; ++language) {
        const TextTable table = loadLanguage(language);
        for (int i = 0; i < TextTable::EntryCount; ++i) {
            // The unused entries are exempt here; the English test below requires them to be
            // empty.
            if (!unusedEntries.contains(i)) {
                // The text is trimmed, so a text made only of spaces counts as missing.
                EXPECT_FALSE(table.text(i).trimmed().isEmpty())
                    << "language " << language << ", entry " << i;
            }
        }
    }
}

TEST(BuiltInTexts, EnglishIsLanguageTwoWithItsUnusedEntriesEmpty)
{
    // Language index 2 is English, and the placeholder test below also uses it as the reference.
    const TextTable english = loadLanguage(2);
    EXPECT_EQ(english.text(TextId::ControlKeyName), QStringLiteral("Ctrl"));
    // The '&' marks are removed, so the check does not depend on which letter carries the access
    // key.
    EXPECT_EQ(english.text(TextId::FirstLanguageItem + 2).remove(u'&'), QStringLiteral("English"));
    for (int i : unusedEntries)
        EXPECT_TRUE(english.text(i).isEmpty()) << "entry " << i;
}

TEST(BuiltInTexts, AccessKeysAreUniqueWithinEachMenu)
{
    for (int language = 0; language < TextTable::LanguageCount; ++language) {
        const TextTable table = loadLanguage(language);
        for (const Menu &menu : menus) {
            // For one language and one menu, this maps each lower-cased key to the entry that
            // first used it, so a clash message can name both entries.
            QMap<QChar, int> owner;
            for (int entry : menu.entries) {
                const QList<QChar> keys = accessKeys(table.text(entry));
                // ASSERT ends the test at the first text without exactly one key, because
                // keys.first() below needs a non-empty list.
                ASSERT_EQ(keys.size(), 1) << "language " << language << ", menu " << menu.name
                                          << ", entry " << entry << " needs one access key";
                EXPECT_FALSE(owner.contains(keys.first()))
                    << "language " << language << ", menu " << menu.name << ": entries "
                    << owner.value(keys.first()) << " and " << entry << " share the key '"
                    << QString(keys.first()).toStdString() << "'";
                owner.insert(keys.first(), entry);
            }
        }
    }
}

TEST(BuiltInTexts, TextsOutsideMenusCarryNoAccessKeyMarks)
{
    // These texts are shown as they are (labels, tooltips, help lines joined with menu texts).
    for (int language = 0; language < TextTable::LanguageCount; ++language) {
        const TextTable table = loadLanguage(language);
        for (int i = 0; i < TextTable::EntryCount; ++i) {
            // Any entry listed in no menu, including the unused ones, must not contain '&' at all,
            // not even a doubled one.
            if (!isMenuEntry(i)) {
                EXPECT_FALSE(table.text(i).contains(u'&'))
                    << "language " << language << ", entry " << i;
            }
        }
    }
}

TEST(BuiltInTexts, KoreanMenuTextsEndInTheirAccessKey)
{
    // With Korean the program cuts the last four characters (ten for the size column) off column
    // titles and help window titles instead of removing "&".
    const TextTable korean = loadLanguage(5);
    // These are the texts whose last four characters get cut. The loops below add the help topics
    // and every column but the size column by id range, which relies on those ids being
    // consecutive.
    QList<int> cut4{TextId::HelpMenu, TextId::QuickStartItem, TextId::ModesAndChannelsItem, TextId::HelpTopicsMenu};
    for (int topic = TextId::AddingFilesTopic; topic <= TextId::TipsAndTricksTopic; ++topic)
        cut4.append(topic);
    for (int column = TextId::PathColumn; column <= TextId::OriginalColumn; ++column)
        if (column != TextId::SizeColumn)
            cut4.append(column);
    for (int entry : cut4) {
        const QString text = korean.text(entry);
        // The text must end in "(&X)" for a single character X. That ending is exactly four
        // characters, so the cut removes the whole access-key mark and nothing more.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("\\(&.\\)$")).match(text).hasMatch())
            << "entry " << entry << ": " << text.toStdString();
        EXPECT_FALSE(text.chopped(4).isEmpty()) << "entry " << entry;
    }
    // The size column loses ten characters, so its text must be longer than ten, and what remains
    // must hold no '&' and not be blank.
    const QString size = korean.text(TextId::SizeColumn);
    ASSERT_GT(size.size(), 10);
    EXPECT_FALSE(size.chopped(10).contains(u'&'));
    EXPECT_FALSE(size.chopped(10).trimmed().isEmpty());
}

TEST(BuiltInTexts, BannerHeadlinesHoldTwoLines)
{
    for (int language = 0; language < TextTable::LanguageCount; ++language) {
        const TextTable table = loadLanguage(language);
        // The six consecutive entries from FirstBannerHeadline are the headlines checked here.
        for (int entry = TextId::FirstBannerHeadline; entry < TextId::FirstBannerHeadline + 6; ++entry) {
            // Splitting on '\n' must give exactly two parts, meaning one line break and no more,
            // and neither part may be blank.
            const QStringList lines = table.text(entry).split(u'\n');
            ASSERT_EQ(lines.size(), 2) << "language " << language << ", entry " << entry;
            EXPECT_FALSE(lines.at(0).trimmed().isEmpty());
            EXPECT_FALSE(lines.at(1).trimmed().isEmpty());
        }
    }
}

TEST(BuiltInTexts, EveryTranslationKeepsTheEnglishPlaceholders)
{
    // A translation that drops "%2" shows a number too few; one that adds a marker shows it raw.
    const QRegularExpression marker(QStringLiteral("%\\d"));
    // The markers are sorted, so their order may differ between translations, but each marker and
    // how often it appears must match English.
    auto markers = [&](const QString &text) {
        QStringList found;
        for (auto it = marker.globalMatch(text); it.hasNext();)
            found << it.next().captured();
        found.sort();
        return found;
    };
    const TextTable english = loadLanguage(2);
    for (int language = 0; language < TextTable::LanguageCount; ++language) {
        const TextTable table = loadLanguage(language);
        for (int i = 0; i < TextTable::EntryCount; ++i)
            EXPECT_EQ(markers(table.text(i)), markers(english.text(i))) << "language " << language << ", entry " << i;
    }
}
