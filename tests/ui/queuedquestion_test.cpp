// A worker's question to the window's thread: answered there, or dropped with its receiver, and
// then the worker's wait ends instead of blocking for ever.
#include "ui/queuedquestion.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(QueuedQuestion, IsAskedOnTheReceiversThreadWhileTheWorkerWaits)
{
    QObject receiver;
    std::atomic<bool> askedOnMain{false};
    std::atomic<bool> answered{false};
    std::thread worker([&] {
        std::future<void> answer = PostQuestion(&receiver, [&] { askedOnMain = QThread::currentThread() == receiver.thread(); });
        answered = WaitForAnswer(answer);
    });
    while (!answered.load())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    worker.join();
    EXPECT_TRUE(askedOnMain.load());
}

TEST(QueuedQuestion, ADroppedQuestionEndsTheWaitUnanswered)
{
    bool asked = false;
    auto *receiver = new QObject;
    std::future<void> answer = PostQuestion(receiver, [&asked] { asked = true; });
    // The receiver goes before the queued call has run: the call is dropped with its promise.
    delete receiver;
    EXPECT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::ready)
        << "a dropped question must not leave its asker waiting";
    EXPECT_FALSE(WaitForAnswer(answer));
    QCoreApplication::processEvents();
    EXPECT_FALSE(asked);
}
