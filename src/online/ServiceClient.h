#pragma once

#include <string>

#include "online/SoapMessage.h"
#include "online/TlsService.h"

// A client of a TR-03129 service at a URL "https://HOST[:PORT]/dv" or ".../cvca": one call
// per method over mutual TLS (TLS 1.2 or 1.3; the server's certificate must verify with the
// CA certificates of files.peers and name the host). Answers are bounded as received
// messages are. Throws std::runtime_error when the service cannot be reached or answers
// with no result of the operation.
class ServiceClient {
public:
    ServiceClient(const std::string& url, TlsFiles files);

    // With a response URL, the call says callback_possible and names it.
    SoapAnswer RequestCertificate(const std::string& request, const std::string& messageId,
                                  const std::string& responseUrl = {}) const;
    SoapAnswer GetCACertificates(const std::string& messageId) const;
    // The later delivery to a requester's response URL; the URL's path names the namespace.
    SoapAnswer SendCertificates(const SentCertificates& sent) const;

private:
    SoapAnswer Call(const SoapCall& call) const;
    SoapAnswer Post(const std::string& operation, const std::string& envelope) const;

    std::string m_url;
    std::string m_host;
    int m_port = 443;
    std::string m_path;
    ServiceKind m_service = ServiceKind::DV;
    TlsFiles m_files;
};
