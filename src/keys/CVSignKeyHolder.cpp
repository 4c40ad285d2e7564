#include "keys/CVSignKeyHolder.h"

#include <cryptopp/osrng.h>

#include "files/FileLimits.h"
#include "files/WholeFile.h"
#include "errors/ExceptionTmpl.h"
#include "keys/PrivateKeyDer.h"
#include "keys/SignatureSchemes.h"
#include "keys/TokenKey.h"

namespace {

constexpr unsigned SignatureSeedBytes = 32;

// read: how the file's bytes are had.
template <typename Bytes, typename Read>
bool LoadKeyFile(const std::string& path, std::optional<Bytes>& keyBytes, Read read)
{
    keyBytes.reset();
    Bytes content;
    if (!read(path, content))
        return false;
    keyBytes = std::move(content);
    return true;
}

// The fresh signature, once the verifier has accepted it.
ByteString Checked(const CryptoPP::PK_Verifier& verifier, const ByteString& message, ByteString signature)
{
    if (!VerifySignature(verifier, message, signature))
        throw HALVERN_ERROR(CKeyHolderException, halvern::CKeyHolderErrorCodes::WrongSignature);
    return signature;
}

} // namespace

CCVSignKeyHolder::CCVSignKeyHolder(std::ostream& trace) : m_trace(trace) {}

bool CCVSignKeyHolder::LoadPrivateKeyFile(const std::string& path)
{
    return LoadKeyFile(path, m_privateKey, ReadPrivateKeyDer);
}

bool CCVSignKeyHolder::LoadPublicKeyFile(const std::string& path)
{
    return LoadKeyFile(path, m_publicKey,
                       [](const std::string& file, ByteString& bytes) { return ReadWholeFile(file, FileLimit::Key, bytes); });
}

ByteString CCVSignKeyHolder::Sign(const ByteString& message) const
{
    if (!m_privateKey && !m_tokenKey)
        throw HALVERN_ERROR(CKeyHolderException, halvern::CKeyHolderErrorCodes::PrivateKeyNotLoaded);
    const SignatureScheme* scheme = FindSignatureScheme(m_algorithm);
    if (!scheme)
        return ByteString();
    return m_tokenKey ? SignOnToken(*scheme, message) : SignWithFile(*scheme, message);
}

ByteString CCVSignKeyHolder::SignWithFile(const SignatureScheme& scheme, const ByteString& message) const
{
    // The Crypto++ key exists from here to the signature only; its integers wipe themselves
    // when it goes.
    std::unique_ptr<CryptoPP::PK_Signer> signer = scheme.loadSigner(*m_privateKey);
    const std::shared_ptr<const CryptoPP::PK_Verifier> verifier =
        m_publicKey ? CachedVerifier(m_algorithm, *m_publicKey) : scheme.verifierOf(*signer);
    RefuseUnfitKey(m_algorithm, scheme.signerKeyBits(*signer));

    CryptoPP::AutoSeededRandomPool random(false, SignatureSeedBytes);
    ByteString signature;
    signature.Resize(signer->MaxSignatureLength());
    const std::size_t length = signer->SignMessage(random, message.data(), message.size(), signature.data());
    signature.Resize(length);
    signer.reset();
    return Checked(*verifier, message, std::move(signature));
}

// The token signs (and refuses an algorithm of the other key family); the verifier is made
// from the public key the token gives, or the public key file when one is loaded.
ByteString CCVSignKeyHolder::SignOnToken(const SignatureScheme& scheme, const ByteString& message) const
{
    ByteString signature = m_tokenKey->Sign(m_algorithm, message);
    RefuseUnfitKey(m_algorithm, scheme.verifierKeyBits(*CachedVerifier(m_algorithm, m_tokenKey->PublicKey().info)));
    const ByteString& publicKey = m_publicKey ? *m_publicKey : m_tokenKey->PublicKey().info;
    return Checked(*CachedVerifier(m_algorithm, publicKey), message, std::move(signature));
}
