/*
 * Checks where the program keeps its settings and helper programs, using real temporary folders.
 * ChooseDataFolder returns either a per-user folder named after the display name, made under the
 * application-data folder and ending in '/', or, when that fails or the name is unusable, a prefix
 * beside the program made of the identifier and '_'. File names are appended straight onto either
 * form, and RemoveSettingFiles deletes only the five known files from both places.
 */
#include "platform/texttable.h"
#include "shell/datafolder.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::writeFile;

// Builds the minimal table these tests need: the display name becomes the per-user folder name and
// "ABC" the portable prefix; only the display name varies, to test unusable names.
InfoTable info(const QString &displayName = QStringLiteral("Sonivex Test"))
{
    InfoTable table;
    table.entries = {QString(), displayName, QString(), QStringLiteral("ABC"), QStringLiteral("2.53")};
    return table;
}

TEST(DataFolder, PerUserFolderOrPortablePrefix)
{
    QTemporaryDir root;
    const QString programFolder = root.filePath(QStringLiteral("prog/"));
    const QString appData = root.filePath(QStringLiteral("share/"));
    ASSERT_TRUE(QDir().mkpath(programFolder));

    // A fresh account has no application-data folder yet: it is made, with the data folder in it.
    EXPECT_EQ(ChooseDataFolder(appData, programFolder, info()), appData + QStringLiteral("Sonivex Test/"));
    EXPECT_TRUE(QFileInfo(appData + QStringLiteral("Sonivex Test")).isDir());
    // An existing one is fine too.
    EXPECT_EQ(ChooseDataFolder(appData, programFolder, info()), appData + QStringLiteral("Sonivex Test/"));

    // When the folder cannot be made, the files go beside the program.
    const QString blocked = root.filePath(QStringLiteral("blocked/"));
    ASSERT_TRUE(writeFile(root.filePath(QStringLiteral("blocked")), "a file, not a folder"));
    // "blocked" is a plain file, so no folder can be made under it and the result falls back to
    // programFolder plus "ABC_"; an empty application-data path falls back the same way.
    EXPECT_EQ(ChooseDataFolder(blocked, programFolder, info()), programFolder + QStringLiteral("ABC_"));
    EXPECT_EQ(ChooseDataFolder(QString(), programFolder, info()), programFolder + QStringLiteral("ABC_"));
    // A display name that is no folder name never makes the application-data folder the data folder.
    for (const QString &bad : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b")})
        EXPECT_EQ(ChooseDataFolder(appData, programFolder, info(bad)), programFolder + QStringLiteral("ABC_"));

    // No separator is added: "/opt/p/ABC_" plus "Language" gives "/opt/p/ABC_Language", while a
    // per-user folder ending in '/' would give a plain "Language" inside it.
    const DataPaths portable = DataPaths::forDataFolder(QStringLiteral("/opt/p/ABC_"));
    EXPECT_EQ(portable.languageFile, QStringLiteral("/opt/p/ABC_Language"));
    EXPECT_EQ(portable.presetsFile, QStringLiteral("/opt/p/ABC_Presets"));
    EXPECT_EQ(portable.propertiesFile, QStringLiteral("/opt/p/ABC_Properties"));
    EXPECT_EQ(portable.encoderPath, QStringLiteral("/opt/p/ABC_Encoder.exe"));
    EXPECT_EQ(portable.validatorPath, QStringLiteral("/opt/p/ABC_Validator.exe"));
    // The temp folder is the given base, then the identifier, then "_Temp/"; an empty base yields
    // an empty path rather than a relative one.
    EXPECT_EQ(tempFolderPath(QStringLiteral("/run/user/7/"), info()), QStringLiteral("/run/user/7/ABC_Temp/"));
    EXPECT_EQ(tempFolderPath(QString(), info()), QString());
}

TEST(DataFolder, RemoveSettingFilesTakesOnlyTheProgramsFiles)
{
    QTemporaryDir root;
    const QString programFolder = root.filePath(QStringLiteral("prog/"));
    const QString appData = root.filePath(QStringLiteral("share/"));
    const QString perUser = appData + QStringLiteral("Sonivex Test/");
    const QStringList names = {"Language", "Presets", "Properties", "Encoder.exe", "Validator.exe"};
    for (const QString &name : names) {
        ASSERT_TRUE(writeFile(perUser + name, "x"));
        ASSERT_TRUE(writeFile(programFolder + QStringLiteral("ABC_") + name, "x"));
    }
    // Near-misses that must survive: a file beside the program, an unprefixed "Presets", a
    // prefixed name outside the list, and an unrelated file in the application-data folder.
    const QStringList kept = {programFolder + QStringLiteral("sonivex"), programFolder + QStringLiteral("Presets"),
                              programFolder + QStringLiteral("ABC_Other"), appData + QStringLiteral("other.txt")};
    for (const QString &path : kept)
        ASSERT_TRUE(writeFile(path, "keep"));

    const QString notice = RemoveSettingFiles(appData, programFolder, info());
    EXPECT_EQ(notice, QStringLiteral("Removed all setting files of Sonivex Test!"));
    EXPECT_FALSE(QFileInfo::exists(perUser));
    for (const QString &name : names)
        EXPECT_FALSE(QFileInfo::exists(programFolder + QStringLiteral("ABC_") + name)) << name.toStdString();
    for (const QString &path : kept)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();

    // Nothing there: nothing happens. A subfolder keeps the per-user folder.
    ASSERT_TRUE(writeFile(perUser + QStringLiteral("sub/file"), "x"));
    RemoveSettingFiles(appData, programFolder, info());
    EXPECT_TRUE(QFileInfo::exists(perUser + QStringLiteral("sub/file")));

    // An unusable display name never empties the application-data folder itself.
    RemoveSettingFiles(appData, programFolder, info(QString()));
    // With an empty display name the per-user folder would be the application-data folder itself,
    // so other.txt there must survive.
    EXPECT_TRUE(QFileInfo::exists(appData + QStringLiteral("other.txt")));
}

} // namespace
