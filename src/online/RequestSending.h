#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "online/TlsFiles.h"

// Where a client call of a TR-03129 service goes: the URL and the client's TLS files.
struct ServiceAddress {
    std::string url;
    TlsFiles tls;
    // HOST:PORT where a request asks for its certificate to be sent later; empty: answered at once.
    std::string callback;
};

// A certificate a service sent, with the file name its holder reference gives it
// ("CHR.cvcert", letters and digits only, so that no name the service sent leads out of a
// folder).
struct ReceivedCertificate {
    std::string fileName;
    std::string bytes;
};

// A file that is to be written exists and was not to be written over.
class ExistingFileError : public std::runtime_error {
public:
    explicit ExistingFileError(const std::string& path) : std::runtime_error(path + " exists"), m_path(path) {}
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// The client's side of the services, which the window and the command line share: a
// request file sent and its certificate written, the CA certificates fetched and written.
// Every failure is an exception whose text names the reason: the file that cannot be read
// or written, the service that cannot be reached, or the return code it answered
// ("URL answered failure_request_not_accepted."). Nothing is printed.
class RequestSending {
public:
    // Lines the client has for the operator while it works: that it waits for a callback,
    // the callback listener's log.
    using Notice = std::function<void(const std::string&)>;

    explicit RequestSending(ServiceAddress service);

    // GetCACertificates: the certificates in the order the service sent them. Throws when the
    // service answers another code than ok_cert_available or no certificate.
    std::vector<ReceivedCertificate> FetchCaCertificates() const;

    // Writes the certificates into directory, in order; an existing file is written over only
    // with overwrite, else ExistingFileError (the files before it stay written). The paths.
    static std::vector<std::string> WriteCertificates(const std::vector<ReceivedCertificate>& certificates,
                                                      const std::string& directory, bool overwrite);

    // Sends the request file (RequestCertificate) and writes the certificate answered to
    // certificateFile: at once, or with a callback address the one the service sends later
    // to a listener there (SendCertificates), waited for after a notice that says where. The
    // certificate must be one of the request's holder. certificateFile is written over only
    // with overwrite (else ExistingFileError), and written only when all this holds.
    void Send(const std::string& requestFile, const std::string& certificateFile, bool overwrite,
              const Notice& notice) const;

private:
    ServiceAddress m_service;
};
