// The gallery: pictures copied into an album under the pictures folder on the gallery's
// worker, never over an existing picture, never half-written, each save one log line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/host.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "platform/gallery/gallery.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace lacq::platform {
namespace {

namespace fs = std::filesystem;
using test::listing;
using test::read_text;
using test::TempDir;
using test::write_text;

// A picture's bytes as the game writes them: binary, with a NUL and high bytes in it.
const std::string kPicture = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\xff nails", 8);

// Runs Gallery against real folders in a temporary directory and judges each save by the files
// left on disk and the lines added to the log. save_image only queues a copy, so a test calls
// wait_idle, or lets the destructor finish the queue, before it looks at either. The log is shared
// by the whole process, so tests note its line count first and read only what came later. The
// tests after the fixture's own check where the pictures folder comes from, how a bad setting is
// treated, and the gallery a host provides.
class GalleryTest : public ::testing::Test {
protected:
    // Only abc.png exists after this. The pictures and album members are just paths, so a test
    // that needs an album already there creates it, and the others leave that to the gallery.
    void SetUp() override {
        source = dir.path() / "abc.png";
        write_text(source, kPicture);
        pictures = dir.path() / "Pictures";
        album = pictures / "Lacqueria";
        // The errors these tests provoke are read from the log, not shown.
        Log::set_stderr_enabled(false);
    }
    // The stderr switch outlives the fixture: left off, it would silence the tests that run
    // afterwards.
    void TearDown() override { Log::set_stderr_enabled(true); }

    // Saves once as the game does and waits for the worker; returns the lines it logged.
    std::vector<std::string> save(Gallery& gallery, const fs::path& from, const std::string& album_name = "Lacqueria",
                                  const std::string& file_name = "My Art") {
        // Counted before the save is queued, since the worker may log at once from its own thread.
        size_t first = Log::line_count();
        gallery.save_image(from.string(), album_name, file_name);
        gallery.wait_idle();
        return Log::lines_since(first);
    }

    // Expects exactly one error line, naming the source and saying `why`.
    void expect_one_error(const std::vector<std::string>& lines, const fs::path& from, const std::string& why) {
        // Fatal, so that lines[0] below is not read from an empty list.
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_TRUE(lines[0].starts_with("ERROR: gallery: ")) << lines[0];
        EXPECT_NE(lines[0].find(from.string()), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(why), std::string::npos) << "not \"" << why << "\": " << lines[0];
    }

    // Each test's Gallery is a local of the test body, so it is destroyed, with its queue
    // finished, before this member is.
    TempDir dir;
    fs::path source, pictures, album;
};

GallerySettings settings_for(const fs::path& pictures) { return GallerySettings{pictures.string()}; }

TEST_F(GalleryTest, SavesNeverOverwriteAndEachSaveIsOneInfoLine) {
    Gallery gallery(settings_for(pictures));
    EXPECT_EQ(gallery.pictures_folder(), pictures.string());
    // The same name is asked for three times: the first save gets it bare and the numbering then
    // starts at 2, not 1.
    for (const char* expected : {"My Art.png", "My Art 2.png", "My Art 3.png"}) {
        std::vector<std::string> lines = save(gallery, source);
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[0].find((album / expected).string()), std::string::npos) << lines[0];
        EXPECT_FALSE(lines[0].starts_with("ERROR")) << lines[0];
        EXPECT_EQ(read_text(album / expected), kPicture) << expected;
    }
    // No temporary is left beside the pictures.
    EXPECT_EQ(listing(album), (std::vector<std::string>{"My Art 2.png", "My Art 3.png", "My Art.png"}));
}

// The taken names were not written by this gallery, so its very first save must find them on disk
// and go on to 3; a count of its own saves would pick a name in use. The older files hold text
// unlike kPicture, so an overwrite would show.
TEST_F(GalleryTest, APictureAlreadyInTheAlbumKeepsItsBytes) {
    fs::create_directories(album);
    write_text(album / "My Art.png", "the player's older picture");
    write_text(album / "My Art 2.png", "another one");
    Gallery gallery(settings_for(pictures));
    save(gallery, source);
    EXPECT_EQ(read_text(album / "My Art.png"), "the player's older picture");
    EXPECT_EQ(read_text(album / "My Art 2.png"), "another one");
    EXPECT_EQ(read_text(album / "My Art 3.png"), kPicture);
}

