#include "config/RegistryConfig.h"

#include <cstdint>

namespace {

using Root = RegistryEmulation::Root;

Root RootOf(bool machine)
{
    return machine ? Root::LocalMachine : Root::CurrentUser;
}

// Shifting fixes the byte order whatever the host's own: 258 becomes 02 01 00 00, and -1 becomes
// four FF bytes.
ByteString DwordData(int value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    return ByteString{static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                      static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

// A REG_DWORD holds exactly four bytes, the lowest first.
bool TakeDword(const ByteString& data, int& value)
{
    if (data.size() != 4)
        return false;
    // Each byte is widened to unsigned first, since a byte of 0x80 or more shifted by 24 would not
    // fit a signed int. 02 01 00 00 gives 2 + 256 = 258.
    value = static_cast<int>(static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                             static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24);
    return true;
}

// "ab" is stored as three bytes and an empty text as one, the zero byte that TakeText drops again.
ByteString TextData(const std::string& text)
{
    return ByteString(text).Append(std::uint8_t{0});
}

// A REG_SZ is the text and its closing zero byte.
bool TakeText(const ByteString& data, std::string& text)
{
    // The test for empty data keeps size() - 1 from wrapping around; such a value reads as an
    // empty text.
    text = data.empty() ? std::string() : data.Sub(0, data.size() - 1).ToText();
    return true;
}

// Byte strings need no conversion; this gives them the same call form as TakeDword and TakeText,
// so that ReadList can use it.
bool TakeBytes(const ByteString& data, ByteString& bytes)
{
    bytes = data;
    return true;
}

} // namespace

CRegistryConfig::CRegistryConfig(const std::string& name) : CRegistryConfig(name, RegistryEmulation::DefaultRoots()) {}

CRegistryConfig::CRegistryConfig(const std::string& name, RegistryEmulation::Roots roots)
    : CConfigStore(name), m_registry(std::move(roots))
{
}

bool CRegistryConfig::ReadValue(const std::string& section, const std::string& key, bool machine,
                                std::uint32_t type, ByteString& data) const
{
    RegistryEmulation::Key sectionKey;
    std::uint32_t found = 0;
    return m_registry.OpenKey(RootOf(machine), "Software\\" + Name() + "\\" + section, sectionKey) &&
           RegistryEmulation::QueryValue(sectionKey, key, found, data) && found == type;
}

bool CRegistryConfig::CreateSectionKey(const std::string& section, bool machine, RegistryEmulation::Key& out) const
{
    RegistryEmulation::Key software;
    RegistryEmulation::Key store;
    if (!m_registry.CreateKey(RootOf(machine), "Software", software) ||
        !RegistryEmulation::CreateKey(software, Name(), store))
        return false;
    RegistryEmulation::CloseKey(software);
    return RegistryEmulation::CreateKey(store, section, out);
}

bool CRegistryConfig::WriteValue(const std::string& section, const std::string& key, bool machine,
                                 std::uint32_t type, const ByteString& data) const
{
    RegistryEmulation::Key sectionKey;
    return CreateSectionKey(section, machine, sectionKey) && RegistryEmulation::SetValue(sectionKey, key, type, data);
}

template <typename List, typename Take>
bool CRegistryConfig::ReadList(const std::string& section, const std::string& key, bool machine,
                               std::uint32_t type, List& out, Take take) const
{
    RegistryEmulation::Key listKey;
    RegistryEmulation::KeyInfo info;
    if (!m_registry.OpenKey(RootOf(machine), "Software\\" + Name() + "\\" + section + "\\" + key, listKey) ||
        !RegistryEmulation::QueryInfoKey(listKey, info))
        return false;
    bool taken = false;
    for (std::uint32_t index = 0; index < info.Values; ++index) {
        std::string name;
        std::uint32_t found = 0;
        ByteString data;
        typename List::value_type element;
        if (!RegistryEmulation::EnumValue(listKey, index, name, found, data) || found != type || !take(data, element))
            continue;
        if (!taken)
            out.clear();
        taken = true;
        out.push_back(std::move(element));
    }
    return taken;
}

template <typename List, typename Form>
bool CRegistryConfig::WriteList(const std::string& section, const std::string& key, bool machine,
                                std::uint32_t type, const List& value, Form form) const
{
    RegistryEmulation::Key sectionKey;
    RegistryEmulation::Key listKey;
    if (!CreateSectionKey(section, machine, sectionKey))
        return false;
    RegistryEmulation::DeleteKey(sectionKey, key);
    if (!RegistryEmulation::CreateKey(sectionKey, key, listKey))
        return false;
    RegistryEmulation::CloseKey(sectionKey);
    bool written = true;
    for (std::size_t index = 0; index < value.size(); ++index)
        written = RegistryEmulation::SetValue(listKey, std::to_string(static_cast<long>(index)), type, form(value[index])) &&
                  written;
    return written;
}

bool CRegistryConfig::ReadBytesList(const std::string& section, const std::string& key, ByteStringList& out,
                                    bool machine)
{
    return ReadList(section, key, machine, REG_BINARY, out, TakeBytes);
}

// The stored bytes land in a local first, so out is untouched when the value is missing or has
// another type.
bool CRegistryConfig::ReadBytes(const std::string& section, const std::string& key, ByteString& out, bool machine)
{
    ByteString data;
    return ReadValue(section, key, machine, REG_BINARY, data) && TakeBytes(data, out);
}

bool CRegistryConfig::ReadStringList(const std::string& section, const std::string& key, StringList& out,
                                     bool machine)
{
    return ReadList(section, key, machine, REG_SZ, out, TakeText);
}

bool CRegistryConfig::ReadString(const std::string& section, const std::string& key, std::string& out,
                                 bool machine)
{
    ByteString data;
    return ReadValue(section, key, machine, REG_SZ, data) && TakeText(data, out);
}

bool CRegistryConfig::ReadIntList(const std::string& section, const std::string& key, IntList& out, bool machine)
{
    return ReadList(section, key, machine, REG_DWORD, out, TakeDword);
}

bool CRegistryConfig::ReadInt(const std::string& section, const std::string& key, int& out, bool machine)
{
    ByteString data;
    return ReadValue(section, key, machine, REG_DWORD, data) && TakeDword(data, out);
}

// Shares its storage form with ReadInt, so a value written as an integer can be read as a flag: 0
// is false, and 1, 2 or -1 are true.
bool CRegistryConfig::ReadBool(const std::string& section, const std::string& key, bool& out, bool machine)
{
    ByteString data;
    int value = 0;
    if (!ReadValue(section, key, machine, REG_DWORD, data) || !TakeDword(data, value))
        return false;
    out = value != 0;
    return true;
}

bool CRegistryConfig::WriteBytesList(const std::string& section, const std::string& key,
                                     const ByteStringList& value, bool machine)
{
    // The elements are stored as they are; the lambda fills the converter's place that WriteList
    // expects.
    return WriteList(section, key, machine, REG_BINARY, value, [](const ByteString& bytes) { return bytes; });
}

bool CRegistryConfig::WriteBytes(const std::string& section, const std::string& key, const ByteString& value,
                                 bool machine)
{
    return WriteValue(section, key, machine, REG_BINARY, value);
}

bool CRegistryConfig::WriteStringList(const std::string& section, const std::string& key, const StringList& value,
                                      bool machine)
{
    return WriteList(section, key, machine, REG_SZ, value, TextData);
}

// The closing zero is added here and not in WriteValue, which stores the bytes it is given.
bool CRegistryConfig::WriteString(const std::string& section, const std::string& key, const std::string& value,
                                  bool machine)
{
    return WriteValue(section, key, machine, REG_SZ, TextData(value));
}

bool CRegistryConfig::WriteIntList(const std::string& section, const std::string& key, const IntList& value,
                                   bool machine)
{
    return WriteList(section, key, machine, REG_DWORD, value, DwordData);
}

bool CRegistryConfig::WriteInt(const std::string& section, const std::string& key, int value, bool machine)
{
    return WriteValue(section, key, machine, REG_DWORD, DwordData(value));
}

// Written as 1 or 0, which ReadInt returns as such.
bool CRegistryConfig::WriteBool(const std::string& section, const std::string& key, bool value, bool machine)
{
    return WriteValue(section, key, machine, REG_DWORD, DwordData(value ? 1 : 0));
}

// false tells the caller that nothing was removed; keys are removed one at a time through
// RemoveKey.
bool CRegistryConfig::RemoveSection(const std::string&, bool)
{
    return false;
}

bool CRegistryConfig::RemoveKey(const std::string& section, const std::string& key, bool machine)
{
    RegistryEmulation::Key sectionKey;
    return CreateSectionKey(section, machine, sectionKey) &&
           (RegistryEmulation::DeleteValue(sectionKey, key) || RegistryEmulation::DeleteKey(sectionKey, key));
}

// The list passed in is left as it was, as it is in EnumKeys.
bool CRegistryConfig::EnumSections(StringList&)
{
    return false;
}

bool CRegistryConfig::EnumKeys(const std::string&, StringList&)
{
    return false;
}
