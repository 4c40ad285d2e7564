/*
 * Reads the service policy from text, one entry to a line, and answers what a client may do under
 * it. Load reads the file and Parse makes the entries, throwing at the first line it cannot
 * accept, so a policy is taken whole or not at all. AllowsInitial, WaitsForOperator and
 * AllowsCallback each ask Holds for an entry of their kind that fits the service and the client.
 * Entries only grant: what none of them names is denied, and their order does not matter.
 */
#include "online/ServicePolicy.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

#include "bytes/ByteString.h"
#include "files/FileLimits.h"
#include "files/WholeFile.h"
#include "issuing/rules/HolderReferenceRules.h"
#include "online/ServiceUrl.h"

namespace {

// Blanks are left out because they separate the words of an entry; a name with one could not be
// written in the policy.
bool IsNameCharacter(unsigned char c)
{
    return std::isalnum(c) != 0 || c == '.' || c == '_' || c == '-' || c == '@';
}

// Capitals are refused because fingerprints are compared as plain text, where AB and ab differ.
bool IsLowerHex(unsigned char c)
{
    return std::isdigit(c) != 0 || (c >= 'a' && c <= 'f');
}

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// A mnemonic of a holder reference: 1 to 9 characters, letters and digits.
bool IsMnemonic(const std::string& text)
{
    return !text.empty() && text.size() <= MaxMnemonicChars &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

struct KindWord {
    const char* word;
    ServicePolicy::Kind kind;
};

// The comparison is exact, so an entry for TESTIS does not cover testis.
bool Names(const ServicePolicy::Entry& entry, const std::string& mnemonic)
{
    return std::find(entry.mnemonics.begin(), entry.mnemonics.end(), mnemonic) != entry.mnemonics.end();
}

} // namespace

bool ServicePolicy::IsClientName(const std::string& commonName)
{
    return !commonName.empty() &&
           std::all_of(commonName.begin(), commonName.end(), [](unsigned char c) { return IsNameCharacter(c); });
}

std::string ClientIdentity::Text() const
{
    return "cn=" + commonName;
}

ServicePolicy ServicePolicy::Load(const std::string& path)
{
    ByteString bytes;
    // The size limit applies while reading, and the path goes to Parse as the name shown in its
    // errors.
    if (const Fault unread = ReadWholeFileFault(path, MaxBytes, bytes))
        throw std::runtime_error(unread.Reason());
    return Parse(std::string(bytes.begin(), bytes.end()), path);
}

namespace {
// Parse reads the words after the client as mnemonics for every kind but Callback, so a new kind
// with other contents needs its own branch there.
const KindWord Kinds[] = {
    {"initial", ServicePolicy::Kind::Initial},
    {"approve", ServicePolicy::Kind::Approve},
    {"callback", ServicePolicy::Kind::Callback},
};
} // namespace

ServicePolicy ServicePolicy::Parse(const std::string& text, const std::string& name)
{
    ServicePolicy policy;
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        // Blank and comment lines are counted too, so the number in an error matches the line in
        // an editor.
        ++number;
        // This always throws, and the code after each call relies on it: kind, for example, is
        // used without another test against the end of Kinds.
        const auto fail = [&](const std::string& why) {
            throw std::runtime_error(name + ", line " + std::to_string(number) + ": " + why);
        };
        // getline leaves the carriage return of a CRLF line, which would otherwise be refused as a
        // control character.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Comment lines are checked as well, since they are skipped only afterwards. Tabs pass
        // because they separate words.
        if (std::any_of(line.begin(), line.end(), [](unsigned char c) { return c < ' ' && c != '\t'; }) ||
            line.find('\x7f') != std::string::npos)
            fail("the line holds a control character");
        const std::vector<std::string> words = Words(line);
        // A # starts a comment only at the first word; later in a line it is part of an entry and
        // is checked as such.
        if (words.empty() || words.front().front() == '#')
            continue;
        const auto kind = std::find_if(std::begin(Kinds), std::end(Kinds),
                                       [&](const KindWord& row) { return words[0] == row.word; });
        // Four words are the least: kind, service, client and one mnemonic or origin. Further
        // words are more mnemonics, which a callback entry cannot have.
        if (words.size() < 4 || kind == std::end(Kinds) || (kind->kind == Kind::Callback && words.size() != 4))
            fail("an entry is \"initial|approve dv|cvca cn=NAME|sha256=HEX MNEMONIC...\" or "
                 "\"callback dv|cvca cn=NAME|sha256=HEX https://HOST[:PORT]\"");
        Entry entry;
        entry.kind = kind->kind;
        if (words[1] == "dv")
            entry.service = ServiceKind::DV;
        else if (words[1] == "cvca")
            entry.service = ServiceKind::CVCA;
        else
            fail("the service \"" + words[1] + "\" is neither dv nor cvca");
        const std::string& identity = words[2];
        // rfind with position 0 tests for a prefix. A fingerprint has 7 characters of prefix and
        // 64 hex digits for the 32 bytes of SHA-256, 71 in all.
        if (identity.rfind("cn=", 0) == 0 && IsClientName(identity.substr(3))) {
            entry.byFingerprint = false;
        } else if (identity.rfind("sha256=", 0) == 0 && identity.size() == 7 + 64 &&
                   std::all_of(identity.begin() + 7, identity.end(), [](unsigned char c) { return IsLowerHex(c); })) {
            entry.byFingerprint = true;
        } else {
            fail("the client \"" + identity + "\" is neither cn=NAME nor sha256= and 64 lower-case hex digits");
        }
        // Only the value is kept: cn=reader-1 becomes reader-1, and byFingerprint records which
        // form it had.
        entry.identity = identity.substr(identity.find('=') + 1);
        if (entry.kind == Kind::Callback) {
            try {
                const ServiceUrl origin = ServiceUrl::ParseOrigin(words[3]);
                entry.host = origin.host;
                // Port 0 stands for any port and is stored when the entry names none;
                // AllowsCallback reads it that way.
                entry.port = origin.portGiven ? origin.port : 0;
            } catch (const std::runtime_error& refusal) {
                // The refusal is thrown again with the policy's name and line number in front.
                fail(refusal.what());
            }
        }
        for (auto word = words.begin() + 3; entry.kind != Kind::Callback && word != words.end(); ++word) {
            if (!IsMnemonic(*word))
                fail("\"" + *word + "\" is no holder mnemonic (1 to 9 letters or digits)");
            entry.mnemonics.push_back(*word);
        }
        // Tested before the entry is added, so a policy of exactly MaxEntries is accepted.
        if (policy.m_entries.size() == MaxEntries)
            fail("the policy holds more than " + std::to_string(MaxEntries) + " entries");
        policy.m_entries.push_back(std::move(entry));
    }
    return policy;
}

