/*
 * Reads the two kinds of files in resources/texts, numbered texts and entry names, and writes the
 * C++ header for the names. contentLines turns a UTF-8 file into numbered lines, with empty and
 * comment lines removed. readTextSource and readTextNames check those lines in order and stop at
 * the first problem, returning a "file:line: reason" error along with what was read so far.
 * textIdsHeader turns two name lists into two namespaces of constants.
 */
#include "textsource.h"

#include <QFile>
#include <QHash>

namespace {

// A backslash at the end, or followed by anything other than n, r, t or a backslash, gives
// nullopt. For example, a, backslash, t, b becomes a, tab, b, while a, backslash, x fails.
std::optional<QString> unescape(const QString &raw)
{
    QString text;
    text.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != u'\\') {
            text.append(c);
            continue;
        }
        // Stepping past the backslash; reaching the end here means the text ends with a lone
        // backslash.
        if (++i == raw.size())
            return std::nullopt;
        switch (raw.at(i).unicode()) {
        case u'n': text.append(u'\n'); break;
        case u'r': text.append(u'\r'); break;
        case u't': text.append(u'\t'); break;
        case u'\\': text.append(u'\\'); break;
        default: return std::nullopt;
        }
    }
    return text;
}

struct ContentLine
{
    int number; // 1 for the file's first line
    QString text;
};

// The lines of a text file that are neither empty nor comments ("#"), without a carriage return
// at their end; nothing when the file cannot be read.
std::optional<QList<ContentLine>> contentLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QList<ContentLine> content;
    // Split on '\n' only; a trailing '\r' is chopped next, so CRLF files read the same. The empty
    // piece after a final newline is dropped as empty. Line numbers count every piece, comments
    // included, so errors point to the real line.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Only a '#' in the very first column makes a comment; " #x" is content.
        if (!line.isEmpty() && !line.startsWith(u'#'))
            content.append({int(n + 1), line});
    }
    return content;
}

} // namespace

TextSource readTextSource(const QString &path, int entryCount)
{
    TextSource source;
    // Every entry starts unset; only lines that name an entry fill it.
    source.entries.resize(entryCount);
    const std::optional<QList<ContentLine>> lines = contentLines(path);
    if (!lines) {
        source.error = path + ": cannot be read";
        return source;
    }
    for (const auto &[number, line] : *lines) {
        const QString where = path + ':' + QString::number(number) + ": ";
        const qsizetype tab = line.indexOf(u'\t');
        bool numberOk = false;
        // tab > 0 needs at least one character before the tab. A line with no tab (-1) or starting
        // with a tab fails the check below.
        const int index = tab > 0 ? line.left(tab).toInt(&numberOk) : -1;
        if (!numberOk || index < 0 || index >= entryCount) {
            source.error = where + "expected an entry number 0.." + QString::number(entryCount - 1)
                           + ", a tab and the text";
            return source;
        }
        // An entry set to an empty text still counts as given, so a second line for it is caught
        // too.
        if (source.entries.at(index)) {
            source.error = where + "entry " + QString::number(index) + " is given twice";
            return source;
        }
        // Everything after the first tab is the text, including any later tabs.
        const std::optional<QString> text = unescape(line.mid(tab + 1));
        if (!text) {
            source.error = where + "unknown escape (use \\n, \\r, \\t or \\\\)";
            return source;
        }
        source.entries[index] = *text;
    }
    return source;
}

namespace {

// ASCII only: "Title2" passes, while "title", "Über" and "Save_As" do not.
bool isCamelCaseName(const QString &name)
{
    if (name.isEmpty() || name.at(0) < u'A' || name.at(0) > u'Z')
        return false;
    for (const QChar c : name)
        if (!(c >= u'A' && c <= u'Z') && !(c >= u'a' && c <= u'z') && !(c >= u'0' && c <= u'9'))
            return false;
    return true;
}

} // namespace

TextNames readTextNames(const QString &path, int entryCount)
{
    TextNames result;
    const std::optional<QList<ContentLine>> lines = contentLines(path);
    if (!lines) {
        result.error = path + ": cannot be read";
        return result;
    }
    // The line where each entry and each name first appeared, so a duplicate's error can point
    // back to it.
    QHash<int, int> lineOfEntry;
    QHash<QString, int> lineOfName;
    for (const auto &[lineNumber, line] : *lines) {
        const QString where = path + ':' + QString::number(lineNumber) + ": ";
        const qsizetype tab = line.indexOf(u'\t');
        bool numberOk = false;
        const int entry = tab > 0 ? line.left(tab).toInt(&numberOk) : -1;
        // Unlike readTextSource, a bad number and a number out of range get separate messages.
        if (!numberOk) {
            result.error = where + "expected an entry number, a tab and a name";
            return result;
        }
        if (entry < 0 || entry >= entryCount) {
            result.error = where + "entry " + QString::number(entry) + " is outside 0.."
                           + QString::number(entryCount - 1);
            return result;
        }
        const QString name = line.mid(tab + 1);
        if (!isCamelCaseName(name)) {
            result.error = where + "\"" + name
                           + "\" is no CamelCase name (a capital letter, then letters and digits)";
            return result;
        }
        if (const auto first = lineOfEntry.constFind(entry); first != lineOfEntry.cend()) {
            result.error = where + "entry " + QString::number(entry) + " is named twice (first on line "
                           + QString::number(*first) + ")";
            return result;
        }
        // Names are compared exactly, so "Title" and "TITLE" count as two names.
        if (const auto first = lineOfName.constFind(name); first != lineOfName.cend()) {
            result.error = where + "the name " + name + " is given twice (first on line "
                           + QString::number(*first) + ")";
            return result;
        }
        lineOfEntry.insert(entry, lineNumber);
        lineOfName.insert(name, lineNumber);
        // Names keep the file's order, which the header follows.
        result.names.append({entry, name});
    }
    return result;
}

// A name Ok for entry 3 becomes "inline constexpr int Ok = 3;" inside namespace TextId. toLatin1
// loses nothing because readTextNames accepts only ASCII names. The error fields are not looked at
// here.
QByteArray textIdsHeader(const TextNames &texts, const TextNames &info)
{
    QByteArray header = "// Generated by sonivex_textpack from resources/texts/names.txt and infonames.txt. Do not "
                        "edit.\n#pragma once\n";
    const auto block = [&header](const char *space, const char *comment, const TextNames &names) {
        header += QByteArray("\n// ") + comment + "\nnamespace " + space + " {\n";
        for (const TextNames::Name &name : names.names)
            header += "inline constexpr int " + name.name.toLatin1() + " = " + QByteArray::number(name.entry)
                      + ";\n";
        header += QByteArray("} // namespace ") + space + '\n';
    };
    block("TextId", "Entries of the text table (TextTable::text).", texts);
    block("InfoId", "Entries of the information table (InfoTable::text).", info);
    return header;
}
