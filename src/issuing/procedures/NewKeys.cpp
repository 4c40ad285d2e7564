#include "issuing/procedures/NewKeys.h"

#include <stdexcept>
#include <utility>

#include "errors/ExceptionTmpl.h"
#include "files/FileTransaction.h"
#include "issuing/procedures/KeyStore.h"
#include "issuing/procedures/ProcedureSteps.h"
#include "issuing/procedures/TerminalExtensions.h"
#include "keys/CVSignKeyHolder.h"
#include "keys/KeyGeneration.h"
#include "text/DisplayLanguage.h"

using halvern::CKeyHolderException;

namespace {

// A key of that size that cannot sign with the algorithm is refused before any file is
// written.
void RefuseKeyThatCannotSign(SignatureAlgorithm algorithm, const KeySize& size)
{
    const int bits = size.curve ? static_cast<int>(size.curve->r.BitCount()) : RsaKeyBits(size.text);
    const bool signs = size.curve ? CanSignOn(algorithm, size.curve->r) : CanSign(algorithm, size.text);
    if (!signs)
        throw HALVERN_ERROR(CKeyHolderException, 12).AddParameter(AlgorithmName(algorithm)).AddParameter(bits);
}

// A new EC key pair on the catalogue curve the size names, or on a curve outside the
// catalogue by its parameters.
std::optional<KeyPairDer> NewEcKeyPairOn(RandomGenerator& random, const KeySize& size)
{
    const CurveId named = IdentifyCurve(*size.curve);
    return named != 0 ? NewEcKeyPair(random, named) : NewEcKeyPair(random, *size.curve);
}

// The key size text a token makes the key by: the catalogue name of the hierarchy's curve.
// A curve outside the catalogue keeps its text, which names no curve to the token.
std::string TokenKeySize(const KeySize& size)
{
    const std::string name = size.curve ? CurveNameFromId(IdentifyCurve(*size.curve)) : std::string();
    return name.empty() ? size.text : name;
}

} // namespace

KeySize NewKeySize(SignatureAlgorithm algorithm, const std::string& keySize,
                   const std::function<DomainParameters()>& hierarchyCurve)
{
    if (!IsEcdsaAlgorithm(algorithm))
        return {keySize, std::nullopt};
    return {keySize, hierarchyCurve()};
}

void NewKeys::SignWith(CCVSignKeyHolder& holder, KeyStore& keys, SignatureAlgorithm algorithm)
{
    if (KeyStore::IsTokenKey(files.privateKey))
        keys.LoadSigningKey(holder, files.privateKey, algorithm);
    else
        holder.SetPrivateKey(std::move(privateKey));
}

std::optional<NewKeys> NewKeyFiles(Platform& platform, RandomGenerator& random, FileTransaction& transaction,
                                   KeyStore& keys, IssueOperation operation, const std::string& base,
                                   SignatureAlgorithm algorithm, const KeySize& size, const std::string& tokenUri,
                                   bool withDescription)
{
    RefuseKeyThatCannotSign(algorithm, size);
    const bool ecdsa = IsEcdsaAlgorithm(algorithm);
    const std::string& keySize = size.text;
    IssueFiles files = IssueFileNames(operation, base, !ecdsa, RsaKeyBits(keySize));
    if (withDescription)
        files.description = DescriptionPath(files.output);
    RefuseKeptFiles(transaction, {tokenUri.empty() ? files.privateKey : "", files.publicKey, files.output,
                                  files.description});
    if (!tokenUri.empty())
        files.privateKey = tokenUri;
    if (!ConfirmNewFiles(platform, files))
        return std::nullopt;
    if (!tokenUri.empty()) {
        const ByteString publicKey = keys.Generate(tokenUri, algorithm, TokenKeySize(size));
        transaction.Stage(files.publicKey, Text(publicKey));
        return NewKeys{files, SecretBytes(), publicKey};
    }
    std::optional<KeyPairDer> pair =
        ecdsa ? NewEcKeyPairOn(random, size) : NewRsaKeyPair(random, RsaKeyBits(keySize));
    if (!pair)
        throw std::runtime_error(TranslateFilled("no key pair could be made on the curve %1", {CurveDescription(*size.curve)}));
    transaction.Stage(files.privateKey, pair->privateKey.Duplicate());
    transaction.Stage(files.publicKey, pair->publicKey);
    return NewKeys{files, std::move(pair->privateKey), ByteString(pair->publicKey)};
}
