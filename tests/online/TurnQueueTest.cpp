/*
 * Checks that a queue hands out turns in order of arrival and that a waiter whose time runs out
 * does not block those behind it. A turn lasts as long as its object, so the tests hold the first
 * one while they line up threads.
 */
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "online/TurnQueue.h"

namespace {

// Long enough that a waiter using it does not time out during a test.
constexpr std::chrono::milliseconds Long(std::chrono::hours(1));

// Until n threads wait in the queue: each arrives only once the one before it waits.
void UntilWaiting(const TurnQueue& queue, std::size_t n)
{
    while (queue.Waiting() != n)
        std::this_thread::yield();
}

} // namespace

TEST(TurnQueue, ThreadsHaveTheirTurnsInTheOrderTheyArrived)
{
    TurnQueue queue;
    std::optional<TurnQueue::Turn> first = queue.Wait(Long);
    ASSERT_TRUE(first);
    std::mutex guard;
    std::vector<int> order;
    std::vector<std::thread> threads;
    for (int index = 1; index <= 8; ++index) {
        threads.emplace_back([&, index] {
            const std::optional<TurnQueue::Turn> turn = queue.Wait(Long);
            const std::lock_guard<std::mutex> hold(guard);
            // A negative number would show a thread that timed out.
            order.push_back(turn ? index : -index);
        });
        // Without this wait the threads could enter the queue in any order.
        UntilWaiting(queue, static_cast<std::size_t>(index));
    }
    // Destroying the turn ends it and starts the chain.
    first.reset();
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(queue.Waiting(), 0u);
}

TEST(TurnQueue, AWaiterThatGivesUpLeavesTheQueueToThoseBehindIt)
{
    TurnQueue queue;
    std::optional<TurnQueue::Turn> first = queue.Wait(std::chrono::milliseconds(0));
    ASSERT_TRUE(first) << "a free queue gives the turn at once, without waiting";
    // The turn is still held, so a zero wait fails at once.
    EXPECT_FALSE(queue.Wait(std::chrono::milliseconds(0)));

    std::optional<bool> impatient;
    std::thread giving_up([&] { impatient = queue.Wait(std::chrono::milliseconds(20)).has_value(); });
    UntilWaiting(queue, 1);
    bool patient = false;
    std::thread waiting([&] { patient = queue.Wait(Long).has_value(); });
    UntilWaiting(queue, 2);
    // The first turn is held until the impatient waiter has given up.
    giving_up.join();
    EXPECT_EQ(impatient, false);
    EXPECT_EQ(queue.Waiting(), 1u);
    first.reset();
    waiting.join();
    EXPECT_TRUE(patient);
    EXPECT_TRUE(queue.Wait(std::chrono::milliseconds(0))) << "every turn has ended";
}
