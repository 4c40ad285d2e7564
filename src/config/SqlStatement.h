#pragma once

#include <cstdint>
#include <string>

#include <sqlite3.h>

#include "bytes/ByteString.h"

// One prepared statement; every outside text reaches SQLite as a bound parameter.
class SqlStatement {
public:
    SqlStatement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
        }
        // SQL that is empty or just a comment prepares without error but gives no statement, so
        // the pointer is tested.
        m_bound = m_statement != nullptr;
    }
    // A copy would finalize the same statement twice.
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;
    ~SqlStatement() { sqlite3_finalize(m_statement); }

    SqlStatement& Bind(int index, std::int64_t value)
    {
        // Parameters count from 1, columns from 0. After one failure the later binds are skipped
        // and the flag stays false.
        m_bound = m_bound && sqlite3_bind_int64(m_statement, index, value) == SQLITE_OK;
        return *this;
    }
    SqlStatement& Bind(int index, const std::string& text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may end before Step.
        m_bound = m_bound && sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()),
                                               SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    SqlStatement& Bind(int index, const ByteString& data)
    {
        // A null pointer would bind NULL; a valid address with length 0 binds an empty blob.
        static const unsigned char none = 0;
        const void* bytes = data.empty() ? &none : data.data();
        m_bound = m_bound &&
                  sqlite3_bind_blob(m_statement, index, bytes, static_cast<int>(data.size()), SQLITE_TRANSIENT) ==
                      SQLITE_OK;
        return *this;
    }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return m_bound ? sqlite3_step(m_statement) : SQLITE_ERROR; }
    // For statements without result rows: a returned row counts as failure.
    bool Run() { return Step() == SQLITE_DONE; }

    std::int64_t Int(int column) const { return sqlite3_column_int64(m_statement, column); }
    std::string Text(int column) const
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)))
                    : std::string();
    }
    int Columns() const { return sqlite3_column_count(m_statement); }
    // The column's value (its bytes as stored, or the decimal text of a number) behind a letter
    // for its storage class, so that values of different classes never give the same text.
    std::string Tagged(int column) const
    {
        static const char letters[] = "?iftbn"; // indexed by SQLITE_INTEGER .. SQLITE_NULL
        const char letter = letters[sqlite3_column_type(m_statement, column)];
        return letter + Text(column);
    }
    ByteString Blob(int column) const
    {
        const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_statement, column));
        const int size = sqlite3_column_bytes(m_statement, column);
        return bytes ? ByteString(bytes, static_cast<std::size_t>(size)) : ByteString();
    }

private:
    sqlite3_stmt* m_statement = nullptr;
    bool m_bound = false;
};
