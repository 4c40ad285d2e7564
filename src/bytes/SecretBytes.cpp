/*
 * Keeps a heap buffer that passes through WipeBytes before release, with Clear as the shared path
 * for destruction and move assignment.
 */
#include "bytes/SecretBytes.h"

#include <cstring>
#include <utility>

SecretBytes::SecretBytes(std::size_t size) : m_bytes(std::make_unique<std::uint8_t[]>(size)), m_size(size) {}

SecretBytes::SecretBytes(const std::uint8_t* data, std::size_t size) : SecretBytes(size)
{
    if (size != 0)
        std::memcpy(m_bytes.get(), data, size);
}

SecretBytes::~SecretBytes()
{
    Clear();
}

// Zeroing the size leaves other empty, matching its null pointer.
SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : m_bytes(std::move(other.m_bytes)), m_size(std::exchange(other.m_size, 0))
{
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    if (this != &other) {
        // Wipe first: assigning the unique_ptr alone would free the old buffer with its contents
        // intact.
        Clear();
        m_bytes = std::move(other.m_bytes);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void SecretBytes::Clear()
{
    WipeBytes(m_bytes.get(), m_size);
    m_bytes.reset();
    m_size = 0;
}

void WipeBytes(void* data, std::size_t size)
{
    if (data != nullptr)
        explicit_bzero(data, size);
}
