/*
 * Times TLS connections through OpenSSL's info callback and extra-data slots, and shuts down those
 * that go too long without a whole request. A handshake's start adds an entry keyed by socket,
 * Answering and Answered restart its clock and turn its timing off and on, and freeing the TLS
 * state removes it. A patrol thread scans the same table once a second, so m_mutex guards it.
 */
#include "online/ConnectionDeadlines.h"

#include <sys/socket.h>

namespace {

// What a connection's TLS state carries: its socket, and who times it.
struct Record {
    int socket;
    ConnectionDeadlines* deadlines;
};

// The indexes of the TLS states' data: the record of a connection (freed by freeRecord), and
// the deadlines of a context; made once for the process.
struct DataIndexes {
    int connection = -1;
    int context = -1;
};

// The static is set up on the first call alone, so freeRecord counts only then. Callers pass
// OnFree in because it is private to the class and cannot be named here.
const DataIndexes& Indexes(CRYPTO_EX_free* freeRecord)
{
    static const DataIndexes indexes{
        CRYPTO_get_ex_new_index(CRYPTO_EX_INDEX_SSL, 0, nullptr, nullptr, nullptr, freeRecord),
        CRYPTO_get_ex_new_index(CRYPTO_EX_INDEX_SSL_CTX, 0, nullptr, nullptr, nullptr, nullptr)};
    return indexes;
}

} // namespace

// The thread starts here, which works because m_patrol is declared last: the mutex, condition and
// map it uses already exist.
ConnectionDeadlines::ConnectionDeadlines(std::chrono::seconds limit, Log log)
    : m_limit(limit), m_log(std::move(log)), m_patrol([this] { Patrol(); })
{
}

ConnectionDeadlines::~ConnectionDeadlines()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
    }
    m_stopping.notify_all();
    m_patrol.join();
}

void ConnectionDeadlines::Watch(SSL_CTX& context)
{
    // The context keeps a bare pointer to this object, as does each record, so the object must
    // outlive the context's connections.
    SSL_CTX_set_ex_data(&context, Indexes(OnFree).context, this);
    SSL_CTX_set_info_callback(&context, OnInfo);
}

void ConnectionDeadlines::OnInfo(const SSL* connection, int where, int)
{
    if ((where & SSL_CB_HANDSHAKE_START) == 0)
        return;
    auto* deadlines =
        static_cast<ConnectionDeadlines*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(connection), Indexes(OnFree).context));
    if (deadlines != nullptr)
        deadlines->Started(const_cast<SSL*>(connection));
}

void ConnectionDeadlines::OnFree(void*, void* record, CRYPTO_EX_DATA*, int, long, void*)
{
    // A connection whose handshake never started has no record.
    if (record == nullptr)
        return;
    const Record* ended = static_cast<const Record*>(record);
    ended->deadlines->Ended(ended->socket);
    delete ended;
}

void ConnectionDeadlines::Started(SSL* connection)
{
    // A handshake message after the first (TLS 1.3 sends some) starts no new connection.
    const int index = Indexes(OnFree).connection;
    const int socket = SSL_get_fd(connection);
    if (SSL_get_ex_data(connection, index) != nullptr || socket < 0)
        return;
    auto* record = new Record{socket, this};
    // On success the TLS state owns the record and OnFree deletes it; on failure it is deleted
    // here and the connection goes untimed.
    if (SSL_set_ex_data(connection, index, record) != 1) {
        delete record;
        return;
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_connections[socket] = Connection{Clock::now(), false, false};
}

void ConnectionDeadlines::Ended(int socket)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_connections.erase(socket);
}

void ConnectionDeadlines::Answering(const SSL* connection)
{
    Mark(connection, true);
}

void ConnectionDeadlines::Answered(const SSL* connection)
{
    Mark(connection, false);
}

void ConnectionDeadlines::Mark(const SSL* connection, bool answering)
{
    const auto* record =
        connection == nullptr ? nullptr : static_cast<const Record*>(SSL_get_ex_data(connection, Indexes(OnFree).connection));
    if (record == nullptr)
        return;
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_connections.find(record->socket);
    // The cut mark is carried over, so a connection already shut down is not cut and counted
    // again.
    if (found != m_connections.end())
        found->second = Connection{Clock::now(), answering, found->second.cut};
}

void ConnectionDeadlines::Patrol()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The wait releases the mutex and returns false after a second, which runs a pass, or true
    // once stopped, which ends the loop.
    while (!m_stopping.wait_for(lock, std::chrono::seconds(1), [this] { return m_stopped; })) {
        std::size_t cut = 0;
        for (auto& [socket, connection] : m_connections) {
            // With a limit of 30 s, a connection idle for 29.5 s is left alone and goes at the
            // next pass, about a second later.
            if (connection.answering || connection.cut || Clock::now() - connection.since < m_limit)
                continue;
            // The server's thread reading it sees the end and frees the connection.
            ::shutdown(socket, SHUT_RDWR);
            connection.cut = true;
            ++cut;
        }
        if (cut > 0)
            m_log(std::to_string(cut) + " connection(s) sent no whole request within " +
                  std::to_string(m_limit.count()) + " s and were closed");
    }
}
