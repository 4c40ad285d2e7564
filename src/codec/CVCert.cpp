/*
 * Encodes, signs, decodes and verifies a card-verifiable certificate as nested data objects.
 * Encode builds the body, wraps and signs it and appends the signature; Decode takes the objects
 * off the front of a buffer one by one, so the order of its reads is the order of the format and
 * must match EncodeBody. Both leave the signed bytes and the signature in members, and Verify
 * works on these, so one of them has to run first. The request form leaves out holder
 * authorization and dates.
 */
#include "codec/CVCert.h"

#include <cstdint>

#include "bytes/DataObject.h"
#include "errors/ExceptionTmpl.h"

namespace {

// A two-byte tag is held as one number, 0x7F21 for the bytes 7F 21; 0x42 and 0x65 are single
// bytes.
constexpr std::uint16_t TagCertificate = 0x7F21;
constexpr std::uint16_t TagBody = 0x7F4E;
constexpr std::uint16_t TagSignature = 0x5F37;
constexpr std::uint16_t TagProfileIdentifier = 0x5F29;
constexpr std::uint16_t TagAuthorityReference = 0x42;
constexpr std::uint16_t TagPublicKey = 0x7F49;
constexpr std::uint16_t TagHolderReference = 0x5F20;
constexpr std::uint16_t TagHolderAuthorization = 0x7F4C;
constexpr std::uint16_t TagEffectiveDate = 0x5F25;
constexpr std::uint16_t TagExpirationDate = 0x5F24;
constexpr std::uint16_t TagExtensions = 0x65;

// What each mandatory read expects. The extensions have no entry, since they are optional and
// ReadExtensions tests their tag itself.
const ExpectedField CertificateField{TagCertificate, "0x7F21 Certificate tag found",
                                     "0x7F21 Certificate tag not found", "0x7f21"};
const ExpectedField BodyField{TagBody, "0x7F4E Certifiacte body tag found",
                              "0x7F4E Certifiacte body tag not found", "0x7f4e"};
const ExpectedField SignatureField{TagSignature, "0x5F37 Certificate signature tag found",
                                   "0x5F37 Certificate signature tag not found", "0x5f37"};
const ExpectedField ProfileIdentifierField{TagProfileIdentifier, "0x5F29 Certifiacte profile id tag found",
                                           "0x5F29 Certifiacte profile id tag not found", "0x5f29"};
const ExpectedField AuthorityReferenceField{TagAuthorityReference,
                                            "0x42 Certifiacte authority reference tag found",
                                            "0x42 Certifiacte authority reference tag not found", "0x42"};
const ExpectedField PublicKeyField{TagPublicKey, "0x7F49 Certifiacte public key tag found",
                                   "0x7F49 Certifiacte public key tag not found", "0x7f49"};
const ExpectedField HolderReferenceField{TagHolderReference, "0x5F20 Certifiacte holder reference tag found",
                                         "0x5F20 Certifiacte holder reference tag not found", "0x5f20"};
const ExpectedField HolderAuthorizationField{TagHolderAuthorization,
                                             "0x7F4C Certifiacte holder authorization tag found",
                                             "0x7F4C Certifiacte holder authorization tag not found", "0x7f4c"};
const ExpectedField EffectiveDateField{TagEffectiveDate, "0x5F25 Certifiacte effective date tag found",
                                       "0x5F25 Certifiacte effective date tag not  found", "0x5f25"};
const ExpectedField ExpirationDateField{TagExpirationDate, "0x5F24 Certifiacte expiration date tag found",
                                        "0x5F24 Certifiacte expiration date tag not found", "0x5f24"};

} // namespace

// The trace stream is kept as a reference, so it has to outlive the certificate.
CCVCert::CCVCert(std::ostream& trace)
    : m_holderAuth(trace)
    , m_effectiveDate(trace)
    , m_expirationDate(trace)
    , m_extensions(trace)
    , m_publicKey(trace)
    , m_signingKey(trace)
    , m_trace(trace)
{
}

ByteString CCVCert::EncodeBody() const
{
    // One byte is written, the low eight bits of the number: 0 stays 0, 256 would also become 0.
    ByteString body = EncodeDataObject(TagProfileIdentifier, {static_cast<std::uint8_t>(m_profileIdentifier & 0xFF)});
    // An empty reference is left out. Decode requires the CHR in both forms and the CAR in a
    // certificate, so these must be set for the result to be readable again.
    if (!m_car.empty())
        body.Append(EncodeDataObject(TagAuthorityReference, ByteString(m_car)));
    body.Append(EncodeDataObject(TagPublicKey, m_publicKey.Encode()));
    if (!m_chr.empty())
        body.Append(EncodeDataObject(TagHolderReference, ByteString(m_chr)));
    if (!m_requestForm) {
        body.Append(EncodeDataObject(TagHolderAuthorization, m_holderAuth.Encode()));
        body.Append(EncodeDataObject(TagEffectiveDate, m_effectiveDate.Encode()));
        body.Append(EncodeDataObject(TagExpirationDate, m_expirationDate.Encode()));
    }
    if (!m_extensions.IsEmpty())
        body.Append(EncodeDataObject(TagExtensions, m_extensions.Encode()));
    return body;
}

