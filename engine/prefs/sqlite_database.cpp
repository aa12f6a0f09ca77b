#include "engine/prefs/sqlite_database.h"

namespace lacq {

SqliteDatabase::SqliteDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    m_result = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    m_db.reset(db);  // even a failed open hands back a handle that must be closed
}

std::string SqliteDatabase::error_message() const {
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
    return SqliteStatement(stmt);
}

}  // namespace lacq
