#include "keys/CVSignKeyHolder.h"

#include <cryptopp/osrng.h>

#include "bytes/WholeFile.h"
#include "errors/ExceptionTmpl.h"
#include "keys/SignatureSchemes.h"

namespace {

constexpr unsigned SignatureSeedBytes = 32;

bool LoadKeyFile(const std::string& path, std::optional<ByteString>& keyBytes)
{
    keyBytes.reset();
    ByteString content;
    if (!ReadWholeFile(path, content))
        return false;
    keyBytes = std::move(content);
    return true;
}

} // namespace

CCVSignKeyHolder::CCVSignKeyHolder(std::ostream& trace) : m_trace(trace) {}

bool CCVSignKeyHolder::LoadPrivateKeyFile(const std::string& path)
{
    return LoadKeyFile(path, m_privateKey);
}

bool CCVSignKeyHolder::LoadPublicKeyFile(const std::string& path)
{
    return LoadKeyFile(path, m_publicKey);
}

ByteString CCVSignKeyHolder::Sign(const ByteString& message) const
{
    if (!m_privateKey)
        throw HALVERN_ERROR(CKeyHolderException, 10);
    const SignatureScheme* scheme = FindSignatureScheme(m_algorithm);
    if (!scheme)
        return ByteString();

    const std::unique_ptr<CryptoPP::PK_Signer> signer = scheme->loadSigner(*m_privateKey);
    const std::shared_ptr<const CryptoPP::PK_Verifier> verifier =
        m_publicKey ? CachedVerifier(m_algorithm, *m_publicKey) : scheme->verifierOf(*signer);

    const int fieldBits = scheme->fieldBits(*signer);
    if (fieldBits < scheme->minimumFieldBits)
        throw HALVERN_ERROR(CKeyHolderException, 12).AddParameter(scheme->hashName).AddParameter(fieldBits);

    CryptoPP::AutoSeededRandomPool random(false, SignatureSeedBytes);
    ByteString signature;
    signature.Resize(signer->MaxSignatureLength());
    const std::size_t length = signer->SignMessage(random, message.data(), message.size(), signature.data());
    signature.Resize(length);

    if (!VerifySignature(*verifier, message, signature))
        throw HALVERN_ERROR(CKeyHolderException, 11);
    return signature;
}
