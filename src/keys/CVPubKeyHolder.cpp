/*
 * Holds a certificate's public key in one of two forms: complete, as DER in m_keyBytes, or as a
 * bare EC point with m_pointOnly set. Decode fills one of them from the certificate's data
 * objects, Encode writes them back, and SetDomainParameters turns a bare point into a complete
 * key. The DER is parsed anew whenever a value is needed from it. m_algorithm decides how the key
 * is read, so it must match the key before the getters or Verify are used.
 */
#include "keys/CVPubKeyHolder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <sstream>

#include <cryptopp/eccrypto.h>
#include <cryptopp/filters.h>
#include <cryptopp/rsa.h>

#include "bytes/DataObject.h"
#include "files/FileLimits.h"
#include "files/WholeFile.h"
#include "errors/ExceptionTmpl.h"
#include "keys/DerEncoding.h"
#include "keys/IntegerBytes.h"
#include "keys/SignatureSchemes.h"

namespace {

using CryptoPP::ECP;
using CryptoPP::Integer;
using EcPublicKey = CryptoPP::DL_PublicKey_EC<ECP>;
using halvern::CKeyHolderException;

// id-TA, 0.4.0.127.0.7.2.2.2, under which every algorithm identifier lies.
const ByteString IdTa = {0x04, 0x00, 0x7F, 0x00, 0x07, 0x02, 0x02, 0x02};

// The two bytes that follow IdTa in an algorithm identifier: EcdsaSha256 becomes 04 00 7F 00 07 02
// 02 02 02 03.
struct AlgorithmEnding {
    SignatureAlgorithm algorithm;
    std::uint8_t family;
    std::uint8_t number;
};

// Searched in both directions, so an algorithm and a pair of bytes may each stand here once. The
// array size must grow with a new row.
const std::array<AlgorithmEnding, 11> Endings = {{
    {SignatureAlgorithm::RsaV15Sha1, 0x01, 0x01},
    {SignatureAlgorithm::RsaV15Sha256, 0x01, 0x02},
    {SignatureAlgorithm::RsaPssSha1, 0x01, 0x03},
    {SignatureAlgorithm::RsaPssSha256, 0x01, 0x04},
    {SignatureAlgorithm::EcdsaSha1, 0x02, 0x01},
    {SignatureAlgorithm::EcdsaSha224, 0x02, 0x02},
    {SignatureAlgorithm::EcdsaSha256, 0x02, 0x03},
    {SignatureAlgorithm::EcdsaSha384, 0x02, 0x04},
    {SignatureAlgorithm::EcdsaSha512, 0x02, 0x05},
    {SignatureAlgorithm::RsaV15Sha512, 0x01, 0x05},
    {SignatureAlgorithm::RsaPssSha512, 0x01, 0x06},
}};

const char* const UncompressedPoint = "0x04 (uncompressed curve point)";

// An algorithm without a row gives IdTa alone.
ByteString AlgorithmIdentifier(SignatureAlgorithm algorithm)
{
    ByteString oid = IdTa;
    for (const AlgorithmEnding& ending : Endings) {
        if (ending.algorithm == algorithm)
            oid.Append(ending.family).Append(ending.number);
    }
    return oid;
}

// The whole ending is compared, so one that is shorter or longer than two bytes gives None too.
SignatureAlgorithm AlgorithmFromEnding(const ByteString& ending)
{
    for (const AlgorithmEnding& known : Endings) {
        if (ending == ByteString{known.family, known.number})
            return known.algorithm;
    }
    return SignatureAlgorithm::None;
}

// Unsigned big-endian without leading zero bytes; zero is the empty value.
ByteString UnsignedBytes(const Integer& value, std::size_t length)
{
    ByteString bytes;
    bytes.Resize(length);
    WriteIntegerBytes(value, bytes.data(), bytes.size());
    return bytes;
}

ByteString UnsignedBytes(const Integer& value)
{
    return UnsignedBytes(value, value.ByteCount());
}

// 0x04, x, y, each coordinate padded to the field length (the byte length of p) as peers
// expect, and never shorter than the longer coordinate.
ByteString PointBytes(const CryptoPP::ECPPoint& point, std::size_t fieldLength)
{
    // With a 32-byte field the result is 1 + 32 + 32 = 65 bytes, even if x begins with zero bytes.
    // A field length of 0 (not known) leaves the longer coordinate to decide.
    const std::size_t length = std::max<std::size_t>({fieldLength, point.x.ByteCount(), point.y.ByteCount()});
    return ByteString{0x04} + UnsignedBytes(point.x, length) + UnsignedBytes(point.y, length);
}

Integer IntegerOf(const ByteString& bytes)
{
    return IntegerFromBytes(bytes.data(), bytes.size());
}

// Malformed bytes make Load throw a Crypto++ exception, which is not converted here.
template <typename Key>
Key LoadKey(const ByteString& der)
{
    Key key;
    CryptoPP::StringSource source(der.data(), der.size(), true);
    key.Load(source);
    return key;
}

// Runs work; a Crypto++ exception becomes CryptoLibraryFailure with its message, written to the trace
// first when one is given.
template <typename Work>
auto ConvertCryptoErrors(Work work, std::ostream* trace = nullptr) -> decltype(work())
{
    try {
        // Only Crypto++ exceptions are converted; others leave unchanged.
        return work();
    } catch (const CryptoPP::Exception& e) {
        if (trace)
            *trace << e.what() << '\n';
        throw HALVERN_ERROR(CKeyHolderException, halvern::CKeyHolderErrorCodes::CryptoLibraryFailure)
            .AddParameter(e.what());
    }
}

ByteString EcPublicKeyDer(const DomainParameters& d, const CryptoPP::ECPPoint& publicPoint)
{
    CryptoPP::DL_GroupParameters_EC<ECP> parameters(ECP(d.p, d.a, d.b), ECP::Point(d.Gx, d.Gy), d.r, d.f);
    // Writes the curve's values in full instead of a curve name, so that ParametersOfKey can read
    // them back for curves without a known name as well.
    parameters.SetEncodeAsOID(false);
    EcPublicKey key;
    key.Initialize(parameters, publicPoint);
    // Set again on the parameters the key itself holds, since those are the ones written out.
    key.AccessGroupParameters().SetEncodeAsOID(false);
    return ByteString(DerOf(key));
}

// A DER INTEGER of unsigned big-endian bytes: leading zero bytes dropped, one put back before
// a set top bit, and a single zero byte for zero.
ByteString DerUnsignedInteger(const ByteString& bytes)
{
    std::size_t first = 0;
    while (first < bytes.size() && bytes[first] == 0)
        ++first;
    ByteString value = bytes.Sub(first);
    // DER integers are signed, so a set top bit would make the value negative: 00 00 80 01 becomes
    // 02 03 00 80 01, and 00 becomes 02 01 00.
    if (value.empty() || (value[0] & 0x80) != 0)
        value = ByteString{0x00} + value;
    return EncodeDataObject(0x02, value);
}

// The SubjectPublicKeyInfo of an RSA key, as Crypto++ writes it, from the bytes of its modulus
// and exponent: decoding a certificate then takes no trip through Crypto++'s streams.
ByteString RsaPublicKeyDer(const ByteString& modulus, const ByteString& exponent)
{
    // SEQUENCE { OID rsaEncryption (1.2.840.113549.1.1.1), NULL }
    static const ByteString RsaEncryption = {0x30, 0x0D, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86,
                                             0xF7, 0x0D, 0x01, 0x01, 0x01, 0x05, 0x00};
    const ByteString key = EncodeDataObject(0x30, DerUnsignedInteger(modulus) + DerUnsignedInteger(exponent));
    // The zero byte before the key is the BIT STRING's count of unused bits.
    return EncodeDataObject(0x30, RsaEncryption + EncodeDataObject(0x03, ByteString{0x00} + key));
}

// Reads the next data object and checks its tag, as the key elements are read.
ByteString ReadElement(ByteString& buffer, std::uint8_t expected, std::ostream& trace)
{
    // The element is taken off the front of buffer, so calls must follow the order of the elements
    // in the key.
    std::uint16_t tag = 0;
    std::uint32_t length = 0;
    ByteString value;
    ReadDataObject(buffer, tag, length, value);
    if (tag != expected) {
        std::ostringstream name;
        name << "0x" << std::hex << static_cast<int>(expected);
        trace << "Error: Tag " << name.str() << " not found. Found tag 0x" << std::hex << tag << std::dec << '\n';
        throw HALVERN_ERROR(CKeyHolderException, halvern::CKeyHolderErrorCodes::TagNotFound).AddParameter(name.str());
    }
    return value;
}

CryptoPP::ECPPoint PointOf(const ByteString& value, std::ostream& trace)
{
    if (value.empty() || value[0] != 0x04) {
        trace << "Error: Tag 0x04 not found. Elliptic point G not uncompressed" << '\n';
        throw HALVERN_ERROR(CKeyHolderException, halvern::CKeyHolderErrorCodes::TagNotFound)
            .AddParameter(UncompressedPoint);
    }
    const std::size_t coordinates = value.size() - 1;
    // Both coordinates have the same length, so an odd rest cannot be split.
    if (coordinates % 2 != 0) {
        trace << "Error: The point length is odd" << '\n';
        throw HALVERN_ERROR(CKeyHolderException, halvern::CKeyHolderErrorCodes::InvalidKeyLength);
    }
    // A value of 65 bytes leaves 64 for the coordinates: x is bytes 1 to 32, y bytes 33 to 64.
    const std::size_t half = coordinates / 2;
    return CryptoPP::ECPPoint(IntegerOf(value.Sub(1, half)), IntegerOf(value.Sub(1 + half)));
}

DomainParameters ParametersOfKey(const EcPublicKey& key)
{
    const CryptoPP::DL_GroupParameters_EC<ECP>& group = key.GetGroupParameters();
    const ECP& curve = group.GetCurve();
    const CryptoPP::ECPPoint& base = group.GetSubgroupGenerator();
    // The order must be that of the members of DomainParameters: p, a, b, Gx, Gy, r, f.
    return {curve.GetField().GetModulus(), curve.GetA(), curve.GetB(), base.x, base.y,
            group.GetSubgroupOrder(), group.GetCofactor()};
}

// Throws in every case, so callers go on only with an ECDSA algorithm. The parameter ends up in
// the exception.
void ThrowNotEcdsa(std::ostream& trace, const char* parameter)
{
    trace << "algorithm type unknown or not ECDSA" << '\n';
    throw HALVERN_ERROR(CKeyHolderException, halvern::CKeyHolderErrorCodes::UnknownAlgorithm).AddParameter(parameter);
}

} // namespace

