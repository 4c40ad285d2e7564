#pragma once

#include <string>
#include <utility>
#include <vector>

#include "bytes/ByteString.h"

using ByteStringList = std::vector<ByteString>;
using StringList = std::vector<std::string>;
using IntList = std::vector<int>;

// A store of typed values under keys in sections, with a value for the current user and
// a machine-wide one (the machine flag). Every operation reports success; an out argument
// is left untouched by a failed read.
//
// The public operations are the same for every back end and work on the primitives the
// back end implements: a Get reads the user's value and, if there is none, the machine-wide
// one; a machine-wide Set that succeeds removes the user's value of the same name, and one
// that fails stores the value for the user instead.
class CConfigStore {
public:
    explicit CConfigStore(std::string name) : m_name(std::move(name)) {}
    CConfigStore(const CConfigStore&) = delete;
    CConfigStore& operator=(const CConfigStore&) = delete;
    virtual ~CConfigStore() = default;

    virtual bool GetBytesList(const std::string& section, const std::string& key, ByteStringList& out);
    virtual bool GetBytes(const std::string& section, const std::string& key, ByteString& out);
    virtual bool GetStringList(const std::string& section, const std::string& key, StringList& out);
    virtual bool GetString(const std::string& section, const std::string& key, std::string& out);
    virtual bool GetIntList(const std::string& section, const std::string& key, IntList& out);
    virtual bool GetInt(const std::string& section, const std::string& key, int& out);
    virtual bool GetBool(const std::string& section, const std::string& key, bool& out);
    virtual bool SetBytesList(const std::string& section, const std::string& key, const ByteStringList& value, bool machine);
    virtual bool SetBytes(const std::string& section, const std::string& key, const ByteString& value, bool machine);
    virtual bool SetStringList(const std::string& section, const std::string& key, const StringList& value, bool machine);
    virtual bool SetString(const std::string& section, const std::string& key, const std::string& value, bool machine);
    virtual bool SetIntList(const std::string& section, const std::string& key, const IntList& value, bool machine);
    virtual bool SetInt(const std::string& section, const std::string& key, int value, bool machine);
    virtual bool SetBool(const std::string& section, const std::string& key, bool value, bool machine);
    virtual bool DeleteSection(const std::string& section, bool machine);
    virtual bool DeleteKey(const std::string& section, const std::string& key, bool machine);
    virtual bool GetSections(StringList& out);
    virtual bool GetKeys(const std::string& section, StringList& out);

    // Changes after HoldChanges may be kept back until CommitChanges stores them together;
    // the result of CommitChanges tells whether they are stored. A back end that stores
    // every change at once keeps these defaults: nothing is held, and nothing is left to
    // commit.
    virtual void HoldChanges() {}
    virtual bool CommitChanges() { return true; }

    const std::string& Name() const { return m_name; }

protected:
    virtual bool ReadBytesList(const std::string& section, const std::string& key, ByteStringList& out, bool machine) = 0;
    virtual bool ReadBytes(const std::string& section, const std::string& key, ByteString& out, bool machine) = 0;
    virtual bool ReadStringList(const std::string& section, const std::string& key, StringList& out, bool machine) = 0;
    virtual bool ReadString(const std::string& section, const std::string& key, std::string& out, bool machine) = 0;
    virtual bool ReadIntList(const std::string& section, const std::string& key, IntList& out, bool machine) = 0;
    virtual bool ReadInt(const std::string& section, const std::string& key, int& out, bool machine) = 0;
    virtual bool ReadBool(const std::string& section, const std::string& key, bool& out, bool machine) = 0;
    virtual bool WriteBytesList(const std::string& section, const std::string& key, const ByteStringList& value, bool machine) = 0;
    virtual bool WriteBytes(const std::string& section, const std::string& key, const ByteString& value, bool machine) = 0;
    virtual bool WriteStringList(const std::string& section, const std::string& key, const StringList& value, bool machine) = 0;
    virtual bool WriteString(const std::string& section, const std::string& key, const std::string& value, bool machine) = 0;
    virtual bool WriteIntList(const std::string& section, const std::string& key, const IntList& value, bool machine) = 0;
    virtual bool WriteInt(const std::string& section, const std::string& key, int value, bool machine) = 0;
    virtual bool WriteBool(const std::string& section, const std::string& key, bool value, bool machine) = 0;
    virtual bool RemoveSection(const std::string& section, bool machine) = 0;
    virtual bool RemoveKey(const std::string& section, const std::string& key, bool machine) = 0;
    virtual bool EnumSections(StringList& out) = 0;
    virtual bool EnumKeys(const std::string& section, StringList& out) = 0;

private:
    template <typename Value, typename Read>
    bool GetFromUserOrMachine(const std::string& section, const std::string& key, Value& out, Read read);
    template <typename Value, typename Write>
    bool SetForScope(const std::string& section, const std::string& key, const Value& value, bool machine, Write write);

    std::string m_name;
};
