#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "bytes/ByteString.h"

// The terminal types of the EAC PKI, each named by the object identifier in its holder
// authorization: the hierarchies of the ePassport (inspection systems) and of the eID card
// (authentication and signature terminals).
enum class TerminalType { InspectionSystem, AuthenticationTerminal, SignatureTerminal };

struct TerminalTypeInfo {
    TerminalType type;
    const char* shortName; // "IS", "AT", "ST": also the name of the terminal role
    ByteString oidBytes;   // the content of the object identifier
    std::size_t rightsLength; // bytes of the discretionary data, the role bits included
};

const TerminalTypeInfo& InfoOf(TerminalType type);
// The type of a short name ("IS", "AT", "ST"); nothing for another text.
std::optional<TerminalType> TerminalTypeFromName(const std::string& shortName);
// The type whose identifier the bytes are; nothing for another identifier.
std::optional<TerminalType> TerminalTypeFromOid(const ByteString& oidBytes);
