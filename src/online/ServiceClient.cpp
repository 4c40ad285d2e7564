#include "online/ServiceClient.h"

#include <stdexcept>

#include <httplib.h>
#include <openssl/ssl.h>

#include "online/XmlDocument.h"

ServiceClient::ServiceClient(const std::string& url, TlsFiles files) : m_url(url), m_files(std::move(files))
{
    const std::string scheme = "https://";
    const std::size_t slash = url.find('/', scheme.size());
    if (url.rfind(scheme, 0) != 0 || slash == std::string::npos || slash == scheme.size())
        throw std::runtime_error("the URL " + url + " is not https://HOST[:PORT]/dv or /cvca");
    const std::string authority = url.substr(scheme.size(), slash - scheme.size());
    m_path = url.substr(slash);
    const std::optional<ServiceKind> service = ServiceAtPath(m_path);
    if (!service)
        throw std::runtime_error("the URL " + url + " names neither the DV service (/dv) nor the CVCA service (/cvca)");
    m_service = *service;
    const std::size_t colon = authority.rfind(':');
    m_host = authority.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(port) > 65535)
            throw std::runtime_error("the URL " + url + " has no port number");
        m_port = std::stoi(port);
    }
    if (m_host.empty())
        throw std::runtime_error("the URL " + url + " names no host");
}

SoapAnswer ServiceClient::RequestCertificate(const std::string& request, const std::string& messageId) const
{
    SoapCall call;
    call.operation = "RequestCertificate";
    call.messageId = messageId;
    call.certificateRequest = request;
    return Call(call);
}

SoapAnswer ServiceClient::GetCACertificates(const std::string& messageId) const
{
    SoapCall call;
    call.operation = "GetCACertificates";
    call.messageId = messageId;
    return Call(call);
}

SoapAnswer ServiceClient::Call(const SoapCall& call) const
{
    httplib::SSLClient client(m_host, m_port, m_files.certificate, m_files.key);
    if (!client.is_valid())
        throw std::runtime_error("the client certificate " + m_files.certificate + " or its key " + m_files.key +
                                 " cannot be used");
    SSL_CTX_set_min_proto_version(client.ssl_context(), TLS1_2_VERSION);
    client.set_ca_cert_path(m_files.peers);
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(TlsService::ReadTimeoutSeconds, 0);
    client.set_read_timeout(TlsService::ReadTimeoutSeconds * 12, 0);

    std::string body;
    httplib::Request request;
    request.method = "POST";
    request.path = m_path;
    request.body = SoapCallEnvelope(m_service, call);
    request.set_header("Content-Type", "text/xml; charset=utf-8");
    request.set_header("SOAPAction", "\"\"");
    request.content_receiver = [&body](const char* data, std::size_t length, std::uint64_t, std::uint64_t) {
        if (body.size() + length > XmlDocument::MaxBytes)
            return false;
        body.append(data, length);
        return true;
    };
    const httplib::Result result = client.send(request);
    if (!result)
        throw std::runtime_error(m_url + " cannot be reached: " + httplib::to_string(result.error()) +
                                 (body.size() >= XmlDocument::MaxBytes ? " (the answer is too large)" : ""));
    if (result->status != 200 && result->status != 500)
        throw std::runtime_error(m_url + " answered HTTP " + std::to_string(result->status));
    return ParseSoapAnswer(m_service, call.operation, body);
}
