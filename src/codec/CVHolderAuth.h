#pragma once

#include <cstdint>
#include <ostream>

#include "bytes/ByteString.h"
#include "codec/TerminalRights.h"
#include "codec/TerminalType.h"

// Holder roles in the discretionary data byte.
constexpr std::uint8_t RoleCVCA = 0xC0;
constexpr std::uint8_t RoleDomesticDV = 0x80;
constexpr std::uint8_t RoleForeignDV = 0x40;
constexpr std::uint8_t RoleInspectionSystem = 0x00;

// The certificate holder authorization (value of 0x7F4C): the terminal type, the role and
// the rights. An inspection system's value is read as it always was (a second data object of
// another kind is passed over, clear bits keep the rights set before); an authentication or
// signature terminal's must hold exactly its discretionary data of the type's length, which
// encodes again to the same bytes. Errors are ExceptionTmpl<CCVCertErrorCodes>.
class CCVHolderAuth {
public:
    explicit CCVHolderAuth(std::ostream& trace);

    void SetTerminalType(TerminalType type) { m_type = type; }
    TerminalType GetTerminalType() const { return m_type; }
    void SetRole(std::uint8_t role) { m_role = role; }
    std::uint8_t GetRole() const { return m_role; }
    // All rights bits of the type (RightsMask); bits beyond it are not written.
    void SetRights(RightBits rights) { m_rights = rights; }
    RightBits GetRights() const { return m_rights; }
    // An inspection system's rights to read data groups 3 and 4: bits 0 and 1.
    void SetAccessDG3(bool access) { SetRight(FlagDG3, access); }
    void SetAccessDG4(bool access) { SetRight(FlagDG4, access); }
    bool GetAccessDG3() const { return (m_rights & FlagDG3) != 0; }
    bool GetAccessDG4() const { return (m_rights & FlagDG4) != 0; }

    ByteString Encode() const;
    void Decode(const ByteString& value);

private:
    static constexpr RightBits FlagDG3 = RightBit(0);
    static constexpr RightBits FlagDG4 = RightBit(1);

    void SetRight(RightBits flag, bool granted) { m_rights = granted ? (m_rights | flag) : (m_rights & ~flag); }
    void DecodeInspectionSystem(ByteString& buffer);
    void DecodeDiscretionaryData(ByteString& buffer);

    TerminalType m_type = TerminalType::InspectionSystem;
    std::uint8_t m_role = 0;
    RightBits m_rights = 0;
    std::ostream* m_trace;
};
