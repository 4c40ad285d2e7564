/*
 * Signs a message with a private key that stays on the token and shapes the result for a CV
 * certificate. The algorithm is looked up first and checked against the key family, then the token
 * is asked for the mechanism, and the session signs the bytes the mechanism entry prepares. Known
 * refusals become specific errors; the rest go to the session's general one.
 */
#include "keys/TokenKey.h"

#include "errors/ExceptionTmpl.h"
#include "keys/TokenMechanisms.h"
#include "keys/TokenSession.h"

using halvern::CTokenException;

namespace {

// r and s as a CV certificate carries them: each left-padded to the order length.
ByteString PaddedHalves(const ByteString& signature, std::size_t orderBytes)
{
    // A 62-byte signature for a 32-byte order has halves of 31, so each gets one zero in front and
    // the result is 64 bytes. Halves that are long enough already pass unchanged.
    const std::size_t half = signature.size() / 2;
    if (half >= orderBytes)
        return signature;
    ByteString padded;
    for (std::size_t start : {std::size_t{0}, half}) {
        for (std::size_t i = half; i < orderBytes; ++i)
            padded.Append(0);
        for (std::size_t i = start; i < start + half; ++i)
            padded.Append(signature[i]);
    }
    return padded;
}

} // namespace

TokenKey::TokenKey(std::shared_ptr<TokenSession> session, unsigned long handle, std::string name,
                   TokenPublicKey publicKey)
    : m_session(std::move(session)), m_handle(handle), m_name(std::move(name)), m_publicKey(std::move(publicKey))
{
}

ByteString TokenKey::Sign(SignatureAlgorithm algorithm, const ByteString& message) const
{
    const TokenMechanism* use = FindTokenMechanism(algorithm);
    if (!use || use->rsa != m_publicKey.rsa)
        throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::KeyUnfitForAlgorithm)
            .AddParameter(m_name)
            .AddParameter(m_session->Label())
            .AddParameter(AlgorithmName(algorithm));
    m_session->RequireMechanism(use->mechanism, CKF_SIGN, use->mechanismName);

    CK_RSA_PKCS_PSS_PARAMS pss{use->pssHash, use->pssMgf, use->hashBytes};
    // CKM_VENDOR_DEFINED marks an entry without PSS, which goes to the token with a null parameter
    // of length 0. The mechanism only points to pss, so pss must live until the signing returns.
    const bool withPss = use->pssHash != CKM_VENDOR_DEFINED;
    CK_MECHANISM mechanism{use->mechanism, withPss ? &pss : nullptr, withPss ? sizeof pss : 0};
    ByteString signature;
    const CK_RV result = m_session->Sign(m_handle, mechanism, use->input(message), signature);
    switch (result) {
    case CKR_OK:
        return m_publicKey.rsa ? signature : PaddedHalves(signature, m_publicKey.orderBytes);
    case CKR_KEY_FUNCTION_NOT_PERMITTED:
        throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::KeyCannotSign)
            .AddParameter(m_name)
            .AddParameter(m_session->Label());
    case CKR_MECHANISM_INVALID:
    case CKR_MECHANISM_PARAM_INVALID:
        throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::MechanismUnsupported)
            .AddParameter(m_session->Label())
            .AddParameter(use->mechanismName);
    case CKR_KEY_TYPE_INCONSISTENT:
        throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::KeyUnfitForAlgorithm)
            .AddParameter(m_name)
            .AddParameter(m_session->Label())
            .AddParameter(AlgorithmName(algorithm));
    default:
        // Fail does not return, so no path leaves the function without a value.
        m_session->Fail("the signature", result);
    }
}
