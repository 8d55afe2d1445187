// The build-time text packer: turns the text sources into the containers the program reads.

#include "platform/istf.h"
#include "platform/texttable.h"
#include "support/testsupport.h"

#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::readFile;
using testsupport::runProgram;
using testsupport::writeFile;

// This is the number of entries in a text table. Every language source must supply each entry from
// 0 to Entries-1.
constexpr int Entries = TextTable::EntryCount;
// The last entry number as text, used both in names.txt and in the expected error messages.
const QByteArray LastEntry = QByteArray::number(Entries - 1);

// The order matters. pack() passes the first languageCount of these, the container offsets follow
// this order, and index 0 is de, which the escape test relies on.
const QStringList languages{"de", "et", "en", "es", "fr", "ko", "it", "nl", "pt", "ru", "sr", "sv", "tr"};

// Entries 0..count-1, each "<prefix> <number>" unless `lines` gives its whole line.
QByteArray numberedSource(int count, const QByteArray &prefix, const QMap<int, QByteArray> &lines = {})
{
    // The comment and the blank line come first so that every source also exercises skipping them.
    // Entry i therefore lands on source line i+3.
    QByteArray text = "# comment line\n\n";
    for (int i = 0; i < count; ++i)
        text += lines.value(i, QByteArray::number(i) + '\t' + prefix + ' ' + QByteArray::number(i)) + '\n';
    return text;
}

QByteArray iconBytes(int size)
{
    QByteArray icon(size, Qt::Uninitialized);
    // These bytes are deterministic and vary: i*13 is truncated to a char, so i=20 gives 260,
    // stored as 4.
    for (int i = 0; i < size; ++i)
        icon[i] = char(i * 13);
    return icon;
}

// A complete, valid set of sources; each test spoils one part of it.
struct Sources
{
    // Owns the temporary folder. The sources, the generated textdata.cpp and the ids folder all
    // live in it and vanish with the object.
    QTemporaryDir dir;
    Sources()
    {
        // The icon must be istf::KeyLength bytes long. It also seeds the scramble key, which the
        // test rebuilds with BuildScrambleKey.
        writeFile(path("icon.ico"), iconBytes(istf::KeyLength));
        // 56 info entries fill exactly the range 0..55 that the packer checks for info names.
        writeFile(path("info.txt"), numberedSource(56, "info"));
        writeFile(path("en.txt"), numberedSource(Entries, "english"));
        writeFile(path("names.txt"), "# names\n\n0\tFirstEntry\n" + LastEntry + "\tLastEntry\n");
        // A names file need not name every entry; this one names only entry 3.
        writeFile(path("infonames.txt"), "3\tIdentifier\n");
        for (const QString &language : languages)
            if (language != "en")
                writeFile(path(language + ".txt"), numberedSource(Entries, language.toUtf8()));
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // Returns the packer's exit code and puts whatever it prints into output. A languageCount
    // below 13 passes too few language files, to provoke that error.
    int pack(QByteArray *output, int languageCount = 13) const
    {
        QStringList args{"--icon",  path("icon.ico"),      "--info",       path("info.txt"),
                         "--english", path("en.txt"),    "--names",      path("names.txt"),
                         "--info-names", path("infonames.txt"), "--out", dir.path(),
                         "--ids-out", path("ids")};
        for (int i = 0; i < languageCount; ++i)
            args.append(path(languages.at(i) + ".txt"));
        // Under a sanitizer build the packer's exit code must speak about the texts only.
        qputenv("ASAN_OPTIONS", "detect_leaks=0");
        return runProgram(testsupport::binaryPath("sonivex_textpack"), args, output);
    }
};

// Extracts the numbers of the generated C array called name and turns each into a byte. It relies
// on the array's initializer holding no closing brace.
QByteArray generatedArray(const QByteArray &source, const char *name)
{
    const QRegularExpression pattern(QString("%1\\[\\] = \\{([^}]*)\\}").arg(name));
    const QString numbers = pattern.match(QString::fromLatin1(source)).captured(1);
    QByteArray bytes;
    for (const QString &number : numbers.split(u',', Qt::SkipEmptyParts))
        if (!number.trimmed().isEmpty())
            bytes.append(char(number.trimmed().toInt()));
    return bytes;
}

QList<qsizetype> generatedOffsets(const QByteArray &source)
{
    // There are fourteen offsets: one start for each of the 13 languages plus the end. Container i
    // spans offsets[i] up to offsets[i+1].
    const QRegularExpression pattern("languageOffsets\\[14\\] = \\{([^}]*)\\}");
    QList<qsizetype> offsets;
    for (const QString &number :
         pattern.match(QString::fromLatin1(source)).captured(1).split(u',', Qt::SkipEmptyParts))
        if (!number.trimmed().isEmpty())
            offsets.append(number.trimmed().toLongLong());
    return offsets;
}

} // namespace

