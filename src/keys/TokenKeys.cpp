/*
 * Finds, makes and removes signing keys on PKCS#11 tokens named by URI. Each operation parses the
 * URI and gets the token's session, which is opened and logged in on first use and then shared
 * through a map. Opening checks that one private key matches and may sign, then rebuilds its
 * public key from token attributes. Making a key checks mechanisms and label first, generates the
 * pair from fixed templates, and opens the result by the same path as any other key, removing it
 * if that fails.
 */
#include "keys/TokenKeys.h"

#include <array>
#include <sstream>
#include <vector>

#include <cryptopp/asn.h>
#include <cryptopp/eccrypto.h>
#include <cryptopp/filters.h>
#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>

#include "errors/ExceptionTmpl.h"
#include "keys/CurveGroups.h"
#include "keys/DerEncoding.h"
#include "keys/DomainParameters.h"
#include "keys/Pkcs11Module.h"
#include "keys/Pkcs11Uri.h"
#include "keys/TokenMechanisms.h"
#include "keys/TokenSession.h"

using halvern::CTokenException;

const char* const DefaultPkcs11Module = "/usr/lib/x86_64-linux-gnu/p11-kit-proxy.so";

namespace {

// Applies to new RSA keys only; an existing key's exponent is read from the token. It must fit in
// one byte, because GenerateRsa passes it as a single CK_BYTE.
constexpr long RsaPublicExponent = 17;

// The named-curve identifiers of the catalogue's curves, by curve id - 1.
const std::array<const char*, LastCurveId> CurveOids = {
    "1.3.132.0.6",  "1.3.132.0.7",  "1.3.132.0.28", "1.3.132.0.29", "1.3.132.0.8",
    "1.3.132.0.9",  "1.3.132.0.30", "1.3.132.0.31", "1.3.132.0.32", "1.3.132.0.33",
    "1.3.132.0.10", "1.3.132.0.34", "1.3.132.0.35",
    "1.3.36.3.3.2.8.1.1.1",  "1.3.36.3.3.2.8.1.1.2",  "1.3.36.3.3.2.8.1.1.3",  "1.3.36.3.3.2.8.1.1.4",
    "1.3.36.3.3.2.8.1.1.5",  "1.3.36.3.3.2.8.1.1.6",  "1.3.36.3.3.2.8.1.1.7",  "1.3.36.3.3.2.8.1.1.8",
    "1.3.36.3.3.2.8.1.1.9",  "1.3.36.3.3.2.8.1.1.10", "1.3.36.3.3.2.8.1.1.11", "1.3.36.3.3.2.8.1.1.12",
    "1.3.36.3.3.2.8.1.1.13", "1.3.36.3.3.2.8.1.1.14",
    "1.2.840.10045.3.1.7",
};

// The curve must lie in 1 to LastCurveId, since it indexes the table without a check. Curve 1
// reads entry 0, whose text is split at the dots into the arcs 1, 3, 132, 0 and 6 before DER
// encoding.
ByteString NamedCurveParameters(CurveId curve)
{
    std::istringstream dotted(CurveOids[static_cast<std::size_t>(curve - 1)]);
    CryptoPP::OID oid;
    std::string arc;
    while (std::getline(dotted, arc, '.'))
        oid += static_cast<CryptoPP::word32>(std::stoul(arc));
    return ByteString(DerOf(oid));
}

// The catalogue group of a curve, as the key files encode it; nothing outside the catalogue.
std::optional<EcGroup> CatalogueGroup(CurveId curve)
{
    return GroupForKeyGeneration(curve);
}

// CKA_EC_PARAMS to try for a curve: the named curve first (what most tokens know), then
// the explicit parameters.
std::vector<ByteString> EcParameterChoices(CurveId curve)
{
    std::vector<ByteString> choices = {NamedCurveParameters(curve)};
    if (const std::optional<EcGroup> group = CatalogueGroup(curve))
        choices.push_back(ByteString(DerOf(*group)));
    return choices;
}

// CKA_EC_POINT is a DER OCTET STRING around the encoded point; some tokens give the point.
ByteString UnwrappedPoint(const ByteString& value)
{
    // An uncompressed point starts with 0x04, which is also the OCTET STRING tag, so the first
    // byte cannot tell the two forms apart. The value counts as wrapped only when it decodes and
    // no byte is left over: 67 bytes starting 04 41 give a 65-byte point. A decoding error just
    // means the value is returned as it came.
    try {
        CryptoPP::StringSource source(value.data(), value.size(), true);
        CryptoPP::SecByteBlock point;
        CryptoPP::BERDecodeOctetString(source, point);
        if (source.MaxRetrievable() == 0)
            return ByteString(point.data(), point.size());
    } catch (const CryptoPP::Exception&) {
    }
    return value;
}

// The group of CKA_EC_PARAMS: a catalogue curve named by its identifier (Crypto++ knows not
// all of them) or given by its parameters, else the explicit parameters as they are.
EcGroup GroupOf(const ByteString& ecParameters)
{
    // The identifiers are compared as DER bytes, so this works without Crypto++ knowing the curve
    // by name. Only parameters that match none of them go on to be decoded.
    for (CurveId curve = 1; curve <= LastCurveId; ++curve) {
        if (ecParameters == NamedCurveParameters(curve))
            return *CatalogueGroup(curve);
    }
    CryptoPP::StringSource source(ecParameters.data(), ecParameters.size(), true);
    EcGroup group;
    group.BERDecode(source);
    const CryptoPP::ECP& curve = group.GetCurve();
    const CryptoPP::ECPPoint& base = group.GetSubgroupGenerator();
    const DomainParameters values{curve.GetField().GetModulus(), curve.GetA(), curve.GetB(), base.x, base.y,
                                  group.GetSubgroupOrder(), group.GetCofactor()};
    // Explicit parameters that describe a catalogue curve are swapped for the catalogue's own
    // group, so the same curve is encoded the same way however the token states it.
    if (const std::optional<EcGroup> catalogue = CatalogueGroup(IdentifyCurve(values)))
        return *catalogue;
    // An unknown group must keep explicit parameters when the public key is encoded, even if the
    // token gave an identifier.
    group.SetEncodeAsOID(false);
    return group;
}

// The bytes are read as an unsigned big-endian number, so a modulus whose top bit is set stays
// positive.
CryptoPP::Integer IntegerOf(const ByteString& bytes)
{
    return CryptoPP::Integer(bytes.data(), bytes.size());
}

// The name used in errors and for the opened key: the label, or the id in hex when the URI has no
// label.
std::string ObjectName(const Pkcs11Uri& uri)
{
    return uri.object.empty() ? "id " + uri.id.ToHex() : uri.object;
}

// Builds the public side of a key from token attributes. It keeps references only, so the session
// and the URI must outlive it.
class KeyReader {
public:
    KeyReader(TokenSession& session, const Pkcs11Uri& uri) : m_session(session), m_uri(uri) {}

