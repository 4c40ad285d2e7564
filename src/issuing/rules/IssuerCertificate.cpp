/*
 * Loads an issuer's certificate into an object the caller provides and words each failure as a
 * reason that can follow another message. It goes from presence to reading to decoding, so the
 * reason names the first step that failed.
 */
#include "issuing/rules/IssuerCertificate.h"

#include <exception>
#include <filesystem>

#include "files/FileLimits.h"
#include "files/WholeFile.h"
#include "codec/CVCert.h"
#include "text/DisplayLanguage.h"
#include "errors/FailureText.h"

namespace {

// A failure's text as a part of a sentence.
std::string Clause(const std::exception& failure)
{
    std::string text = FailureText(failure);
    // The text ends up inside parentheses in a longer sentence, where its full stop would be out
    // of place.
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

} // namespace

Fault IssuerCertificateFault(const std::string& file, CCVCert& certificate)
{
    std::error_code error;
    // symlink_status does not follow a link, so a dangling link passes as present and is reported
    // by the read below. The overload with an error code returns instead of throwing.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, error)))
        return Fault(TranslateFilled("the issuer's certificate %1 is missing", {file}));
    ByteString bytes;
    if (const Fault unread = ReadWholeFileFault(file, FileLimit::Certificate, bytes))
        return Fault(TranslateFilled("the issuer's certificate cannot be read (%1)", {unread.Reason()}));
    try {
        certificate.Decode(bytes);
    } catch (const std::exception& failure) {
        return Fault(
            TranslateFilled("the issuer's certificate %1 is no certificate (%2)", {file, Clause(failure)}));
    }
    return {};
}
