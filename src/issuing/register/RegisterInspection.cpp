#include "issuing/register/RegisterInspection.h"

#include <exception>
#include <vector>

#include "bytes/NullStream.h"
#include "codec/CVReqCert.h"
#include "files/FileLimits.h"
#include "files/WholeFile.h"
#include "issuing/register/RegisterQuery.h"

namespace {

// Against the last certificate of a chain, completed by those above it; none for no chain.
CertificateInspection AgainstLast(std::vector<std::string> chain)
{
    if (chain.empty())
        return CertificateInspection(std::string());
    const std::string issuer = chain.back();
    chain.pop_back();
    return CertificateInspection(issuer, chain);
}

// Whether a file is a request, and the references it names for its issuers: its outer CAR
// and CAR.
struct NamedIssuers {
    bool request = false;
    std::string car;
    std::string outerCar;
};

NamedIssuers IssuersNamedIn(const std::string& file)
{
    ByteString bytes;
    if (!ReadWholeFile(file, FileLimit::Certificate, bytes))
        return {};
    NullStream trace;
    try {
        CCVCert certificate(trace);
        certificate.Decode(bytes);
        return {};
    } catch (const std::exception&) {
        // Perhaps a request.
    }
    try {
        CCVReqCert request(trace);
        request.Decode(bytes);
        return {true, request.GetCAR(), request.GetOuterCAR()};
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

CertificateInspection RegisteredInspection(const Register& entries, const IssuedCertificate& certificate)
{
    std::vector<std::string> chain = ChainFiles(entries, certificate);
    chain.pop_back();
    return AgainstLast(chain);
}

CertificateInspection FileInspection(const Register& entries, const std::string& file, const std::string& trustPointFile)
{
    const NamedIssuers named = IssuersNamedIn(file);
    if (!named.request) {
        const std::optional<IssuedCertificate> registered = RegisteredAs(entries, file);
        return registered ? RegisteredInspection(entries, *registered) : CertificateInspection(std::string());
    }
    if (!named.outerCar.empty()) {
        std::vector<std::string> previous = ChainFilesOf(entries, named.outerCar);
        if (!previous.empty())
            return AgainstLast(previous);
    }
    std::vector<std::string> above = ChainFilesOf(entries, named.car);
    if (above.empty() && !trustPointFile.empty())
        above.push_back(trustPointFile);
    return CertificateInspection(std::string(), above);
}
