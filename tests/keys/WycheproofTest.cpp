#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "keys/CVPubKeyHolder.h"
#include "keys/Catalogue.h"
#include "keys/DomainParameters.h"
#include "keys/IntegerBytes.h"
#include "keys/SignatureSchemes.h"

// Project Wycheproof's signature tests (tests/data/wycheproof) through the path the chain
// check takes: the key written as a public key data object and read back with Decode, each
// signature checked by a fresh verifier, by the cached verifier of Verify, and by the
// cached verifier once it uses its tables of multiples.

namespace {

using nlohmann::json;

const std::filesystem::path Folder = std::filesystem::path(KESTRUM_TEST_DATA) / "wycheproof";

// A verifier switches to its tables after this many checks (SignatureSchemes.cpp).
constexpr int ChecksBeforeTables = 16;

// Under the sanitizers a check costs about ten times as much: there every eighth key group
// of a scheme of the catalogue in a file is checked (in every mode), elsewhere every group.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t GroupStride = 8;
#else
constexpr std::size_t GroupStride = 1;
#endif

struct Vector {
    int id = 0;
    ByteString message;
    ByteString signature;
    std::string result; // "valid", "invalid" or "acceptable"
};

struct Group {
    SignatureAlgorithm algorithm = SignatureAlgorithm::None;
    ByteString keyContent; // the public key data object's content
    std::vector<Vector> vectors;
};

ByteString Hex(const json& value)
{
    return ByteString::FromHex(value.get<std::string>());
}

CryptoPP::Integer HexInteger(const json& value)
{
    const ByteString bytes = Hex(value);
    return IntegerFromBytes(bytes.data(), bytes.size());
}

struct HashEntry {
    const char* name;
    int bytes;
    SignatureAlgorithm ecdsa, pkcs1, pss;
};

using Algorithm = SignatureAlgorithm;
const HashEntry Hashes[] = {
    {"SHA-1", 20, Algorithm::EcdsaSha1, Algorithm::RsaV15Sha1, Algorithm::RsaPssSha1},
    {"SHA-224", 28, Algorithm::EcdsaSha224, Algorithm::None, Algorithm::None},
    {"SHA-256", 32, Algorithm::EcdsaSha256, Algorithm::RsaV15Sha256, Algorithm::RsaPssSha256},
    {"SHA-384", 48, Algorithm::EcdsaSha384, Algorithm::None, Algorithm::None},
    {"SHA-512", 64, Algorithm::EcdsaSha512, Algorithm::RsaV15Sha512, Algorithm::RsaPssSha512},
};

const HashEntry* FindHash(const std::string& name)
{
    for (const HashEntry& hash : Hashes)
        if (name == hash.name)
            return &hash;
    return nullptr;
}

CurveId CatalogueCurve(const std::string& standardName)
{
    for (CurveId curve = 1; curve <= LastCurveId; ++curve)
        if (StandardCurveName(curve) == standardName)
            return curve;
    return 0;
}

// The catalogue's algorithm of a test group; None for a scheme outside the catalogue (a hash
// it lacks, a PSS salt or mask hash other than the hash's own).
SignatureAlgorithm AlgorithmOf(const json& group)
{
    const HashEntry* hash = FindHash(group.at("sha").get<std::string>());
    if (!hash)
        return SignatureAlgorithm::None;
    const std::string type = group.at("type").get<std::string>();
    if (type == "EcdsaP1363Verify")
        return hash->ecdsa;
    if (type == "RsassaPssVerify")
        return group.at("mgfSha") == hash->name && group.at("sLen") == hash->bytes ? hash->pss
                                                                                : SignatureAlgorithm::None;
    return hash->pkcs1;
}

// The content of the key's data object, written by a holder: EC with the catalogue curve's
// domain parameters, RSA with n and e. Nothing for a curve outside the catalogue.
std::optional<ByteString> KeyContent(SignatureAlgorithm algorithm, const json& group)
{
    std::ostringstream trace;
    CCVPubKeyHolder holder(trace);
    holder.SetAlgorithm(algorithm);
    if (IsEcdsaAlgorithm(algorithm)) {
        const json& key = group.at("publicKey");
        const CurveId curve = CatalogueCurve(key.at("curve").get<std::string>());
        if (curve == 0)
            return std::nullopt;
        holder.SetPublicPoint(CryptoPP::ECPPoint(HexInteger(key.at("wx")), HexInteger(key.at("wy"))));
        holder.SetDomainParameters(GetCurveParameters(curve));
        holder.SetWithDomainParameters(true);
    } else if (group.contains("publicKey")) {
        const json& key = group.at("publicKey");
        holder.SetRsaKey({HexInteger(key.at("modulus")), HexInteger(key.at("publicExponent"))});
    } else {
        holder.SetRsaKey({HexInteger(group.at("n")), HexInteger(group.at("e"))});
    }
    return holder.Encode();
}

std::vector<Group> ReadGroups(const std::string& file)
{
    std::ifstream in(Folder / file);
    const json document = json::parse(in);
    std::vector<Group> groups;
    std::size_t catalogueGroups = 0;
    for (const json& entry : document.at("testGroups")) {
        const SignatureAlgorithm algorithm = AlgorithmOf(entry);
        if (algorithm == SignatureAlgorithm::None)
            continue;
        const std::optional<ByteString> content = KeyContent(algorithm, entry);
        if (!content || catalogueGroups++ % GroupStride != 0)
            continue;
        Group group{algorithm, *content, {}};
        for (const json& test : entry.at("tests"))
            group.vectors.push_back({test.at("tcId").get<int>(), Hex(test.at("msg")), Hex(test.at("sig")),
                                     test.at("result").get<std::string>()});
        groups.push_back(std::move(group));
    }
    return groups;
}

std::vector<std::string> VectorFiles()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Folder))
        if (entry.path().extension() == ".json")
            files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Whether the answer is Wycheproof's; "acceptable" takes either.
