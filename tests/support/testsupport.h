#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// Writes bytes to a file, creating parent folders; returns false on failure.
bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// Path of a helper program built from tests/helpers.
QString helperPath(const QString &name);

// Path of a program of the build (sonivex, sonivex-cli).
QString binaryPath(const QString &name);

// Runs a program found on PATH; returns its exit code, or -1 when it could not run.
int runProgram(const QString &program, const QStringList &arguments, QByteArray *output = nullptr,
               int timeoutMs = 120000);

} // namespace testsupport
