/*
 * Makes SOAP calls to one service address over TLS with a client certificate. The constructor
 * takes the URL apart once; each public method then builds an envelope for that service's
 * namespace and passes it to Post, which sends it and parses the answer. Post opens a new
 * connection for each call, so calls share only the fields set at construction.
 */
#include "online/ServiceClient.h"

#include <stdexcept>

#include <httplib.h>
#include <openssl/ssl.h>

#include "online/ServiceUrl.h"
#include "online/XmlDocument.h"

ServiceClient::ServiceClient(const std::string& url, TlsFiles files) : m_url(url), m_files(std::move(files))
{
    // A URL that Parse refuses throws here, before a call is made.
    const ServiceUrl parsed = ServiceUrl::Parse(url);
    m_host = parsed.host;
    m_port = parsed.port;
    m_path = parsed.path;
    m_service = parsed.service;
}

SoapAnswer ServiceClient::RequestCertificate(const std::string& request, const std::string& messageId,
                                             const std::string& responseUrl) const
{
    SoapCall call;
    call.operation = "RequestCertificate";
    call.messageId = messageId;
    // The flag follows from the URL, so the two cannot disagree: an empty one means no callback.
    call.callbackPossible = !responseUrl.empty();
    call.responseUrl = responseUrl;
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

SoapAnswer ServiceClient::SendCertificates(const SentCertificates& sent) const
{
    return Post("SendCertificates", SendCertificatesEnvelope(m_service, sent));
}

SoapAnswer ServiceClient::Call(const SoapCall& call) const
{
    return Post(call.operation, SoapCallEnvelope(m_service, call));
}

SoapAnswer ServiceClient::Post(const std::string& operation, const std::string& envelope) const
{
    httplib::SSLClient client(m_host, m_port, m_files.certificate, m_files.key);
    if (!client.is_valid())
        throw std::runtime_error("the client certificate " + m_files.certificate + " or its key " + m_files.key +
                                 " cannot be used");
    SSL_CTX_set_min_proto_version(client.ssl_context(), TLS1_2_VERSION);
    client.set_ca_cert_path(m_files.peers);
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(TlsService::ReadTimeoutSeconds, 0);
    // The wait for an answer is twelve times the connection timeout, as the service has work to do
    // before it replies.
    client.set_read_timeout(TlsService::ReadTimeoutSeconds * 12, 0);

    std::string body;
    httplib::Request request;
    request.method = "POST";
    request.path = m_path;
    request.body = envelope;
    request.set_header("Content-Type", "text/xml; charset=utf-8");
    request.set_header("SOAPAction", "\"\"");
    request.content_receiver = [&body](const char* data, std::size_t length, std::uint64_t, std::uint64_t) {
        // A body of exactly MaxBytes is accepted. The chunk that would pass the limit is not
        // stored, and returning false cancels the transfer, so send reports an error.
        if (body.size() + length > XmlDocument::MaxBytes)
            return false;
        body.append(data, length);
        return true;
    };
    const httplib::Result result = client.send(request);
    if (!result)
        throw std::runtime_error(m_url + " cannot be reached: " + httplib::to_string(result.error()) +
                                 (body.size() >= XmlDocument::MaxBytes ? " (the answer is too large)" : ""));
    // SOAP 1.1 sends its faults with HTTP status 500, so that body is parsed too.
    if (result->status != 200 && result->status != 500)
        throw std::runtime_error(m_url + " answered HTTP " + std::to_string(result->status));
    return ParseSoapAnswer(m_service, operation, body);
}