void ExpectAnswer(const Vector& vector, bool verified, const char* mode)
{
    if (vector.result == "acceptable")
        return;
    EXPECT_EQ(verified, vector.result == "valid") << "tcId " << vector.id << ", " << mode;
}

// The verifier that Decode and Verify build, made afresh for one check.
bool FreshCheck(const CCVPubKeyHolder& key, const Vector& vector)
{
    const std::unique_ptr<CryptoPP::PK_Verifier> verifier =
        FindSignatureScheme(key.GetAlgorithm())->loadVerifier(*key.GetKeyBytes());
    return VerifySignature(*verifier, vector.message, vector.signature);
}

class Wycheproof : public ::testing::TestWithParam<std::string> {};

TEST_P(Wycheproof, EveryTestGivesWycheproofsAnswerInEveryMode)
{
    const std::vector<Group> groups = ReadGroups(GetParam());
    std::size_t checked = 0;
    for (const Group& group : groups) {
        std::ostringstream trace;
        CCVPubKeyHolder key(trace);
        key.Decode(group.keyContent);
        ASSERT_EQ(key.GetAlgorithm(), group.algorithm);
        for (const Vector& vector : group.vectors)
            ExpectAnswer(vector, FreshCheck(key, vector), "fresh verifier");
        // The cached verifier: its first checks before the tables, then enough repeats that
        // every test also meets the tables.
        int checks = 0;
        while (checks < ChecksBeforeTables)
            for (const Vector& vector : group.vectors) {
                ExpectAnswer(vector, key.Verify(vector.message, vector.signature), "cached verifier");
                ++checks;
            }
        for (const Vector& vector : group.vectors)
            ExpectAnswer(vector, key.Verify(vector.message, vector.signature), "cached verifier with its tables");
        checked += group.vectors.size();
    }
    EXPECT_GT(checked, 0u) << "no test of the file is a scheme of the catalogue";
}

INSTANTIATE_TEST_SUITE_P(Files, Wycheproof, ::testing::ValuesIn(VectorFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
