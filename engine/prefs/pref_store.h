#pragma once
// The preference store: typed values (32-bit int, 32-bit float, string) under case-sensitive
// keys. Reads of an absent key (or of a key holding another type) give 0, 0.0 or "". Writes
// are visible at once and become durable at the next save(), which writes every changed key
// in one SQLite transaction, so a process killed at any moment leaves either the old or the
// new saved values. A new store's file gets its table with the first save.
//
// The store never reports errors to the game. A file that SQLite finds damaged, that is not
// SQLite at all or that belongs to another program is moved aside next to it (never deleted),
// one error line names both paths, and the store starts empty. A file locked by another
// process is waited for (Options::busy_wait_ms); if it stays locked, or cannot be read
// for any other reason, it is left as it is, one error line says so, and the store keeps its
// values in memory for the launch without ever writing the file. A stored row without a key or
// a type is skipped with one line; the rest loads. A save that fails is logged, keeps every
// value in memory and is retried at the next save.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>

namespace lacq {

class SqliteDatabase;

class PrefStore {
public:
    using Value = std::variant<int32_t, float, std::string>;

    struct Options {
        // Caps the database size in pages (testing a full disk); 0 leaves SQLite's default.
        int max_page_count = 0;
        // Only reads: the file is neither created, nor moved aside, nor written (--print-prefs).
        bool read_only = false;
        // How long a file locked by another process is waited for, at open and at each save.
        int busy_wait_ms = 3000;
    };

    // A store that lives in memory only (tests, tools).
    PrefStore();
    // A store backed by the SQLite file at `path`, created if missing.
    explicit PrefStore(std::string path);
    PrefStore(std::string path, Options options);
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    int32_t get_int(const std::string& key) const;
    float get_float(const std::string& key) const;
    std::string get_string(const std::string& key) const;
    bool has_key(const std::string& key) const;

    void set_int(const std::string& key, int32_t value);
    void set_float(const std::string& key, float value);
    void set_string(const std::string& key, const std::string& value);

    // Writes every key changed since the last successful save. Returns false if that failed
    // (the changes stay pending).
    bool save();

    const std::map<std::string, Value>& values() const { return m_values; }
    size_t pending_changes() const { return m_dirty.size(); }
    const std::string& path() const { return m_path; }
    // Where a damaged file was moved at open, if it was.
    const std::optional<std::string>& moved_aside_to() const { return m_moved_aside; }
    // The file could not be read (locked, unreadable) and is left alone for this launch.
    bool unavailable() const { return m_unavailable; }

private:
    void set(const std::string& key, Value value);
    void open();
    bool load(bool* fresh);
    void apply_options();
    void move_aside(const std::string& why);
    // A file found damaged (code is SQLite's) is moved aside; one that cannot be read now is left.
    bool give_up(const std::string& why, int code);
    void leave_alone(const std::string& why);

    std::string m_path;
    Options m_options;
    std::unique_ptr<SqliteDatabase> m_db;
    std::map<std::string, Value> m_values;
    std::set<std::string> m_dirty;
    std::optional<std::string> m_moved_aside;
    bool m_unavailable = false;
    bool m_set_up = false;  // the file holds our table (a new store gets it at its first save)
};

}  // namespace lacq
