#include "issuing/register/RegisterRecords.h"

#include <exception>
#include <filesystem>
#include <set>
#include <sstream>

#include "bytes/NullStream.h"
#include "files/FileLimits.h"
#include "files/WholeFile.h"
#include "codec/CVCert.h"
#include "issuing/display/DisplayText.h"
#include "keys/Pkcs11Uri.h"
#include "keys/Sha256.h"

IssuedCertificate IssuedRow(const std::string& bytes, const std::string& path, const std::string& keyReference,
                            const RegisterStamp& stamp)
{
    NullStream trace;
    CCVCert certificate(trace);
    certificate.Decode(ByteString(bytes));
    return IssuedRow(SubjectOf(certificate), bytes, path, keyReference, stamp);
}

IssuedCertificate IssuedRow(const CertificateSubject& subject, const std::string& bytes, const std::string& path,
                            const std::string& keyReference, const RegisterStamp& stamp)
{
    IssuedCertificate row;
    row.chr = subject.chr;
    row.car = subject.car;
    row.role = RoleName(subject.role, subject.type);
    row.rights = RightsText(subject.type, subject.rights);
    row.effective = subject.validity.effective;
    row.expiry = subject.validity.expiry;
    row.algorithm = AlgorithmName(subject.keyAlgorithm);
    row.keyReference = keyReference.empty() ? "" : RegisterKeyReferenceOf(keyReference);
    row.sha256 = Sha256Hex(bytes);
    row.path = RegisterPathOf(path);
    row.bytes = bytes;
    row.stamp = stamp;
    return row;
}

std::optional<std::vector<std::string>> RightNames(const IssuedCertificate& certificate)
{
    NullStream trace;
    CCVCert decoded(trace);
    try {
        decoded.Decode(ByteString(certificate.bytes));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const CCVHolderAuth& chat = decoded.HolderAuth();
    std::vector<std::string> names;
    for (const TerminalRight& right : RightsOf(chat.GetTerminalType()))
        if (chat.GetRights() & RightBit(right.bit))
            names.push_back(right.text);
    return names;
}

std::string RightsText(TerminalType type, RightBits rights)
{
    if (type != TerminalType::InspectionSystem) {
        std::string text;
        for (const std::string& option : RightOptions(type, rights))
            text += (text.empty() ? "" : " ") + option;
        return text.empty() ? "none" : text;
    }
    const bool accessDG3 = (rights & RightBit(0)) != 0;
    const bool accessDG4 = (rights & RightBit(1)) != 0;
    if (accessDG3 && accessDG4)
        return "DG3 DG4";
    if (accessDG3 || accessDG4)
        return accessDG3 ? "DG3" : "DG4";
    return "none";
}

ImportedFile ImportedRow(const std::string& kind, const std::string& chr, const std::string& path,
                         const RegisterStamp& stamp)
{
    // The file may be a private key file: its bytes go only into a wiping buffer.
    SecretBytes bytes;
    const std::string sha256 = !IsPkcs11Uri(path) && ReadWholeFile(path, FileLimit::Key, bytes) ? Sha256Hex(bytes.View()) : "";
    return {kind, chr, RegisterKeyReferenceOf(path), sha256, stamp};
}

ReceivedRequest RequestRow(const std::string& chr, const std::string& bytes, const std::string& path,
                           const std::string& checks, const std::string& decision, const RegisterStamp& stamp)
{
    return {chr, RegisterPathOf(path), Sha256Hex(bytes), checks, decision, stamp};
}

namespace {

std::set<std::string> Lines(const std::string& text)
{
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    return lines;
}

} // namespace

std::string ChangedSettingNames(const std::string& before, const std::string& after)
{
    const std::set<std::string> old = Lines(before);
    std::string names;
    for (const std::string& line : Lines(after)) {
        const std::size_t equals = line.find(" =");
        if (old.count(line) == 0 && equals != std::string::npos)
            names += (names.empty() ? "" : " ") + line.substr(0, equals);
    }
    return names;
}

std::string RegisterKeyReferenceOf(const std::string& reference)
{
    return IsPkcs11Uri(reference) ? reference : RegisterPathOf(reference);
}

std::string RegisterPathOf(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}