    // A missing attribute is reported as an absent key, since the public key cannot be built
    // without it.
    ByteString Required(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type) const
    {
        std::optional<ByteString> value = m_session.Attribute(object, type);
        if (!value)
            throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::KeyAbsent)
                .AddParameter(m_session.Label())
                .AddParameter(ObjectName(m_uri));
        return *value;
    }

    // Modulus and public exponent are both read from the private key object, so an RSA key needs
    // no public key object beside it.
    TokenPublicKey Rsa(CK_OBJECT_HANDLE privateKey) const
    {
        CryptoPP::RSAFunction key;
        key.Initialize(IntegerOf(Required(privateKey, CKA_MODULUS)), IntegerOf(Required(privateKey, CKA_PUBLIC_EXPONENT)));
        TokenPublicKey publicKey;
        publicKey.info = ByteString(DerOf(key));
        publicKey.rsa = true;
        return publicKey;
    }

    TokenPublicKey Ec(CK_OBJECT_HANDLE privateKey) const
    {
        const std::vector<CK_OBJECT_HANDLE> publicKeys = m_session.FindObjects(CKO_PUBLIC_KEY, m_uri);
        if (publicKeys.empty())
            throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::PublicKeyObjectAbsent)
                .AddParameter(m_session.Label())
                .AddParameter(ObjectName(m_uri));
        // Several public keys under one name leave open which point belongs to the private key, so
        // none is picked.
        if (publicKeys.size() != 1)
            throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::KeyAbsent)
                .AddParameter(m_session.Label())
                .AddParameter(ObjectName(m_uri));
        // The curve comes from the private key object and the point from the public one;
        // DecodePoint then reads the point's encoding on that curve.
        const EcGroup group = GroupOf(Required(privateKey, CKA_EC_PARAMS));
        const ByteString encoded = UnwrappedPoint(Required(publicKeys.front(), CKA_EC_POINT));
        CryptoPP::ECPPoint point;
        // No token call failed here; the return value is chosen so that the undecodable point is
        // reported like any other token error.
        if (!group.GetCurve().DecodePoint(point, encoded.data(), encoded.size()))
            m_session.Fail("to give its public point", CKR_ATTRIBUTE_VALUE_INVALID);
        CryptoPP::DL_PublicKey_EC<CryptoPP::ECP> key;
        key.Initialize(group, point);
        TokenPublicKey publicKey;
        publicKey.info = ByteString(DerOf(key));
        // The length is that of the order, not of the field, because r and s are numbers below the
        // order. An order of 521 bits gives 66 bytes, the width Sign pads to.
        publicKey.orderBytes = group.GetSubgroupOrder().ByteCount();
        return publicKey;
    }

