#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

// The threads of one process take turns here in the order they arrive, one at a time. The
// service's calls queue here before they take the folder's lock: the folder lock makes a
// waiter poll, which leaves the folder idle between two calls and serves the waiters in no
// order; here each call is woken as soon as the one before it ends, and none is overtaken.
class TurnQueue {
public:
    // A thread's turn, held until it is destroyed.
    class Turn {
    public:
        explicit Turn(TurnQueue& queue) : m_queue(&queue) {}
        ~Turn();
        Turn(Turn&& other) noexcept : m_queue(other.m_queue) { other.m_queue = nullptr; }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;

    private:
        TurnQueue* m_queue;
    };

    // The turn once every thread that came before has had its own; nothing when that takes
    // longer than limit (the thread then leaves the queue).
    std::optional<Turn> Wait(std::chrono::milliseconds limit);
    // How many threads wait for their turn now.
    std::size_t Waiting() const;

private:
    void End();

    mutable std::mutex m_mutex;
    std::condition_variable m_next;
    // The tickets of the thread whose turn it is (first) and of those waiting, in order.
    std::deque<std::uint64_t> m_queue;
    std::uint64_t m_tickets = 0;
};
