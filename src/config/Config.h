#pragma once

#include <memory>
#include <string>

#include "config/ConfigStore.h"

// A settings handle: owns one store and passes the typed operations through to it.
class CConfig {
public:
    // Kind 1: the text file name + ".conf"; any other kind: the registry store under
    // "Software\<name>" on the default roots.
    CConfig(int kind, const std::string& name);
    // A handle on a store made elsewhere (a registry store on other roots, for one).
    explicit CConfig(std::unique_ptr<CConfigStore> store);
    CConfig(const CConfig&) = delete;
    CConfig& operator=(const CConfig&) = delete;
    virtual ~CConfig() = default;

    virtual bool DeleteSection(const std::string& section, bool machine);
    virtual bool DeleteKey(const std::string& section, const std::string& key, bool machine);

    bool GetBool(const std::string& section, const std::string& key, bool& out);
    bool GetInt(const std::string& section, const std::string& key, int& out);
    bool GetString(const std::string& section, const std::string& key, std::string& out);
    bool SetBool(const std::string& section, const std::string& key, bool value, bool machine);
    bool SetInt(const std::string& section, const std::string& key, int value, bool machine);
    bool SetString(const std::string& section, const std::string& key, const std::string& value, bool machine);
    void HoldChanges();
    bool CommitChanges();

private:
    std::unique_ptr<CConfigStore> m_store;
};
