// The program's own files on a file system that is full: a save that cannot be finished reports
// failure and leaves the file as it was, whole, with no temporary file beside it.
#include "settings/language.h"
#include "settings/presets.h"
#include "settings/propertiesfile.h"
#include "settingsbytes.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/mount.h>

using testsupport::readFile;

namespace {

// Builds a store holding built-in preset 0 plus count copies numbered 1 to count. Each copy's name
// repeats one letter from 'b' onward nameLength times, so the two arguments control how large the
// saved file becomes.
PresetStore storeWithNames(int count, int nameLength)
{
    PresetDefaults defaults;
    defaults.names = {"Standard", "Best", "High", "Medium", "Small", "Speech"};
    PresetStore store;
    store.presets << BuiltInPreset(0, defaults);
    for (int n = 1; n <= count; ++n) {
        Preset preset = BuiltInPreset(0, defaults);
        preset.number = n;
        preset.name = QString(nameLength, QChar('a' + n));
        store.presets << preset;
    }
    return store;
}

TEST(FullVolume, SettingsFilesStayWholeWhenASaveCannotFinish)
{
    QTemporaryDir root;
    const QString folder = root.filePath("data");
    QDir().mkpath(folder);
    // A 64k tmpfs mounted over the folder is small enough to fill quickly. Mounting needs
    // privileges, so without them the test is skipped rather than failed.
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a small file system needs the right to mount";
    const SettingsFileHeader header = settingsbytes::abcHeader();
    struct Case
    {
        const char *name;
        // With big set, each save is meant not to fit in the space left: nine presets with
        // 4000-character names, or a 30000-character folder path. The language save ignores the
        // flag and relies on the volume being full.
        std::function<bool(const QString &, bool big)> save;
    } cases[] = {
        {"Presets",
         [&](const QString &path, bool big) { return savePresets(path, storeWithNames(big ? 9 : 1, big ? 4000 : 10), header); }},
        {"Properties",
         [&](const QString &path, bool big) {
             ProgramOptions options;
             if (big)
                 options.addFilesFolder = QString(30000, 'f');
             return PropertiesFile(path, header).saveProperties(options);
         }},
        {"Language", [&](const QString &path, bool) { return SaveLanguageChoice(path, header, 3); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + "/" + c.name;
        // A small save made before filling supplies the reference contents that the failed save
        // must leave unchanged.
        ASSERT_TRUE(c.save(path, false));
        const QByteArray before = readFile(path);
        ASSERT_FALSE(before.isEmpty());
        // Fill what is left of the file system.
        {
            QFile filler(folder + "/filler");
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'f');
            // Writes 4096-byte blocks until a write or a flush falls short, which happens once the
            // file system is full. The filler closes at the end of the enclosing block.
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        EXPECT_FALSE(c.save(path, true));
        EXPECT_EQ(readFile(path), before);
        QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        entries.removeAll("filler");
        entries.removeAll("options.ini"); // the presets' companion, written with a whole Presets file
        entries.removeAll(QString::fromLatin1(c.name));
        // Files written by earlier cases stay on the volume and are not leftovers of this save.
        for (const Case &other : cases)
            entries.removeAll(QString::fromLatin1(other.name));
        // Any name left in the list is a temporary file that the failed save did not remove.
        EXPECT_EQ(entries, QStringList());
        // Frees the space so the next case's small save has room.
        QFile::remove(folder + "/filler");
    }
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

} // namespace
