/*
 * Table-driven checks of ParseCommandLine and ResolvePendingPaths, with SCOPED_TRACE naming the
 * failing row. The rows fix the parsing rules: a switch counts only as a whole argument, in any
 * case; "-Preset=" counts only with exactly one character after it; and other non-empty arguments
 * without a leading dash become pending paths, in order and never split at line feeds.
 */
#include "shell/startupoptions.h"

#include <gtest/gtest.h>

namespace {

struct CommandLineCase
{
    const char *name;
    QStringList arguments;
    bool disableSaving, portable, uninstall;
    // -1 means no usable "-Preset=" was seen; a single non-digit character still yields 0, as the
    // "preset not a digit" row shows.
    int preset;
    QStringList pending;
};

TEST(CommandLine, SwitchesPresetsAndPaths)
{
    // In "last valid preset counts", 4 is taken, 99 (two characters) and the bare form are
    // skipped, and the later 6 replaces 4, so the result is 6.
    const CommandLineCase cases[] = {
        {"nothing", {}, false, false, false, -1, {}},
        {"all switches", {"-DisableSavingProperties", "-Portable", "-Uninstall"}, true, true, true, -1, {}},
        {"switches ignore case", {"-disablesavingproperties", "-PORTABLE", "-uNiNsTaLl"}, true, true, true, -1, {}},
        {"switch given twice", {"-Portable", "-portable"}, false, true, false, -1, {}},
        {"switch with something after it", {"-Portablex", "-Uninstall=1", "--Portable"}, false, false, false, -1, {}},
        {"preset digit", {"-Preset=7"}, false, false, false, 7, {}},
        {"preset prefix ignores case", {"-preset=3"}, false, false, false, 3, {}},
        {"preset prefix upper case", {"-PRESET=3"}, false, false, false, 3, {}},
        {"preset zero", {"-Preset=0"}, false, false, false, 0, {}},
        {"preset not a digit", {"-Preset=x"}, false, false, false, 0, {}},
        {"preset two characters", {"-Preset=12"}, false, false, false, -1, {}},
        {"bare preset", {"-Preset="}, false, false, false, -1, {}},
        {"last valid preset counts", {"-Preset=4", "-Preset=99", "-Preset=6", "-Preset="}, false, false, false, 6, {}},
        {"paths in order", {"/music/a.mp3", "song.mp3", "/music/"}, false, false, false, -1,
         {"/music/a.mp3", "song.mp3", "/music/"}},
        {"a line feed stays inside its path", {"Album\nx.mp3", "sub/..\nfoo.mp3"}, false, false, false, -1,
         {"Album\nx.mp3", "sub/..\nfoo.mp3"}},
        {"empty and unknown dashes ignored", {"", "-x", "a.mp3", "-", ""}, false, false, false, -1, {"a.mp3"}},
        {"mixed", {"b.mp2", "-Preset=2", "-Portable", "c d.mp3"}, false, true, false, 2, {"b.mp2", "c d.mp3"}},
    };
    for (const CommandLineCase &c : cases) {
        SCOPED_TRACE(c.name);
        const StartupOptions options = ParseCommandLine(c.arguments);
        EXPECT_EQ(options.disableSavingProperties, c.disableSaving);
        EXPECT_EQ(options.portable, c.portable);
        EXPECT_EQ(options.uninstall, c.uninstall);
        EXPECT_EQ(options.commandLinePreset, c.preset);
        // QStringList comparison checks order and exact text, so a path split at its line feed
        // would fail here.
        EXPECT_EQ(options.PendingPaths, c.pending);
    }
}

// The program folder and a relative path are joined by plain concatenation, so the folder must end
// with '/'; "./" and "../" stay unnormalised, absolute paths pass unchanged and empty ones are
// dropped.
TEST(CommandLine, RelativePathsStartAtTheProgramFolder)
{
    const struct
    {
        const char *name;
        QStringList pending;
        QStringList resolved;
    } cases[] = {
        {"absolute stays", {"/music/a.mp3"}, {"/music/a.mp3"}},
        {"relative gets the program folder", {"song.mp3"}, {"/opt/prog/song.mp3"}},
        {"dot paths are relative too", {"./a.mp3", "../b.mp3"}, {"/opt/prog/./a.mp3", "/opt/prog/../b.mp3"}},
        {"empty paths dropped", {"", "a.mp3", "", "/b.mp3"}, {"/opt/prog/a.mp3", "/b.mp3"}},
        {"never split", {"Album\nx.mp3", "/m/sub/..\nfoo.mp3"}, {"/opt/prog/Album\nx.mp3", "/m/sub/..\nfoo.mp3"}},
        {"nothing", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResolvePendingPaths(c.pending, QStringLiteral("/opt/prog/")), c.resolved);
    }
}

} // namespace
