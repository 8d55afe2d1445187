#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// Turns the requests to end that a desktop session sends a program (SIGTERM at log-out or from a
// task manager, SIGHUP when its terminal goes, SIGINT from Ctrl+C) into a Qt signal on the thread
// that created the watcher, so the program can end in its orderly way. Only one watcher may exist.
class TerminationWatcher : public QObject
{
    Q_OBJECT
public:
    explicit TerminationWatcher(QObject *parent = nullptr);
    ~TerminationWatcher() override;

    // False when the signals could not be taken over (they then keep their default action).
    bool active() const { return m_notifier != nullptr; }

signals:
    void terminationRequested();

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace platform
