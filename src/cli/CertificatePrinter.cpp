/*
 * Turns an inspected certificate or request into an ordered JSON tree whose keys keep the order of
 * the assignments below. The description's kind picks the branch, and both branches build their
 * nested objects with the same helpers for the key, the extensions and a signature check.
 * References, file names and the description file's texts are escaped on their way into the tree.
 * Some keys are left out when there is nothing to tell, so a reader of the JSON has to test
 * whether they are present.
 */
#include "cli/CertificatePrinter.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

#include "issuing/display/DisplayText.h"
#include "keys/Catalogue.h"

namespace {

using Json = nlohmann::ordered_json;

// A number when the decimal digits fit into 64 bits, else the digits as text.
Json DecimalJson(const std::string& digits)
{
    std::int64_t value = 0;
    const char* end = digits.data() + digits.size();
    // Both tests below are needed: "12x" parses as 12 without an error but stops before the end,
    // and an overflow is reported as an error. So 65537 becomes a number, while
    // 9223372036854775808, one above the largest signed 64-bit value, stays text, as does an empty
    // string.
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (error == std::errc() && stop == end)
        return value;
    return digits;
}

Json KeyJson(const PublicKeyDescription& key)
{
    Json description;
    description["algorithm"] = AlgorithmName(key.algorithm);
    description["oid"] = AlgorithmOid(key.algorithm);
    // An algorithm that is neither RSA nor ECDSA leaves the object with its name and identifier
    // alone.
    if (IsRsaAlgorithm(key.algorithm)) {
        description["type"] = "RSA";
        description["bits"] = key.bits;
        description["exponent"] = DecimalJson(key.exponent);
        description["modulus"] = key.modulus;
    } else if (IsEcdsaAlgorithm(key.algorithm)) {
        description["type"] = "EC";
        description["domainParameters"] = key.domainParameters;
        // Three outcomes stay apart: a catalogue name, a curve that is known but has no name
        // there, and null when the key has no curve. "curveFrom" is written only for a curve taken
        // from the issuer.
        if (key.curve) {
            const std::string name = StandardCurveName(*key.curve);
            description["curve"] = name.empty() ? "not in the catalogue" : name;
            if (key.curveFromIssuer)
                description["curveFrom"] = "issuer";
        } else {
            description["curve"] = nullptr;
        }
        description["bits"] = key.bits;
        description["point"] = key.point;
    }
    return description;
}

// "0x80" for a tag.
std::string TagText(std::uint16_t tag)
{
    // Eight bytes hold the longest result, "0x" with four hex digits and the terminator. %02X pads
    // to two digits, so 6 gives "0x06" and 0x7F49 gives "0x7F49".
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", tag);
    return text;
}

Json SignatureJson(const SignatureCheck& check)
{
    Json description;
    // Without an issuer there is no CAR comparison to report, so both keys are missing, not false.
    if (check.issuer) {
        description["issuer"] = EscapeText(*check.issuer);
        description["carMatches"] = check.carMatches;
    }
    description["result"] = VerdictWord(check.verdict);
    if (!check.reason.empty())
        description["reason"] = check.reason;
    return description;
}

// The extensions by identifier, each with its name and data objects.
Json ExtensionsJson(const std::vector<ExtensionDescription>& extensions)
{
    // Started as an object because a default Json is null and would print so for an empty list.
    Json json = Json::object();
    for (const ExtensionDescription& extension : extensions) {
        Json entry;
        entry["name"] = extension.name.empty() ? "unknown" : extension.name;
        for (const auto& object : extension.objects)
            entry[TagText(object.first)] = object.second;
        // The identifier is the key, so of two extensions with the same one the later entry
        // stands.
        json[extension.oid] = entry;
    }
    return json;
}

// The description file's hash check and, when it is one, its fields.
Json DescriptionFileJson(const DescriptionFileCheck& check)
{
    Json json;
    json["file"] = EscapeText(check.file);
    json["hash"] = VerdictWord(check.hash);
    if (check.document) {
        const DescriptionDocument& document = *check.document;
        json["format"] = document.format;
        json["issuerName"] = EscapeUtf8Text(document.issuerName);
        json["issuerUrl"] = EscapeUtf8Text(document.issuerUrl);
        json["subjectName"] = EscapeUtf8Text(document.subjectName);
        json["subjectUrl"] = EscapeUtf8Text(document.subjectUrl);
        // A PDF is binary, so its size stands in for it: 1200 bytes give "1200 bytes of PDF".
        if (document.format == "PDF")
            json["termsOfUsage"] = std::to_string(document.terms.size()) + " bytes of PDF";
        else
            json["termsOfUsage"] = EscapeUtf8Text(document.terms.ToText());
    }
    return json;
}

void AddCertificate(Json& json, const CertificateDescription& description)
{
    json["kind"] = "certificate";
    json["profile"] = description.profile;
    json["car"] = EscapeText(description.car);
    json["chr"] = EscapeText(description.chr);
    json["terminalType"] = InfoOf(description.terminalType).shortName;
    json["role"] = RoleName(description.role, description.terminalType);
    // The two DG flags are written for inspection systems alone; rightNames below covers whichever
    // type it is.
    if (description.terminalType == TerminalType::InspectionSystem)
        json["rights"] = {{"dg3", description.accessDG3}, {"dg4", description.accessDG4}};
    json["rightNames"] = RightOptions(description.terminalType, description.rights);
    json["effective"] = FormatDay(description.effective);
    json["expiry"] = FormatDay(description.expiry);
    json["publicKey"] = KeyJson(description.publicKey);
    json["signatureLength"] = description.signatureLength;
    if (!description.extensions.empty())
        json["extensions"] = ExtensionsJson(description.extensions);
    if (description.descriptionFile)
        json["descriptionFile"] = DescriptionFileJson(*description.descriptionFile);
    if (description.signature.verdict != Verdict::NotApplicable)
        json["signature"] = SignatureJson(description.signature);
}

void AddRequest(Json& json, const CertificateDescription& description)
{
    json["kind"] = "request";
    json["profile"] = description.profile;
    if (!description.car.empty())
        json["car"] = EscapeText(description.car);
    json["chr"] = EscapeText(description.chr);
    json["publicKey"] = KeyJson(description.publicKey);
    json["signatureLength"] = description.signatureLength;
    if (!description.extensions.empty())
        json["extensions"] = ExtensionsJson(description.extensions);
    json["innerSignature"] = VerdictWord(description.innerSignature);
    // Both arms are wrapped in Json because a string and nullptr have no common type. The null
    // states that the request has no outer signature, and the return below then skips the outer
    // fields.
    json["outerCar"] = description.outerCar ? Json(EscapeText(*description.outerCar)) : Json(nullptr);
    if (!description.outerCar)
        return;
    json["outerSignatureLength"] = description.outerSignatureLength;
    json["outerSignature"] = SignatureJson(description.outerSignature);
}

} // namespace

Json CertificatePrinter::ToJson(const CertificateDescription& description, bool withTrace)
{
    Json json;
    json["file"] = EscapeText(description.file);
    if (description.kind == CertificateDescription::Kind::Certificate)
        AddCertificate(json, description);
    else if (description.kind == CertificateDescription::Kind::Request)
        AddRequest(json, description);
    // Added after the fields of the kind, so one result can hold both fields and an error. A
    // description of neither kind shows just its file and this.
    if (description.error)
        json["error"] = description.error.Reason();
    if (withTrace && description.trace) {
        json["trace"] = Json::array();
        for (const std::string& line : *description.trace)
            json["trace"].push_back(EscapeText(line));
    }
    return json;
}
