// The bash completion of sonivex-cli, run in bash as readline would run it: commands, each
// command's options (the same as its help names), option values and paths.
#include "batchcommandfixture.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Runs the packaged bash completion function the way readline would, and checks its offers against
// cases and against each command's help text.
class Completion : public BatchCommand
{
protected:
    // What completing the last of `words` offers; the first word is the program as typed.
    QStringList complete(const QStringList &words) const
    {
        const QString script = QStringLiteral(SONIVEX_SOURCE_DIR "/packaging/completion/sonivex-cli");
        QProcess bash;
        bash.setProcessEnvironment(environment());
        bash.setWorkingDirectory(root.path());
        // In the bash script, $0 is "bash" and $1 the completion script; after sourcing it, shift
        // leaves the words as "$@", COMP_CWORD points at the last word, the function's errors are
        // discarded and each COMPREPLY entry is printed on its own line.
        bash.start("bash", QStringList{"-c",
                                       "source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); "
                                       "_sonivex_cli 2>/dev/null; printf '%s\\n' \"${COMPREPLY[@]}\"",
                                       "bash", script}
                                 + words);
        // A timeout yields one entry that no expected list contains, so the comparison fails
        // visibly.
        if (!bash.waitForFinished(60000))
            return {QStringLiteral("bash did not finish")};
        // Skipping empty parts makes an empty COMPREPLY an empty list, and sorting lets cases list
        // offers in any order.
        QStringList offered = QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        offered.sort();
        return offered;
    }

    // The long options a command's help names.
    QSet<QString> helpOptions(const QString &command) const
    {
        const QString help = cli({command, "--help"}).out;
        QSet<QString> options;
        // The lookbehind rejects a "--" preceded by a letter, digit, underscore or hyphen, and the
        // last character must be a letter, so "--channels=auto" yields "--channels".
        static const QRegularExpression option("(?<![\\w-])--[a-z][a-z-]*[a-z]");
        for (auto it = option.globalMatch(help); it.hasNext();)
            options.insert(it.next().captured());
        return options;
    }
};

TEST_F(Completion, OffersCommandsOptionsValuesAndPaths)
{
    const QString program = testsupport::binaryPath("sonivex-cli");
    song(0, "music/one.mp3");
    QDir().mkpath(path("mixes"));
    struct Case
    {
        QStringList words;
        QStringList offered;
    } cases[] = {
        {{program, ""}, {"--help", "--version", "batch", "help", "info", "presets"}},
        {{program, "help", "b"}, {"batch"}},
        {{program, "info", "--j"}, {"--json"}},
        {{program, "batch", "--ch"}, {"--channels="}},
        {{program, "batch", "--channels", "="}, {"auto", "dual", "joint", "mono", "stereo"}},
        {{program, "batch", "--channels", "=", "st"}, {"stereo"}},
        {{program, "batch", "--cbr", "12"}, {"128"}},
        {{program, "batch", "--resample=", "22"}, {}},
        {{program, "batch", "--resample", "=", "22"}, {"22050"}},
        {{program, "batch", "-p", ""}, {"0", "1", "2", "3", "4", "5"}},
        {{program, "batch", "-o", "m"}, {"mixes", "music"}},
        {{program, "batch", "--output", "=", "mu"}, {"music"}},
        {{program, "batch", "--json", "music/o"}, {"music/one.mp3"}},
        {{program, "batch", "--no-keep-d"}, {"--no-keep-dates"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words.mid(1).join(' ').toStdString());
        EXPECT_EQ(complete(c.words), c.offered);
    }
}

TEST_F(Completion, EveryOptionOfTheHelpIsOffered)
{
    const QString program = testsupport::binaryPath("sonivex-cli");
    for (const QString command : {"info", "presets", "batch"}) {
        SCOPED_TRACE(command.toStdString());
        QSet<QString> offered;
        for (QString option : complete({program, command, "--"}))
            offered.insert(option.remove('='));
        const QSet<QString> documented = helpOptions(command);
        EXPECT_FALSE(documented.isEmpty());
        // On a mismatch the message names the options found on only one side.
        EXPECT_EQ(offered, documented) << "offered only: " << QStringList((offered - documented).values()).join(' ').toStdString()
                                       << "; documented only: " << QStringList((documented - offered).values()).join(' ').toStdString();
    }
}

} // namespace
