/*
 * Holds the message texts by number and fills in their arguments. LoadString finds the English
 * text and passes it through Translate; FormatString then replaces the placeholders in that
 * translated result. A translation therefore has to keep the placeholders in the same order as the
 * English text, since arguments are matched by position alone.
 */
#include "issuing/display/StringTable.h"

#include <map>

#include "text/DisplayLanguage.h"

namespace {

// Callers must pass arguments in the order each text uses them: entry 135 takes the effective date
// first, while 134 and 137 start with the expiry date. If a number were listed twice, the map
// would keep one entry without any error.
const std::map<int, const char*> Strings = {
    {IDS_CAPTION, "Kestrum"},
    {IDS_EFFECTIVE_NOT_BEFORE_EXPIRY, "The certificates effective date (%s) must be BEFORE the expiration date (%s)"},
    {IDS_YEAR_BEFORE_2000, "Since the year is encoded in two digits, it must be beyond the year 1999"},
    {IDS_LINK_EFFECTIVE_AFTER_CVCA_EXPIRY,
     "The effective date of the link certificate (%s) must be before the expiration date (%s) of the CVCA certificate"},
    {IDS_LINK_EFFECTIVE_BEFORE_CVCA_EFFECTIVE,
     "The effective date of the link certificate (%s) must be after the effective date (%s) of the CVCA certificate"},
    {IDS_DV_EXPIRY_AFTER_CVCA_EXPIRY,
     "The expiration date (%s) of the DV certificate exceeds the expiration date (%s) of the CVCA certificate."},
    {IDS_DV_EFFECTIVE_AFTER_CVCA_EXPIRY,
     "The effective date of the DV certificate (%s) must be before the expiration date (%s) of the CVCA certificate"},
    {IDS_DV_EFFECTIVE_BEFORE_CVCA_EFFECTIVE,
     "The effective date of the DV certificate (%s) must be after the effective date (%s) of the CVCA certificate"},
    {IDS_IS_EXPIRY_AFTER_DV_EXPIRY,
     "The expiration date (%s) of the IS certificate exceeds the expiration date (%s) of the DV certificate."},
    {IDS_IS_EFFECTIVE_AFTER_DV_EXPIRY,
     "The effective date of the IS certificate (%s) must be before the expiration date (%s) of the DV certificate"},
    {IDS_IS_EFFECTIVE_BEFORE_DV_EFFECTIVE,
     "The effective date of the IS certificate (%s) must be after the effective date (%s) of the DV certificate"},
    {IDS_NO_ISSUER_KEY, "You have to import or generate a private CVCA key before you can generate DV or Link certificates"},
    {IDS_DV_GENERATE_FAILED,
     "Could not generate the DV private key and certificate. Please check the certificate parameter."},
    {IDS_LINK_GENERATE_FAILED,
     "Could not generate a CVCA private key and the link certificate. Please check the CVCA parameter."},
    {IDS_CVCA_GENERATE_FAILED, "Could not generate a CVCA private key and certificate. Please check the CVCA parameter."},
    {IDS_IS_GENERATE_FAILED,
     "Could not generate an IS private key and certificate. Please check the certificate parameter."},
    {IDS_CANNOT_LOAD_FILE, "Can not load the file."},
    {IDS_KEY_TYPE_MISMATCH, "The key type of Trustpoint doesn't match with the key of the request"},
    {IDS_GENERATE_FOR_REQUEST, "Shall the certificate to be generated for this request?"},
};

} // namespace

std::string LoadString(int id)
{
    const auto entry = Strings.find(id);
    // An unknown number returns before Translate is called.
    return entry == Strings.end() ? std::string() : Translate(entry->second);
}

std::string FormatString(int id, const std::vector<std::string>& arguments)
{
    const std::string text = LoadString(id);
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Once the arguments run out, a further %s is copied as it stands, and surplus arguments
        // are ignored. compare stops at the end of the text, so a final lone % simply does not
        // match.
        if (text.compare(i, 2, "%s") == 0 && next < arguments.size()) {
            // The argument goes straight to the output and is not scanned again, so a %s inside it
            // stays literal.
            out += arguments[next++];
            // Steps onto the s; the loop's own increment then moves past it.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
