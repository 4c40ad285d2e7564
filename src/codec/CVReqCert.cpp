/*
 * Writes, reads and checks certificate requests, either as a bare 0x7F21 certificate or wrapped in
 * 0x67 with an outer reference and signature. The base class handles the inner certificate; this
 * class adds the wrapper. Encode and Decode both leave the bytes under the outer signature in
 * m_outerSignedData, and VerifyOuter works from those, so one of the two must have handled the
 * wrapped form first.
 */
#include "codec/CVReqCert.h"

#include <cstdint>

#include "bytes/DataObject.h"
#include "errors/ExceptionTmpl.h"

namespace {

constexpr std::uint16_t TagAuthentication = 0x67;
constexpr std::uint16_t TagCertificate = 0x7F21;
constexpr std::uint16_t TagAuthorityReference = 0x42;
constexpr std::uint16_t TagSignature = 0x5F37;

// The inner certificate writes its own trace lines when it is decoded.
const ExpectedField InnerCertificateField{TagCertificate, nullptr, "0x7f21 certificate tag not found", "0x7f21"};
const ExpectedField OuterAuthorityReferenceField{TagAuthorityReference,
                                                 "0x42 Outer certifiacte authority reference tag found",
                                                 "0x42 Certifiacte authority reference tag not found", "0x42"};
const ExpectedField OuterSignatureField{TagSignature, "0x5F37 Outer certificate signature tag found",
                                        "0x5f37 Certificate signature tag not found", "0x5f37"};

} // namespace

CCVReqCert::CCVReqCert(std::ostream& trace)
    : CCVCert(trace)
    , m_outerSigningKey(trace)
{
    m_requestForm = true;
}

ByteString CCVReqCert::Encode(bool withAuthentication)
{
    const ByteString inner = CCVCert::Encode();
    if (!withAuthentication)
        return inner;
    // The signed bytes are the inner certificate followed by the whole 0x42 object, without the
    // 0x67 header. Decode collects the same range, so both sides must change together. The outer
    // reference and the signing key have to be set before this point.
    m_outerSignedData = inner + EncodeDataObject(TagAuthorityReference, ByteString(m_outerCAR));
    m_outerSignature = m_outerSigningKey.Sign(m_outerSignedData);
    return EncodeDataObject(TagAuthentication,
                            m_outerSignedData + EncodeDataObject(TagSignature, m_outerSignature));
}

void CCVReqCert::Decode(const ByteString& bytes)
{
    ByteString input = bytes;
    std::uint16_t tag = 0;
    std::uint32_t length = 0;
    ByteString value;
    ReadDataObject(input, tag, length, value);
    if (tag == TagCertificate) {
        Trace() << "Seems to be a request cert without a outer structure" << std::endl;
        // Passes the untouched bytes, because ReadDataObject has already taken the certificate off
        // input and value lacks its header.
        CCVCert::Decode(bytes);
        return;
    }
    if (tag != TagAuthentication) {
        Trace() << "0x7f21 certificate tag or 0x67 authentication tag not found" << std::endl;
        throw HALVERN_ERROR(CCVCertException, halvern::CCVCertErrorCodes::TagNotFound).AddParameter("0x7f21 or 0x67");
    }
    Trace() << "0x67 Request certificate authentication tag found" << std::endl;

    // Everything after the 0x67 data object is ignored; its value holds the three parts.
    ByteString content = value;
    // The outer signature covers the inner certificate and the outer reference as they stand.
    ReadField(content, InnerCertificateField, m_outerSignedData);
    // At this point m_outerSignedData holds the inner certificate alone. The 0x42 object may only
    // be appended after this call, or the base class would be handed it as well.
    CCVCert::Decode(m_outerSignedData);

    ByteString outerCarObject;
    // The returned value becomes the text, while outerCarObject receives the object with its tag
    // and length, as the signature covers it.
    m_outerCAR = ReadField(content, OuterAuthorityReferenceField, outerCarObject).ToTextUntilZero();
    m_outerSignedData.Append(outerCarObject);

    m_outerSignature = ReadField(content, OuterSignatureField);
    CheckNothingLeft(content, Trace());
}

bool CCVReqCert::VerifyOuter(const CCVCert& signer) const
{
    // The names are compared first, so a signer with another holder reference is refused without
    // any signature check.
    if (m_outerCAR != signer.GetCHR()) {
        Trace() << "The certificate holder reference and the outer certificate authority reference are not identical"
                << std::endl;
        return false;
    }
    return signer.PublicKey().Verify(m_outerSignedData, m_outerSignature);
}
