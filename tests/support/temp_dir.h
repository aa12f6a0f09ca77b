#pragma once
// A folder under the system's temporary directory that exists for one test and is removed with
// everything in it when the TempDir goes out of scope.

#include <filesystem>
#include <string>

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

}  // namespace lacq::test
