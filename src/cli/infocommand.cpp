#include "cli/infocommand.h"

#include "analysis/bytesource.h"
#include "analysis/columntexts.h"
#include "analysis/streamscan.h"
#include "analysis/tagtexts.h"
#include "cli/command.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace {

const char *const kHelp =
    "usage: sonivex-cli info [--] PATH...\n"
    "\n"
    "Analyses each MPEG audio file (MP1, MP2, MP3) as the job list does when a file is added and\n"
    "prints one line per file with these fields, separated by tabs:\n"
    "\n"
    "  path, title, artist, album, size in MB, modification date (dd.mm.yyyy hh:mm:ss),\n"
    "  average bitrate in kbps, bitrate kind (Constant or Variable), channel mode, sample rate\n"
    "  in Hz, copyright mark (x when set), original mark (x when set)\n"
    "\n"
    "A file that is not accepted gives its path and \"not an MPEG audio stream\"; a file that\n"
    "cannot be opened gives its path and the reason. Relative paths are taken from the working\n"
    "folder; tabs and line breaks inside the texts are printed as spaces.\n"
    "\n"
    "Exit status: 0 when every file was accepted, 1 when any was not, 2 for a usage error.\n";

// A field must not break the line format: control characters become spaces.
QString fieldText(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return text;
}

QString line(const QStringList &fields)
{
    QStringList cleaned;
    cleaned.reserve(fields.size());
    for (const QString &field : fields)
        cleaned.append(fieldText(field));
    return cleaned.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

// Analyses one file; returns true when it was accepted.
bool describeFile(const QString &argument)
{
    const QString path = QDir::cleanPath(QFileInfo(argument).absoluteFilePath());
    InputFile file;
    if (!file.open(path)) {
        WriteText(stdout, line({path, QString::fromLocal8Bit(std::strerror(file.error()))}));
        return false;
    }
    FileSource source = file.source();
    StreamInfo summary;
    if (ScanStream(source, summary) != 1) {
        WriteText(stdout, line({path, QStringLiteral("not an MPEG audio stream")}));
        return false;
    }
    const TagTexts tags = ReadTagTexts(source);
    const ListedFile facts{path, file.size(), file.modifiedSeconds()};
    WriteText(stdout, line(ListColumnTexts(facts, tags, summary)));
    return true;
}

} // namespace

int RunInfoCommand(const QStringList &arguments)
{
    QStringList paths;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (!optionsEnded && (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
            WriteText(stdout, QString::fromLatin1(kHelp));
            return 0;
        }
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            WriteText(stderr, QStringLiteral("sonivex-cli info: unknown option \"%1\"\n\n").arg(argument)
                                  + QString::fromLatin1(kHelp));
            return 2;
        }
        paths.append(argument);
    }
    if (paths.isEmpty()) {
        WriteText(stderr, QString::fromLatin1(kHelp));
        return 2;
    }
    bool allAccepted = true;
    for (const QString &path : paths) {
        if (!describeFile(path))
            allAccepted = false;
    }
    std::fflush(stdout);
    return allAccepted ? 0 : 1;
}
