/*
 * Opens an SQLite connection and runs SQL on it, keeping the latest result code in m_result, so
 * ok() reflects the last exec or prepare, not just the open.
 */
#include "engine/prefs/sqlite_database.h"

namespace lacq {

SqliteDatabase::SqliteDatabase(const std::string& path, bool read_only, int busy_wait_ms) {
    sqlite3* db = nullptr;
    int flags = read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    m_result = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    m_db.reset(db);  // even a failed open hands back a handle that must be closed
    if (db) sqlite3_busy_timeout(db, busy_wait_ms);
}

std::string SqliteDatabase::error_message() const {
    // With no handle there is no connection to ask, so the text comes from the stored code.
    if (!m_db) return sqlite3_errstr(m_result);
    return sqlite3_errmsg(m_db.get());
}

int SqliteDatabase::exec(const std::string& sql) {
    m_result = sqlite3_exec(m_db.get(), sql.c_str(), nullptr, nullptr, nullptr);
    return m_result;
}

SqliteStatement SqliteDatabase::prepare(const std::string& sql, int* result) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db.get(), sql.c_str(), -1, &stmt, nullptr);
    if (result) *result = rc;
    m_result = rc;
    // After a failure stmt is still null, so the returned statement tests false.
    return SqliteStatement(stmt);
}

}  // namespace lacq
