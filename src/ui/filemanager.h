#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>

class QObject;

// Shows the file at `path` selected in the desktop's file manager, through the
// org.freedesktop.FileManager1 ShowItems call on `bus`. When no file manager answers (no bus,
// no such service, an error or no answer in time), `openFolder` is given the folder that holds
// the file instead. Returns at once: the answer arrives in the event loop of `context`'s thread,
// and is dropped when `context` is gone by then. An empty path does nothing.
void ShowInFileManager(const QString &path, const QDBusConnection &bus, QObject *context,
                       std::function<void(const QString &folder)> openFolder);

// The folder part of `path`, ending with "/"; "/" for a path without a folder part.
QString ContainingFolder(const QString &path);
