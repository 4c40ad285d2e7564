/*
 * Converts a holder authorization between its fields and two data objects, the type's identifier
 * and a 0x53 object holding role and rights. The role occupies the top two bits of the first 0x53
 * byte and the rights are spread over the type's length, highest byte first. Decode settles the
 * type from the identifier, and the type then picks the lenient or the strict reader for the
 * second object.
 */
#include "codec/CVHolderAuth.h"

#include "bytes/DataObject.h"
#include "errors/ExceptionTmpl.h"

using halvern::CCVCertException;

namespace {

constexpr std::uint16_t TagObjectIdentifier = 0x06;
constexpr std::uint16_t TagDiscretionaryData = 0x53;
constexpr std::uint8_t RoleMask = 0xC0;

} // namespace

CCVHolderAuth::CCVHolderAuth(std::ostream& trace) : m_trace(&trace) {}

ByteString CCVHolderAuth::Encode() const
{
    const TerminalTypeInfo& info = InfoOf(m_type);
    const std::size_t length = info.rightsLength;
    const RightBits rights = m_rights & RightsMask(m_type);
    ByteString data;
    // Writes the highest byte first: with a length of 3 the shifts are 16, 8 and 0.
    for (std::size_t i = 0; i < length; ++i)
        data.Append(static_cast<std::uint8_t>(rights >> (8 * (length - 1 - i))));
    // The role is merged into the first byte: role 0x80 and a rights byte of 0x03 give 0x83. This
    // needs a rightsLength of at least 1.
    data[0] |= m_role & RoleMask;
    return EncodeDataObject(TagObjectIdentifier, info.oidBytes) + EncodeDataObject(TagDiscretionaryData, data);
}

void CCVHolderAuth::Decode(const ByteString& value)
{
    ByteString buffer = value;
    std::uint16_t tag = 0;
    std::uint32_t length = 0;
    ByteString content;

    ReadDataObject(buffer, tag, length, content);
    if (tag != TagObjectIdentifier) {
        *m_trace << "0x06 OID tag not found" << std::endl;
        throw HALVERN_ERROR(CCVCertException, halvern::CCVCertErrorCodes::TagNotFound).AddParameter("0x06");
    }
    *m_trace << "0x06 OID tag found" << std::endl;
    const std::optional<TerminalType> type = TerminalTypeFromOid(content);
    if (!type) {
        *m_trace << "Certificate holder authorization OID invalid" << std::endl;
        throw HALVERN_ERROR(CCVCertException, halvern::CCVCertErrorCodes::InvalidOid)
            .AddParameter("certificate holder authorization");
    }
    *m_trace << "Certificate holder authorization OID valid" << std::endl;
    // Must be set before the second object is read, since DecodeDiscretionaryData takes the
    // expected length and the rights mask from m_type. If that call throws, the new type stays
    // beside the earlier role and rights.
    m_type = *type;
    if (m_type == TerminalType::InspectionSystem)
        DecodeInspectionSystem(buffer);
    else
        DecodeDiscretionaryData(buffer);
}

void CCVHolderAuth::DecodeInspectionSystem(ByteString& buffer)
{
    std::uint16_t tag = 0;
    std::uint32_t length = 0;
    ByteString content;
    ReadDataObject(buffer, tag, length, content);
    // Another data object in second place is passed over; what follows it is ignored.
    if (tag != TagDiscretionaryData || length != 1)
        return;
    *m_trace << "0x53 Discretionary data tag found" << std::endl;
    const std::uint8_t flags = content[0];
    // The role is replaced while the rights accumulate: with right 0x01 already set, flags of 0x82
    // give role 0x80 and rights 0x03.
    m_role = flags & RoleMask;
    // A right whose bit is clear keeps its value.
    m_rights |= flags & RightsMask(TerminalType::InspectionSystem);
}

void CCVHolderAuth::DecodeDiscretionaryData(ByteString& buffer)
{
    std::uint16_t tag = 0;
    std::uint32_t length = 0;
    ByteString content;
    ReadDataObject(buffer, tag, length, content);
    if (tag != TagDiscretionaryData || length != InfoOf(m_type).rightsLength) {
        *m_trace << "0x53 Discretionary data tag not found" << std::endl;
        throw HALVERN_ERROR(CCVCertException, halvern::CCVCertErrorCodes::TagNotFound).AddParameter("0x53");
    }
    *m_trace << "0x53 Discretionary data tag found" << std::endl;
    // Runs before the assignments below, so role and rights change only once the whole value is
    // accepted.
    CheckNothingLeft(buffer, *m_trace);
    RightBits data = 0;
    // Reverses the loop in Encode: bytes 01 02 03 become 0x010203.
    for (const std::uint8_t byte : content)
        data = (data << 8) | byte;
    m_role = content[0] & RoleMask;
    m_rights = data & RightsMask(m_type);
}
