// The program's own files when they are not what the program wrote: links to elsewhere, files and
// lines longer than the layouts can be, pipes in their place.
#include "settings/language.h"
#include "settings/presetoperations.h"
#include "settings/propertiesfile.h"
#include "settings/settingsstream.h"
#include "settingsbytes.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

const QSize Screen(1920, 1080);

PresetDefaults defaults()
{
    PresetDefaults d;
    d.names = {"Standard", "Best", "High", "Medium", "Small", "Speech"};
    d.desktopFolder = QStringLiteral("/home/u/Desktop/");
    return d;
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode;
}

struct Saver
{
    const char *name;
    std::function<bool(const QString &)> save;
    std::function<bool(const QString &)> readsBack; // the file at the path holds what was saved
};

std::vector<Saver> savers()
{
    const SettingsFileHeader header = settingsbytes::abcHeader();
    PresetStore store;
    store.presets << BuiltInPreset(0, defaults()) << BuiltInPreset(3, defaults());
    store.startPreset = 1;
    ProgramOptions options = DefaultProgramOptions(Screen);
    options.addFilesFolder = QStringLiteral("/music/");
    return {
        {"Presets", [=](const QString &path) { return savePresets(path, store, header); },
         [=](const QString &path) { return loadPresets(path, header, defaults()) == store; }},
        {"Properties", [=](const QString &path) { return PropertiesFile(path, header).saveProperties(options); },
         [=](const QString &path) { return PropertiesFile(path, header).loadProperties(Screen) == options; }},
        {"Language", [=](const QString &path) { return SaveLanguageChoice(path, header, 4); },
         [=](const QString &path) { return LoadLanguageChoice(path, header, 2) == 4; }},
    };
}

TEST(SettingsFaults, ALinkIsReplacedNeverWrittenThrough)
{
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    const QByteArray precious("someone else's file, not to be touched\n");
    for (const Saver &saver : savers()) {
        SCOPED_TRACE(saver.name);
        const QString path = dir.filePath(QString::fromLatin1(saver.name));
        ASSERT_TRUE(writeFile(elsewhere, precious));
        ASSERT_TRUE(QFile::link(elsewhere, path));
        EXPECT_TRUE(saver.save(path));
        EXPECT_EQ(readFile(elsewhere), precious);
        EXPECT_TRUE(S_ISREG(modeOf(path))) << "the link itself was replaced";
        EXPECT_TRUE(saver.readsBack(path));

        // A dangling link is replaced as well, and nothing appears where it pointed.
        const QString nowhere = dir.filePath(QStringLiteral("nowhere"));
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::link(nowhere, path));
        EXPECT_TRUE(saver.save(path));
        EXPECT_FALSE(QFileInfo::exists(nowhere));
        EXPECT_TRUE(saver.readsBack(path));

        // A file of the user's own keeps its permission bits; a new one is private.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        EXPECT_TRUE(saver.save(path));
        EXPECT_EQ(modeOf(path) & 0777, mode_t(0640));
        ASSERT_TRUE(QFile::remove(path));
        EXPECT_TRUE(saver.save(path));
        EXPECT_EQ(modeOf(path) & 0777, mode_t(0600));
        QFile::remove(path);
    }
    // Beside the link's target only the presets' companion (options.ini) may stay.
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.removeAll(QStringLiteral("options.ini"));
    EXPECT_EQ(left, QStringList{QStringLiteral("elsewhere")})
        << "no temporary file stays";
}

TEST(SettingsFaults, WhatTheWritersCanWriteIsReadBackAndNoMore)
{
    QTemporaryDir dir;
    const SettingsFileHeader header = settingsbytes::abcHeader();
    const QString presetsPath = dir.filePath(QStringLiteral("Presets"));

    // Nine presets with names and folders longer than a line holds: cut to whole characters.
    PresetStore store;
    store.presets << BuiltInPreset(0, defaults());
    for (int n = 1; n <= MaxStoredPresets; ++n) {
        Preset preset = BuiltInPreset(1, defaults());
        preset.number = qint8(n);
        preset.name = QString(5000, QChar(0x00e9)); // two bytes each in UTF-8
        preset.settings.outputFolder = QStringLiteral("/") + QString(5000, QLatin1Char('f')) + QStringLiteral("/");
        store.presets << preset;
    }
    ASSERT_TRUE(savePresets(presetsPath, store, header));
    const PresetStore back = loadPresets(presetsPath, header, defaults());
    ASSERT_EQ(back.presets.size(), 1 + MaxStoredPresets);
    for (int n = 1; n <= MaxStoredPresets; ++n) {
        EXPECT_EQ(back.presets[n].name, QString(MaxSettingsLineBytes / 2, QChar(0x00e9)));
        EXPECT_EQ(back.presets[n].settings.outputFolder.size(), MaxSettingsLineBytes);
        EncoderSettings current;
        EXPECT_EQ(selectPreset(back.presets, n, current), n);
    }

    // The same file with anything more is longer than nine records can be: not used at all.
    const QByteArray full = readFile(presetsPath);
    ASSERT_TRUE(writeFile(presetsPath, full + QByteArray(4 * MaxSettingsLineBytes, 'x')));
    const PresetStore refused = loadPresets(presetsPath, header, defaults());
    ASSERT_EQ(refused.presets.size(), BuiltInPresetCount);
    EXPECT_EQ(refused.presets[1], BuiltInPreset(1, defaults()));

    // Properties: a folder of 4095 bytes (the longest path the system takes) is kept; a line
    // longer than the limit gives the defaults, however well-formed the folder is.
    const QString propertiesPath = dir.filePath(QStringLiteral("Properties"));
    struct Case
    {
        const char *name;
        QString folder;
        bool kept;
    } cases[] = {
        {"longest path", QStringLiteral("/") + QStringLiteral("a/").repeated(2047), true},
        {"longer than a line", QStringLiteral("/") + QStringLiteral("a/").repeated(2500), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramOptions options = DefaultProgramOptions(Screen);
        options.addFolderFolder = c.folder;
        SettingsWriter out;
        out.writeBytes(propertiesBytes(options, header));
        QByteArray bytes = out.bytes();
        if (!c.kept) // written by hand: the program's writer never makes such a line
            bytes.replace(c.folder.left(MaxSettingsLineBytes).toUtf8() + '\n', c.folder.toUtf8() + '\n');
        ASSERT_TRUE(writeFile(propertiesPath, bytes));
        bool fromFile = false;
        const ProgramOptions read = PropertiesFile(propertiesPath, header).loadProperties(Screen, &fromFile);
        EXPECT_EQ(fromFile, c.kept);
        EXPECT_EQ(read.addFolderFolder, c.kept ? c.folder : QString());
    }
}

TEST(SettingsFaults, APipeInAFilesPlaceDoesNotHang)
{
    QTemporaryDir dir;
    const SettingsFileHeader header = settingsbytes::abcHeader();
    for (const char *name : {"Presets", "Properties", "Language"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QString::fromLatin1(name))).constData(), 0600), 0);
    EXPECT_EQ(loadPresets(dir.filePath(QStringLiteral("Presets")), header, defaults()).presets.size(),
              BuiltInPresetCount);
    bool fromFile = true;
    PropertiesFile(dir.filePath(QStringLiteral("Properties")), header).loadProperties(Screen, &fromFile);
    EXPECT_FALSE(fromFile);
    EXPECT_EQ(LoadLanguageChoice(dir.filePath(QStringLiteral("Language")), header, 2), 2);
}

} // namespace