TEST_F(GalleryTest, TheAlbumAndThePicturesFolderAreMadeWhenMissing) {
    // Two missing levels, with the album as a third below them.
    fs::path deep = dir.path() / "home" / "Pictures";
    Gallery gallery(settings_for(deep));
    // A source without an extension gives a file without one.
    fs::path bare = dir.path() / "capture";
    write_text(bare, kPicture);
    save(gallery, bare);
    // The extension comes from the source path, not from the name asked for: abc.png gives "My
    // Art.png", while capture gives plain "My Art".
    EXPECT_EQ(listing(deep / "Lacqueria"), std::vector<std::string>{"My Art"});
    EXPECT_EQ(read_text(deep / "Lacqueria" / "My Art"), kPicture);
}

TEST_F(GalleryTest, AFolderThatCannotBeMadeIsOneErrorLineAndChangesNothing) {
    // As root no permission stops a write, so the pictures folder lies below a regular file.
    fs::path file = dir.path() / "not-a-folder";
    write_text(file, "x");
    Gallery gallery(settings_for(file / "Pictures"));
    // The reason looked for is the full album path, so the line must name the folder that could
    // not be made as well as the source.
    expect_one_error(save(gallery, source), source, (file / "Pictures" / "Lacqueria").string());
    EXPECT_EQ(read_text(file), "x");
    EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"abc.png", "not-a-folder"}));
}

TEST_F(GalleryTest, AFullDiskIsOneErrorLineAndLeavesNothingInTheAlbum) {
    fs::create_directories(album);
    Gallery gallery(settings_for(pictures));
    std::vector<std::string> lines;
    {
        // kPicture is 16 bytes, so a limit of 4 makes the write fail partway. save() waits for the
        // worker, so the whole copy runs under the limit, and the inner scope lifts it before the
        // results are checked.
        test::FileSizeLimit full(4);
        lines = save(gallery, source);
    }
    expect_one_error(lines, source, (album / "My Art.png").string());
    // This is the system's text for EFBIG, the error for writing past a process's file size limit,
    // so the log must carry the cause given by the system.
    EXPECT_NE(lines[0].find("File too large"), std::string::npos) << lines[0];
    EXPECT_EQ(listing(album), std::vector<std::string>{}) << "no temporary, no half picture";
    // The disk has room again: the same save goes through under the first name.
    save(gallery, source);
    EXPECT_EQ(listing(album), std::vector<std::string>{"My Art.png"});
}

TEST_F(GalleryTest, ASourceThatIsNoPictureIsOneErrorLine) {
    // The folder has a picture's extension, so it has to be refused for what it is on disk, not
    // for its name.
    fs::create_directories(dir.path() / "folder.png");
    write_text(dir.path() / "empty.png", "");
    struct Case {
        const char* source;
        const char* why;
    };
    // One gallery serves all three cases: a failed save must not stop the worker from taking the
    // next.
    Gallery gallery(settings_for(pictures));
    for (const Case& c : {Case{"absent.png", "No such file or directory"}, Case{"folder.png", "it is not a file"},
                          Case{"empty.png", "it is empty"}}) {
        SCOPED_TRACE(c.source);
        expect_one_error(save(gallery, dir.path() / c.source), dir.path() / c.source, c.why);
    }
    EXPECT_EQ(listing(album), std::vector<std::string>{});
}

