/*
 * Serves the SOAP services over HTTPS to clients that present a certificate of an accepted CA. The
 * constructor sets up the TLS context, the limits and the routes; after it, Bind opens the port
 * and Serve accepts connections until Stop is called. A POST to a service's path goes to the
 * handler together with the identity from the client's certificate, and the handler's reply
 * becomes the response. GET hands out the WSDL and the schema. Requests run on the threads of a
 * pool, so the handler and the log must bear calls from there.
 */
#include "online/TlsService.h"

#include <stdexcept>

#include <sys/socket.h>

#include <httplib.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "online/ConnectionDeadlines.h"
#include "online/ServiceDefinitions.h"
#include "online/XmlDocument.h"

namespace {

const char* const XmlType = "text/xml; charset=utf-8";

std::string OpenSslReason(const std::string& what)
{
    // Takes the oldest error of this thread's queue and drops the rest, so that a later failure
    // does not report a stale one. A code of 0 means the queue was empty, and what then stands
    // alone.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    char text[256] = {};
    ERR_error_string_n(code, text, sizeof text);
    return what + (code == 0 ? std::string() : std::string(": ") + text);
}

// Sets up the context of every connection; the reason of the first failure, or empty.
std::string SetUp(SSL_CTX& context, const TlsFiles& files)
{
    if (SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION) != 1)
        return OpenSslReason("TLS 1.2 cannot be required");
    // Without renegotiation, a TLS 1.2 connection keeps the client certificate of its first
    // handshake.
    SSL_CTX_set_options(&context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    // The certificate is loaded before the key, because the key is checked against it.
    if (SSL_CTX_use_certificate_chain_file(&context, files.certificate.c_str()) != 1)
        return OpenSslReason(files.certificate + " holds no PEM certificate");
    // OpenSSL takes only the key of the certificate.
    if (SSL_CTX_use_PrivateKey_file(&context, files.key.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(&context) != 1)
        return OpenSslReason(files.key + " is no PEM private key of " + files.certificate);
    if (SSL_CTX_load_verify_locations(&context, files.peers.c_str(), nullptr) != 1)
        return OpenSslReason(files.peers + " holds no PEM CA certificates");
    // These names are sent to clients so that they can choose a fitting certificate; the
    // verification itself uses the locations loaded above. The context takes ownership of the
    // list, so it is not freed here.
    STACK_OF(X509_NAME)* names = SSL_load_client_CA_file(files.peers.c_str());
    if (names == nullptr)
        return OpenSslReason(files.peers + " holds no PEM CA certificates");
    SSL_CTX_set_client_CA_list(&context, names);
    // The second flag makes the handshake fail when a client sends no certificate; with the first
    // alone it would go through.
    SSL_CTX_set_verify(&context, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    return {};
}

std::string Hex(const unsigned char* bytes, unsigned int length)
{
    static const char* const Digits = "0123456789abcdef";
    std::string text;
    for (unsigned int index = 0; index < length; ++index) {
        // The high half of the byte comes first: 0x3f gives "3" and then "f".
        text += Digits[bytes[index] >> 4];
        text += Digits[bytes[index] & 15];
    }
    return text;
}

// The verified client of a connection: its subject's common name and the fingerprint.
ClientIdentity IdentityOf(const SSL* connection)
{
    ClientIdentity identity;
    // The get0 call lends the certificate, so it must not be freed here. Without a connection or
    // certificate both fields of the identity stay empty.
    X509* certificate = connection == nullptr ? nullptr : SSL_get0_peer_certificate(connection);
    if (certificate == nullptr)
        return identity;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (X509_digest(certificate, EVP_sha256(), digest, &length) == 1)
        identity.fingerprint = Hex(digest, length);
    X509_NAME* subject = X509_get_subject_name(certificate);
    // Starting at -1 finds the first common name of the subject. A subject without one leaves
    // commonName empty, but the fingerprint is already set.
    const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (index < 0)
        return identity;
    unsigned char* text = nullptr;
    const int size = ASN1_STRING_to_UTF8(&text, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
    if (size > 0)
        identity.commonName.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
    OPENSSL_free(text);
    return identity;
}

} // namespace

// The handler keeps a reference to the service, which must therefore outlive this object.
TlsService::TlsService(const TlsFiles& files, CertificateService& service, std::function<void(const std::string&)> log)
    : TlsService(files,
                 [&service](ServiceKind kind, const std::string& body, const ClientIdentity& client) {
                     return service.Answer(kind, body, client);
                 },
                 std::move(log))
{
}

// The deadlines are given m_log because the parameter log has been moved from by then. Members are
// initialised in the order of their declaration, so m_log has to be declared before m_deadlines.
TlsService::TlsService(const TlsFiles& files, Handler handler, std::function<void(const std::string&)> log)
    : m_handler(std::move(handler)), m_log(std::move(log)),
      m_deadlines(std::make_unique<ConnectionDeadlines>(std::chrono::seconds(RequestSeconds), m_log))
{
    std::string reason;
    // httplib runs this callback inside the constructor, so it may refer to locals. False makes
    // the server invalid, and reason then tells why; it stays empty if no context could be created
    // at all.
    m_server = std::make_unique<httplib::SSLServer>([&](SSL_CTX& context) {
        reason = SetUp(context, files);
        m_deadlines->Watch(context);
        return reason.empty();
    });
    if (!m_server->is_valid())
        throw std::runtime_error(reason.empty() ? std::string("TLS cannot be set up") : reason);
    // httplib owns the queue it is handed and deletes it when the server ends.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(Threads); };
    m_server->set_read_timeout(ReadTimeoutSeconds, 0);
    m_server->set_write_timeout(ReadTimeoutSeconds, 0);
    m_server->set_payload_max_length(XmlDocument::MaxBytes);
    m_server->set_socket_options([this](int socket) {
        httplib::default_socket_options(socket);
        // Keeps the socket httplib opens while binding, since Bind needs it for its own call of
        // listen.
        m_listening = socket;
    });
    Route();
}

// Defined here, where the types that m_server and m_deadlines delete are complete.
TlsService::~TlsService() = default;

int TlsService::Bind(const std::string& host, int port)
{
    // Port 0 lets the system choose, and the chosen port is returned. A given port such as 8443
    // comes back unchanged, or as -1 when it cannot be bound.
    const int bound = port == 0 ? m_server->bind_to_any_port(host) : (m_server->bind_to_port(host, port) ? port : -1);
    if (bound <= 0)
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    // httplib listens with a backlog of 5: the connections of more clients that come at once
    // would be dropped and tried again by them a second later. The system's limit instead.
    if (::listen(m_listening, SOMAXCONN) != 0)
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    return bound;
}

// Blocks the calling thread until Stop, so Stop has to come from another one. Bind must have
// succeeded before.
bool TlsService::Serve()
{
    return m_server->listen_after_bind();
}

bool TlsService::Running() const
{
    return m_server->is_running();
}

void TlsService::Stop()
{
    m_server->stop();
}

void TlsService::Route()
{
    for (const ServiceKind kind : {ServiceKind::DV, ServiceKind::CVCA}) {
        const std::string path = NamesOf(kind).path;
        // kind is captured by value because the loop variable is gone when requests arrive.
        m_server->Get(path, [kind](const httplib::Request& request, httplib::Response& response) {
            if (!request.has_param("wsdl")) {
                response.status = 404;
                return;
            }
            response.set_content(ServiceWsdl(kind), XmlType);
        });
        m_server->Post(path, [this, kind](const httplib::Request& request, httplib::Response& response) {
            const ServiceReply reply = m_handler(kind, request.body, IdentityOf(request.ssl));
            response.status = reply.status;
            response.set_content(reply.body, XmlType);
        });
    }
    m_server->Get("/eacBT.xsd", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(BasicTypesSchema(), XmlType);
    });
    // Runs before a request is routed and is paired with Answered in the logger below. Unhandled
    // lets the routing go on; Handled would end the request here.
    m_server->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        m_deadlines->Answering(request.ssl);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    m_server->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        m_deadlines->Answered(request.ssl);
        if (response.status != 200)
            m_log(request.remote_addr + " " + request.method + " " + request.path + ": HTTP " +
                  std::to_string(response.status));
    });
}
