#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

// Jobs of several threads run in batches, in the order they arrive: a thread that finds no
// batch running takes every job waiting then (at most the limit) and runs them as one
// batch; the jobs that come meanwhile wait for the next batch, which one of their threads
// runs. Each thread returns once its own job has run.
template <typename Job>
class BatchQueue {
public:
    // Runs a batch and answers each job in it. What it throws goes to the thread that ran
    // it; the other jobs of the batch count as run.
    using Runner = std::function<void(const std::vector<Job*>& batch)>;

    explicit BatchQueue(std::size_t limit) : m_limit(limit) {}

    // Returns when job has run in a batch given to run (by this thread or another).
    void Run(Job& job, const Runner& run)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_waiting.push_back(&job);
        const std::uint64_t ticket = ++m_arrived;
        for (;;) {
            m_changed.wait(lock, [&] { return m_finished >= ticket || !m_running; });
            if (m_finished >= ticket)
                return;
            m_running = true;
            std::vector<Job*> batch;
            while (!m_waiting.empty() && batch.size() < m_limit) {
                batch.push_back(m_waiting.front());
                m_waiting.pop_front();
            }
            lock.unlock();
            try {
                run(batch);
            } catch (...) {
                Finish(lock, batch.size());
                throw;
            }
            Finish(lock, batch.size());
        }
    }

    // How many jobs wait for a batch now.
    std::size_t Waiting() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_waiting.size();
    }

private:
    // The batch has run (or failed): the next may start.
    void Finish(std::unique_lock<std::mutex>& lock, std::size_t jobs)
    {
        lock.lock();
        m_finished += jobs;
        m_running = false;
        m_changed.notify_all();
    }

    const std::size_t m_limit;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job*> m_waiting;
    // Jobs are taken in the order of their tickets: every ticket up to m_finished has run.
    std::uint64_t m_arrived = 0;
    std::uint64_t m_finished = 0;
    bool m_running = false;
};