ByteString CCVCert::Encode()
{
    m_body = EncodeBody();
    m_signedData = EncodeDataObject(TagBody, m_body);
    // The signature covers the body with its tag and length, and the same bytes go into the
    // certificate below. Encoding the body a second time instead could let the two differ.
    m_signature = m_signingKey.Sign(m_signedData);
    return EncodeDataObject(TagCertificate, m_signedData + EncodeDataObject(TagSignature, m_signature));
}

// The form is not deduced from the bytes: m_requestForm must be right beforehand. Fields are
// stored as they are read, so after an exception new values can stand beside old ones.
void CCVCert::Decode(const ByteString& bytes)
{
    // Bytes after the certificate, and after the signature inside it, are ignored.
    ByteString input = bytes;
    ByteString certificate = ReadField(input, CertificateField);
    // This overload also keeps the object as received. A length of 5 may arrive as 05 or as 81 05,
    // and the signature covers the form that was sent.
    m_body = ReadField(certificate, BodyField, m_signedData);
    m_signature = ReadField(certificate, SignatureField);

    // The reads below use up their buffer; working on a copy keeps m_body whole.
    ByteString body = m_body;
    // The length check makes the index valid, since an empty value raises TagNotFound before it is
    // used.
    m_profileIdentifier = ReadField(body, ProfileIdentifierField, true)[0];
    if (!m_requestForm)
        m_car = ReadField(body, AuthorityReferenceField).ToTextUntilZero();
    else
        ReadRequestAuthorityReference(body);
    m_publicKey.Decode(ReadField(body, PublicKeyField));
    m_chr = ReadField(body, HolderReferenceField).ToTextUntilZero();
    if (!m_requestForm) {
        m_holderAuth.Decode(ReadField(body, HolderAuthorizationField));
        m_effectiveDate.Decode(ReadField(body, EffectiveDateField));
        m_expirationDate.Decode(ReadField(body, ExpirationDateField));
    }
    // Has to come before the check for leftover bytes, which would otherwise count the extensions
    // among them.
    ReadExtensions(body);
    CheckNothingLeft(body, m_trace);
}

void CCVCert::ReadRequestAuthorityReference(ByteString& body)
{
    m_car.clear();
    // Looking at the first byte is enough because 0x42 is a one-byte tag. ReadField would raise an
    // error for another tag, so it is called only once the tag is known.
    if (body.empty() || body[0] != TagAuthorityReference)
        return;
    m_car = ReadField(body, AuthorityReferenceField).ToTextUntilZero();
}

void CCVCert::ReadExtensions(ByteString& body)
{
    // Cleared first, so that extensions of an earlier Decode do not remain when this certificate
    // has none.
    m_extensions.Clear();
    // Most certificates end before this point: nothing to read.
    if (body.empty())
        return;
    // Anything but a complete 0x65 data object is left for the check of leftover bytes.
    ByteString rest = body;
    std::uint16_t tag = 0;
    std::uint32_t length = 0;
    ByteString value;
    // Only the reading of the object is guarded: an error inside the extensions, from Decode
    // below, reaches the caller.
    try {
        ReadDataObject(rest, tag, length, value);
    } catch (const halvern::CCVCertException&) {
        return;
    }
    if (tag != TagExtensions)
        return;
    m_trace << "0x65 Certificate extensions tag found" << std::endl;
    m_extensions.Decode(value);
    // The caller's buffer moves on only here, after the extensions were decoded; on each earlier
    // return it is unchanged.
    body = rest;
}

ByteString CCVCert::ReadField(ByteString& buffer, const ExpectedField& field, bool lengthMustBeOne) const
{
    std::uint16_t tag = 0;
    std::uint32_t length = 0;
    ByteString value;
    // The object leaves the buffer before its tag is checked, so a failed check cannot be followed
    // by trying another field on the same buffer.
    ReadDataObject(buffer, tag, length, value);
    CheckField(tag, length, field, lengthMustBeOne);
    return value;
}

ByteString CCVCert::ReadField(ByteString& buffer, const ExpectedField& field, ByteString& whole) const
{
    std::uint16_t tag = 0;
    std::uint32_t length = 0;
    ByteString value;
    ReadDataObject(buffer, tag, length, value, whole);
    CheckField(tag, length, field, false);
    return value;
}

void CCVCert::CheckField(std::uint16_t tag, std::uint32_t length, const ExpectedField& field,
                         bool lengthMustBeOne) const
{
    // A wrong length is reported like a wrong tag: a profile identifier of two bytes raises
    // TagNotFound with "0x5f29".
    if (tag != field.tag || (lengthMustBeOne && length != 1)) {
        m_trace << field.notFound << std::endl;
        throw HALVERN_ERROR(CCVCertException, halvern::CCVCertErrorCodes::TagNotFound).AddParameter(field.parameter);
    }
    if (field.found)
        m_trace << field.found << std::endl;
}

bool CCVCert::Verify(const CCVCert& issuer) const
{
    // The names are compared first, and a mismatch returns false without checking the signature. A
    // request skips this, as its CAR may be empty or name an authority other than the holder of
    // the key it is checked with. The issuer's dates and rights play no part here.
    if (!m_requestForm && m_car != issuer.GetCHR()) {
        m_trace << "The certificate holder reference and the certificate authority reference are not identical"
                << std::endl;
        return false;
    }
    // Over the bytes as they stand: a peer may have written a length in another form.
    return issuer.PublicKey().Verify(m_signedData, m_signature);
}
