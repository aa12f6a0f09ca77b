#include "engine/prefs/pref_store.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/damaged_file.h"
#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/prefs/sqlite_database.h"
#include "engine/core/web.h"

namespace lacq {
namespace {

// Marks the file as ours ("LACQ"), so another program's database is not mistaken for it.
constexpr int kApplicationId = 0x4C414351;
constexpr int kSchemaVersion = 1;

const char* type_name(const PrefStore::Value& v) {
    switch (v.index()) {
    case 0: return "int";
    case 1: return "float";
    default: return "string";
    }
}

int query_int(SqliteDatabase& db, const std::string& sql, int* rc_out) {
    int rc = 0;
    SqliteStatement st = db.prepare(sql, &rc);
    if (rc != SQLITE_OK) {
        *rc_out = rc;
        return 0;
    }
    rc = st.step();
    *rc_out = rc == SQLITE_ROW ? SQLITE_OK : rc;
    return rc == SQLITE_ROW ? sqlite3_column_int(st.get(), 0) : 0;
}

// An SQLite file starts with this header; an empty file is a database not yet written. A FIFO,
// a device or a link in the store's place is not one (and is never opened to block on).
bool looks_like_sqlite(const std::string& path) {
    std::string fault;
    FileOpen kind = FileOpen::Ok;
    int fd = open_data_file(path, &fault, &kind);
    if (fd < 0) return kind != FileOpen::Refused;  // unreadable: let SQLite report why
    char header[16] = {};
    ssize_t got = ::read(fd, header, sizeof header);
    ::close(fd);
    if (got <= 0) return got == 0;
    return got == 16 && std::memcmp(header, "SQLite format 3", 16) == 0;
}

// What SQLite says of a file that is damaged or no database; anything else (locked, busy, out
// of memory, no permission) says nothing about the file.
bool is_damage(int code) { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; }

// A stored double as the float it was written from; one out of a float's range is clamped.
float as_float(double d) {
    const double most = static_cast<double>(std::numeric_limits<float>::max());
    if (std::isnan(d)) return 0.0f;
    return static_cast<float>(std::clamp(d, -most, most));
}

// A column's text, with its length (a text may hold a NUL), or nothing for NULL.
std::optional<std::string> column_text(sqlite3_stmt* st, int column) {
    const unsigned char* text = sqlite3_column_text(st, column);
    if (!text) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(st, column)));
}

}  // namespace

PrefStore::PrefStore() = default;

PrefStore::PrefStore(std::string path) : PrefStore(std::move(path), Options{}) {}

PrefStore::PrefStore(std::string path, Options options) : m_path(std::move(path)), m_options(options) {
    open();
}

PrefStore::~PrefStore() = default;

int32_t PrefStore::get_int(const std::string& key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return 0;
    const int32_t* v = std::get_if<int32_t>(&it->second);
    return v ? *v : 0;
}

float PrefStore::get_float(const std::string& key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return 0.0f;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : 0.0f;
}

std::string PrefStore::get_string(const std::string& key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return {};
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string{};
}

bool PrefStore::has_key(const std::string& key) const { return m_values.count(key) != 0; }

void PrefStore::set_int(const std::string& key, int32_t value) { set(key, value); }
void PrefStore::set_float(const std::string& key, float value) { set(key, value); }
void PrefStore::set_string(const std::string& key, const std::string& value) { set(key, value); }

void PrefStore::set(const std::string& key, Value value) {
    auto it = m_values.find(key);
    // Writing the value a key already holds changes nothing on disk.
    if (it != m_values.end() && it->second == value) return;
    m_values[key] = std::move(value);
    m_dirty.insert(key);
}

