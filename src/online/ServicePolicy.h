#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "online/SoapMessage.h"

// Who a TLS client is: the common name of its certificate's subject and the SHA-256 of the
// certificate's DER bytes (64 lower-case hex digits).
struct ClientIdentity {
    std::string commonName;
    std::string fingerprint;
    // "cn=NAME" as the log and the register name the client.
    std::string Text() const;
};

// The operator's policy file of the service: which TLS clients may make initial requests
// (without an outer signature) to which service, for which holder mnemonics. One entry a
// line, blank lines and lines beginning with '#' aside:
//
//   initial dv   cn=terminal-01  ISBORDER ISAIRPORT
//   initial cvca sha256=<64 hex digits>  DVNORTH
//
// A client is named by its certificate's subject common name (letters, digits and . _ - @)
// or by the SHA-256 fingerprint of its certificate. Renewals need no entry: a request
// signed by the requester's current certificate is issued with that certificate's rights.
// The file is read whole and checked totally: any other line refuses it, naming the line.
class ServicePolicy {
public:
    static constexpr std::size_t MaxBytes = 64 * 1024;
    static constexpr std::size_t MaxEntries = 1000;

    // Throws std::runtime_error naming the file and the line.
    static ServicePolicy Load(const std::string& path);
    static ServicePolicy Parse(const std::string& text, const std::string& name);

    // Whether the client may make an initial request to the service for the mnemonic.
    bool AllowsInitial(ServiceKind service, const ClientIdentity& client, const std::string& mnemonic) const;
    std::size_t EntryCount() const { return m_entries.size(); }

private:
    struct Entry {
        ServiceKind service;
        bool byFingerprint;
        std::string identity;
        std::vector<std::string> mnemonics;
    };
    std::vector<Entry> m_entries;
};
