#include "codec/CVHolderAuth.h"

#include "bytes/DataObject.h"
#include "errors/ExceptionTmpl.h"

using halvern::CCVCertException;

namespace {

constexpr std::uint16_t TagObjectIdentifier = 0x06;
constexpr std::uint16_t TagDiscretionaryData = 0x53;
constexpr std::uint8_t RoleMask = 0xC0;
constexpr std::uint8_t FlagDG3 = 0x01;
constexpr std::uint8_t FlagDG4 = 0x02;

// 0.4.0.127.0.7.3.1.2.1: the inspection-system terminal type.
const ByteString& TerminalTypeOid()
{
    static const ByteString oid{0x04, 0x00, 0x7F, 0x00, 0x07, 0x03, 0x01, 0x02, 0x01};
    return oid;
}

} // namespace

CCVHolderAuth::CCVHolderAuth(std::ostream& trace) : m_trace(&trace) {}

ByteString CCVHolderAuth::Encode() const
{
    std::uint8_t flags = m_role;
    if (m_accessDG3)
        flags |= FlagDG3;
    if (m_accessDG4)
        flags |= FlagDG4;
    return EncodeDataObject(TagObjectIdentifier, TerminalTypeOid()) + EncodeDataObject(TagDiscretionaryData, {flags});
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
        throw HALVERN_ERROR(CCVCertException, 9).AddParameter("0x06");
    }
    *m_trace << "0x06 OID tag found" << std::endl;
    if (content != TerminalTypeOid()) {
        *m_trace << "Certificate holder authorization OID invalid" << std::endl;
        throw HALVERN_ERROR(CCVCertException, 12).AddParameter("certificate holder authorization");
    }
    *m_trace << "Certificate holder authorization OID valid" << std::endl;

    ReadDataObject(buffer, tag, length, content);
    // Another data object in second place is passed over; what follows it is ignored.
    if (tag != TagDiscretionaryData || length != 1)
        return;
    *m_trace << "0x53 Discretionary data tag found" << std::endl;
    const std::uint8_t flags = content[0];
    m_role = flags & RoleMask;
    // A right whose bit is clear keeps its value.
    if (flags & FlagDG3)
        m_accessDG3 = true;
    if (flags & FlagDG4)
        m_accessDG4 = true;
}