TEST(TextPacker, PacksEveryLanguageWithEscapes)
{
    Sources sources;
    // The de overrides are an escaped tab, an escaped newline and a doubled backslash before a
    // trailing CR, and the last entry with nothing after its tab.
    writeFile(sources.path("de.txt"), numberedSource(Entries, "de", {{5, "5\tFünf\\tmit Tab"},
                                                                     {7, "7\tZwei\\nZeilen\\\\Ende\r"},
                                                                     {Entries - 1, LastEntry + '\t'}}));
    QByteArray output;
    ASSERT_EQ(sources.pack(&output), 0) << output.toStdString();

    const QByteArray generated = readFile(sources.path("textdata.cpp"));
    // The key comes from the icon alone, so rebuilding it here must match the one the packer
    // scrambled with.
    const QByteArray key = BuildScrambleKey(iconBytes(istf::KeyLength));
    EXPECT_EQ(generatedArray(generated, "programIcon"), iconBytes(istf::KeyLength));

    QStringList info;
    EXPECT_EQ(ReadIstfContainer(generatedArray(generated, "infoContainer"), key, info, 56), 1);
    EXPECT_EQ(info.at(55), QStringLiteral("info 55"));

    const QByteArray containers = generatedArray(generated, "languageContainers");
    const QList<qsizetype> offsets = generatedOffsets(generated);
    ASSERT_EQ(offsets.size(), 14);
    // The last offset must equal the total size, so no bytes lie after the final container.
    ASSERT_EQ(offsets.last(), containers.size());
    for (int language = 0; language < 13; ++language) {
        QStringList table;
        const QByteArray container =
            containers.mid(offsets[language], offsets[language + 1] - offsets[language]);
        // A return of 1 is treated as success here, with Entries strings expected in the table.
        ASSERT_EQ(ReadIstfContainer(container, key, table, Entries), 1) << "language " << language;
        const QString prefix = languages.at(language) == "en" ? QStringLiteral("english") : languages.at(language);
        EXPECT_EQ(table.at(6), prefix + " 6");
        if (language == 0) {
            EXPECT_EQ(table.at(5), QStringLiteral("Fünf\tmit Tab"));
            // The CR before the line end does not become part of the text, and the doubled
            // backslash reads back as a single one.
            EXPECT_EQ(table.at(7), QStringLiteral("Zwei\nZeilen\\Ende"));
            // An entry with an empty text after its tab is an empty string, not a missing entry.
            EXPECT_EQ(table.at(Entries - 1), QString());
        } else {
            EXPECT_EQ(table.at(5), prefix + " 5");
        }
    }
}