// The stream is kept by reference and written to by const methods too, so it must outlive the
// holder.
CCVPubKeyHolder::CCVPubKeyHolder(std::ostream& trace) : m_trace(trace) {}

bool CCVPubKeyHolder::LoadPublicKeyFile(const std::string& path)
{
    // Cleared before reading, so that a failed read leaves no key instead of the previous one.
    m_keyBytes.reset();
    m_pointOnly = false;
    ByteString content;
    if (!ReadWholeFile(path, FileLimit::Key, content))
        return false;
    SetKeyBytes(content);
    return true;
}

// The bytes are stored unparsed; malformed DER shows only when a value is read from them or a
// signature is verified.
void CCVPubKeyHolder::SetKeyBytes(const ByteString& der)
{
    m_keyBytes = der;
    m_pointOnly = false;
}

const ByteString& CCVPubKeyHolder::RequireKeyBytes() const
{
    if (!m_keyBytes)
        throw HALVERN_ERROR(CKeyHolderException, halvern::CKeyHolderErrorCodes::PublicKeyNotLoaded);
    return *m_keyBytes;
}

// Writes the OID and then the key elements by rising tag. Missing key bytes throw, and an
// algorithm that is neither RSA nor ECDSA gives the OID alone.
ByteString CCVPubKeyHolder::Encode() const
{
    ByteString content = EncodeDataObject(0x06, AlgorithmIdentifier(m_algorithm));
    if (IsRsaAlgorithm(m_algorithm)) {
        const RsaPublicKey key = ReadRsaKey(nullptr);
        content.Append(EncodeDataObject(0x81, UnsignedBytes(key.n)));
        content.Append(EncodeDataObject(0x82, UnsignedBytes(key.e)));
    } else if (IsEcdsaAlgorithm(m_algorithm)) {
        std::optional<DomainParameters> domain;
        CryptoPP::ECPPoint publicPoint = m_publicPoint;
        // A bare point keeps the coordinate length it was decoded with, so its padding comes out
        // as it came in; a complete key takes the length from p below.
        std::size_t fieldLength = m_pointFieldLength;
        if (!m_pointOnly) {
            const ByteString& der = RequireKeyBytes();
            ConvertCryptoErrors([&] {
                const auto key = LoadKey<EcPublicKey>(der);
                publicPoint = key.GetPublicElement();
                domain = ParametersOfKey(key);
            });
            fieldLength = domain->p.ByteCount();
        }
        if (m_withDomainParameters) {
            // Past this check domain is set, because a key that is not a bare point filled it
            // above.
            if (m_pointOnly)
                throw HALVERN_ERROR(CKeyHolderException, halvern::CKeyHolderErrorCodes::DomainParametersUnknown);
            content.Append(EncodeDataObject(0x81, UnsignedBytes(domain->p)));
            content.Append(EncodeDataObject(0x82, UnsignedBytes(domain->a)));
            content.Append(EncodeDataObject(0x83, UnsignedBytes(domain->b)));
            content.Append(EncodeDataObject(0x84, PointBytes(CryptoPP::ECPPoint(domain->Gx, domain->Gy), fieldLength)));
            content.Append(EncodeDataObject(0x85, UnsignedBytes(domain->r)));
        }
        content.Append(EncodeDataObject(0x86, PointBytes(publicPoint, fieldLength)));
        // The cofactor has a higher tag than the public point, so the optional parameters are
        // written in two parts around it.
        if (m_withDomainParameters)
            content.Append(EncodeDataObject(0x87, UnsignedBytes(domain->f)));
    }
    return content;
}

