#pragma once

#include <cstdint>
#include <ostream>

#include "bytes/ByteString.h"

// Holder roles in the discretionary data byte.
constexpr std::uint8_t RoleCVCA = 0xC0;
constexpr std::uint8_t RoleDomesticDV = 0x80;
constexpr std::uint8_t RoleForeignDV = 0x40;
constexpr std::uint8_t RoleInspectionSystem = 0x00;

// The certificate holder authorization (value of 0x7F4C): the inspection-system terminal
// type, the role and the read rights to data groups 3 and 4.
// Errors are ExceptionTmpl<CCVCertErrorCodes>.
class CCVHolderAuth {
public:
    explicit CCVHolderAuth(std::ostream& trace);

    void SetRole(std::uint8_t role) { m_role = role; }
    std::uint8_t GetRole() const { return m_role; }
    void SetAccessDG3(bool access) { m_accessDG3 = access; }
    void SetAccessDG4(bool access) { m_accessDG4 = access; }
    bool GetAccessDG3() const { return m_accessDG3; }
    bool GetAccessDG4() const { return m_accessDG4; }

    ByteString Encode() const;
    void Decode(const ByteString& value);

private:
    std::uint8_t m_role = 0;
    bool m_accessDG3 = false;
    bool m_accessDG4 = false;
    std::ostream* m_trace;
};
