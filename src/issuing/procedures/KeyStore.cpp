/*
 * Lets an operation use a private key whether it lies in a file or on a PKCS#11 token: the
 * reference is tested for URI form and then goes to the key file functions or to m_tokens. The
 * ownership checks turn a token's refusal into a Fault, while opening a key to sign and generating
 * one let the exception through. A token key exists as soon as it is made and is not staged like a
 * file, so Generate records it in m_newKeys and RemoveNewKeys has to run when the operation does
 * not complete.
 */
#include "issuing/procedures/KeyStore.h"

#include <utility>

#include "text/DisplayLanguage.h"
#include "errors/ExceptionTmpl.h"
#include "errors/FailureText.h"
#include "issuing/procedures/IssueFiles.h"
#include "issuing/rules/Issuer.h"
#include "issuing/rules/KeyOwnership.h"
#include "issuing/frontend/Platform.h"
#include "keys/CVSignKeyHolder.h"
#include "keys/Pkcs11Uri.h"
#include "keys/PrivateKeyFile.h"

// The PIN callback holds a reference to platform, so the platform must outlive this store.
KeyStore::KeyStore(Platform& platform, const std::string& pkcs11Module)
    : m_tokens(pkcs11Module, [&platform](const std::string& token) { return platform.AskPin(token); })
{
}

bool KeyStore::IsTokenKey(const std::string& reference)
{
    return IsPkcs11Uri(reference);
}

std::string KeyStore::NewKeyUri(const std::string& uriOrToken, const std::string& holderReference)
{
    if (uriOrToken.empty() || IsPkcs11Uri(uriOrToken))
        return StoredReference(uriOrToken);
    // A bare label becomes a URI with no key id: token "card" and holder reference "XXDEMO00001"
    // name the object XXDEMO00001 on card.
    return FormatPkcs11Uri({uriOrToken, holderReference, ByteString()});
}

std::string KeyStore::StoredReference(const std::string& reference)
{
    return IsPkcs11Uri(reference) ? NormalizedPkcs11Uri(reference) : reference;
}

std::string KeyStore::KeyName(const std::string& reference)
{
    if (!IsPkcs11Uri(reference))
        return KeyFileName(reference);
    try {
        const Pkcs11Uri uri = ParsePkcs11Uri(reference);
        // The object label is preferred; a key named without one shows its id in hex.
        return "token " + uri.token + ": key " + (uri.object.empty() ? uri.id.ToHex() : uri.object);
    } catch (const halvern::CTokenException&) {
        // A URI that does not parse still gets a name: the text before its query part, or the
        // whole text when it has no '?'.
        return reference.substr(0, reference.find('?'));
    }
}

void KeyStore::LoadSigningKey(CCVSignKeyHolder& holder, const std::string& reference, SignatureAlgorithm algorithm)
{
    // The algorithm matters only for a token key; a file is loaded without it.
    if (IsTokenKey(reference))
        holder.UseTokenKey(m_tokens.Open(reference, algorithm));
    else
        holder.LoadPrivateKeyFile(reference);
}

Fault KeyStore::OwnershipFault(const std::string& reference, SignatureAlgorithm algorithm,
                               const std::string& certificateFile)
{
    if (!IsTokenKey(reference))
        return KeyOwnershipFault(reference, certificateFile);
    return TokenKeyFault(reference, algorithm, [&](const PrivateKeyPublicPart& part) {
        return PublicPartFault(part, KeyName(reference), certificateFile);
    });
}

Fault KeyStore::OwnershipFault(const std::string& reference, SignatureAlgorithm algorithm, const CCVCert& certificate)
{
    if (!IsTokenKey(reference))
        return KeyOwnershipFault(reference, certificate);
    return TokenKeyFault(reference, algorithm, [&](const PrivateKeyPublicPart& part) {
        return PublicPartFault(part, KeyName(reference), certificate);
    });
}

Fault KeyStore::OwnershipFault(const Issuer& issuer, ProvenKeys* proven)
{
    if (const CCVCert* certificate = issuer.Certificate()) {
        // The proven set serves key files only; a token key is opened and compared on each call.
        if (proven && !IsTokenKey(issuer.PrivateKey()))
            return KeyOwnershipFault(issuer.PrivateKey(), *certificate, *proven);
        return OwnershipFault(issuer.PrivateKey(), issuer.Algorithm(), *certificate);
    }
    if (Fault fault = OwnershipFault(issuer.PrivateKey(), issuer.Algorithm(), std::string()))
        return fault;
    return issuer.CertificateFault();
}

Fault KeyStore::TokenKeyFault(const std::string& reference, SignatureAlgorithm algorithm,
                              const std::function<Fault(const PrivateKeyPublicPart&)>& compare)
{
    try {
        const std::optional<PrivateKeyPublicPart> part = PublicKeyInfoPart(m_tokens.Open(reference, algorithm)->PublicKey().info);
        if (!part)
            return Fault(TranslateFilled("the token gives no readable public key for %1", {KeyName(reference)}));
        return compare(*part);
    } catch (const halvern::CTokenException& refusal) {
        // Sentence adds a full stop to the reason it is given, so one at the end of the token's
        // text is dropped here to avoid two.
        std::string text = FailureText(refusal);
        if (!text.empty() && text.back() == '.')
            text.pop_back();
        return Fault(text);
    }
}

ByteString KeyStore::Generate(const std::string& uri, SignatureAlgorithm algorithm, const std::string& keySize)
{
    // The URI is recorded only after the token has made the key. When this call throws, for
    // example because the label is in use, nothing is noted and RemoveNewKeys cannot delete a key
    // that was there before.
    ByteString info = m_tokens.Generate(uri, algorithm, keySize)->PublicKey().info;
    // No other object had the label before (the token refuses a label in use): the URI
    // names the new key pair alone.
    m_newKeys.push_back(uri);
    return info;
}

Fault KeyStore::RemoveNewKeys()
{
    std::string left;
    // The list is emptied before the first removal, so a second call finds nothing to do. A
    // refusal is collected and the loop goes on, so one stubborn key does not keep the others on
    // their tokens.
    for (const std::string& uri : std::exchange(m_newKeys, {})) {
        try {
            m_tokens.Remove(uri);
        } catch (const halvern::CTokenException& refusal) {
            left += (left.empty() ? "" : "\n") +
                TranslateFilled("The new key %1 is left on its token: %2 Remove it, for example with p11tool --login --delete \"%1\".",
                                {uri, FailureText(refusal)});
        }
    }
    return left.empty() ? Fault() : Fault(left);
}
