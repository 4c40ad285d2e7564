/*
 * Serves threads in arrival order with tickets: Wait appends one and sleeps until it stands first,
 * and destroying the returned Turn removes it through End.
 */
#include "online/TurnQueue.h"

#include <algorithm>

TurnQueue::Turn::~Turn()
{
    if (m_queue != nullptr)
        m_queue->End();
}

std::optional<TurnQueue::Turn> TurnQueue::Wait(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> hold(m_mutex);
    const std::uint64_t ticket = m_tickets++;
    m_queue.push_back(ticket);
    if (m_next.wait_for(hold, limit, [&] { return m_queue.front() == ticket; }))
        return Turn(*this);
    // Not first, so leaving changes no thread's turn.
    m_queue.erase(std::find(m_queue.begin(), m_queue.end(), ticket));
    return std::nullopt;
}

std::size_t TurnQueue::Waiting() const
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    return m_queue.empty() ? 0 : m_queue.size() - 1;
}

void TurnQueue::End()
{
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_queue.pop_front();
    }
    // Wakes every waiter, because the condition variable cannot pick the one whose ticket is now
    // first; the others check and sleep on.
    m_next.notify_all();
}
