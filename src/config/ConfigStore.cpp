/*
 * Puts the rules for user and machine-wide values in two templates, so that the typed operations
 * cannot differ in them. Each public Get or Set passes its back-end primitive as a member pointer;
 * the primitives are virtual, so the call reaches the derived class. Deletes and listings go
 * straight to their primitive. The templates are defined here because only this code uses them.
 */
#include "config/ConfigStore.h"

template <typename Value, typename Read>
bool CConfigStore::GetFromUserOrMachine(const std::string& section, const std::string& key, Value& out, Read read)
{
    // A failed user read counts as no value, whatever the reason. Both reads share out, which
    // works because a failed one leaves it untouched.
    return (this->*read)(section, key, out, false) || (this->*read)(section, key, out, true);
}

template <typename Value, typename Write>
bool CConfigStore::SetForScope(const std::string& section, const std::string& key, const Value& value, bool machine,
                               Write write)
{
    if (!machine)
        return (this->*write)(section, key, value, false);
    // The user's value goes only after the machine-wide write has succeeded, so a failure loses
    // nothing. Left in place, it would hide the new value: with 5 for the user and 9 just written
    // for the machine, a Get would still return 5. The result of the removal is ignored, as there
    // may be no such value.
    if ((this->*write)(section, key, value, true)) {
        RemoveKey(section, key, false);
        return true;
    }
    // True from here means stored for the user only; the caller cannot tell this from a
    // machine-wide success.
    return (this->*write)(section, key, value, false);
}

bool CConfigStore::GetBytesList(const std::string& section, const std::string& key, ByteStringList& out)
{
    return GetFromUserOrMachine(section, key, out, &CConfigStore::ReadBytesList);
}

bool CConfigStore::GetBytes(const std::string& section, const std::string& key, ByteString& out)
{
    return GetFromUserOrMachine(section, key, out, &CConfigStore::ReadBytes);
}

bool CConfigStore::GetStringList(const std::string& section, const std::string& key, StringList& out)
{
    return GetFromUserOrMachine(section, key, out, &CConfigStore::ReadStringList);
}

bool CConfigStore::GetString(const std::string& section, const std::string& key, std::string& out)
{
    return GetFromUserOrMachine(section, key, out, &CConfigStore::ReadString);
}

bool CConfigStore::GetIntList(const std::string& section, const std::string& key, IntList& out)
{
    return GetFromUserOrMachine(section, key, out, &CConfigStore::ReadIntList);
}

bool CConfigStore::GetInt(const std::string& section, const std::string& key, int& out)
{
    return GetFromUserOrMachine(section, key, out, &CConfigStore::ReadInt);
}

bool CConfigStore::GetBool(const std::string& section, const std::string& key, bool& out)
{
    return GetFromUserOrMachine(section, key, out, &CConfigStore::ReadBool);
}

bool CConfigStore::SetBytesList(const std::string& section, const std::string& key, const ByteStringList& value,
                                bool machine)
{
    return SetForScope(section, key, value, machine, &CConfigStore::WriteBytesList);
}

bool CConfigStore::SetBytes(const std::string& section, const std::string& key, const ByteString& value, bool machine)
{
    return SetForScope(section, key, value, machine, &CConfigStore::WriteBytes);
}

bool CConfigStore::SetStringList(const std::string& section, const std::string& key, const StringList& value,
                                 bool machine)
{
    return SetForScope(section, key, value, machine, &CConfigStore::WriteStringList);
}

bool CConfigStore::SetString(const std::string& section, const std::string& key, const std::string& value,
                             bool machine)
{
    return SetForScope(section, key, value, machine, &CConfigStore::WriteString);
}

bool CConfigStore::SetIntList(const std::string& section, const std::string& key, const IntList& value, bool machine)
{
    return SetForScope(section, key, value, machine, &CConfigStore::WriteIntList);
}

bool CConfigStore::SetInt(const std::string& section, const std::string& key, int value, bool machine)
{
    return SetForScope(section, key, value, machine, &CConfigStore::WriteInt);
}

bool CConfigStore::SetBool(const std::string& section, const std::string& key, bool value, bool machine)
{
    return SetForScope(section, key, value, machine, &CConfigStore::WriteBool);
}

bool CConfigStore::DeleteSection(const std::string& section, bool machine)
{
    return RemoveSection(section, machine);
}

// Touches one scope only, with no fallback to the other. After the user's value is deleted, a Get
// can still succeed with the machine-wide one.
bool CConfigStore::DeleteKey(const std::string& section, const std::string& key, bool machine)
{
    return RemoveKey(section, key, machine);
}

// Takes no machine flag, so which scopes are listed is up to the back end.
bool CConfigStore::GetSections(StringList& out)
{
    return EnumSections(out);
}

bool CConfigStore::GetKeys(const std::string& section, StringList& out)
{
    return EnumKeys(section, out);
}