private:
    TokenSession& m_session;
    const Pkcs11Uri& m_uri;
};

// The refusals of a token that cannot make a key of that kind or size.
bool CannotMake(CK_RV result)
{
    return result == CKR_CURVE_NOT_SUPPORTED || result == CKR_DOMAIN_PARAMS_INVALID ||
        result == CKR_ATTRIBUTE_VALUE_INVALID || result == CKR_TEMPLATE_INCONSISTENT || result == CKR_KEY_SIZE_RANGE;
}

// A key pair that signs and verifies and does nothing else: a CA key that may decrypt,
// unwrap or derive answers whoever can send it data, whatever a token's defaults are.
struct KeyTemplates {
    // The templates hold pointers to the members yes, no, label and id, so those must keep their
    // addresses and values while a template is in use. Without an id in the URI, the label's bytes
    // serve as the id.
    KeyTemplates(const Pkcs11Uri& uri) : label(uri.object), id(uri.id.empty() ? ByteString(uri.object) : uri.id)
    {
        publicKey = {{CKA_TOKEN, &yes, sizeof yes},          {CKA_VERIFY, &yes, sizeof yes},
                     {CKA_VERIFY_RECOVER, &no, sizeof no},   {CKA_ENCRYPT, &no, sizeof no},
                     {CKA_WRAP, &no, sizeof no},             {CKA_LABEL, label.data(), label.size()},
                     {CKA_ID, id.data(), id.size()}};
        privateKey = {{CKA_TOKEN, &yes, sizeof yes},       {CKA_PRIVATE, &yes, sizeof yes},
                      {CKA_SENSITIVE, &yes, sizeof yes},   {CKA_EXTRACTABLE, &no, sizeof no},
                      {CKA_SIGN, &yes, sizeof yes},        {CKA_SIGN_RECOVER, &no, sizeof no},
                      {CKA_DECRYPT, &no, sizeof no},       {CKA_UNWRAP, &no, sizeof no},
                      {CKA_DERIVE, &no, sizeof no},        {CKA_LABEL, label.data(), label.size()},
                      {CKA_ID, id.data(), id.size()}};
    }
    // A copy's attributes would still point into the object it was copied from, so copying is
    // ruled out.
    KeyTemplates(const KeyTemplates&) = delete;
    KeyTemplates& operator=(const KeyTemplates&) = delete;

    CK_BBOOL yes = CK_TRUE;
    CK_BBOOL no = CK_FALSE;
    std::string label;
    ByteString id;
    std::vector<CK_ATTRIBUTE> publicKey;
    std::vector<CK_ATTRIBUTE> privateKey;
};

