#pragma once

#include <cstddef>
#include <functional>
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
// (without an outer signature) to which service, for which holder mnemonics; which initial
// requests wait for an operator's decision; and where the service may call a client back.
// One entry a line, blank lines and lines beginning with '#' aside:
//
//   initial  dv   cn=terminal-01  ISBORDER ISAIRPORT
//   initial  cvca sha256=<64 hex digits>  DVNORTH
//   approve  dv   cn=terminal-01  ISNEW
//   callback cvca cn=dv-north  https://dv-north.example:8443
//
// A client is named by its certificate's subject common name (letters, digits and . _ - @)
// or by the SHA-256 fingerprint of its certificate. Renewals need no entry: a request
// signed by the requester's current certificate is issued with that certificate's rights.
// An "approve" entry lets the client's initial requests for those mnemonics wait as pending
// requests until an operator approves or declines them. The service sends certificates
// later (SendCertificates) only to a response URL whose host, and port when the entry
// names one, are those of a "callback" entry for the client and service, with the path of
// that service ("/dv", "/cvca"); it connects nowhere else, whatever a client asks.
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
    // Whether the client's initial request to the service for the mnemonic waits for an operator.
    bool WaitsForOperator(ServiceKind service, const ClientIdentity& client, const std::string& mnemonic) const;
    // Whether the service may call the client back at url.
    bool AllowsCallback(ServiceKind service, const ClientIdentity& client, const std::string& url) const;
    std::size_t EntryCount() const { return m_entries.size(); }
    // Whether an entry can name a client of this common name ("cn=NAME").
    static bool IsClientName(const std::string& commonName);

    // The kinds of entry and what they name, public for the parser's tables.
    enum class Kind { Initial, Approve, Callback };
    struct Entry {
        Kind kind;
        ServiceKind service;
        bool byFingerprint;
        std::string identity;
        // The holder mnemonics; for a callback entry its host and, when given, its port.
        std::vector<std::string> mnemonics;
        std::string host;
        int port = 0;
    };

private:
    bool Holds(Kind kind, ServiceKind service, const ClientIdentity& client,
               const std::function<bool(const Entry&)>& matches) const;
    std::vector<Entry> m_entries;
};
