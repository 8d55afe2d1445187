// The build-time text packer: turns the text sources into the containers the program reads.

#include "platform/istf.h"
#include "platform/texttable.h"
#include "support/testsupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::readFile;
using testsupport::runProgram;
using testsupport::writeFile;

constexpr int Entries = TextTable::EntryCount;
const QByteArray LastEntry = QByteArray::number(Entries - 1);

const QStringList languages{"de", "et", "en", "es", "fr", "ko", "it", "nl", "pt", "ru", "sr", "sv", "tr"};

QByteArray numberedSource(int count, const QByteArray &prefix)
{
    QByteArray text = "# comment line\n\n";
    for (int i = 0; i < count; ++i)
        text += QByteArray::number(i) + '\t' + prefix + ' ' + QByteArray::number(i) + '\n';
    return text;
}

QByteArray iconBytes(int size)
{
    QByteArray icon(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        icon[i] = char(i * 13);
    return icon;
}

// A complete, valid set of sources; each test spoils one part of it.
struct Sources
{
    QTemporaryDir dir;
    Sources()
    {
        writeFile(path("icon.ico"), iconBytes(istf::KeyLength));
        writeFile(path("info.txt"), numberedSource(56, "info"));
        writeFile(path("en.txt"), numberedSource(Entries, "english"));
        for (const QString &language : languages)
            if (language != "en")
                writeFile(path(language + ".txt"), "# not yet translated\n");
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    int pack(QByteArray *output, int languageCount = 13) const
    {
        QStringList args{"--icon", path("icon.ico"), "--info", path("info.txt"), "--fallback",
                         path("en.txt"), "--out", dir.path()};
        for (int i = 0; i < languageCount; ++i)
            args.append(path(languages.at(i) + ".txt"));
        // Under a sanitizer build the packer's exit code must speak about the texts only.
        qputenv("ASAN_OPTIONS", "detect_leaks=0");
        return runProgram(testsupport::binaryPath("sonivex_textpack"), args, output);
    }
};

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
    const QRegularExpression pattern("languageOffsets\\[14\\] = \\{([^}]*)\\}");
    QList<qsizetype> offsets;
    for (const QString &number :
         pattern.match(QString::fromLatin1(source)).captured(1).split(u',', Qt::SkipEmptyParts))
        if (!number.trimmed().isEmpty())
            offsets.append(number.trimmed().toLongLong());
    return offsets;
}

} // namespace

TEST(TextPacker, PacksEveryLanguageWithEscapesAndEnglishFallback)
{
    Sources sources;
    writeFile(sources.path("de.txt"),
              "# German\n5\tFünf\\tmit Tab\n7\tZwei\\nZeilen\\\\Ende\r\n" + LastEntry + "\t\n");
    QByteArray output;
    ASSERT_EQ(sources.pack(&output), 0) << output.toStdString();

    const QByteArray generated = readFile(sources.path("textdata.cpp"));
    const QByteArray key = BuildScrambleKey(iconBytes(istf::KeyLength));
    EXPECT_EQ(generatedArray(generated, "programIcon"), iconBytes(istf::KeyLength));

    QStringList info;
    EXPECT_EQ(ReadIstfContainer(generatedArray(generated, "infoContainer"), key, info, 56), 1);
    EXPECT_EQ(info.at(55), QStringLiteral("info 55"));

    const QByteArray containers = generatedArray(generated, "languageContainers");
    const QList<qsizetype> offsets = generatedOffsets(generated);
    ASSERT_EQ(offsets.size(), 14);
    ASSERT_EQ(offsets.last(), containers.size());
    for (int language = 0; language < 13; ++language) {
        QStringList table;
        const QByteArray container =
            containers.mid(offsets[language], offsets[language + 1] - offsets[language]);
        ASSERT_EQ(ReadIstfContainer(container, key, table, Entries), 1) << "language " << language;
        EXPECT_EQ(table.at(6), QStringLiteral("english 6"));
        if (language == 0) {
            EXPECT_EQ(table.at(5), QStringLiteral("Fünf\tmit Tab"));
            EXPECT_EQ(table.at(7), QStringLiteral("Zwei\nZeilen\\Ende"));
            EXPECT_EQ(table.at(Entries - 1), QString());
        } else {
            EXPECT_EQ(table.at(5), QStringLiteral("english 5"));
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
    const Case cases[] = {
        {"English entry missing", "en.txt", numberedSource(Entries - 1, "english"),
         "en.txt: entries missing: " + LastEntry},
        {"info entry missing", "info.txt", numberedSource(55, "info"),
         "info.txt: entries missing: 55"},
        {"no tab", "de.txt", "# x\n12 text\n", "de.txt:2: expected an entry number"},
        {"number out of range", "de.txt", QByteArray::number(Entries) + "\ttext\n", "de.txt:1: expected an entry number"},
        {"negative number", "de.txt", "-1\ttext\n", "de.txt:1: expected an entry number"},
        {"given twice", "de.txt", "4\ta\n4\tb\n", "de.txt:2: entry 4 is given twice"},
        {"unknown escape", "de.txt", "4\ta\\qb\n", "de.txt:1: unknown escape"},
        {"escape at the end", "de.txt", "4\tab\\\n", "de.txt:1: unknown escape"},
        {"NUL in a text", "de.txt", QByteArray("4\ta\0b\n", 6), "entry 4 holds a NUL"},
        {"text too long", "de.txt", "4\t" + QByteArray(32768, 'x') + '\n', "too long"},
        {"icon of the wrong size", "icon.ico", iconBytes(893), "must have 894 bytes"},
    };
    for (const Case &c : cases) {
        Sources sources;
        writeFile(sources.path(c.file), c.content);
        QByteArray output;
        EXPECT_NE(sources.pack(&output), 0) << c.name;
        EXPECT_TRUE(output.contains(c.message)) << c.name << ": " << output.toStdString();
        EXPECT_FALSE(QFile::exists(sources.path("textdata.cpp"))) << c.name;
    }

    Sources sources;
    QByteArray output;
    EXPECT_NE(sources.pack(&output, 12), 0);
    EXPECT_TRUE(output.contains("13 language files"));
}