void CCVPubKeyHolder::Decode(const ByteString& content)
{
    // Elements are taken off this copy; what remains at the end shows whether the content held
    // more than the key.
    ByteString buffer = content;
    std::uint16_t tag = 0;
    std::uint32_t length = 0;
    ByteString oid;
    ReadDataObject(buffer, tag, length, oid);
    if (tag != 0x06) {
        m_trace << "0x06 OID Tag not found" << '\n';
        throw HALVERN_ERROR(CKeyHolderException, halvern::CKeyHolderErrorCodes::TagNotFound).AddParameter("0x06");
    }
    // The size is tested first, so that Sub is not asked for more bytes than there are.
    if (oid.size() < IdTa.size() || oid.Sub(0, IdTa.size()) != IdTa) {
        m_trace << "public key type oid (id-TA) doesn't match" << '\n';
        throw HALVERN_ERROR(CKeyHolderException, halvern::CKeyHolderErrorCodes::InvalidOid).AddParameter("PublicKey");
    }
    const SignatureAlgorithm algorithm = AlgorithmFromEnding(oid.Sub(IdTa.size()));
    if (algorithm == SignatureAlgorithm::None) {
        m_trace << "Error: Defined signature algorithm is invalid" << '\n';
        throw HALVERN_ERROR(CKeyHolderException, halvern::CKeyHolderErrorCodes::InvalidAlgorithmOid);
    }
    // Set before the key elements are read: if one of them throws, the new algorithm stands beside
    // whatever key was held before.
    m_algorithm = algorithm;

    // None is ruled out above and the table has only RSA and ECDSA algorithms, so what is not RSA
    // is read as an EC key.
    if (IsRsaAlgorithm(algorithm))
        DecodeRsaKey(buffer);
    else
        DecodeEcKey(buffer);

    if (!buffer.empty()) {
        m_trace << "Error: " << buffer.size() << " bytes left in buffer" << '\n';
        throw HALVERN_ERROR(CKeyHolderException, halvern::CKeyHolderErrorCodes::BytesLeftOver)
            .AddParameter(buffer.size());
    }
}

