#include "cli/ChainPrinter.h"

#include <string>

#include "issuing/DisplayText.h"
#include "keys/Catalogue.h"

namespace {

using Json = nlohmann::ordered_json;

// Every finding is an error: it makes the chain invalid.
const char* const Severity = "error";

Json FindingsJson(const ChainLink& link)
{
    Json findings = Json::array();
    for (const std::string& text : link.findings)
        findings.push_back({{"severity", Severity}, {"text", text}});
    return findings;
}

Json LinkJson(const ChainLink& link)
{
    Json entry;
    entry["file"] = EscapeText(link.file);
    if (!link.decoded) {
        entry["findings"] = FindingsJson(link);
        return entry;
    }
    entry["chr"] = EscapeText(link.chr);
    entry["car"] = EscapeText(link.car);
    entry["role"] = RoleName(link.role);
    entry["effective"] = FormatDay(link.effective);
    entry["expiry"] = FormatDay(link.expiry);
    entry["validity"] = ValidityWord(link.validityAt);
    entry["rights"] = {{"dg3", link.accessDG3}, {"dg4", link.accessDG4}};
    entry["algorithm"] = AlgorithmName(link.algorithm);
    entry["findings"] = FindingsJson(link);
    entry["signature"] = VerdictWord(link.signature);
    return entry;
}

std::string RightsText(const ChainLink& link)
{
    if (!link.accessDG3 && !link.accessDG4)
        return "no rights";
    return std::string("rights") + (link.accessDG3 ? " DG3" : "") + (link.accessDG4 ? " DG4" : "");
}

} // namespace

Json ChainPrinter::ToJson(const ChainResult& result)
{
    Json json;
    json["at"] = FormatDateTime(result.at);
    json["certificates"] = Json::array();
    for (const ChainLink& link : result.certificates)
        json["certificates"].push_back(LinkJson(link));
    json["valid"] = result.valid;
    return json;
}

void ChainPrinter::WriteText(std::ostream& out, const ChainResult& result)
{
    int position = 0;
    for (const ChainLink& link : result.certificates) {
        ++position;
        out << position << ' ';
        if (link.decoded) {
            out << EscapeText(link.chr) << ' ' << RoleName(link.role) << ", CAR " << EscapeText(link.car) << ", "
                << FormatDay(link.effective) << " to " << FormatDay(link.expiry) << " ("
                << ValidityWord(link.validityAt) << "), " << RightsText(link) << ", " << AlgorithmName(link.algorithm)
                << ", signature " << VerdictWord(link.signature);
        }
        out << " (" << EscapeText(link.file) << ")\n";
        for (const std::string& finding : link.findings)
            out << "  " << Severity << ": " << finding << '\n';
    }
    out << (result.valid ? "chain valid" : "chain INVALID") << " at " << FormatDateTime(result.at) << '\n';
}