TEST(TextPacker, RefusesBrokenSourcesWithTheirPlace)
{
    struct Case
    {
        const char *name;
        const char *file;
        QByteArray content;
        QByteArray message;
    };
    const QByteArray english = numberedSource(Entries, "english");
    // Each case overwrites one file of an otherwise valid set. The packer must fail and print the
    // message, which carries the file name and the line where there is one.
    const Case cases[] = {
        {"English entry missing", "en.txt", numberedSource(Entries - 1, "english"),
         "en.txt: entries missing: " + LastEntry},
        {"info entry missing", "info.txt", numberedSource(55, "info"),
         "info.txt: entries missing: 55"},
        // Every language has every entry: one left out would show in English in a translated window.
        {"language entry missing", "tr.txt", numberedSource(Entries - 1, "tr"),
         "tr.txt: entries missing: " + LastEntry},
        {"entries missing in the middle", "de.txt", numberedSource(Entries, "de", {{299, "# 299"}, {300, ""}, {301, "#"}}),
         "de.txt: entries missing: 299 300 301"},
        {"language not yet translated", "sv.txt", "# not yet translated\n", "sv.txt: entries missing: 0 1 2 3"},
        {"no tab", "de.txt", "# x\n12 text\n", "de.txt:2: expected an entry number"},
        {"number out of range", "de.txt", QByteArray::number(Entries) + "\ttext\n", "de.txt:1: expected an entry number"},
        {"negative number", "de.txt", "-1\ttext\n", "de.txt:1: expected an entry number"},
        {"given twice", "de.txt", "4\ta\n4\tb\n", "de.txt:2: entry 4 is given twice"},
        {"unknown escape", "de.txt", "4\ta\\qb\n", "de.txt:1: unknown escape"},
        {"escape at the end", "de.txt", "4\tab\\\n", "de.txt:1: unknown escape"},
        // The packer's own checks, on an otherwise complete file.
        {"NUL in a text", "de.txt", numberedSource(Entries, "de", {{4, QByteArray("4\ta\0b", 5)}}), "entry 4 holds a NUL"},
        {"text too long", "de.txt", numberedSource(Entries, "de", {{4, "4\t" + QByteArray(32768, 'x')}}), "too long"},
        {"icon of the wrong size", "icon.ico", iconBytes(893), "must have 894 bytes"},
    };
    for (const Case &c : cases) {
        Sources sources;
        writeFile(sources.path(c.file), c.content);
        QByteArray output;
        EXPECT_NE(sources.pack(&output), 0) << c.name;
        EXPECT_TRUE(output.contains(c.message)) << c.name << ": " << output.toStdString();
        // A failed run must leave no generated data file behind.
        EXPECT_FALSE(QFile::exists(sources.path("textdata.cpp"))) << c.name;
    }

    Sources sources;
    QByteArray output;
    // Only 12 language files are given, but the packer requires all 13.
    EXPECT_NE(sources.pack(&output, 12), 0);
    EXPECT_TRUE(output.contains("13 language files"));
}

TEST(TextPacker, WritesTheNamesOfTheEntriesAsConstants)
{
    Sources sources;
    // CR LF endings and comments are accepted here, and names may come in any order: entry 7
    // before entry 0.
    writeFile(sources.path("names.txt"), "# comment\r\n\r\n7\tSeventhEntry\r\n0\tFirstEntry\n" + LastEntry
                                             + "\tLastEntry2\n");
    writeFile(sources.path("infonames.txt"), "55\tLastInfo\n0\tCommandName\n");
    QByteArray output;
    ASSERT_EQ(sources.pack(&output), 0) << output.toStdString();

    const QByteArray header = readFile(sources.path("ids/textids.h"));
    // The text names come before the info names. Each block is cut from its namespace opening to
    // the next one, so a constant cannot be matched in the wrong block.
    const qsizetype texts = header.indexOf("namespace TextId {\n");
    const qsizetype info = header.indexOf("namespace InfoId {\n");
    ASSERT_GE(texts, 0) << header.toStdString();
    ASSERT_GT(info, texts) << header.toStdString();
    const QByteArray textBlock = header.mid(texts, info - texts);
    const QByteArray infoBlock = header.mid(info);
    // In the order of the file; an entry without a name is simply left out.
    EXPECT_TRUE(textBlock.contains("inline constexpr int SeventhEntry = 7;\n"
                                   "inline constexpr int FirstEntry = 0;\n"
                                   "inline constexpr int LastEntry2 = " + LastEntry + ";\n}"))
        << header.toStdString();
    EXPECT_TRUE(infoBlock.contains("inline constexpr int LastInfo = 55;\n"
                                   "inline constexpr int CommandName = 0;\n}"))
        << header.toStdString();
    // The header goes to the --ids-out folder, not beside textdata.cpp.
    EXPECT_FALSE(QFile::exists(sources.path("textids.h"))) << "the names go to their own folder";
}