void CCVPubKeyHolder::DecodeRsaKey(ByteString& buffer)
{
    m_trace << "RSA key present" << '\n';
    const ByteString n = ReadElement(buffer, 0x81, m_trace);
    const ByteString e = ReadElement(buffer, 0x82, m_trace);
    // Leading zero bytes in n or e are dropped on the way into DER, so a padded modulus gives the
    // same key bytes as an unpadded one.
    m_keyBytes = RsaPublicKeyDer(n, e);
}

// The first tag settles the form: 0x81 opens a full set of domain parameters, 0x86 is the public
// point alone.
void CCVPubKeyHolder::DecodeEcKey(ByteString& buffer)
{
    m_trace << "ECDSA key present" << '\n';
    std::uint16_t tag = 0;
    std::uint32_t length = 0;
    ByteString value;
    ReadDataObject(buffer, tag, length, value);
    if (tag == 0x81) {
        m_trace << "Domain parameters  present" << '\n';
        // Remembered so that Encode writes the key in the form it was read in.
        m_withDomainParameters = true;
        m_pointOnly = false;
        DomainParameters d;
        d.p = IntegerOf(value);
        d.a = IntegerOf(ReadElement(buffer, 0x82, m_trace));
        d.b = IntegerOf(ReadElement(buffer, 0x83, m_trace));
        const CryptoPP::ECPPoint base = PointOf(ReadElement(buffer, 0x84, m_trace), m_trace);
        d.Gx = base.x;
        d.Gy = base.y;
        d.r = IntegerOf(ReadElement(buffer, 0x85, m_trace));
        const CryptoPP::ECPPoint publicPoint = PointOf(ReadElement(buffer, 0x86, m_trace), m_trace);
        d.f = IntegerOf(ReadElement(buffer, 0x87, m_trace));
        m_keyBytes = ConvertCryptoErrors([&] { return EcPublicKeyDer(d, publicPoint); });
    } else if (tag == 0x86) {
        m_trace << "Only public point present" << '\n';
        m_withDomainParameters = false;
        // From here on m_pointOnly decides: the EC methods test it before they turn to m_keyBytes.
        m_pointOnly = true;
        m_publicPoint = PointOf(value, m_trace);
        // Kept separately because the integers lose their leading zero bytes; a value of 65 bytes
        // gives 32.
        m_pointFieldLength = (value.size() - 1) / 2;
    } else {
        m_trace << "Error: Tag 0x86 not found. Found tag 0x" << std::hex << tag << std::dec << '\n';
        throw HALVERN_ERROR(CKeyHolderException, halvern::CKeyHolderErrorCodes::TagNotFound).AddParameter("0x86");
    }
}

