#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <openssl/ssl.h>

// The listener's connections and how long each has waited for a whole request: one that
// takes longer than the limit over its TLS handshake and first request, or over its next
// request after an answer, is shut down, so that slow clients (a byte now and then, never
// a whole request) cannot hold every thread of the listener and keep the others waiting.
// A connection is not timed while its request is answered.
//
// A connection is known by its socket from the start of its TLS handshake until its TLS
// state is freed, which the server does before it closes the socket: a socket is never
// shut down here once it may be another connection's.
class ConnectionDeadlines {
public:
    using Log = std::function<void(const std::string&)>;

    ConnectionDeadlines(std::chrono::seconds limit, Log log);
    ~ConnectionDeadlines();
    ConnectionDeadlines(const ConnectionDeadlines&) = delete;
    ConnectionDeadlines& operator=(const ConnectionDeadlines&) = delete;

    // Times the connections of the context from the start of their handshakes.
    void Watch(SSL_CTX& context);
    // A whole request came on the connection: it is not timed while it is answered.
    void Answering(const SSL* connection);
    // The connection was answered: its next request must come within the limit.
    void Answered(const SSL* connection);

private:
    using Clock = std::chrono::steady_clock;
    struct Connection {
        Clock::time_point since;
        bool answering = false;
        bool cut = false;
    };

    static void OnInfo(const SSL* connection, int where, int value);
    static void OnFree(void* parent, void* record, CRYPTO_EX_DATA* data, int index, long argument, void* pointer);
    void Started(SSL* connection);
    void Ended(int socket);
    void Mark(const SSL* connection, bool answering);
    // Shuts down the connections past the limit, once a second, until the destructor.
    void Patrol();

    const std::chrono::seconds m_limit;
    Log m_log;
    std::mutex m_mutex;
    std::condition_variable m_stopping;
    bool m_stopped = false;
    std::map<int, Connection> m_connections;
    std::thread m_patrol;
};