CK_RV GenerateEc(TokenSession& session, KeyTemplates& templates, CurveId curve)
{
    CK_MECHANISM mechanism{CKM_EC_KEY_PAIR_GEN, nullptr, 0};
    CK_RV result = CKR_CURVE_NOT_SUPPORTED;
    for (ByteString& parameters : EcParameterChoices(curve)) {
        // Each attempt starts from a fresh copy of the template; otherwise a second attempt would
        // carry two CKA_EC_PARAMS entries.
        std::vector<CK_ATTRIBUTE> publicKey = templates.publicKey;
        publicKey.push_back({CKA_EC_PARAMS, parameters.data(), parameters.size()});
        result = session.GenerateKeyPair(mechanism, publicKey, templates.privateKey);
        // Only a refusal of the curve or template leads to the next encoding. Success ends the
        // loop, and so does an error such as a removed device, which other parameters would not
        // cure. When all choices are refused, the last refusal is returned.
        if (!CannotMake(result))
            return result;
    }
    return result;
}

CK_RV GenerateRsa(TokenSession& session, KeyTemplates& templates, int bits)
{
    CK_MECHANISM mechanism{CKM_RSA_PKCS_KEY_PAIR_GEN, nullptr, 0};
    // The attributes point to these locals, which live until the generation returns. The modulus
    // size is a CK_ULONG, while the exponent is a big-endian byte string, here one byte long.
    CK_ULONG modulusBits = static_cast<CK_ULONG>(bits);
    CK_BYTE exponent = RsaPublicExponent;
    std::vector<CK_ATTRIBUTE> publicKey = templates.publicKey;
    publicKey.push_back({CKA_MODULUS_BITS, &modulusBits, sizeof modulusBits});
    publicKey.push_back({CKA_PUBLIC_EXPONENT, &exponent, sizeof exponent});
    return session.GenerateKeyPair(mechanism, publicKey, templates.privateKey);
}

} // namespace

TokenKeys::TokenKeys(std::string modulePath, PinQuestion askPin)
    : m_modulePath(std::move(modulePath)), m_askPin(std::move(askPin))
{
}

TokenKeys::~TokenKeys() = default;

std::shared_ptr<TokenSession> TokenKeys::Session(const std::string& token)
{
    // The first use of a token puts a null entry in the map, and the reference to it stays valid
    // in a std::map.
    std::shared_ptr<TokenSession>& session = m_sessions[token];
    if (session)
        return session;
    // The module is loaded only when a first token is needed, and all sessions then share it.
    if (!m_module)
        m_module = LoadPkcs11Module(m_modulePath);
    // The token is found before the operator is asked, so an absent token costs no PIN prompt.
    auto opened = std::make_shared<TokenSession>(m_module, token);
    std::optional<Pin> pin = m_askPin(token);
    if (!pin || pin->Size() == 0)
        throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::NoPin).AddParameter(token);
    opened->Login(std::move(*pin));
    // Stored only after the login succeeded. A failure before this leaves the entry null, so the
    // next call opens the token and asks for the PIN again.
    session = opened;
    return session;
}

std::shared_ptr<const TokenKey> TokenKeys::Open(const std::string& uri, SignatureAlgorithm algorithm)
{
    const Pkcs11Uri parsed = ParsePkcs11Uri(uri);
    const std::shared_ptr<TokenSession> session = Session(parsed.token);
    const std::vector<CK_OBJECT_HANDLE> keys = session->FindObjects(CKO_PRIVATE_KEY, parsed);
    // More than one match is refused just like none, so an ambiguous URI cannot pick a key by
    // search order.
    if (keys.size() != 1)
        throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::KeyAbsent)
            .AddParameter(parsed.token)
            .AddParameter(ObjectName(parsed));
    const CK_OBJECT_HANDLE key = keys.front();
    // A key whose CKA_SIGN cannot be read counts as one that may not sign.
    if (session->Number(key, CKA_SIGN).value_or(CK_FALSE) == CK_FALSE)
        throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::KeyCannotSign)
            .AddParameter(ObjectName(parsed))
            .AddParameter(parsed.token);
    // An unreadable key type becomes CKK_VENDOR_DEFINED, which matches neither family and so ends
    // in the error below.
    const CK_ULONG type = session->Number(key, CKA_KEY_TYPE).value_or(CKK_VENDOR_DEFINED);
    const bool rsa = IsRsaAlgorithm(algorithm);
    if (type != (rsa ? CKK_RSA : CKK_EC))
        throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::KeyUnfitForAlgorithm)
            .AddParameter(ObjectName(parsed))
            .AddParameter(parsed.token)
            .AddParameter(AlgorithmName(algorithm));
    const KeyReader reader(*session, parsed);
    return std::make_shared<TokenKey>(session, key, ObjectName(parsed), rsa ? reader.Rsa(key) : reader.Ec(key));
}

