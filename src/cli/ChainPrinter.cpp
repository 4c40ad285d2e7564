/*
 * Renders a finished chain check in two forms, a JSON object and lines of text, without judging
 * anything itself. Both walk the links in the order of the result and draw on the same word and
 * date helpers, so a change of wording there reaches both. A link that was not decoded is reduced
 * to its file name and findings in either form.
 */
#include "cli/ChainPrinter.h"

#include <string>

#include "issuing/display/DisplayText.h"
#include "keys/Catalogue.h"

namespace {

using Json = nlohmann::ordered_json;

// Every finding is an error: it makes the chain invalid.
const char* const Severity = "error";

Json FindingsJson(const ChainLink& link)
{
    // An explicit array, so that a link without findings prints [] and not null.
    Json findings = Json::array();
    for (const std::string& text : link.findings)
        findings.push_back({{"severity", Severity}, {"text", text}});
    return findings;
}

Json LinkJson(const ChainLink& link)
{
    Json entry;
    entry["file"] = EscapeText(link.file);
    // Nothing below can be filled from a certificate that was not decoded, so the entry ends early
    // with what explains the failure.
    if (!link.decoded) {
        entry["findings"] = FindingsJson(link);
        return entry;
    }
    entry["chr"] = EscapeText(link.chr);
    entry["car"] = EscapeText(link.car);
    entry["terminalType"] = InfoOf(link.terminalType).shortName;
    entry["role"] = RoleName(link.role, link.terminalType);
    entry["effective"] = FormatDay(link.effective);
    entry["expiry"] = FormatDay(link.expiry);
    entry["validity"] = ValidityWord(link.validityAt);
    if (link.terminalType == TerminalType::InspectionSystem)
        entry["rights"] = {{"dg3", link.accessDG3}, {"dg4", link.accessDG4}};
    entry["rightNames"] = RightOptions(link.terminalType, link.rights);
    entry["algorithm"] = AlgorithmName(link.algorithm);
    entry["findings"] = FindingsJson(link);
    entry["signature"] = VerdictWord(link.signature);
    return entry;
}

// An inspection system's rights as DG3 and DG4, another type's by their options.
std::string RightsText(const ChainLink& link)
{
    if (link.terminalType == TerminalType::InspectionSystem) {
        if (!link.accessDG3 && !link.accessDG4)
            return "no rights";
        return std::string("rights") + (link.accessDG3 ? " DG3" : "") + (link.accessDG4 ? " DG4" : "");
    }
    // Each option is appended with a space before it, so options a and b give "rights a b". A text
    // still equal to "rights" means that none was granted.
    std::string text = "rights";
    for (const std::string& option : RightOptions(link.terminalType, link.rights))
        text += " " + option;
    return text == "rights" ? "no rights" : text;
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
    json["notYetValid"] = result.NotYetValid();
    return json;
}

void ChainPrinter::WriteText(std::ostream& out, const ChainResult& result)
{
    int position = 0;
    for (const ChainLink& link : result.certificates) {
        // Counted before the decoded test, so positions are those in the chain and start at 1 even
        // when a link could not be read.
        ++position;
        out << position << ' ';
        if (link.decoded) {
            out << EscapeText(link.chr) << ' ' << RoleName(link.role, link.terminalType) << ", CAR " << EscapeText(link.car) << ", "
                << FormatDay(link.effective) << " to " << FormatDay(link.expiry) << " ("
                << ValidityWord(link.validityAt) << "), " << RightsText(link) << ", " << AlgorithmName(link.algorithm)
                << ", signature " << VerdictWord(link.signature);
        }
        out << " (" << EscapeText(link.file) << ")\n";
        for (const std::string& finding : link.findings)
            out << "  " << Severity << ": " << finding << '\n';
    }
    // Tested in this order, a valid chain wins, then one that is not yet valid; anything else is
    // INVALID.
    out << (result.valid ? "chain valid" : result.NotYetValid() ? "chain not yet valid" : "chain INVALID") << " at "
        << FormatDateTime(result.at) << '\n';
}
