#pragma once

#include <QObject>

#include <functional>
#include <future>

// A question that a worker thread puts to the window's thread: `ask` runs there as a queued call
// on `receiver`, and the returned future is fulfilled once it has run. The queued call is the
// only owner of the promise, so when the call is dropped (the receiver goes before it runs) the
// future ends at once with a broken promise instead of waiting for ever.
std::future<void> PostQuestion(QObject *receiver, std::function<void()> ask);

// Waits for the answer to a posted question; false when the question was dropped unanswered.
bool WaitForAnswer(std::future<void> &answer);
