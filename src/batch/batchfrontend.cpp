/*
 * Runs `call` on the thread owning `context` and waits for it; directly when already there or
 * without context.
 */
#include "batch/batchfrontend.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

void CallOnThreadOf(QObject *context, const std::function<void()> &call)
{
    if (context == nullptr || context->thread() == QThread::currentThread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(context, call, Qt::BlockingQueuedConnection);
}
