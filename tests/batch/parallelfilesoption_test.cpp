// How many files at once the window program keeps in its options file, read as hostile data.
#include "batch/batchscheduler.h"
#include "batch/parallelfilesoption.h"
#include "support/testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ParallelFilesOption, StoredNumberIsReadBackAndEverythingElseFallsBackToTheCores)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = OptionsFilePath(folder.path() + QLatin1Char('/'));
    EXPECT_TRUE(file.endsWith("/options.ini"));
    const int cores = DefaultParallelFiles();
    EXPECT_GE(cores, 1);
    EXPECT_EQ(ReadParallelFilesOption(file), cores); // no file yet

    struct Case
    {
        const char *text;
        int expected; // 0: the cores
    } cases[] = {
        {"[batch]\njobs=3\n", 3},
        {"[batch]\njobs=1\n", 1},
        {"[batch]\njobs=64\n", 64},
        {"[batch]\njobs=65\n", 0},
        {"[batch]\njobs=0\n", 0},
        {"[batch]\njobs=-2\n", 0},
        {"[batch]\njobs=two\n", 0},
        {"[batch]\njobs=2x\n", 0},
        {"[batch]\njobs=99999999999999999999\n", 0},
        {"[other]\njobs=3\n", 0},
        {"\x01\xff[batch\njobs\n", 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A file of its own each: settings files are cached by name, time and size.
        const QString own = OptionsFilePath(folder.path() + QStringLiteral("/%1-").arg(++n));
        ASSERT_TRUE(testsupport::writeFile(own, c.text));
        EXPECT_EQ(ReadParallelFilesOption(own), c.expected ? c.expected : cores);
    }

    // Written values are limited to the range and keep the file's other groups.
    ASSERT_TRUE(testsupport::writeFile(file, "[presets]\nkeep=yes\n"));
    ASSERT_TRUE(WriteParallelFilesOption(file, 2));
    EXPECT_EQ(ReadParallelFilesOption(file), 2);
    EXPECT_TRUE(testsupport::readFile(file).contains("keep=yes"));
    ASSERT_TRUE(WriteParallelFilesOption(file, 1000));
    EXPECT_EQ(ReadParallelFilesOption(file), MaximumParallelFiles);
    EXPECT_FALSE(WriteParallelFilesOption(QString(), 2));
}

} // namespace
