#pragma once

#include "codec/CVCert.h"

// A certificate request: the inner certificate in request form (no CHAT or dates; a CAR
// only when it names the authority the requester expects to sign it),
// optionally wrapped in 0x67 with an outer CAR and an outer signature by the previous key.
class CCVReqCert : public CCVCert {
public:
    explicit CCVReqCert(std::ostream& trace);

    void SetOuterCAR(const std::string& car) { m_outerCAR = car; }
    std::string GetOuterCAR() const { return m_outerCAR; }
    CCVSignKeyHolder& OuterSigningKey() { return m_outerSigningKey; }
    const ByteString& GetOuterSignature() const { return m_outerSignature; }
    const ByteString& GetOuterSignedData() const { return m_outerSignedData; }

    ByteString Encode(bool withAuthentication);
    void Decode(const ByteString& bytes);
    bool VerifyOuter(const CCVCert& signer) const;

private:
    CCVSignKeyHolder m_outerSigningKey;
    std::string m_outerCAR;
    ByteString m_outerSignature;
    ByteString m_outerSignedData;
};
