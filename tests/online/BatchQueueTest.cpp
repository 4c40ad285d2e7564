#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "online/BatchQueue.h"

namespace {

struct Job {
    int number = 0;
    int runs = 0;
};

// Holds the first batch until released, and keeps every batch's job numbers.
class BatchRecord {
public:
    void Run(const std::vector<Job*>& batch)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_held = true;
        m_released.notify_all();
        m_released.wait(lock, [&] { return m_release || !m_batches.empty(); });
        std::vector<int> numbers;
        for (Job* job : batch) {
            ++job->runs;
            numbers.push_back(job->number);
        }
        m_batches.push_back(numbers);
    }
    // Until the first batch runs (and is held).
    void UntilHeld()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_released.wait(lock, [&] { return m_held; });
    }
    void Release()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_release = true;
        m_released.notify_all();
    }
    std::vector<std::vector<int>> Batches()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_batches;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_held = false;
    bool m_release = false;
    std::vector<std::vector<int>> m_batches;
};

void UntilWaiting(const BatchQueue<Job>& queue, std::size_t n)
{
    while (queue.Waiting() != n)
        std::this_thread::yield();
}

} // namespace

// The jobs that come while a batch runs wait for the next, which takes them in the order
// they came, at most the limit at a time; each job runs once and its thread returns after.
TEST(BatchQueue, JobsThatComeWhileABatchRunsRunTogetherInTheirOrder)
{
    BatchQueue<Job> queue(3);
    BatchRecord record;
    std::vector<Job> jobs(8);
    std::vector<std::thread> threads;
    const auto run = [&](Job& job) {
        queue.Run(job, [&](const std::vector<Job*>& batch) { record.Run(batch); });
        EXPECT_EQ(job.runs, 1) << "job " << job.number << " returned before it ran";
    };
    jobs[0].number = 0;
    threads.emplace_back(run, std::ref(jobs[0]));
    record.UntilHeld();
    for (int number = 1; number < 8; ++number) {
        jobs[number].number = number;
        threads.emplace_back(run, std::ref(jobs[number]));
        UntilWaiting(queue, static_cast<std::size_t>(number));
    }
    record.Release();
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(record.Batches(), (std::vector<std::vector<int>>{{0}, {1, 2, 3}, {4, 5, 6}, {7}}));
    EXPECT_TRUE(std::all_of(jobs.begin(), jobs.end(), [](const Job& job) { return job.runs == 1; }));
}
