/*
 * Builds the text an operator confirms before signing, one translated line for each value of the
 * summary. The values are only formatted here, none is checked.
 */
#include "issuing/rules/SigningSummary.h"

#include "issuing/display/DisplayText.h"
#include "text/DisplayLanguage.h"

namespace {

// The rights set in bits by their translated names; "none" without any.
std::string RightNames(TerminalType type, RightBits bits)
{
    std::string names;
    // Names follow the order of RightsOf, whatever the order of the bits.
    for (const TerminalRight& right : RightsOf(type))
        if ((bits & RightBit(right.bit)) != 0)
            names += (names.empty() ? "" : ", ") + Translate(right.text);
    return names.empty() ? Translate("none") : names;
}

// The first letter of a reason in upper case, as a sentence of its own.
std::string Capitalized(std::string text)
{
    // Only a to z is changed, without the locale: a digit or a multi-byte letter at the start
    // stays as it is.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

} // namespace

std::string SigningSummaryText(const SigningSummary& summary)
{
    // The last line has no line break of its own, so the text can end here or go on with the
    // warning.
    std::string text =
        TranslateFilled("Holder: %1", {EscapeText(summary.holder)}) + "\r\n" +
        TranslateFilled("CAR: %1", {EscapeText(summary.car)}) + "\r\n" +
        TranslateFilled("Role: %1", {ShownRoleName(summary.role, summary.type)}) + "\r\n" +
        TranslateFilled("Rights: %1", {RightNames(summary.type, summary.rights)}) + "\r\n" +
        TranslateFilled("Valid: %1 to %2", {FormatDay(summary.validity.effective),
                                             FormatDay(summary.validity.expiry)}) + "\r\n" +
        TranslateFilled("Algorithm: %1", {AlgorithmName(summary.algorithm)}) + "\r\n" +
        TranslateFilled("Key: %1", {summary.key}) + "\r\n" +
        TranslateFilled("Signed with: %1", {summary.signingKey.empty() ? Translate("the new key itself")
                                                                       : EscapeText(summary.signingKey)});
    // The warning is a clause without capital or full stop, as WeakTrustPointKeyWarning writes it;
    // both are added here.
    if (summary.warning)
        text += "\r\n" + TranslateFilled("Warning: %1.", {Capitalized(*summary.warning)});
    return text;
}
