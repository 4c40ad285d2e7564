/*
 * Adds the certificate description and the terminal sector to a certificate's extensions. An order
 * is first checked and its description encoded; the extensions then receive only digests, made for
 * the given signature algorithm, of the description and of the sector key files. The encoded
 * description goes back to the caller, and DescriptionPath names a file for it beside the
 * certificate. Input that breaks a rule throws a translated message.
 */
#include "issuing/TerminalExtensions.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "bytes/WholeFile.h"
#include "codec/CVExtensions.h"
#include "codec/DescriptionDocument.h"
#include "errors/DisplayLanguage.h"
#include "keys/Digest.h"

namespace {

// The format of the terms of usage by their file's extension.
struct TermsKind {
    // Lower case and with its dot, as FormatOfTerms compares it.
    const char* extension;
    const char* format;
};

const TermsKind TermsKinds[] = {{".txt", "plain text"}, {".html", "HTML"}, {".htm", "HTML"}, {".pdf", "PDF"}};

// Must not exceed the number of tags in AddTerminalExtensions, which are indexed by key file.
constexpr std::size_t MaxSectorKeys = 2;

std::string FormatOfTerms(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    // "Terms.PDF" becomes ".pdf" and so gives "PDF". The parameter is unsigned char because
    // std::tolower is undefined for negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const TermsKind& kind : TermsKinds) {
        if (extension == kind.extension)
            return kind.format;
    }
    throw std::runtime_error(TranslateFilled("the terms of usage %1 are no .txt, .html or .pdf file", {path}));
}

ByteString ReadFile(const std::string& path, const char* what)
{
    ByteString bytes;
    std::string reason;
    if (!ReadWholeFile(path, bytes, reason))
        throw std::runtime_error(TranslateFilled("the %1 %2 cannot be read: %3", {Translate(what), path, reason}));
    return bytes;
}

ByteString Description(const TerminalExtensionsOrder& order)
{
    // Without terms there is no description, which is fine only if its other fields are empty too;
    // a name or URL entered alone is refused rather than dropped.
    if (order.termsFile.empty()) {
        if (!(order.issuerName + order.issuerUrl + order.subjectName + order.subjectUrl).empty())
            throw std::runtime_error(
                Translate("the certificate description needs its terms of usage (a .txt, .html or .pdf file)"));
        return {};
    }
    // Both names are required, while the URLs may stay empty.
    if (order.issuerName.empty() || order.subjectName.empty())
        throw std::runtime_error(Translate("the certificate description needs the names of the issuer and the subject"));
    DescriptionDocument document;
    document.format = FormatOfTerms(order.termsFile);
    document.issuerName = order.issuerName;
    document.issuerUrl = order.issuerUrl;
    document.subjectName = order.subjectName;
    document.subjectUrl = order.subjectUrl;
    document.terms = ReadFile(order.termsFile, "terms of usage");
    return EncodeDescription(document).value_or(ByteString());
}

std::vector<std::string> SectorKeyFiles(const TerminalExtensionsOrder& order)
{
    std::vector<std::string> files;
    // Blank entries are dropped before counting, so a key file given only in the second place
    // becomes the first and gets TagFirstHash.
    std::copy_if(order.sectorKeyFiles.begin(), order.sectorKeyFiles.end(), std::back_inserter(files),
                 [](const std::string& file) { return !file.empty(); });
    if (files.size() > MaxSectorKeys)
        throw std::runtime_error(Translate("a terminal sector names at most two sector public keys"));
    return files;
}

} // namespace

ByteString AddTerminalExtensions(const TerminalExtensionsOrder& order, SignatureAlgorithm algorithm,
                                 CCVExtensions& extensions)
{
    // Both steps can throw and come before the first Add, so an order they refuse leaves the
    // extensions unchanged.
    const ByteString description = Description(order);
    const std::vector<std::string> sectorFiles = SectorKeyFiles(order);
    if (!description.empty())
        extensions.Add(CertificateDescriptionOid(), {{TagFirstHash, DigestFor(algorithm, description)}});
    if (!sectorFiles.empty()) {
        std::vector<std::pair<std::uint16_t, ByteString>> hashes;
        const std::uint16_t tags[] = {TagFirstHash, TagSecondHash};
        for (std::size_t i = 0; i < sectorFiles.size(); ++i)
            hashes.emplace_back(tags[i], DigestFor(algorithm, ReadFile(sectorFiles[i], "sector public key")));
        extensions.Add(TerminalSectorOid(), hashes);
    }
    return description;
}

std::string DescriptionPath(const std::string& certificatePath)
{
    // Only the last extension is exchanged: "dv.cvcert" gives "dv.desc", and a name without one
    // gets ".desc" appended.
    return std::filesystem::path(certificatePath).replace_extension(".desc").string();
}
