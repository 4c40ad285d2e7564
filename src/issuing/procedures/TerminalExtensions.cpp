#include "issuing/procedures/TerminalExtensions.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "bytes/DataObject.h"
#include "bytes/NullStream.h"
#include "files/FileLimits.h"
#include "files/WholeFile.h"
#include "codec/CVExtensions.h"
#include "codec/DescriptionDocument.h"
#include "codec/Utf8Text.h"
#include "text/DisplayLanguage.h"
#include "keys/CVPubKeyHolder.h"
#include "keys/Digest.h"

namespace {

// The format of the terms of usage by their file's extension.
struct TermsKind {
    const char* extension;
    const char* format;
};

const TermsKind TermsKinds[] = {{".txt", "plain text"}, {".html", "HTML"}, {".htm", "HTML"}, {".pdf", "PDF"}};

constexpr std::size_t MaxSectorKeys = 2;
constexpr std::uint16_t TagPublicKey = 0x7F49;

// How the fields of a description are named in a fault; the terms by their file.
struct FieldLabel {
    DescriptionField field;
    const char* label;
};

const FieldLabel FieldLabels[] = {
    {DescriptionField::IssuerName, "the issuer name"},
    {DescriptionField::IssuerUrl, "the issuer URL"},
    {DescriptionField::SubjectName, "the subject name"},
    {DescriptionField::SubjectUrl, "the subject URL"},
};

// How a fault reads: %1 the field, %2 the character, %3 its position, %4 the string type.
struct FaultText {
    DescriptionFault::Kind kind;
    const char* text;
};

const FaultText FaultTexts[] = {
    {DescriptionFault::Kind::NotUtf8, "%1 is no UTF-8 text: the byte at offset %3 begins no UTF-8 character"},
    {DescriptionFault::Kind::ControlCharacter, "%1 holds the control or direction character %2 at character %3"},
    {DescriptionFault::Kind::DoesNotFit, "%1 holds %2 at character %3, which no %4 can hold"},
    {DescriptionFault::Kind::NotPdf, "%1 is no PDF file: it does not begin with %PDF-"},
};

// The families a sector key may belong to, each by an algorithm of it.
struct KeyFamily {
    const char* name;
    SignatureAlgorithm algorithm;
};

const KeyFamily KeyFamilies[] = {{"RSA", SignatureAlgorithm::RsaV15Sha256}, {"EC", SignatureAlgorithm::EcdsaSha256}};

std::string FormatOfTerms(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const TermsKind& kind : TermsKinds) {
        if (extension == kind.extension)
            return kind.format;
    }
    throw std::runtime_error(TranslateFilled("the terms of usage %1 are no .txt, .html or .pdf file", {path}));
}

ByteString ReadFile(const std::string& path, std::size_t limit, const char* what)
{
    ByteString bytes;
    if (const Fault unread = ReadWholeFileFault(path, limit, bytes))
        throw std::runtime_error(TranslateFilled("the %1 %2 cannot be read: %3", {Translate(what), path, unread.Reason()}));
    return bytes;
}

std::string FieldName(DescriptionField field, const std::string& termsFile)
{
    for (const FieldLabel& label : FieldLabels) {
        if (label.field == field)
            return Translate(label.label);
    }
    return TranslateFilled("the terms of usage file %1", {termsFile});
}

[[noreturn]] void ThrowFault(const DescriptionFault& fault, const std::string& termsFile)
{
    const FaultText* text = &FaultTexts[0];
    for (const FaultText& candidate : FaultTexts) {
        if (candidate.kind == fault.kind)
            text = &candidate;
    }
    throw std::runtime_error(TranslateFilled(text->text, {FieldName(fault.field, termsFile), CharacterName(fault.character),
                                                           std::to_string(fault.position), fault.stringType}));
}

ByteString Description(const TerminalExtensionsOrder& order)
{
    if (order.termsFile.empty()) {
        if (!(order.issuerName + order.issuerUrl + order.subjectName + order.subjectUrl).empty())
            throw std::runtime_error(
                Translate("the certificate description needs its terms of usage (a .txt, .html or .pdf file)"));
        return {};
    }
    if (order.issuerName.empty() || order.subjectName.empty())
        throw std::runtime_error(Translate("the certificate description needs the names of the issuer and the subject"));
    DescriptionDocument document;
    document.format = FormatOfTerms(order.termsFile);
    document.issuerName = order.issuerName;
    document.issuerUrl = order.issuerUrl;
    document.subjectName = order.subjectName;
    document.subjectUrl = order.subjectUrl;
    document.terms = ReadFile(order.termsFile, FileLimit::Terms, "terms of usage");
    if (const std::optional<DescriptionFault> fault = CheckDescription(document))
        ThrowFault(*fault, order.termsFile);
    return EncodeDescription(document).value_or(ByteString());
}

