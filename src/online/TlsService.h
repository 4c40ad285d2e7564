#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "online/CertificateService.h"
#include "online/TlsFiles.h"

namespace httplib {
class SSLServer;
}
class ConnectionDeadlines;

// The HTTPS listener of the services, through cpp-httplib and OpenSSL: TLS 1.2 or 1.3
// only, and only clients whose certificate verifies with the peers' CA certificates (an
// unknown or expired one ends the handshake). The DV service is served at /dv and the
// CVCA service at /cvca (POST), their WSDL at /dv?wsdl and /cvca?wsdl and the basic types
// at /eacBT.xsd (GET). Bodies over the XML limit get 413; every connection reads with a
// timeout, and must bring its handshake and each whole request within RequestSeconds
// (ConnectionDeadlines), so that slow clients let their thread go; connections wait in a
// queue for one of a fixed number of threads.
class TlsService {
public:
    static constexpr int Threads = 32;
    static constexpr int ReadTimeoutSeconds = 5;
    static constexpr int RequestSeconds = 10;

    // What answers a POST to a service's path.
    using Handler = std::function<ServiceReply(ServiceKind, const std::string& body, const ClientIdentity& client)>;

    // Throws std::runtime_error when a file cannot be used.
    TlsService(const TlsFiles& files, CertificateService& service, std::function<void(const std::string&)> log);
    TlsService(const TlsFiles& files, Handler handler, std::function<void(const std::string&)> log);
    ~TlsService();
    TlsService(const TlsService&) = delete;
    TlsService& operator=(const TlsService&) = delete;

    // Binds host:port (port 0: one the system chooses); the port bound. Throws when it cannot.
    int Bind(const std::string& host, int port);
    // Serves until Stop; false when the listener failed.
    bool Serve();
    // Whether Serve has begun to accept connections.
    bool Running() const;
    // Ends Serve once it runs; may be called from another thread.
    void Stop();

private:
    void Route();

    Handler m_handler;
    std::function<void(const std::string&)> m_log;
    // Outlives the server, which frees the connections it times.
    std::unique_ptr<ConnectionDeadlines> m_deadlines;
    std::unique_ptr<httplib::SSLServer> m_server;
    // The socket the server listens on, once it is made.
    int m_listening = -1;
};