TEST_F(GalleryTest, ANameThatIsNotAPlainFileNameIsRefused) {
    struct Case {
        std::string album, file, why;
    };
    // Album and file names follow the same rule, with the source valid throughout so that only the
    // name can be at fault. The NUL row gives its length, 6, because a plain literal would end at
    // "My"; the log must show that byte as the four characters \x00.
    const std::vector<Case> cases = {
        {"Lacqueria", "", "the file name '' is not a plain file name: it is empty"},
        {"Lacqueria", ".", "it names a folder"},
        {"Lacqueria", "..", "it names a folder"},
        {"Lacqueria", "../My Art", "it holds '/'"},
        {"Lacqueria", std::string("My\0Art", 6), "the file name 'My\\x00Art' is not a plain file name: it holds a NUL"},
        {"", "My Art", "the album name '' is not a plain file name: it is empty"},
        {"..", "My Art", "it names a folder"},
        {"Lacqueria/..", "My Art", "it holds '/'"},
    };
    Gallery gallery(settings_for(pictures));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.album + " | " + c.file);
        expect_one_error(save(gallery, source, c.album, c.file), source, c.why);
    }
    // Lists the pictures folder rather than the album, so that even an empty album made before the
    // name was checked would show.
    EXPECT_EQ(listing(pictures), std::vector<std::string>{}) << "nothing is made for a refused name";
}

TEST_F(GalleryTest, TheDestructorFinishesEveryQueuedSave) {
    {
        Gallery gallery(settings_for(pictures));
        // Nothing waits here: leaving the scope runs the destructor with saves possibly still
        // queued, and it must complete them all before it returns.
        for (int i = 0; i < 5; ++i) gallery.save_image(source.string(), "Lacqueria", "My Art");
        // Quit at once, as a player who taps "save" and closes the game.
    }
    EXPECT_EQ(listing(album), (std::vector<std::string>{"My Art 2.png", "My Art 3.png", "My Art 4.png",
                                                        "My Art 5.png", "My Art.png"}));
    // Number 5 goes to the last copy made, the one a hurried shutdown would cut short.
    EXPECT_EQ(read_text(album / "My Art 5.png"), kPicture);
}