std::vector<std::string> SectorKeyFiles(const TerminalExtensionsOrder& order)
{
    std::vector<std::string> files;
    std::copy_if(order.sectorKeyFiles.begin(), order.sectorKeyFiles.end(), std::back_inserter(files),
                 [](const std::string& file) { return !file.empty(); });
    if (files.size() > MaxSectorKeys)
        throw std::runtime_error(Translate("a terminal sector names at most two sector public keys"));
    return files;
}

// The SubjectPublicKeyInfo of a sector key file: the file itself, as this program and OpenSSL
// write public keys, or made from the public key data object (0x7F49) the file holds.
// Nothing for a data object of a bare EC point, which names no curve.
std::optional<ByteString> PublicKeyInfoOf(const ByteString& file)
{
    try {
        ByteString buffer = file;
        std::uint16_t tag = 0;
        std::uint32_t length = 0;
        ByteString content;
        ReadDataObject(buffer, tag, length, content);
        if (tag != TagPublicKey || !buffer.empty())
            return file;
        NullStream trace;
        CCVPubKeyHolder key(trace);
        key.Decode(content);
        return key.GetKeyBytes();
    } catch (const std::exception&) {
        return file;
    }
}

// The key as a public key data object of the algorithm with domain parameters: the form two
// files of one key share. Nothing when the key info holds no key of the algorithm's family,
// or an EC point off its curve.
std::optional<ByteString> SectorKeyObject(const ByteString& publicKeyInfo, SignatureAlgorithm algorithm)
{
    NullStream trace;
    CCVPubKeyHolder key(trace);
    key.SetAlgorithm(algorithm);
    key.SetWithDomainParameters(true);
    key.SetKeyBytes(publicKeyInfo);
    try {
        if (IsEcdsaAlgorithm(algorithm)) {
            CCVPubKeyHolder point(trace);
            point.SetAlgorithm(algorithm);
            point.SetPublicPoint(key.GetPublicPoint());
            if (!point.FitsDomainParameters(key.GetDomainParameters()))
                return std::nullopt;
        }
        return key.Encode();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A sector key file read as a public key of the algorithm's family; its data object.
ByteString ReadSectorKey(const std::string& path, const ByteString& file, SignatureAlgorithm algorithm)
{
    const std::optional<ByteString> info = PublicKeyInfoOf(file);
    if (info) {
        if (std::optional<ByteString> key = SectorKeyObject(*info, algorithm))
            return *key;
        for (const KeyFamily& family : KeyFamilies) {
            if (SectorKeyObject(*info, family.algorithm))
                throw std::runtime_error(TranslateFilled("the sector public key %1 is an %2 key, not one of the algorithm %3",
                                                         {path, family.name, AlgorithmName(algorithm)}));
        }
    }
    throw std::runtime_error(TranslateFilled(
        "the sector public key %1 is no public key (a SubjectPublicKeyInfo, or a public key data object with domain parameters)",
        {path}));
}

// The hashes of the sector key files, each read as a key first; one key named twice is refused.
std::vector<std::pair<std::uint16_t, ByteString>> SectorHashes(const std::vector<std::string>& files,
                                                                SignatureAlgorithm algorithm)
{
    const std::uint16_t tags[] = {TagFirstHash, TagSecondHash};
    std::vector<std::pair<std::uint16_t, ByteString>> hashes;
    std::vector<ByteString> keys;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const ByteString file = ReadFile(files[i], FileLimit::Key, "sector public key");
        const ByteString key = ReadSectorKey(files[i], file, algorithm);
        const auto same = std::find(keys.begin(), keys.end(), key);
        if (same != keys.end())
            throw std::runtime_error(TranslateFilled("the sector public keys %1 and %2 are the same key",
                                                     {files[static_cast<std::size_t>(same - keys.begin())], files[i]}));
        keys.push_back(key);
        hashes.emplace_back(tags[i], DigestFor(algorithm, file));
    }
    return hashes;
}

} // namespace

ByteString AddTerminalExtensions(const TerminalExtensionsOrder& order, SignatureAlgorithm algorithm,
                                 CCVExtensions& extensions)
{
    const ByteString description = Description(order);
    const std::vector<std::string> sectorFiles = SectorKeyFiles(order);
    const std::vector<std::pair<std::uint16_t, ByteString>> sectorHashes = SectorHashes(sectorFiles, algorithm);
    if (!description.empty())
        extensions.Add(CertificateDescriptionOid(), {{TagFirstHash, DigestFor(algorithm, description)}});
    if (!sectorHashes.empty())
        extensions.Add(TerminalSectorOid(), sectorHashes);
    return description;
}

std::string DescriptionPath(const std::string& certificatePath)
{
    return std::filesystem::path(certificatePath).replace_extension(".desc").string();
}
