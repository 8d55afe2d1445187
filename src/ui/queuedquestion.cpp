#include "ui/queuedquestion.h"

#include <memory>

std::future<void> PostQuestion(QObject *receiver, std::function<void()> ask)
{
    auto answered = std::make_shared<std::promise<void>>();
    std::future<void> answer = answered->get_future();
    // Moved into the call: no reference stays here that would keep the promise alive.
    QMetaObject::invokeMethod(
        receiver,
        [ask = std::move(ask), answered = std::move(answered)] {
            ask();
            answered->set_value();
        },
        Qt::QueuedConnection);
    return answer;
}

bool WaitForAnswer(std::future<void> &answer)
{
    try {
        answer.get();
        return true;
    } catch (const std::future_error &) {
        return false;
    }
}
