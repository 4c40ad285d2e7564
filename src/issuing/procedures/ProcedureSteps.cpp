/*
 * Holds the steps shared by the procedures that issue certificates and requests. Some checks speak
 * to the operator and return an empty or false result, others throw; a throw inside the callback
 * of WithFailureMessage ends as a message and Outcome::Failed. Files stay staged until CommitFiles
 * writes them, but a token key is real as soon as it is made, so WithFailureMessage also tries to
 * remove the new token keys on every ending but Completed.
 */
#include "issuing/procedures/ProcedureSteps.h"

#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "errors/ExceptionTmpl.h"
#include "errors/FailureText.h"
#include "config/SerialText.h"
#include "files/FileTransaction.h"
#include "issuing/display/DisplayText.h"
#include "issuing/frontend/Platform.h"
#include "issuing/procedures/KeyStore.h"
#include "issuing/procedures/WriteFailure.h"
#include "issuing/register/RegisterQuery.h"
#include "issuing/rules/HolderReferenceRules.h"
#include "text/DisplayLanguage.h"

using halvern::CKeyHolderException;

namespace {

// The longest mnemonic of a kind: the trust point's holder reference may take 10 characters
// when the whole stays within 16.
std::size_t MnemonicLimit(IssueKind kind)
{
    return kind == IssueKind::CVCA || kind == IssueKind::Link ? MaxMnemonicChars + 1 : MaxMnemonicChars;
}

// text, and below it more when there is more.
std::string WithLine(const std::string& text, const std::string& more)
{
    return more.empty() ? text : text + "\n" + more;
}

} // namespace

std::string Sentence(const std::string& reason)
{
    std::string sentence = reason;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a non-ASCII byte can be where char is signed. "no key" becomes "No key."; the stop is added
    // without looking at the end, so reasons come without one.
    if (!sentence.empty())
        sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    return sentence + ".";
}

void ShowRefusal(Platform& platform, int messageId, const std::string& reason)
{
    platform.ShowStringFailure(messageId, Sentence(reason));
}

std::optional<std::string> CheckedHolderReference(Platform& platform, IssueKind kind, const std::string& country,
                                                  const std::string& mnemonic, std::uint32_t serial,
                                                  std::uint8_t digits)
{
    // The serial is formatted first, so that the rules are checked on the very text that goes into
    // the reference: "XX", "DEMO" and the sequence "00001" join to XXDEMO00001.
    const std::string sequence = FormatSerial(serial, digits);
    if (const std::optional<std::string> fault = HolderPartsFault(country, mnemonic, sequence, MnemonicLimit(kind))) {
        ShowRefusal(platform, GenerateFailureMessage(kind), *fault);
        return std::nullopt;
    }
    return country + mnemonic + sequence;
}

SignatureAlgorithm KnownAlgorithm(SignatureAlgorithm algorithm)
{
    // Only None is refused; other values are returned unchanged, so the check can stand inside an
    // expression.
    if (algorithm == SignatureAlgorithm::None)
        throw HALVERN_ERROR(CKeyHolderException, 21).AddParameter(static_cast<int>(algorithm));
    return algorithm;
}

void RefuseKeptFiles(const FileTransaction& transaction, const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        if (const std::optional<std::string> fault = path.empty() ? std::nullopt : transaction.OutputFault(path))
            throw std::runtime_error(*fault);
}

bool ConfirmNewFiles(Platform& platform, const IssueFiles& files)
{
    std::vector<std::string> existing;
    for (const std::string* path : {&files.privateKey, &files.publicKey, &files.output, &files.description}) {
        if (path->empty())
            continue;
        // A symbolic link counts, even one that points nowhere: it is replaced.
        std::error_code error;
        // A token URI is no file path and is left out of the question. The overload with an error
        // code reports a failed look-up there instead of throwing.
        if (!KeyStore::IsTokenKey(*path) && std::filesystem::exists(std::filesystem::symlink_status(*path, error)))
            existing.push_back(*path);
    }
    // The operator is asked once for the whole list, and not at all when it is empty.
    return existing.empty() || platform.ConfirmOverwrite(existing);
}

void RefuseUnstorable(const std::vector<std::string>& texts)
{
    // The message quotes only what stands before the first break, so that it stays on one line:
    // "ab", a line feed and "cd" is reported as "ab...".
    for (const std::string& text : texts)
        if (text.find_first_of("\r\n") != std::string::npos)
            throw std::runtime_error("\"" + text.substr(0, text.find_first_of("\r\n")) +
                                     "...\" holds a line break and cannot be stored");
}

void RefuseEmptySignature(const ByteString& signature)
{
    if (signature.empty())
        throw HALVERN_ERROR(CKeyHolderException, 11);
}

bool ConfirmIssuedAgain(Platform& platform, const Register* issued, const std::string& chr)
{
    if (issued == nullptr)
        return true;
    const std::vector<IssuedCertificate> earlier = CertificatesOf(*issued, chr);
    if (earlier.empty())
        return true;
    std::string places;
    for (const IssuedCertificate& certificate : earlier)
        places += "\r\n  " + TranslateFilled("%1 on %2", {EscapeText(certificate.path),
                                                           FormatDateTime(certificate.stamp.time)});
    return platform.AskYesNo(TranslateFilled("The holder reference %1 was issued before:", {EscapeText(chr)}) + places +
                                 "\r\n\r\n" + Translate("Issue another certificate for it?"),
                             Translate("Holder reference issued before"));
}

std::string Text(const ByteString& bytes)
{
    // The bytes are copied one for one without any decoding, zero bytes included, so the result
    // must be handled by its length and not as a C string.
    return std::string(bytes.begin(), bytes.end());
}

void CommitFiles(FileTransaction& transaction)
{
    // Commit returns its failure; throwing it as WriteFailure lets WithFailureMessage tell it from
    // the other exceptions.
    if (const auto failure = transaction.Commit())
        throw WriteFailure(*failure);
}

Outcome WithFailureMessage(Platform& platform, IssueKind kind, KeyStore& keys, const std::function<Outcome()>& issue)
{
    try {
        const Outcome outcome = issue();
        // Stopping, declining or failing without an exception can also come after a key was made,
        // so the keys are removed here too. The operator hears of it only when one could not be
        // removed.
        if (outcome != Outcome::Completed)
            if (const std::string left = keys.RemoveNewKeys(); !left.empty())
                platform.ShowError(left);
        return outcome;
    } catch (const WriteFailure& failure) {
        // Caught ahead of the general handler, so the write failure's own text is shown without
        // the kind's message. Keys left on a token follow on a new line.
        platform.ShowError(WithLine(failure.what(), keys.RemoveNewKeys()));
        return Outcome::Failed;
    } catch (const std::exception& failure) {
        platform.ShowStringFailure(GenerateFailureMessage(kind), WithLine(FailureText(failure), keys.RemoveNewKeys()));
        return Outcome::Failed;
    } catch (...) {
        // A thrown object that is no std::exception gives no reason to show, so the kind's message
        // stands alone unless keys were left on a token.
        if (const std::string left = keys.RemoveNewKeys(); !left.empty())
            platform.ShowStringFailure(GenerateFailureMessage(kind), left);
        else
            platform.ShowStringError(GenerateFailureMessage(kind));
        return Outcome::Failed;
    }
}
