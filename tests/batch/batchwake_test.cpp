// The wake of a batch's requests: every store of a request flag releases the threads that wait
// for one, and makes the listeners' descriptors readable, with no timer anywhere.
#include "batch/batchstate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <thread>

namespace {

// Far beyond any wait a loaded machine needs; only a wake that never comes reaches it.
constexpr std::chrono::seconds Watchdog{60};

bool readable(int fd)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0;
}

TEST(BatchWake, EveryRequestFlagReleasesAWaiterOnAnotherThread)
{
    struct Case
    {
        const char *name;
        RequestFlag BatchState::*flag;
        int value; // the store that ends the wait
    } cases[] = {
        {"running ends", &BatchState::running, 0},
        {"skip", &BatchState::skipRequested, 1},
        {"pause released", &BatchState::pauseRequested, 0},
        {"stop", &BatchState::stopRequested, 1},
        {"stop question closed", &BatchState::stopQuestionOpen, 0},
        {"quit", &BatchState::quitRequested, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BatchState state;
        (state.*c.flag) = 1 - c.value;
        std::atomic<bool> waiting{false};
        std::future<void> waiter = std::async(std::launch::async, [&] {
            waiting = true;
            state.wake.waitUntil([&] { return (state.*c.flag).load() == c.value; });
        });
        while (!waiting.load())
            std::this_thread::yield();
        // Whether the waiter is asleep yet or not, the store releases it.
        (state.*c.flag) = c.value;
        ASSERT_EQ(waiter.wait_for(Watchdog), std::future_status::ready);
    }
}

TEST(BatchWake, ListenerBecomesReadableOnEveryStoreUntilDrained)
{
    BatchState state;
    BatchWake::Listener listener(state.wake);
    ASSERT_GE(listener.fd(), 0);
    EXPECT_FALSE(readable(listener.fd()));

    const std::uint64_t before = state.wake.generation();
    std::thread([&] { state.stopRequested = 1; }).join();
    EXPECT_TRUE(readable(listener.fd()));
    EXPECT_EQ(state.wake.generation(), before + 1);
    listener.drain();
    EXPECT_FALSE(readable(listener.fd()));

    // A store of the value the flag already has still wakes: the waiter looks for itself.
    state.stopRequested = 1;
    EXPECT_TRUE(readable(listener.fd()));
    listener.drain();

    // A poll() with no timeout is ended by a store from another thread.
    std::thread storer([&] { state.pauseRequested = 1; });
    pollfd entry{listener.fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&entry, 1, int(std::chrono::milliseconds(Watchdog).count())), 1);
    storer.join();
    EXPECT_EQ(state.pauseRequested.load(), 1);
}

TEST(BatchWake, AListenerGoneIsNoLongerWritten)
{
    BatchState state;
    int gone = -1;
    {
        BatchWake::Listener listener(state.wake);
        gone = listener.fd();
        ASSERT_GE(gone, 0);
    }
    // The next descriptor the process opens takes the freed number: a store must not reach it.
    const int other = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ASSERT_EQ(other, gone);
    state.skipRequested = 1;
    EXPECT_FALSE(readable(other));
    ::close(other);
}

} // namespace
