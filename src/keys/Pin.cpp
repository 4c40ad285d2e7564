/*
 * Copies a PIN into its own buffer, then wipes the source string before clear() drops its size.
 */
#include "keys/Pin.h"

Pin::Pin(std::string& text) : m_bytes(reinterpret_cast<const unsigned char*>(text.data()), text.size())
{
    WipeText(text);
}

void WipeText(std::string& text)
{
    WipeBytes(text.data(), text.size());
    text.clear();
}
