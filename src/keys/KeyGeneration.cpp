#include "keys/KeyGeneration.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include <cryptopp/eccrypto.h>
#include <cryptopp/files.h>
#include <cryptopp/filters.h>
#include <cryptopp/rsa.h>

#include "files/FileWriter.h"
#include "keys/CurveGroups.h"
#include "keys/DerEncoding.h"
#include "keys/RandomGenerator.h"

namespace {

using CryptoPP::ECP;
using CryptoPP::FileSink;
using Access = FileWriter::Access;

constexpr long RsaPublicExponent = 17;

// Replaces the file by bytes through the file writer. Failures raise Crypto++'s file
// exceptions, as its FileSink does: OpenErr when the file cannot be created, WriteErr
// when it cannot be written.
void WriteKeyFile(const std::string& path, std::string_view bytes, Access access)
{
    const std::optional<FileWriter::Failure> failure = FileWriter(access).Write(path, bytes);
    if (!failure)
        return;
    if (failure->step == FileWriter::Failure::Step::Create)
        throw FileSink::OpenErr(path);
    throw FileSink::WriteErr();
}

void WriteKeyPair(const KeyPairDer& pair, const std::string& privateKeyPath, const std::string& publicKeyPath)
{
    WriteKeyFile(privateKeyPath, pair.privateKey.View(), Access::OwnerOnly);
    WriteKeyFile(publicKeyPath, pair.publicKey, Access::Usual);
}

KeyPairDer EcKeyPairDer(const CryptoPP::DL_PrivateKey_EC<ECP>& privateKey)
{
    // The public key takes a full copy of the private key's parameters, so that both files
    // write the same explicit parameters, cofactor included. Its point is Crypto++'s own
    // multiple of the base point: the private exponent goes through nothing else.
    const EcGroup& parameters = privateKey.GetGroupParameters();
    CryptoPP::DL_PublicKey_EC<ECP> publicKey;
    publicKey.Initialize(parameters, parameters.ExponentiateBase(privateKey.GetPrivateExponent()));
    return {SecretDerOf(privateKey), DerOf(publicKey)};
}

} // namespace

KeyPairDer NewRsaKeyPair(RandomGenerator& random, int modulusBits)
{
    CryptoPP::InvertibleRSAFunction privateKey;
    privateKey.Initialize(random.Pool(), static_cast<unsigned>(std::max(modulusBits, 0)),
                          CryptoPP::Integer(RsaPublicExponent));
    const CryptoPP::RSAFunction publicKey(privateKey);
    return {SecretDerOf(privateKey), DerOf(publicKey)};
}

std::optional<KeyPairDer> NewEcKeyPair(RandomGenerator& random, CurveId curve)
{
    // The same range check as in GroupForKeyGeneration, which is why its optional can be
    // dereferenced below without a test; change both together.
    if (curve < 1 || curve > LastCurveId)
        return std::nullopt;
    CryptoPP::DL_PrivateKey_EC<ECP> privateKey;
    privateKey.Initialize(random.Pool(), *GroupForKeyGeneration(curve));
    return EcKeyPairDer(privateKey);
}

std::optional<KeyPairDer> NewEcKeyPair(RandomGenerator& random, const DomainParameters& curve)
{
    EcGroup group(ECP(curve.p, curve.a, curve.b), ECP::Point(curve.Gx, curve.Gy), curve.r, curve.f);
    // Set before Initialize copies the group into the key, since the flag travels with that copy
    // and decides how both halves are encoded.
    group.SetEncodeAsOID(false);
    if (!group.Validate(random.Pool(), 3))
        return std::nullopt;
    CryptoPP::DL_PrivateKey_EC<ECP> privateKey;
    privateKey.Initialize(random.Pool(), group);
    return EcKeyPairDer(privateKey);
}

bool GenerateRsaKeyPair(RandomGenerator& random, const std::string& privateKeyPath,
                        const std::string& publicKeyPath, int modulusBits)
{
    WriteKeyPair(NewRsaKeyPair(random, modulusBits), privateKeyPath, publicKeyPath);
    return true;
}

bool GenerateEcKeyPair(RandomGenerator& random, const std::string& privateKeyPath,
                       const std::string& publicKeyPath, CurveId curve)
{
    // An unknown curve gives false before a key is drawn; file errors come out of WriteKeyPair as
    // exceptions instead.
    if (curve < 1 || curve > LastCurveId)
        return false;
    const std::optional<KeyPairDer> pair = NewEcKeyPair(random, curve);
    if (!pair)
        return false;
    WriteKeyPair(*pair, privateKeyPath, publicKeyPath);
    return true;
}
