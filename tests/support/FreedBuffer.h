#pragma once

#include <cstddef>

// Watches one buffer made by new[] until it is freed, and looks at its bytes at that moment,
// the last at which they can be read without reading freed memory. The array forms of
// operator new and delete are replaced in this test program for that (as a pair, over
// malloc and free). One watch at a time.
class FreedBuffer {
public:
    FreedBuffer(const void* buffer, std::size_t size);
    ~FreedBuffer();
    FreedBuffer(const FreedBuffer&) = delete;
    FreedBuffer& operator=(const FreedBuffer&) = delete;

    bool Freed() const { return m_freed; }
    // Freed, and holding only zero bytes when it was.
    bool FreedWiped() const { return m_freed && m_zero; }

    // Called by the replaced operator delete[] before it frees buffer.
    static void Observe(const void* buffer);

private:
    const void* m_buffer;
    std::size_t m_size;
    bool m_freed = false;
    bool m_zero = false;
};
