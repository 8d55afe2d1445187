/*
 * Routes a second start's paths to the main window at once, or, while batchRunning reports a
 * batch, keeps them in m_waiting until batchEnded adds them.
 */
#include "ui/secondstart.h"

#include "ui/mainwindow.h"

SecondStart::SecondStart(MainWindow &window, std::function<bool()> batchRunning,
                         std::function<void()> raiseBatchWindow, QObject *parent)
    : QObject(parent),
      m_window(window),
      m_batchRunning(std::move(batchRunning)),
      m_raiseBatchWindow(std::move(raiseBatchWindow))
{
}

void SecondStart::receive(const QStringList &paths)
{
    // An unset batchRunning counts as no batch running, and an unset raiseBatchWindow is skipped.
    if (m_batchRunning && m_batchRunning()) {
        m_waiting += paths;
        if (m_raiseBatchWindow)
            m_raiseBatchWindow();
        return;
    }
    m_window.bringToFront();
    m_window.addNamedPaths(paths);
}

void SecondStart::batchEnded()
{
    if (m_waiting.isEmpty())
        return;
    const QStringList paths = std::exchange(m_waiting, {});
    m_window.addNamedPaths(paths);
}