DomainParameters CCVPubKeyHolder::GetDomainParameters() const
{
    if (m_pointOnly) {
        m_trace << "this object doesn't know the domain param" << '\n';
        throw HALVERN_ERROR(CKeyHolderException, halvern::CKeyHolderErrorCodes::DomainParametersUnknown);
    }
    const ByteString& der = RequireKeyBytes();
    return ConvertCryptoErrors([&] { return ParametersOfKey(LoadKey<EcPublicKey>(der)); });
}

// Completes a bare point and nothing else. m_withDomainParameters stays as it was, so a key
// decoded as a bare point is still encoded as one afterwards. FitsDomainParameters is the test of
// whether the point lies on the curve.
void CCVPubKeyHolder::SetDomainParameters(const DomainParameters& parameters)
{
    if (!IsEcdsaAlgorithm(m_algorithm))
        ThrowNotEcdsa(m_trace, "ECDSA");
    if (!m_pointOnly) {
        m_trace << "Domain param already known" << '\n';
        throw HALVERN_ERROR(CKeyHolderException, halvern::CKeyHolderErrorCodes::DomainParametersPresent);
    }
    // If building the DER throws, m_pointOnly is still set and the key stays a bare point.
    m_keyBytes = ConvertCryptoErrors([&] { return EcPublicKeyDer(parameters, m_publicPoint); }, &m_trace);
    m_pointOnly = false;
}

// Asks without failing where GetDomainParameters would throw for a missing key or a bare point.
// Key bytes that cannot be parsed still throw.
std::optional<DomainParameters> CCVPubKeyHolder::KnownDomainParameters() const
{
    if (!IsEcdsaAlgorithm(m_algorithm) || m_pointOnly || !m_keyBytes)
        return std::nullopt;
    return GetDomainParameters();
}

// True also means there was nothing to test: another algorithm, a key that has its curve, or no
// parameters given.
bool CCVPubKeyHolder::FitsDomainParameters(const std::optional<DomainParameters>& parameters) const
{
    if (!IsEcdsaAlgorithm(m_algorithm) || !m_pointOnly || !parameters)
        return true;
    const CryptoPP::ECPPoint& point = m_publicPoint;
    const auto inField = [&parameters](const Integer& value) { return !value.IsNegative() && value < parameters->p; };
    // The range comes first because x + p would satisfy the equation just as x does. It also keeps
    // a p of zero from reaching the division below.
    if (point.identity || !inField(point.x) || !inField(point.y))
        return false;
    const Integer& x = point.x;
    // The curve equation y² = x³ + ax + b modulo p. With p = 23 and a = b = 1, the point (3, 10)
    // gives 100 - 31 = 69 = 3 · 23, so the remainder is 0 and it fits.
    return (point.y * point.y - (x * x * x + parameters->a * x + parameters->b)) % parameters->p == 0;
}