// Sets an environment variable (or removes it, for nullopt) for one scope.
class ScopedEnv {
public:
    // The old value is copied into a string because setenv may invalidate the pointer getenv
    // returned. The name is kept as a bare pointer and must outlive the object, as the literals
    // used here do.
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        // An empty m_old means the variable was not set before, which differs from set to "": the
        // first is removed again, the second restored as "".
        if (m_old) ::setenv(m_name, m_old->c_str(), 1);
        else ::unsetenv(m_name);
    }
    // A copy would restore the variable a second time, perhaps over a newer value.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(GalleryPicturesFolder, ComesFromTheSettingsThenUserDirsThenHome) {
    struct Case {
        const char* what;
        std::string setting;                   // gallery.pictures_dir
        bool xdg_config_home;                  // false: unset, so ~/.config is read
        std::optional<std::string> user_dirs;  // the file's text; nullopt: no file
        std::string expected;                  // "~" stands for the temporary HOME
    };
    // The first row has both a setting and a user-dirs file, so it proves which one wins. The last
    // four rows offer no usable line, by comment, relative path, open quote or missing file, and
    // all fall back to ~/Pictures.
    const std::vector<Case> cases = {
        {"the settings' folder wins", "/srv/art", true, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/srv/art"},
        {"user-dirs with $HOME", "", true,
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "~/Bilder"},
        {"~/.config when XDG_CONFIG_HOME is unset", "", false, "XDG_PICTURES_DIR=\"$HOME/Images\"\n", "~/Images"},
        {"an absolute value", "", true, "  XDG_PICTURES_DIR=\"/media/photos\"  # the big disk\n", "/media/photos"},
        {"the last line wins", "", true, "XDG_PICTURES_DIR=\"$HOME/Old\"\nXDG_PICTURES_DIR=\"$HOME/New\"\n", "~/New"},
        {"a commented line is ignored", "", true, "# XDG_PICTURES_DIR=\"$HOME/Commented\"\n", "~/Pictures"},
        {"a relative line is ignored", "", true, "XDG_PICTURES_DIR=\"Relative\"\n", "~/Pictures"},
        {"an unclosed quote is ignored", "", true, "XDG_PICTURES_DIR=\"$HOME/Half\n", "~/Pictures"},
        {"no file", "", true, std::nullopt, "~/Pictures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new home for each row, so no user-dirs.dirs from an earlier row can be read.
        TempDir home;
        fs::path config = home.path() / (c.xdg_config_home ? "xdg-config" : ".config");
        fs::create_directories(config);
        if (c.user_dirs) write_text(config / "user-dirs.dirs", *c.user_dirs);
        // Both variables must be in place before the Gallery below is built. Being declared after
        // home, they are restored before it is destroyed.
        ScopedEnv home_env("HOME", home.path().string());
        // nullopt removes the variable outright; otherwise the value of whoever runs the tests
        // would be used instead of ~/.config.
        ScopedEnv config_env("XDG_CONFIG_HOME",
                             c.xdg_config_home ? std::optional<std::string>(config.string()) : std::nullopt);
        std::string expected = c.expected;
        // "~/Bilder" loses its first character and becomes the temporary home followed by
        // "/Bilder"; "/srv/art" stays as it is.
        if (expected.starts_with('~')) expected = home.path().string() + expected.substr(1);
        EXPECT_EQ(Gallery(GallerySettings{c.setting}).pictures_folder(), expected);
    }
}

TEST(GallerySettingsTest, AValueOfTheWrongTypeKeepsTheDefaultWithOneLine) {
    EXPECT_EQ(GallerySettings::from_json(nlohmann::json{{"pictures_dir", "/srv/art"}}).pictures_dir, "/srv/art");
    // Counted after the valid value was read, so only the line about the wrong type is expected.
    size_t first = Log::line_count();
    Log::set_stderr_enabled(false);
    EXPECT_EQ(GallerySettings::from_json(nlohmann::json{{"pictures_dir", 7}}).pictures_dir, "");
    // Switched back before the ASSERT below, which could leave the test early.
    Log::set_stderr_enabled(true);
    std::vector<std::string> lines = Log::lines_since(first);
    ASSERT_EQ(lines.size(), 1u);
    // from_json is handed only the inner object, yet the line must give the key with its
    // "gallery." section, as the settings file has it.
    EXPECT_NE(lines[0].find("gallery.pictures_dir"), std::string::npos) << lines[0];
}

// The game's own host: the gallery is there, with the settings' folder, only for a host with a
// data folder, and closing the host still leaves a picture asked for just before.
TEST(GalleryHost, TheHostProvidesTheGalleryOnlyWithADataFolder) {
    TempDir dir;
    write_text(dir.path() / "settings.json",
               nlohmann::json{{"gallery", {{"pictures_dir", (dir.path() / "Pictures").string()}}}}.dump());
    write_text(dir.path() / "abc.png", kPicture);
    app::HostOptions options;
    options.graphics = false;
    options.settings_file = (dir.path() / "settings.json").string();
    {
        app::Host::Created created = app::Host::create(options);
        ASSERT_TRUE(created) << created.error;
        EXPECT_EQ(created.host->world().service<Gallery>(), nullptr) << "a host without a data folder writes nowhere";
    }
    // The data folder is the only option changed between the two hosts, so it alone decides
    // whether the service exists.
    options.data_dir = (dir.path() / "data").string();
    {
        app::Host::Created created = app::Host::create(options);
        ASSERT_TRUE(created) << created.error;
        Gallery* gallery = created.host->world().service<Gallery>();
        ASSERT_NE(gallery, nullptr);
        EXPECT_EQ(gallery->pictures_folder(), (dir.path() / "Pictures").string());
        // No wait_idle here: the host is destroyed at the end of this scope, and the picture must
        // be complete by then.
        gallery->save_image((dir.path() / "abc.png").string(), "Lacqueria", "My Art");
    }
    EXPECT_EQ(read_text(dir.path() / "Pictures" / "Lacqueria" / "My Art.png"), kPicture);
}

}  // namespace
}  // namespace lacq::platform
