#include "keys/KeyGeneration.h"

#include <algorithm>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cryptopp/eccrypto.h>
#include <cryptopp/files.h>
#include <cryptopp/filters.h>
#include <cryptopp/rsa.h>

#include "keys/CurveGroups.h"
#include "keys/RandomGenerator.h"

namespace {

using CryptoPP::ECP;
using CryptoPP::FileSink;

constexpr long RsaPublicExponent = 17;

enum class Access { OwnerOnly, Usual };

// Creates or truncates the file and writes bytes to it. A private key file is created
// with mode 0600 and, when it existed before, set to 0600 before any byte is written.
// Failures raise Crypto++'s file exceptions, as its FileSink does.
void WriteKeyFile(const std::string& path, const std::string& bytes, Access access)
{
    const mode_t mode = access == Access::OwnerOnly ? 0600 : 0666;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        throw FileSink::OpenErr(path);
    if (access == Access::OwnerOnly && ::fchmod(fd, 0600) != 0) {
        ::close(fd);
        throw FileSink::OpenErr(path);
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            ::close(fd);
            throw FileSink::WriteErr();
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0)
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
