#pragma once

#include <string>

#include "config/ConfigStore.h"
#include "config/RegistryEmulation.h"

// The registry back end: a section is the key "Software\<name>\<section>" under the
// user's root (machine flag false) or the machine's root (true); a single value is a
// value of that key named by the key, a list a subkey named by the key with one value per
// element, named "0", "1", ... in list order. Booleans and integers are REG_DWORD, texts
// REG_SZ with a closing zero byte, byte strings REG_BINARY. Sections and keys cannot be
// enumerated or sections removed.
class CRegistryConfig : public CConfigStore {
public:
    // On the default roots of the registry.
    explicit CRegistryConfig(const std::string& name);
    CRegistryConfig(const std::string& name, RegistryEmulation::Roots roots);

protected:
    bool ReadBytesList(const std::string& section, const std::string& key, ByteStringList& out, bool machine) override;
    bool ReadBytes(const std::string& section, const std::string& key, ByteString& out, bool machine) override;
    bool ReadStringList(const std::string& section, const std::string& key, StringList& out, bool machine) override;
    bool ReadString(const std::string& section, const std::string& key, std::string& out, bool machine) override;
    bool ReadIntList(const std::string& section, const std::string& key, IntList& out, bool machine) override;
    bool ReadInt(const std::string& section, const std::string& key, int& out, bool machine) override;
    bool ReadBool(const std::string& section, const std::string& key, bool& out, bool machine) override;
    bool WriteBytesList(const std::string& section, const std::string& key, const ByteStringList& value, bool machine) override;
    bool WriteBytes(const std::string& section, const std::string& key, const ByteString& value, bool machine) override;
    bool WriteStringList(const std::string& section, const std::string& key, const StringList& value, bool machine) override;
    bool WriteString(const std::string& section, const std::string& key, const std::string& value, bool machine) override;
    bool WriteIntList(const std::string& section, const std::string& key, const IntList& value, bool machine) override;
    bool WriteInt(const std::string& section, const std::string& key, int value, bool machine) override;
    bool WriteBool(const std::string& section, const std::string& key, bool value, bool machine) override;
    bool RemoveSection(const std::string& section, bool machine) override;
    bool RemoveKey(const std::string& section, const std::string& key, bool machine) override;
    bool EnumSections(StringList& out) override;
    bool EnumKeys(const std::string& section, StringList& out) override;

private:
    // The data of the single value if it has the type.
    bool ReadValue(const std::string& section, const std::string& key, bool machine, std::uint32_t type,
                   ByteString& data) const;
    bool WriteValue(const std::string& section, const std::string& key, bool machine, std::uint32_t type,
                    const ByteString& data) const;
    // The list's elements of the type, converted by take, in order; true when at least one
    // was taken.
    template <typename List, typename Take>
    bool ReadList(const std::string& section, const std::string& key, bool machine, std::uint32_t type, List& out,
                  Take take) const;
    // Replaces the list by the elements, each converted by form.
    template <typename List, typename Form>
    bool WriteList(const std::string& section, const std::string& key, bool machine, std::uint32_t type,
                   const List& value, Form form) const;
    // Opens "Software\<name>\<section>" for writing, creating missing levels one by one.
    bool CreateSectionKey(const std::string& section, bool machine, RegistryEmulation::Key& out) const;

    RegistryEmulation m_registry;
};
