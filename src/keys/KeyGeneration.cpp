#include "keys/KeyGeneration.h"

#include <algorithm>
#include <array>
#include <optional>

#include <cryptopp/asn.h>
#include <cryptopp/eccrypto.h>
#include <cryptopp/files.h>
#include <cryptopp/filters.h>
#include <cryptopp/oids.h>
#include <cryptopp/rsa.h>

#include "bytes/FileWriter.h"
#include "keys/DomainParameters.h"
#include "keys/RandomGenerator.h"

namespace {

using CryptoPP::ECP;
using CryptoPP::FileSink;
using Access = FileWriter::Access;
using GroupParameters = CryptoPP::DL_GroupParameters_EC<ECP>;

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

void WriteKeyPair(const KeyPairDer& pair, const std::string& privateKeyPath, const std::string& publicKeyPath)
{
    WriteKeyFile(privateKeyPath, pair.privateKey, Access::OwnerOnly);
    WriteKeyFile(publicKeyPath, pair.publicKey, Access::Usual);
}

// The SEC 2 identifiers of curves 1 to 13, through which Crypto++ gives their parameters;
// the other curves are built from the catalogue's values.
const std::array<CryptoPP::OID (*)(), 13> Sec2Identifiers = {
    CryptoPP::ASN1::secp112r1, CryptoPP::ASN1::secp112r2, CryptoPP::ASN1::secp128r1,
    CryptoPP::ASN1::secp128r2, CryptoPP::ASN1::secp160r1, CryptoPP::ASN1::secp160k1,
    CryptoPP::ASN1::secp160r2, CryptoPP::ASN1::secp192k1, CryptoPP::ASN1::secp224k1,
    CryptoPP::ASN1::secp224r1, CryptoPP::ASN1::secp256k1, CryptoPP::ASN1::secp384r1,
    CryptoPP::ASN1::secp521r1,
};

KeyPairDer EcKeyPairDer(const CryptoPP::DL_PrivateKey_EC<ECP>& privateKey)
{
    // The public key takes a full copy of the private key's parameters, so that both files
    // write the same explicit parameters, cofactor included.
    const GroupParameters& parameters = privateKey.GetGroupParameters();
    CryptoPP::DL_PublicKey_EC<ECP> publicKey;
    publicKey.Initialize(parameters, parameters.ExponentiateBase(privateKey.GetPrivateExponent()));
    return {DerOf(privateKey), DerOf(publicKey)};
}

KeyPairDer OnSec2Curve(CryptoPP::RandomNumberGenerator& random, CurveId curve)
{
    GroupParameters parameters(Sec2Identifiers[static_cast<std::size_t>(curve - 1)]());
    parameters.SetEncodeAsOID(false);
    CryptoPP::DL_PrivateKey_EC<ECP> privateKey;
    privateKey.Initialize(random, parameters);
    return EcKeyPairDer(privateKey);
}

std::optional<KeyPairDer> OnCatalogueValues(CryptoPP::RandomNumberGenerator& random, CurveId curve)
{
    const DomainParameters values = GetCurveParameters(curve);
    const ECP ec(values.p, values.a, values.b);
    if (!ec.ValidateParameters(random, 3))
        return std::nullopt;
    GroupParameters parameters(ec, ECP::Point(values.Gx, values.Gy), values.r, values.f);
    parameters.SetEncodeAsOID(false);
    CryptoPP::DL_PrivateKey_EC<ECP> privateKey;
    privateKey.Initialize(random, parameters);
    if (!privateKey.Validate(random, 3))
        return std::nullopt;
    return EcKeyPairDer(privateKey);
}

bool IsSec2Curve(CurveId curve)
{
    return curve <= static_cast<CurveId>(Sec2Identifiers.size());
}

} // namespace

KeyPairDer NewRsaKeyPair(RandomGenerator& random, int modulusBits)
{
    CryptoPP::InvertibleRSAFunction privateKey;
    privateKey.Initialize(random.Pool(), static_cast<unsigned>(std::max(modulusBits, 0)),
                          CryptoPP::Integer(RsaPublicExponent));
    const CryptoPP::RSAFunction publicKey(privateKey);
    return {DerOf(privateKey), DerOf(publicKey)};
}

std::optional<KeyPairDer> NewEcKeyPair(RandomGenerator& random, CurveId curve)
{
    if (curve < 1 || curve > LastCurveId)
        return std::nullopt;
    if (IsSec2Curve(curve))
        return OnSec2Curve(random.Pool(), curve);
    return OnCatalogueValues(random.Pool(), curve);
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
    if (curve < 1 || curve > LastCurveId)
        return false;
    // Curves built from the catalogue's values replace both files before they are checked.
    if (!IsSec2Curve(curve)) {
        WriteKeyFile(privateKeyPath, std::string(), Access::OwnerOnly);
        WriteKeyFile(publicKeyPath, std::string(), Access::Usual);
    }
    const std::optional<KeyPairDer> pair = NewEcKeyPair(random, curve);
    if (!pair)
        return false;
    WriteKeyPair(*pair, privateKeyPath, publicKeyPath);
    return true;
}
