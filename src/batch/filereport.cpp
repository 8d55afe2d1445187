/*
 * Builds the text of one file's report: FileReportText stacks each heading from the text table
 * over an indented value line, tagLine turns a column label into one tag line, and all lines join
 * with CR LF.
 */
#include "batch/filereport.h"

#include <QRegularExpression>

namespace {

const QString LineBreak = QStringLiteral("\r\n");

QString tagLine(const TextTable &texts, int label, const QString &value)
{
    // The menu label without its access key: "&Title" reads "Title", and the bracketed key of
    // languages that write it apart ("제목(&T)") goes whole.
    QString name = texts.text(label);
    // Takes the whitespace before a bracketed key with it, so "제목 (&T)" becomes "제목"; a lone "&"
    // is left for the next line.
    static const QRegularExpression bracketedKey(QStringLiteral("\\s*\\(&[^)]\\)"));
    name.remove(bracketedKey);
    name.remove(QLatin1Char('&'));
    return QLatin1Char(' ') + name + QStringLiteral(": \"") + value + QLatin1Char('"');
}

} // namespace

QString FileReportText(const FileResult &result, const std::optional<FileEntry> &entry, const TextTable &texts)
{
    // Without an entry this default FileEntry stands in, so the source path and the three tags
    // print as empty values.
    const FileEntry none;
    const FileEntry &source = entry ? *entry : none;
    QStringList lines;
    lines << texts.text(TextId::ReportSourceFile) << QLatin1Char(' ') + source.path << QString();
    lines << texts.text(TextId::ReportNewFile) << QLatin1Char(' ') + result.outputPath << QString();
    lines << texts.text(TextId::ReportTags) << tagLine(texts, TextId::TitleColumn, source.title) << tagLine(texts, TextId::ArtistColumn, source.artist)
          << tagLine(texts, TextId::AlbumColumn, source.album);
    lines << QString() << texts.text(TextId::ReportResult) << QLatin1Char(' ') + texts.text(FileStatusTextEntry(result.status));
    if (!result.errorText.isEmpty())
        lines << QStringLiteral(" (") + result.errorText + QLatin1Char(')');
    if (result.repaired)
        lines << QStringLiteral(" (") + texts.text(TextId::RepairedFirstNote) + QLatin1Char(')');
    return lines.join(LineBreak);
}