bool ServicePolicy::Holds(Kind kind, ServiceKind service, const ClientIdentity& client,
                          const std::function<bool(const Entry&)>& matches) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
        // Each entry is compared with the one identity it was written for. An empty one matches
        // nothing, so a client without a common name can be granted something only by fingerprint.
        const std::string& identity = entry.byFingerprint ? client.fingerprint : client.commonName;
        return entry.kind == kind && entry.service == service && !identity.empty() && entry.identity == identity &&
               matches(entry);
    });
}

bool ServicePolicy::AllowsInitial(ServiceKind service, const ClientIdentity& client, const std::string& mnemonic) const
{
    return Holds(Kind::Initial, service, client, [&](const Entry& entry) { return Names(entry, mnemonic); });
}

bool ServicePolicy::WaitsForOperator(ServiceKind service, const ClientIdentity& client,
                                     const std::string& mnemonic) const
{
    return Holds(Kind::Approve, service, client, [&](const Entry& entry) { return Names(entry, mnemonic); });
}

bool ServicePolicy::AllowsCallback(ServiceKind service, const ClientIdentity& client, const std::string& url) const
{
    ServiceUrl parsed;
    try {
        // The URL comes from the request, so one that cannot be parsed is a plain no and not an
        // error of the service.
        parsed = ServiceUrl::Parse(url);
    } catch (const std::runtime_error&) {
        return false;
    }
    // The service in the URL must be the one asked. An entry without a port allows its host on 443
    // and 8443 alike; one with port 8443 allows only that.
    return parsed.service == service && Holds(Kind::Callback, service, client, [&](const Entry& entry) {
               return entry.host == parsed.host && (entry.port == 0 || entry.port == parsed.port);
           });
}
