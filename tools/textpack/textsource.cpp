#include "textsource.h"

#include <QFile>

namespace {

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

} // namespace

TextSource readTextSource(const QString &path, int entryCount)
{
    TextSource source;
    source.entries.resize(entryCount);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        source.error = path + ": cannot be read";
        return source;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QString where = path + ':' + QString::number(n + 1) + ": ";
        const qsizetype tab = line.indexOf(u'\t');
        bool numberOk = false;
        const int index = tab > 0 ? line.left(tab).toInt(&numberOk) : -1;
        if (!numberOk || index < 0 || index >= entryCount) {
            source.error = where + "expected an entry number 0.." + QString::number(entryCount - 1)
                           + ", a tab and the text";
            return source;
        }
        if (source.entries.at(index)) {
            source.error = where + "entry " + QString::number(index) + " is given twice";
            return source;
        }
        const std::optional<QString> text = unescape(line.mid(tab + 1));
        if (!text) {
            source.error = where + "unknown escape (use \\n, \\r, \\t or \\\\)";
            return source;
        }
        source.entries[index] = *text;
    }
    return source;
}
