/*
 * Each delete[] in the program hands its buffer to Observe before free, and Observe records the
 * result in the FreedBuffer that the constructor published through one global pointer.
 */
#include "support/FreedBuffer.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<FreedBuffer*> s_watch{nullptr};

void* Allocate(std::size_t size) noexcept
{
    // malloc(0) may return null, which new[] would take for exhaustion and throw, so a request for
    // 0 bytes asks for 1.
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

FreedBuffer::FreedBuffer(const void* buffer, std::size_t size) : m_buffer(buffer), m_size(size)
{
    s_watch.store(this);
}

FreedBuffer::~FreedBuffer()
{
    // Later delete[] calls must not reach a destroyed watch.
    s_watch.store(nullptr);
}

void FreedBuffer::Observe(const void* buffer)
{
    FreedBuffer* const watch = s_watch.load();
    if (watch == nullptr || buffer == nullptr || buffer != watch->m_buffer)
        return;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    // A watched size of 0 counts as zeroed, since all_of is true for an empty range.
    watch->m_zero = std::all_of(bytes, bytes + watch->m_size, [](unsigned char byte) { return byte == 0; });
    watch->m_freed = true;
}

void* operator new[](std::size_t size)
{
    if (void* const buffer = Allocate(size))
        return buffer;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void operator delete[](void* buffer) noexcept
{
    FreedBuffer::Observe(buffer);
    std::free(buffer);
}

void operator delete[](void* buffer, std::size_t) noexcept
{
    FreedBuffer::Observe(buffer);
    std::free(buffer);
}

void operator delete[](void* buffer, const std::nothrow_t&) noexcept
{
    FreedBuffer::Observe(buffer);
    std::free(buffer);
}
