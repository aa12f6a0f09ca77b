// Atomic file writes: the target is replaced whole or not at all, and nothing is left beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/file_write.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace lacq {
namespace {

namespace fs = std::filesystem;
using test::FileSizeLimit;
using test::listing;
using test::read_text;
using test::TempDir;

// Writes short texts through write_file_atomically, which may replace its target, and
// write_new_file_atomically, which refuses to, then reads back the target and often the folder's
// listing. An exact listing exposes any leftover temporary file, and it works because each test
// has its own folder.
std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

TEST(FileWrite, ReplacesTheWholeFileAndLeavesNoTemporary) {
    TempDir dir;
    fs::path target = dir.path() / "abc.png";
    ASSERT_TRUE(write_file_atomically(target.string(), bytes_of("a long first picture")));
    // Shorter than the first text on purpose: overwriting in place without truncating would leave
    // "shortg first picture".
    ASSERT_TRUE(write_file_atomically(target.string(), bytes_of("short")));
    EXPECT_EQ(read_text(target), "short");
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"abc.png"});
}

TEST(FileWrite, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    TempDir dir;
    fs::path target = dir.path() / "abc.png";
    ASSERT_TRUE(write_file_atomically(target.string(), bytes_of("old")));
    std::string error;
    {
        // The old file is written before this limit exists and read after it is gone, so only the
        // failing write runs under it.
        FileSizeLimit full(4);
        EXPECT_FALSE(write_file_atomically(target.string(), bytes_of("a picture too big for the disk"), &error));
    }
    EXPECT_NE(error.find(target.string()), std::string::npos) << error;
    EXPECT_EQ(read_text(target), "old");
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"abc.png"});
}

TEST(FileWrite, ANewFileNeverReplacesAnExistingOne) {
    TempDir dir;
    fs::path target = dir.path() / "My Art.png";
    // Starts as true so that the false below proves the call set it.
    bool exists = true;
    ASSERT_TRUE(write_new_file_atomically(target.string(), bytes_of("first"), &exists));
    EXPECT_FALSE(exists);
    EXPECT_FALSE(write_new_file_atomically(target.string(), bytes_of("second"), &exists));
    // Tells a name already taken apart from other failures, which also return false.
    EXPECT_TRUE(exists);
    EXPECT_EQ(read_text(target), "first");
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"My Art.png"});
}

TEST(FileWrite, AMissingFolderIsAnErrorNamingIt) {
    TempDir dir;
    fs::path target = dir.path() / "absent" / "abc.png";
    std::string error;
    EXPECT_FALSE(write_file_atomically(target.string(), bytes_of("x"), &error));
    EXPECT_NE(error.find("absent"), std::string::npos) << error;
    bool exists = true;
    EXPECT_FALSE(write_new_file_atomically(target.string(), bytes_of("x"), &exists, &error));
    // A missing folder must not be reported as a name already taken.
    EXPECT_FALSE(exists);
}

}  // namespace
}  // namespace lacq