// False has one cause: a bare point and no parameters for it. A key that needs none is left alone,
// even when parameters are given.
bool CCVPubKeyHolder::CompleteDomainParameters(const std::optional<DomainParameters>& parameters)
{
    if (!IsEcdsaAlgorithm(m_algorithm) || !m_pointOnly)
        return true;
    if (!parameters)
        return false;
    SetDomainParameters(*parameters);
    return true;
}

CryptoPP::ECPPoint CCVPubKeyHolder::GetPublicPoint() const
{
    if (!IsEcdsaAlgorithm(m_algorithm))
        ThrowNotEcdsa(m_trace, "or not ECDSA");
    if (m_pointOnly)
        return m_publicPoint;
    return LoadKey<EcPublicKey>(RequireKeyBytes()).GetPublicElement();
}

void CCVPubKeyHolder::SetPublicPoint(const CryptoPP::ECPPoint& point)
{
    m_publicPoint = point;
    // The integers do not tell the field length. Until it is known, GetKeyBits throws and Encode
    // pads only to the longer coordinate.
    m_pointFieldLength = 0;
    m_pointOnly = true;
    m_keyBytes.reset();
}

// The trace is optional: GetRsaKey reports a Crypto++ error there, while Encode and GetKeyBits
// pass null and only throw.
RsaPublicKey CCVPubKeyHolder::ReadRsaKey(std::ostream* trace) const
{
    const ByteString& der = RequireKeyBytes();
    return ConvertCryptoErrors(
        [&] {
            const auto key = LoadKey<CryptoPP::RSAFunction>(der);
            return RsaPublicKey{key.GetModulus(), key.GetPublicExponent()};
        },
        trace);
}

RsaPublicKey CCVPubKeyHolder::GetRsaKey() const
{
    return ReadRsaKey(&m_trace);
}

// The algorithm is not touched, so it has to be set to an RSA one separately.
void CCVPubKeyHolder::SetRsaKey(const RsaPublicKey& key)
{
    m_keyBytes = RsaPublicKeyDer(UnsignedBytes(key.n), UnsignedBytes(key.e));
}

// The size is that of the modulus for RSA and of the field prime p for EC; other algorithms give
// 0.
int CCVPubKeyHolder::GetKeyBits() const
{
    if (IsRsaAlgorithm(m_algorithm))
        return static_cast<int>(ReadRsaKey(nullptr).n.BitCount());
    if (!IsEcdsaAlgorithm(m_algorithm))
        return 0;
    if (m_pointOnly) {
        if (m_pointFieldLength == 0)
            throw HALVERN_ERROR(CKeyHolderException, halvern::CKeyHolderErrorCodes::DomainParametersUnknown);
        // Counts whole bytes: a bare point with 66-byte coordinates gives 528, while its 521-bit
        // curve given in full yields 521.
        return 8 * static_cast<int>(m_pointFieldLength);
    }
    return static_cast<int>(GetDomainParameters().p.BitCount());
}

// The result speaks only of the signature; a key that is not ready to verify throws. A bare point
// is turned away first, since without its curve nothing can be computed.
bool CCVPubKeyHolder::Verify(const ByteString& message, const ByteString& signature) const
{
    if (IsEcdsaAlgorithm(m_algorithm) && m_pointOnly) {
        m_trace << "Domain parameter not present" << '\n';
        throw HALVERN_ERROR(CKeyHolderException, halvern::CKeyHolderErrorCodes::DomainParametersUnknown);
    }
    if (!m_keyBytes) {
        m_trace << "Public key file not present" << '\n';
        throw HALVERN_ERROR(CKeyHolderException, halvern::CKeyHolderErrorCodes::PublicKeyNotLoaded);
    }
    if (!FindSignatureScheme(m_algorithm)) {
        m_trace << "unknown algorithm type" << '\n';
        throw HALVERN_ERROR(CKeyHolderException, halvern::CKeyHolderErrorCodes::UnknownAlgorithm).AddParameter(" ");
    }
    return ConvertCryptoErrors(
        [&] { return VerifyWithCachedKey(m_algorithm, *m_keyBytes, message, signature); });
}
