/*
 * Gathers the paths a command works on: positional arguments first, then the names of a
 * --files-from list. The list is read from a file or from standard input and split at line feeds
 * or NUL bytes. List names that do not survive decoding are kept as bytes, together with their
 * place among the others.
 */
#include "cli/pathlist.h"

#include <QFile>

#include <cstdio>

QList<QCommandLineOption> PathListOptions()
{
    return {QCommandLineOption(QStringLiteral("files-from"), QString(), QStringLiteral("FILE")),
            QCommandLineOption(QStringLiteral("null"))};
}

QList<QByteArray> SplitPathList(const QByteArray &bytes, bool nul)
{
    QList<QByteArray> names = bytes.split(nul ? '\0' : '\n');
    // Empty names are removed, so "a\n\nb\n" gives a and b.
    names.removeAll(QByteArray());
    return names;
}

std::optional<PathListError> CollectPaths(const QCommandLineParser &parser, PathList &list)
{
    for (const QString &path : parser.positionalArguments()) {
        // Empty arguments are skipped without a message.
        if (!path.isEmpty())
            list.paths << path;
    }
    const QString option = QStringLiteral("files-from");
    if (!parser.isSet(option)) {
        if (parser.isSet(QStringLiteral("null")))
            return PathListError{QStringLiteral("--null goes with --files-from"), true};
        return std::nullopt;
    }
    const QString name = parser.value(option);
    if (name.isEmpty())
        return PathListError{QStringLiteral("--files-from needs a file (\"-\" for standard input)"), true};
    QFile file;
    const bool opened = name == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                    : (file.setFileName(name), file.open(QIODevice::ReadOnly));
    if (!opened)
        return PathListError{QStringLiteral("--files-from %1: %2").arg(name, file.errorString()), false};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return PathListError{QStringLiteral("--files-from %1: %2").arg(name, file.errorString()), false};
    list.fromFile = true;
    for (const QByteArray &native : SplitPathList(bytes, parser.isSet(QStringLiteral("null")))) {
        const QString path = QFile::decodeName(native);
        // A name whose bytes change on decode and re-encode cannot be opened by name. Its place is
        // the count of paths before it, for example 2 after a and b.
        if (QFile::encodeName(path) == native) {
            list.paths << path;
        } else {
            list.unreadable << native;
            list.unreadableAt << int(list.paths.size());
        }
    }
    return std::nullopt;
}