TEST(TextPacker, RefusesBrokenNamesWithTheirPlace)
{
    struct Case
    {
        const char *name;
        const char *file;
        QByteArray content;
        QByteArray message;
    };
    // Names must begin with a capital letter and hold no space or dash. Empty names are refused. A
    // repeated name or entry reports both lines involved.
    const Case cases[] = {
        {"no tab", "names.txt", "# x\n12 TwelfthEntry\n", "names.txt:2: expected an entry number, a tab and a name"},
        {"no number", "names.txt", "twelve\tTwelfthEntry\n", "names.txt:1: expected an entry number, a tab and a name"},
        {"number out of range", "names.txt", QByteArray::number(Entries) + "\tPastTheEnd\n",
         "names.txt:1: entry " + QByteArray::number(Entries) + " is outside 0.." + LastEntry},
        {"negative number", "names.txt", "1\tOne\n-1\tMinusOne\n", "names.txt:2: entry -1 is outside"},
        {"information entry out of range", "infonames.txt", "56\tPastTheEnd\n",
         "infonames.txt:1: entry 56 is outside 0..55"},
        {"small first letter", "names.txt", "4\tfourthEntry\n", "names.txt:1: \"fourthEntry\" is no CamelCase name"},
        {"digit first", "names.txt", "4\t4thEntry\n", "names.txt:1: \"4thEntry\" is no CamelCase name"},
        {"space in the name", "names.txt", "4\tFourth Entry\n", "names.txt:1: \"Fourth Entry\" is no CamelCase name"},
        {"dash in the name", "names.txt", "4\tFourth-Entry\n", "names.txt:1: \"Fourth-Entry\" is no CamelCase name"},
        {"no name", "names.txt", "4\t\n", "names.txt:1: \"\" is no CamelCase name"},
        {"name given twice", "names.txt", "4\tSame\n5\tOther\n6\tSame\n",
         "names.txt:3: the name Same is given twice (first on line 1)"},
        {"entry named twice", "names.txt", "# x\n4\tOne\n4\tTwo\n", "names.txt:3: entry 4 is named twice (first on line 2)"},
        {"information entry named twice", "infonames.txt", "3\tOne\n3\tTwo\n",
         "infonames.txt:2: entry 3 is named twice (first on line 1)"},
    };
    for (const Case &c : cases) {
        Sources sources;
        writeFile(sources.path(c.file), c.content);
        QByteArray output;
        EXPECT_NE(sources.pack(&output), 0) << c.name;
        EXPECT_TRUE(output.contains(c.message)) << c.name << ": " << output.toStdString();
        // A bad names file must stop both outputs, not only the header of constants.
        EXPECT_FALSE(QFile::exists(sources.path("ids/textids.h"))) << c.name;
        EXPECT_FALSE(QFile::exists(sources.path("textdata.cpp"))) << c.name;
    }

    Sources sources;
    // With the names file missing entirely, the packer must report it as unreadable and fail.
    QFile::remove(sources.path("names.txt"));
    QByteArray output;
    EXPECT_NE(sources.pack(&output), 0);
    EXPECT_TRUE(output.contains("names.txt: cannot be read")) << output.toStdString();
}
