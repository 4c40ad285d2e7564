#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "bytes/ByteString.h"
#include "codec/CVDate.h"
#include "codec/CVExtensions.h"
#include "codec/CVHolderAuth.h"
#include "keys/CVPubKeyHolder.h"
#include "keys/CVSignKeyHolder.h"

// A data object the decoders expect next: its tag, the trace lines for both outcomes
// (no line when found is null) and the parameter of the TagNotFound raised for another tag.
struct ExpectedField {
    std::uint16_t tag;
    const char* found;
    const char* notFound;
    const char* parameter;
};

// One card-verifiable certificate (0x7F21): fields, body encoding, signing on Encode,
// structural checks on Decode and the signature check against an issuer.
// Errors are ExceptionTmpl<CCVCertErrorCodes>; member errors pass through.
class CCVCert {
public:
    explicit CCVCert(std::ostream& trace);
    CCVCert(const CCVCert&) = delete;
    CCVCert& operator=(const CCVCert&) = delete;

    void SetProfileIdentifier(int profile) { m_profileIdentifier = profile; }
    int GetProfileIdentifier() const { return m_profileIdentifier; }
    // A request's CAR, written when not empty, names the authority it expects to sign it.
    void SetCAR(const std::string& car) { m_car = car; }
    std::string GetCAR() const { return m_car; }
    void SetCHR(const std::string& chr) { m_chr = chr; }
    std::string GetCHR() const { return m_chr; }

    CCVHolderAuth& HolderAuth() { return m_holderAuth; }
    const CCVHolderAuth& HolderAuth() const { return m_holderAuth; }
    CCVDate& EffectiveDate() { return m_effectiveDate; }
    const CCVDate& EffectiveDate() const { return m_effectiveDate; }
    CCVDate& ExpirationDate() { return m_expirationDate; }
    const CCVDate& ExpirationDate() const { return m_expirationDate; }
    // Written after the dates (a request: after the CHR) when not empty.
    CCVExtensions& Extensions() { return m_extensions; }
    const CCVExtensions& Extensions() const { return m_extensions; }
    CCVPubKeyHolder& PublicKey() { return m_publicKey; }
    const CCVPubKeyHolder& PublicKey() const { return m_publicKey; }
    CCVSignKeyHolder& SigningKey() { return m_signingKey; }

    const ByteString& GetBody() const { return m_body; }
    // The body data object (tag, length, value) as it stands in the certificate: what the
    // signature covers.
    const ByteString& GetSignedData() const { return m_signedData; }
    const ByteString& GetSignature() const { return m_signature; }
    bool IsRequestForm() const { return m_requestForm; }

    ByteString EncodeBody() const;
    ByteString Encode();
    void Decode(const ByteString& bytes);
    bool Verify(const CCVCert& issuer) const;

protected:
    // Removes the next data object from buffer and returns its value.
    ByteString ReadField(ByteString& buffer, const ExpectedField& field, bool lengthMustBeOne = false) const;
    // The same; whole receives the data object (tag, length, value) as it stood in buffer.
    ByteString ReadField(ByteString& buffer, const ExpectedField& field, ByteString& whole) const;
    // Raises TagNotFound with the field's parameter when the object read is not the field expected.
    void CheckField(std::uint16_t tag, std::uint32_t length, const ExpectedField& field, bool lengthMustBeOne) const;

    std::ostream& Trace() const { return m_trace; }
    bool m_requestForm = false;

private:
    // A request names the authority it expects to sign it when 0x42 comes next in body;
    // the CAR is empty otherwise.
    void ReadRequestAuthorityReference(ByteString& body);
    // Reads the extensions when a complete 0x65 data object comes next in body.
    void ReadExtensions(ByteString& body);

    int m_profileIdentifier = 0;
    std::string m_car;
    std::string m_chr;
    CCVHolderAuth m_holderAuth;
    CCVDate m_effectiveDate;
    CCVDate m_expirationDate;
    CCVExtensions m_extensions;
    CCVPubKeyHolder m_publicKey;
    CCVSignKeyHolder m_signingKey;
    std::ostream& m_trace;
    ByteString m_body;
    ByteString m_signedData;
    ByteString m_signature;
};