void PrefStore::open() {
    if (m_path.empty() || m_unavailable) return;
    const bool read_only = m_options.read_only;
    std::error_code ec;
    std::filesystem::path file(m_path);
    if (!read_only && file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    bool existed = std::filesystem::exists(std::filesystem::symlink_status(file, ec));
    if (read_only && !existed) return;
    if (existed && !looks_like_sqlite(m_path)) {
        // Checked before SQLite opens it: SQLite would delete a journal lying next to a file
        // it cannot read, and the journal is part of what we keep.
        give_up("it is not an SQLite database", SQLITE_NOTADB);
        if (m_path.empty() || m_unavailable || read_only) return;
        existed = false;
    }

    m_db = std::make_unique<SqliteDatabase>(m_path, read_only, m_options.busy_wait_ms);
    if (!m_db->ok()) {
        std::string why = m_db->error_message();
        int code = m_db->error_code();
        m_db.reset();
        if (existed) {
            if (!give_up(why, code) || read_only) return;
        } else {
            log_error("prefs: cannot create '{}': {}; preferences live in memory until a save succeeds",
                      m_path, why);
            return;
        }
    } else if (existed) {
        bool fresh = false;
        if (!load(&fresh)) return;  // load() gave up on the file (and set up a fresh one if it could)
        m_set_up = !fresh;          // a store of ours: opening it writes nothing
    }
    if (read_only) return;
    if (!m_db) m_db = std::make_unique<SqliteDatabase>(m_path, false, m_options.busy_wait_ms);
    if (!m_db->ok()) {
        log_error("prefs: cannot create '{}': {}", m_path, m_db->error_message());
        m_db.reset();
        return;
    }
    // A new store is set up by its first save, in the same transaction: nothing is written
    // (nor waited for on the disk) before there is something to keep.
    apply_options();
}

bool PrefStore::give_up(const std::string& why, int code) {
    if (!is_damage(code)) {
        leave_alone(why);
        return false;
    }
    if (m_options.read_only) {
        m_db.reset();
        log_error("prefs: '{}' is not a readable preference store ({}); left as it is", m_path, why);
        return false;
    }
    move_aside(why);
    return !m_path.empty();
}

void PrefStore::leave_alone(const std::string& why) {
    m_db.reset();
    m_values.clear();
    m_unavailable = true;
    log_error("prefs: '{}' cannot be read now ({}); it is left as it is, and this launch keeps its preferences "
              "in memory without saving them",
              m_path, why);
}

void PrefStore::apply_options() {
    if (m_db && m_options.max_page_count > 0)
        m_db->exec(fmt::format("PRAGMA max_page_count = {};", m_options.max_page_count));
}

// Reads every value of an existing file. Returns false if the file was not a store of ours,
// in which case it has been moved aside and a fresh store has been set up.
bool PrefStore::load(bool* fresh) {
    // Gives up on the file: a damaged one is moved aside and a fresh store set up in its place.
    auto fail = [&](const std::string& why, int code) {
        if (give_up(why, code) && !m_options.read_only) open();
        return false;
    };
    int rc = SQLITE_OK;
    int app_id = query_int(*m_db, "PRAGMA application_id;", &rc);
    if (rc != SQLITE_OK) return fail(m_db->error_message(), m_db->error_code());
    int tables = query_int(*m_db, "SELECT count(*) FROM sqlite_master;", &rc);
    if (rc != SQLITE_OK) return fail(m_db->error_message(), m_db->error_code());
    if (app_id == 0 && tables == 0) {
        *fresh = true;  // an empty file: nothing to read, nothing to lose
        return true;
    }
    if (app_id != kApplicationId)
        return fail(fmt::format("it belongs to another program (application id {:#x})", static_cast<unsigned>(app_id)),
                    SQLITE_NOTADB);
    SqliteStatement check = m_db->prepare("PRAGMA quick_check;", &rc);
    int check_rc = rc == SQLITE_OK ? check.step() : rc;
    if (check_rc != SQLITE_ROW) {
        std::string why = m_db->error_message();
        int code = m_db->error_code();
        check = {};
        return fail(why, code);
    }
    std::string verdict = column_text(check.get(), 0).value_or("");
    check = {};
    if (verdict != "ok") return fail("integrity check failed: " + verdict, SQLITE_CORRUPT);
    SqliteStatement rows = m_db->prepare("SELECT key, type, value FROM prefs;", &rc);
    if (rc != SQLITE_OK) {
        // Ours by its mark but without the table: not a store that can be read.
        int code = m_db->error_code();
        return fail(m_db->error_message(), code == SQLITE_ERROR ? SQLITE_CORRUPT : code);
    }
    while ((rc = rows.step()) == SQLITE_ROW) {
        std::optional<std::string> key = column_text(rows.get(), 0);
        std::optional<std::string> type = column_text(rows.get(), 1);
        if (!key || !type) {
            log_warning("prefs: '{}': a stored row has no {}; skipped", m_path, key ? "type" : "key");
            continue;
        }
        if (*type == "int") m_values[*key] = static_cast<int32_t>(sqlite3_column_int64(rows.get(), 2));
        else if (*type == "float") m_values[*key] = as_float(sqlite3_column_double(rows.get(), 2));
        else if (*type == "string") m_values[*key] = column_text(rows.get(), 2).value_or("");
        else log_warning("prefs: '{}': key '{}' has unknown type '{}'; ignored", m_path, *key, *type);
    }
    if (rc != SQLITE_DONE) {
        std::string why = m_db->error_message();
        int code = m_db->error_code();
        rows = {};
        m_values.clear();
        return fail(why, code);
    }
    return true;
}

void PrefStore::move_aside(const std::string& why) {
    m_db.reset();
    // A journal left next to the old file belongs to it; SQLite would replay it into the new one.
    MovedAside aside = move_store_file_aside(m_path, why,
                                             {"prefs", "a readable preference store",
                                              " and starting with empty preferences", "preferences live in memory only"},
                                             {"-journal", "-wal", "-shm"});
    if (aside) m_moved_aside = aside.target;
}

bool PrefStore::save() {
    if (m_dirty.empty()) return true;
    if (m_unavailable || m_options.read_only) return false;  // the file is left as it was found
    if (m_path.empty()) {
        m_dirty.clear();  // a store in memory has nowhere to go
        return true;
    }
    if (!m_db) open();
    if (!m_db) {
        log_error("prefs: could not save '{}': the file cannot be opened; {} changed keys kept in "
                  "memory and retried at the next save",
                  m_path, m_dirty.size());
        return false;
    }
    auto fail = [&](const std::string& what) {
        std::string message = m_db->error_message();
        m_db->exec("ROLLBACK;");
        log_error("prefs: could not save '{}' ({}: {}); {} changed keys kept in memory and retried "
                  "at the next save",
                  m_path, what, message, m_dirty.size());
        return false;
    };
    if (m_db->exec("BEGIN IMMEDIATE;") != SQLITE_OK) return fail("begin");
    // The first save of a new store makes it: a process killed meanwhile leaves an empty file,
    // not a half-made store.
    if (!m_set_up && m_db->exec(fmt::format("PRAGMA application_id = {}; PRAGMA user_version = {};"
                                            "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL,"
                                            " type TEXT NOT NULL, value);",
                                            kApplicationId, kSchemaVersion)) != SQLITE_OK)
        return fail("set up");
    int rc = SQLITE_OK;
    SqliteStatement upsert = m_db->prepare("INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?, ?, ?);", &rc);
    if (rc != SQLITE_OK) return fail("prepare");
    for (const std::string& key : m_dirty) {
        const Value& v = m_values.at(key);
        sqlite3_bind_text(upsert.get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(upsert.get(), 2, type_name(v), -1, SQLITE_STATIC);
        if (auto* i = std::get_if<int32_t>(&v)) sqlite3_bind_int(upsert.get(), 3, *i);
        else if (auto* f = std::get_if<float>(&v)) sqlite3_bind_double(upsert.get(), 3, static_cast<double>(*f));
        else {
            const std::string& s = std::get<std::string>(v);
            sqlite3_bind_text(upsert.get(), 3, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        if (upsert.step() != SQLITE_DONE) {
            upsert = {};
            return fail("write '" + key + "'");
        }
        upsert.reset();
    }
    upsert = {};
    if (m_db->exec("COMMIT;") != SQLITE_OK) return fail("commit");
    m_set_up = true;
    m_dirty.clear();
    web::storage_written();
    return true;
}

}  // namespace lacq
