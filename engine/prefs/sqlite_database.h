#pragma once
// Owning wrappers for an SQLite connection and its prepared statements. Errors come back as
// SQLite result codes with the connection's message; nothing here throws.

#include <sqlite3.h>

#include <memory>
#include <string>

namespace lacq {

class SqliteStatement {
public:
    SqliteStatement() = default;
    explicit SqliteStatement(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    sqlite3_stmt* get() const { return m_stmt.get(); }
    explicit operator bool() const { return static_cast<bool>(m_stmt); }
    int step() { return sqlite3_step(m_stmt.get()); }
    void reset() {
        sqlite3_reset(m_stmt.get());
        sqlite3_clear_bindings(m_stmt.get());
    }

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    std::unique_ptr<sqlite3_stmt, Finalizer> m_stmt;
};

class SqliteDatabase {
public:
    // Opens (and creates) the file; check ok() afterwards. Read-only opens never create it.
    // Either way a statement that finds the file locked by another connection waits up to
    // kBusyWaitMs for it before it fails with SQLITE_BUSY.
    static constexpr int kBusyWaitMs = 3000;
    explicit SqliteDatabase(const std::string& path, bool read_only = false, int busy_wait_ms = kBusyWaitMs);
    bool ok() const { return m_result == SQLITE_OK; }
    int result() const { return m_result; }
    sqlite3* get() const { return m_db.get(); }
    std::string error_message() const;
    // The primary result code of the connection's last failure (SQLITE_BUSY, SQLITE_CORRUPT...).
    int error_code() const { return m_db ? (sqlite3_errcode(m_db.get()) & 0xff) : (m_result & 0xff); }

    // Runs statements without results; returns the SQLite result code.
    int exec(const std::string& sql);
    SqliteStatement prepare(const std::string& sql, int* result = nullptr);

private:
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    std::unique_ptr<sqlite3, Closer> m_db;
    int m_result = SQLITE_OK;
};

}  // namespace lacq
