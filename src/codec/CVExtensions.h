#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "bytes/ByteString.h"

// 0.4.0.127.0.7.3.1.3.1: the hash of the certificate description in 0x80.
const ByteString& CertificateDescriptionOid();
// 0.4.0.127.0.7.3.1.3.2: the hashes of the first and second sector public keys in 0x80, 0x81.
const ByteString& TerminalSectorOid();
// "Certificate Description", "Terminal Sector", or empty for another identifier.
std::string ExtensionName(const ByteString& oid);

constexpr std::uint16_t TagFirstHash = 0x80;
constexpr std::uint16_t TagSecondHash = 0x81;

// One certificate extension: a discretionary data template (0x73) holding an object
// identifier and the data objects after it, kept as the template stood.
struct CertificateExtension {
    ByteString oid;
    std::vector<std::pair<std::uint16_t, ByteString>> objects; // tag and value
    ByteString encoded;                                        // the whole 0x73 data object

    // The value of the first data object with the tag; nullptr when there is none.
    const ByteString* Find(std::uint16_t tag) const;
};

// The certificate extensions (value of 0x65) of a certificate or request body. Every
// template is kept byte for byte, known or not, and written again as it was read.
// Errors are ExceptionTmpl<CCVCertErrorCodes>.
class CCVExtensions {
public:
    explicit CCVExtensions(std::ostream& trace);

    // Appends an extension made of the identifier and the data objects.
    void Add(const ByteString& oid, const std::vector<std::pair<std::uint16_t, ByteString>>& objects);
    const std::vector<CertificateExtension>& Get() const { return m_extensions; }
    // The extension of the identifier; nullptr when there is none.
    const CertificateExtension* Find(const ByteString& oid) const;
    bool IsEmpty() const { return m_extensions.empty(); }
    void Clear() { m_extensions.clear(); }

    ByteString Encode() const;
    // Reads one or more templates; each must be 0x73 and begin with 0x06.
    void Decode(const ByteString& value);

private:
    std::vector<CertificateExtension> m_extensions;
    std::ostream* m_trace;
};
