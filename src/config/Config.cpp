/*
 * Gives callers one settings handle whatever the back end: the constructor picks or takes over a
 * store, and each operation is handed to it unchanged. Scope rules, typed conversion and the
 * holding of changes are thus the store's business, and its results come back as they are.
 */
#include "config/Config.h"

#include "config/FileConfig.h"
#include "config/RegistryConfig.h"

namespace {

std::unique_ptr<CConfigStore> MakeStore(int kind, const std::string& name)
{
    if (kind == 1)
        return std::make_unique<CFileConfig>(name);
    return std::make_unique<CRegistryConfig>(name);
}

} // namespace

CConfig::CConfig(int kind, const std::string& name) : m_store(MakeStore(kind, name)) {}

// Takes ownership of the store. It must not be null, as the operations use m_store without a
// check.
CConfig::CConfig(std::unique_ptr<CConfigStore> store) : m_store(std::move(store)) {}

bool CConfig::DeleteSection(const std::string& section, bool machine)
{
    return m_store->DeleteSection(section, machine);
}

bool CConfig::DeleteKey(const std::string& section, const std::string& key, bool machine)
{
    return m_store->DeleteKey(section, key, machine);
}

bool CConfig::GetBool(const std::string& section, const std::string& key, bool& out)
{
    return m_store->GetBool(section, key, out);
}

bool CConfig::GetInt(const std::string& section, const std::string& key, int& out)
{
    return m_store->GetInt(section, key, out);
}

bool CConfig::GetString(const std::string& section, const std::string& key, std::string& out)
{
    return m_store->GetString(section, key, out);
}

bool CConfig::SetBool(const std::string& section, const std::string& key, bool value, bool machine)
{
    return m_store->SetBool(section, key, value, machine);
}

bool CConfig::SetInt(const std::string& section, const std::string& key, int value, bool machine)
{
    return m_store->SetInt(section, key, value, machine);
}

bool CConfig::SetString(const std::string& section, const std::string& key, const std::string& value, bool machine)
{
    return m_store->SetString(section, key, value, machine);
}

// Pair this with CommitChanges: a store may keep later changes back until then, so a successful
// Set in between need not mean that the value is stored.
void CConfig::HoldChanges()
{
    m_store->HoldChanges();
}

bool CConfig::CommitChanges()
{
    return m_store->CommitChanges();
}
