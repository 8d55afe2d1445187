#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class MainWindow;

// What the running program does when it is started a second time: the paths of that start join
// the job list through the adding job, at once or, while a batch runs, once the batch is over;
// and the program's window comes to the front. A second start never starts a batch.
class SecondStart : public QObject
{
    Q_OBJECT
public:
    SecondStart(MainWindow &window, std::function<bool()> batchRunning, std::function<void()> raiseBatchWindow,
                QObject *parent = nullptr);

    void receive(const QStringList &paths);
    // The batch is over and the main window is back: the paths that waited are added.
    void batchEnded();

    const QStringList &waiting() const { return m_waiting; }

private:
    MainWindow &m_window;
    std::function<bool()> m_batchRunning;
    std::function<void()> m_raiseBatchWindow;
    QStringList m_waiting;
};
