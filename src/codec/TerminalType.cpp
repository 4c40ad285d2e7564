/*
 * Maps terminal types to their short names, identifiers and lengths through one table, read by
 * index in InfoOf and searched row by row in the other two lookups.
 */
#include "codec/TerminalType.h"

namespace {

const TerminalTypeInfo& Row(std::size_t index)
{
    // Rows stand in the order of the TerminalType values, because InfoOf uses the value as index.
    // Row checks no bounds, and RowCount has to grow with the table.
    static const TerminalTypeInfo rows[] = {
        {TerminalType::InspectionSystem, "IS", {0x04, 0x00, 0x7F, 0x00, 0x07, 0x03, 0x01, 0x02, 0x01}, 1},
        {TerminalType::AuthenticationTerminal, "AT", {0x04, 0x00, 0x7F, 0x00, 0x07, 0x03, 0x01, 0x02, 0x02}, 5},
        {TerminalType::SignatureTerminal, "ST", {0x04, 0x00, 0x7F, 0x00, 0x07, 0x03, 0x01, 0x02, 0x03}, 1},
    };
    return rows[index];
}

constexpr std::size_t RowCount = 3;

} // namespace

const TerminalTypeInfo& InfoOf(TerminalType type)
{
    return Row(static_cast<std::size_t>(type));
}

std::optional<TerminalType> TerminalTypeFromOid(const ByteString& oidBytes)
{
    for (std::size_t i = 0; i < RowCount; ++i) {
        if (Row(i).oidBytes == oidBytes)
            return Row(i).type;
    }
    return std::nullopt;
}

std::optional<TerminalType> TerminalTypeFromName(const std::string& shortName)
{
    for (std::size_t i = 0; i < RowCount; ++i) {
        if (shortName == Row(i).shortName)
            return Row(i).type;
    }
    return std::nullopt;
}
