/*
 * Encodes and parses tag-length-value data objects held in a ByteString. Both ReadDataObject
 * overloads let ReadHeader check the front of the buffer, copy the value out and only then drop
 * the object, so repeated calls walk a buffer from front to back and CheckNothingLeft can end the
 * walk. A header that fails a check throws before the buffer changes, though tag may already be
 * overwritten.
 */
#include "bytes/DataObject.h"

#include "errors/ExceptionTmpl.h"

namespace {

// The tag and length of the data object at the front of buffer, and the size of its header;
// the value follows the header. Raises the certificate module's NotEnoughBytes as ReadDataObject
// describes.
std::size_t ReadHeader(const ByteString& buffer, std::uint16_t& tag, std::uint32_t& length)
{
    const std::size_t n = buffer.size();
    if (n < 2)
        throw HALVERN_ERROR(CCVCertException, halvern::CCVCertErrorCodes::NotEnoughBytes);

    std::size_t position = 1;
    tag = buffer[0];
    // A first byte of 0x5F or 0x7F opens a two-byte tag: 7F 21 gives 0x7F21, and the length field
    // then starts at index 2.
    if (buffer[0] == 0x5F || buffer[0] == 0x7F) {
        tag = static_cast<std::uint16_t>(buffer[0] << 8 | buffer[1]);
        position = 2;
    }

    // A two-byte tag can use up a two-byte buffer, leaving no length byte to read.
    if (position >= n)
        throw HALVERN_ERROR(CCVCertException, halvern::CCVCertErrorCodes::NotEnoughBytes);
    const std::uint8_t first = buffer[position++];
    std::uint32_t value_length = first;
    if (first >= 0x80) {
        const std::size_t count = first - 0x80u;
        if (count > 4 || count > n - position)
            throw HALVERN_ERROR(CCVCertException, halvern::CCVCertErrorCodes::NotEnoughBytes);
        value_length = 0;
        // High byte first: for 82 01 00, value_length goes 0, 1, 256.
        for (std::size_t i = 0; i < count; ++i)
            value_length = value_length << 8 | buffer[position++];
    }

    // Comparing with the bytes that remain avoids a sum that could overflow; position never
    // exceeds n here, so the subtraction cannot wrap.
    if (value_length > n - position)
        throw HALVERN_ERROR(CCVCertException, halvern::CCVCertErrorCodes::NotEnoughBytes);
    length = value_length;
    return position;
}

} // namespace

ByteString EncodeTag(std::uint16_t tag)
{
    ByteString out;
    if (tag > 0xFF)
        out.Append(static_cast<std::uint8_t>(tag >> 8));
    out.Append(static_cast<std::uint8_t>(tag & 0xFF));
    return out;
}

ByteString EncodeLength(std::uint32_t length)
{
    if (length < 0x80)
        return {static_cast<std::uint8_t>(length)};
    // DER: the shortest form, so 128 to 255 take one length byte after 0x81.
    if (length <= 0xFF)
        return {0x81, static_cast<std::uint8_t>(length)};
    // For 300 (0x012C) count is 2, and the result is 82 01 2C.
    int count = length <= 0xFFFF ? 2 : length <= 0xFFFFFF ? 3 : 4;
    ByteString out{static_cast<std::uint8_t>(0x80 + count)};
    for (int shift = 8 * (count - 1); shift >= 0; shift -= 8)
        out.Append(static_cast<std::uint8_t>(length >> shift));
    return out;
}

ByteString EncodeDataObject(std::uint16_t tag, const ByteString& value)
{
    return EncodeTag(tag) + EncodeLength(static_cast<std::uint32_t>(value.size())) + value;
}

void ReadDataObject(ByteString& buffer, std::uint16_t& tag, std::uint32_t& length, ByteString& value)
{
    const std::size_t header = ReadHeader(buffer, tag, length);
    // value must be a different object from buffer, or this assignment would replace the bytes
    // DropFront works on.
    value = buffer.Sub(header, length);
    buffer.DropFront(header + length);
}

void ReadDataObject(ByteString& buffer, std::uint16_t& tag, std::uint32_t& length, ByteString& value,
                    ByteString& whole)
{
    const std::size_t header = ReadHeader(buffer, tag, length);
    value = buffer.Sub(header, length);
    whole = buffer.Sub(0, header + length);
    buffer.DropFront(header + length);
}

void CheckNothingLeft(const ByteString& buffer, std::ostream& trace)
{
    if (!buffer.empty()) {
        trace << "Error: " << buffer.size() << " bytes left in buffer" << std::endl;
        throw HALVERN_ERROR(CCVCertException, halvern::CCVCertErrorCodes::BytesLeftOver).AddParameter(buffer.size());
    }
}
