/*
 * Checks holder references and their parts before they are issued, counting characters and not
 * bytes. Characters decodes a text into code points, and both the control character test and the
 * length tests work on its result. HolderPartsFault checks each part first and then hands the
 * joined text to HolderReferenceFault, so the first broken rule gives the reason.
 */
#include "issuing/rules/HolderReferenceRules.h"

#include "text/DisplayLanguage.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The characters of a text: UTF-8 sequences decoded, any other byte taken as ISO 8859-1.
std::vector<std::uint32_t> Characters(const std::string& text)
{
    std::vector<std::uint32_t> characters;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The bytes 0x80 to 0xC1 cannot start a sequence and get length 1, so they stand for
        // themselves.
        const std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
        // The mask keeps the payload bits of the lead byte: 0x1F for length 2, 0x0F for 3, 0x07
        // for 4. The bytes C3 A9 give 3, then 3 * 64 + 0x29 = 0xE9, one character.
        std::uint32_t value = length == 1 ? lead : lead & (0x7F >> length);
        std::size_t taken = 1;
        while (length > 1 && taken < length && i + taken < text.size() &&
               (static_cast<unsigned char>(text[i + taken]) & 0xC0) == 0x80)
            value = (value << 6) | (static_cast<unsigned char>(text[i + taken++]) & 0x3F);
        // A sequence cut short counts its lead byte alone as one character; the bytes after it are
        // then looked at afresh, so none is lost from the count.
        if (taken != length) {
            value = lead;
            taken = 1;
        }
        characters.push_back(value);
        i += taken;
    }
    return characters;
}

bool IsControl(std::uint32_t character)
{
    // The test needs decoded characters: a lone byte 0x85 and the UTF-8 pair C2 85 both arrive
    // here as 0x85, while a continuation byte inside a longer sequence is not mistaken for a C1
    // control.
    return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

// A length rule of one part.
struct LengthRule {
    const char* name;
    // Held by reference, so a rule must not outlive the string it was made from.
    const std::string& text;
    std::size_t least;
    std::size_t most;
};

Fault LengthFault(const LengthRule& rule)
{
    const std::size_t count = Characters(rule.text).size();
    // An empty part gets its own message before the range is tested.
    if (count == 0 && rule.least > 0)
        return Fault(TranslateFilled("the %1 is empty", {Translate(rule.name)}));
    if (count < rule.least || count > rule.most) {
        const std::string range = rule.least == rule.most
                                      ? std::to_string(rule.most)
                                      : TranslateFilled("%1 to %2", {std::to_string(rule.least), std::to_string(rule.most)});
        return Fault(
            TranslateFilled("the %1 has %2 characters, not %3", {Translate(rule.name), std::to_string(count), range}));
    }
    return {};
}

} // namespace

bool HoldsControlCharacter(const std::string& reference)
{
    const std::vector<std::uint32_t> characters = Characters(reference);
    return std::any_of(characters.begin(), characters.end(), IsControl);
}

bool ReferencesHoldControlCharacter(const CCVCert& certificate)
{
    return HoldsControlCharacter(certificate.GetCHR()) || HoldsControlCharacter(certificate.GetCAR());
}

Fault HolderReferenceFault(const std::string& reference)
{
    // Tested before the length, because the length message quotes the reference and would
    // otherwise show its control characters.
    if (HoldsControlCharacter(reference))
        return Fault(Translate("the holder reference holds a control character"));
    if (Characters(reference).size() > MaxHolderReferenceChars)
        return Fault(TranslateFilled("the holder reference \"%1\" is longer than %2 characters",
                                     {reference, std::to_string(MaxHolderReferenceChars)}));
    return {};
}

Fault HolderPartsFault(const std::string& country, const std::string& mnemonic, const std::string& sequence,
                       std::size_t maxMnemonic)
{
    const LengthRule rules[] = {
        {"country code", country, 2, 2},
        {"mnemonic", mnemonic, 1, maxMnemonic},
        {"sequence number", sequence, 1, MaxSequenceChars},
    };
    for (const LengthRule& rule : rules)
        if (const Fault fault = LengthFault(rule))
            return fault;
    // The parts can each fit while the whole does not: 2 + 9 + 5 makes exactly 16, but with
    // maxMnemonic 10 the sum can reach 17.
    return HolderReferenceFault(country + mnemonic + sequence);
}
