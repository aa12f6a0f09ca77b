#pragma once
// A folder under the system's temporary directory that exists for one test and is removed with
// everything in it when the TempDir goes out of scope, and the few file reads and writes the
// tests make in one.

#include <filesystem>
#include <string>
#include <vector>

namespace lacq::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// A file's bytes as they are; empty when it cannot be read.
std::string read_text(const std::filesystem::path& path);
// Creates or replaces a file with `text`, byte for byte.
void write_text(const std::filesystem::path& path, const std::string& text);
// The names of everything in a folder, hidden ones too, sorted; empty when there is no folder.
std::vector<std::string> listing(const std::filesystem::path& folder);

}  // namespace lacq::test
