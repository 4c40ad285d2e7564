/*
 * Keeps a PIN in its own buffer and zeroes characters before letting go of them.
 */
#include "keys/Pin.h"

#include <cryptopp/misc.h>

Pin::Pin(std::string& text) : m_bytes(text.begin(), text.end())
{
    WipeText(text);
}

Pin::~Pin()
{
    Wipe();
}

Pin& Pin::operator=(Pin&& other) noexcept
{
    // The vector's move assignment would release the old buffer without clearing it.
    Wipe();
    m_bytes = std::move(other.m_bytes);
    return *this;
}

void Pin::Wipe()
{
    CryptoPP::SecureWipeBuffer(m_bytes.data(), m_bytes.size());
    m_bytes.clear();
}

void WipeText(std::string& text)
{
    CryptoPP::SecureWipeBuffer(reinterpret_cast<unsigned char*>(text.data()), text.size());
    text.clear();
}
