#pragma once

#include "batch/batchsummary.h"

#include <QDBusConnection>
#include <QString>

class ResultList;

// A desktop notification (the freedesktop Notifications service on the session bus) that tells a
// user who looks elsewhere that the batch is over.
struct BatchNotice
{
    QString summary; // the program's name
    QString body;    // files processed, skipped, failed, and the size before and after
};

// The notice for a finished batch, from the same lines the results window shows.
BatchNotice MakeBatchNotice(const QString &programName, const QList<SummaryRow> &rows, int totalFiles,
                            const TextTable &texts);

class DesktopNotifier
{
public:
    explicit DesktopNotifier(const QDBusConnection &bus) : m_bus(bus) {}

    // Sends the notice without waiting for the service; false when no bus is there to send on.
    bool notify(const BatchNotice &notice);

private:
    QDBusConnection m_bus;
};