std::shared_ptr<const TokenKey> TokenKeys::Generate(const std::string& uri, SignatureAlgorithm algorithm,
                                                    const std::string& keySize)
{
    const Pkcs11Uri parsed = ParsePkcs11Uri(uri);
    const TokenMechanism* use = FindTokenMechanism(algorithm);
    if (!use)
        throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::KeyCannotBeMade)
            .AddParameter(parsed.token)
            .AddParameter(AlgorithmName(algorithm));
    const std::shared_ptr<TokenSession> session = Session(parsed.token);
    const bool rsa = use->rsa;
    // Both the generation and the later signing mechanism are required before anything is made, so
    // no key is left on a token that could not use it.
    session->RequireMechanism(rsa ? CKM_RSA_PKCS_KEY_PAIR_GEN : CKM_EC_KEY_PAIR_GEN, CKF_GENERATE_KEY_PAIR,
                              rsa ? "CKM_RSA_PKCS_KEY_PAIR_GEN" : "CKM_EC_KEY_PAIR_GEN");
    session->RequireMechanism(use->mechanism, CKF_SIGN, use->mechanismName);
    // The id is left out on purpose: a label counts as taken even when the existing key has a
    // different id, and a lone public key object is enough to block it.
    const Pkcs11Uri byLabel{parsed.token, parsed.object, ByteString()};
    if (!session->FindObjects(CKO_PRIVATE_KEY, byLabel).empty() || !session->FindObjects(CKO_PUBLIC_KEY, byLabel).empty())
        throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::LabelTaken)
            .AddParameter(parsed.token)
            .AddParameter(parsed.object);

    // The exponent in this text is written out by hand and has to change together with
    // RsaPublicExponent.
    const std::string kind = rsa ? "RSA " + std::to_string(RsaKeyBits(keySize)) + " bits, exponent 17" : keySize;
    // A curve is made by its catalogue name only; any other text names no curve.
    const CurveId curve = CurveIdFromName(keySize);
    // Turning the id back into a name and comparing it with the input rejects text that is not the
    // exact catalogue name. RSA sizes skip this check.
    if (!rsa && CurveNameFromId(curve) != keySize)
        throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::KeyCannotBeMade)
            .AddParameter(parsed.token)
            .AddParameter(kind);
    KeyTemplates templates(parsed);
    const CK_RV result = rsa ? GenerateRsa(*session, templates, RsaKeyBits(keySize)) : GenerateEc(*session, templates, curve);
    if (CannotMake(result))
        throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::KeyCannotBeMade)
            .AddParameter(parsed.token)
            .AddParameter(kind);
    if (result != CKR_OK)
        session->Fail("the key generation", result);
    // The URI carries the id actually written, which may come from the label, so both opening and
    // removal address the new pair by label and id.
    const std::string made = FormatPkcs11Uri({parsed.token, parsed.object, templates.id});
    try {
        return Open(made, algorithm);
    } catch (const CTokenException&) {
        Remove(made);
        throw;
    }
}

// Finding no object is not an error: the loops run zero times and the call returns normally.
void TokenKeys::Remove(const std::string& uri)
{
    const Pkcs11Uri parsed = ParsePkcs11Uri(uri);
    const std::shared_ptr<TokenSession> session = Session(parsed.token);
    for (const CK_OBJECT_CLASS objectClass : {CKO_PRIVATE_KEY, CKO_PUBLIC_KEY}) {
        // The search is complete before the first object is destroyed. A refusal stops the removal
        // at once, and objects destroyed before it stay destroyed.
        for (const CK_OBJECT_HANDLE object : session->FindObjects(objectClass, parsed)) {
            const CK_RV result = session->DestroyObject(object);
            if (result != CKR_OK)
                session->Fail("to remove the key " + ObjectName(parsed), result);
        }
    }
}
