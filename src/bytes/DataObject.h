#pragma once

#include <cstdint>
#include <ostream>

#include "bytes/ByteString.h"

// The tag and length rules of every data object the codec reads and writes.

// The high byte when it is not zero, then the low byte.
ByteString EncodeTag(std::uint16_t tag);

// The shortest (DER) form: 0..127: one byte; 128..255: 0x81 n; 256..65535: 0x82 hi lo;
// larger lengths take the longer forms 0x83 and 0x84.
ByteString EncodeLength(std::uint32_t length);

// Tag, length and value as one data object.
ByteString EncodeDataObject(std::uint16_t tag, const ByteString& value);

// Removes the first data object from the front of buffer. Raises the certificate module's
// NotEnoughBytes when the buffer is too short, the header runs past its end, the length field has
// more than four bytes, or the length announces more bytes than remain. Its cost is that of
// the object read, not of the bytes after it (ByteString::DropFront).
void ReadDataObject(ByteString& buffer, std::uint16_t& tag, std::uint32_t& length, ByteString& value);
// The same; whole receives the data object as it stood, header and value.
void ReadDataObject(ByteString& buffer, std::uint16_t& tag, std::uint32_t& length, ByteString& value,
                    ByteString& whole);

// Raises the certificate module's BytesLeftOver with the count when bytes remain in buffer after
// the last data object read, writing "Error: <count> bytes left in buffer" to trace first.
void CheckNothingLeft(const ByteString& buffer, std::ostream& trace);
