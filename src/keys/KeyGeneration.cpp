#include "keys/KeyGeneration.h"

#include <algorithm>
#include <optional>

#include <cryptopp/eccrypto.h>
#include <cryptopp/files.h>
#include <cryptopp/filters.h>
#include <cryptopp/rsa.h>

#include "bytes/FileWriter.h"
#include "keys/CurveGroups.h"
#include "keys/RandomGenerator.h"

namespace {

using CryptoPP::ECP;
using CryptoPP::FileSink;
using Access = FileWriter::Access;

constexpr long RsaPublicExponent = 17;

// Replaces the file by bytes through the file writer. Failures raise Crypto++'s file
// exceptions, as its FileSink does: OpenErr when the file cannot be created, WriteErr
// when it cannot be written.
void WriteKeyFile(const std::string& path, const std::string& bytes, Access access)
{
    const std::optional<FileWriter::Failure> failure = FileWriter(access).Write(path, bytes);
    if (!failure)
        return;
    if (failure->step == FileWriter::Failure::Step::Create)
        throw FileSink::OpenErr(path);
    throw FileSink::WriteErr();
}

template <typename Key>
std::string DerOf(const Key& key)
{
    std::string der;
    CryptoPP::StringSink sink(der);
    key.DEREncode(sink);
    return der;
}

template <typename PrivateKey, typename PublicKey>
void WriteKeyPair(const PrivateKey& privateKey, const PublicKey& publicKey,
                  const std::string& privateKeyPath, const std::string& publicKeyPath)
{
    WriteKeyFile(privateKeyPath, DerOf(privateKey), Access::OwnerOnly);
    WriteKeyFile(publicKeyPath, DerOf(publicKey), Access::Usual);
}

void WriteEcKeyPair(const CryptoPP::DL_PrivateKey_EC<ECP>& privateKey, const std::string& privateKeyPath,
                    const std::string& publicKeyPath)
{
    // The public key takes a full copy of the private key's parameters, so that both files
    // write the same explicit parameters, cofactor included.
    const EcGroup& parameters = privateKey.GetGroupParameters();
    CryptoPP::DL_PublicKey_EC<ECP> publicKey;
    publicKey.Initialize(parameters, parameters.ExponentiateBase(privateKey.GetPrivateExponent()));
    WriteKeyPair(privateKey, publicKey, privateKeyPath, publicKeyPath);
}

bool GenerateOnSec2Curve(CryptoPP::RandomNumberGenerator& random, const std::string& privateKeyPath,
                         const std::string& publicKeyPath, CurveId curve)
{
    CryptoPP::DL_PrivateKey_EC<ECP> privateKey;
    privateKey.Initialize(random, *GroupForKeyGeneration(random, curve));
    WriteEcKeyPair(privateKey, privateKeyPath, publicKeyPath);
    return true;
}

bool GenerateOnCatalogueValues(CryptoPP::RandomNumberGenerator& random, const std::string& privateKeyPath,
                               const std::string& publicKeyPath, CurveId curve)
{
    WriteKeyFile(privateKeyPath, std::string(), Access::OwnerOnly);
    WriteKeyFile(publicKeyPath, std::string(), Access::Usual);

    const std::optional<EcGroup> parameters = GroupForKeyGeneration(random, curve);
    if (!parameters)
        return false;
    CryptoPP::DL_PrivateKey_EC<ECP> privateKey;
    privateKey.Initialize(random, *parameters);
    if (!privateKey.Validate(random, 3))
        return false;
    WriteEcKeyPair(privateKey, privateKeyPath, publicKeyPath);
    return true;
}

} // namespace

bool GenerateRsaKeyPair(RandomGenerator& random, const std::string& privateKeyPath,
                        const std::string& publicKeyPath, int modulusBits)
{
    CryptoPP::InvertibleRSAFunction privateKey;
    privateKey.Initialize(random.Pool(), static_cast<unsigned>(std::max(modulusBits, 0)),
                          CryptoPP::Integer(RsaPublicExponent));
    const CryptoPP::RSAFunction publicKey(privateKey);
    WriteKeyPair(privateKey, publicKey, privateKeyPath, publicKeyPath);
    return true;
}

bool GenerateEcKeyPair(RandomGenerator& random, const std::string& privateKeyPath,
                       const std::string& publicKeyPath, CurveId curve)
{
    if (curve < 1 || curve > LastCurveId)
        return false;
    if (IsSec2Curve(curve))
        return GenerateOnSec2Curve(random.Pool(), privateKeyPath, publicKeyPath, curve);
    return GenerateOnCatalogueValues(random.Pool(), privateKeyPath, publicKeyPath, curve);
}
