// Linked programs kept on disk: a later launch links from the cache and draws what a compiled
// program draws; a bad entry, an edited shader or a folder that cannot be written only ever
// costs a compile.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/render/display.h"
#include "engine/render/gl.h"
#include "engine/render/graphics_device.h"
#include "engine/render/immediate.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "tests/render/gl_fixture.h"
#include "tests/support/temp_dir.h"

namespace lacq::test {
namespace {

namespace fs = std::filesystem;
using Origin = Shader::Origin;

// Builds the shipped shaders through ShaderLibrary objects that share a cache folder, and asks
// each Shader for its origin to see whether it was compiled or linked from disk. A new library
// stands for a fresh start, since one library keeps the shaders it has already built;
// reopen_display() goes further and replaces the GL context. Most tests follow one pattern:
// compile once to fill a temporary folder, change the folder or the source, then build again and
// check origin, log and number of entries.
const std::string kShippedShaders = std::string(LACQ_SOURCE_ASSETS) + "/shaders";

// Each test opens its own displays, so that one can stand for a later launch: a new context.
class ProgramCacheTest : public ::testing::Test {
protected:
    // A failed assertion in here makes the framework skip the test body, so tests may use
    // m_display without checking it.
    void SetUp() override { reopen_display(); }
    void TearDown() override {
        if (m_display) {
            EXPECT_EQ(gl_take_error(), 0u) << "GL error left behind";
        }
    }

    void reopen_display() {
        // The old display goes before the new one is made, so the two never exist together.
        // Shaders and libraries belong to the old context and have to be destroyed before this
        // call.
        m_display.reset();
        Display::Created created = Display::create_headless(8, 8);
        ASSERT_TRUE(created) << created.error;
        m_display = std::move(created.display);
    }

    // A 4 × 1 strip through `shader`: a two-texel picture (red, half-clear green) times a grey
    // vertex colour times a yellow _Color, blended by the shader's mode over blue.
    Image draw_strip(const std::shared_ptr<Shader>& shader) {
        // The inputs are chosen so that each part of the program leaves a trace: the texture
        // differs from left to right, the vertex colour is not white, _Color removes blue, and the
        // half-clear texel depends on the blend mode. A program restored with one of them wrong
        // would give another strip.
        GraphicsDevice& device = m_display->device();
        auto target = RenderTexture::create(4, 1);
        device.targets().push(target);
        device.targets().clear(Color{0, 0, 1, 1});
        Image picture(2, 1);
        picture.set_pixel(0, 0, {255, 0, 0, 255});
        picture.set_pixel(1, 0, {0, 255, 0, 128});
        Material material(shader);
        material.set_main_texture(std::make_shared<Texture>(picture));
        material.set_color(Color{1, 1, 0, 1});
        Immediate& gl = device.immediate();
        gl.push_matrix();
        EXPECT_TRUE(material.set_pass(0));
        gl.load_ortho();
        gl.draw_unit_quad(Color{0.5f, 0.5f, 0.5f, 1});
        gl.pop_matrix();
        // The pixels are read before the pop, because afterwards the strip is no longer the active
        // target.
        Image seen = device.targets().read_pixels(0, 0, 4, 1);
        device.targets().pop();
        return seen;
    }

    static std::string entry_of(const TempDir& cache) {
        // Gives an empty string for no file and for several files alike, so a caller that asserts
        // a non-empty result also proves there is exactly one entry.
        std::vector<std::string> files = listing(cache.path());
        return files.size() == 1 ? cache.file(files[0]) : std::string{};
    }

    static std::string log_since(size_t first) {
        std::string all;
        for (const std::string& line : Log::lines_since(first)) all += line + "\n";
        return all;
    }

    std::unique_ptr<Display> m_display;
};

TEST_F(ProgramCacheTest, ALaterLaunchLinksFromTheCacheAndDrawsTheSame) {
    TempDir cache;
    Image compiled_strip;
    int compiled_mvp = -1, compiled_color = -1;
    {
        // The scope ends the library and its shader before the display is reopened. What is kept
        // for comparison is plain data: an image and two locations.
        ShaderLibrary library(kShippedShaders, cache.path().string());
        std::shared_ptr<Shader> sprite = library.get("sprite");
        ASSERT_TRUE(sprite->valid());
        EXPECT_EQ(sprite->origin(), Origin::Compiled);
        compiled_strip = draw_strip(sprite);
        compiled_mvp = sprite->mvp_location();
        compiled_color = sprite->uniform_location(kUniformColor);
    }
    std::string entry = entry_of(cache);
    ASSERT_FALSE(entry.empty()) << "one entry for the one shader";
    // Without this check two strips that were both left blue would compare as equal and prove
    // nothing.
    EXPECT_NE(compiled_strip.pixel(0, 0), (Color32{0, 0, 255, 255})) << "the strip was drawn";

    reopen_display();
    ShaderLibrary library(kShippedShaders, cache.path().string());
    std::shared_ptr<Shader> sprite = library.get("sprite");
    ASSERT_TRUE(sprite->valid());
    EXPECT_EQ(sprite->origin(), Origin::Cache);
    // The blend mode is not part of a linked GL program, so it has to be right even when the
    // program itself comes from the cache.
    EXPECT_EQ(sprite->blend(), BlendMode::Straight);
    // Drawing code sets uniforms by these locations, so the restored program must give the same
    // ones as the compiled program.
    EXPECT_EQ(sprite->mvp_location(), compiled_mvp);
    EXPECT_EQ(sprite->uniform_location(kUniformColor), compiled_color);
    Image cached_strip = draw_strip(sprite);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(cached_strip.pixel(x, 0), compiled_strip.pixel(x, 0)) << "x = " << x;
    // A hit adds no file: the entry is found under the name it was stored with.
    EXPECT_EQ(listing(cache.path()).size(), 1u);

    // Without a folder nothing is looked up or kept: every shader is compiled, as ever.
    ShaderLibrary uncached(kShippedShaders);
    EXPECT_EQ(uncached.get("sprite")->origin(), Origin::Compiled);
    EXPECT_EQ(listing(cache.path()).size(), 1u);
}

TEST_F(ProgramCacheTest, ABadEntryIsCompiledAgainAndRewritten) {
    TempDir cache;
    {
        ShaderLibrary library(kShippedShaders, cache.path().string());
        ASSERT_EQ(library.get("sprite")->origin(), Origin::Compiled);
    }
    const std::string entry = entry_of(cache);
    ASSERT_FALSE(entry.empty());
    const std::string good = read_text(entry);
    ASSERT_GT(good.size(), 64u);
    // The header: magic at 0, entry format at 4, key at 8, binary format at 16, length at 20.
    auto with_u32 = [&](size_t at, uint32_t value) {
        // Each variant starts from a copy of the good entry and changes one field, so a case fails
        // for that field and not for leftovers of another.
        std::string bytes = good;
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    auto scrambled = [&] {
        std::string bytes = good;
        // The header and the length stay intact, because an entry of more than 64 bytes has its
        // middle at 32 or later, past the length field at 20. The XOR changes each of the 64
        // bytes, so the damage lies in the body alone.
        for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"cut inside the header", good.substr(0, 10)},
        {"cut short", good.substr(0, good.size() / 2)},
        {"one byte too many", good + '\0'},
        {"not an entry", "XXXX" + good.substr(4)},
        {"another entry format", with_u32(4, 99)},
        {"another program's key", with_u32(8, 0x12345678)},
        {"a binary format the driver lacks", with_u32(16, 0x1234)},
        {"an absurd length", with_u32(20, 0xfffffff0u)},
        {"a scrambled binary", scrambled()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The path stays the same through the loop, since the source and so the key do not change;
        // each round overwrites the good entry that the previous round left.
        write_text(entry, c.bytes);
        size_t first = Log::line_count();
        {
            QuietLog quiet;
            // This library lives in the inner scope, so the check for a rewritten entry below uses
            // another one and cannot be answered from memory.
            ShaderLibrary library(kShippedShaders, cache.path().string());
            std::shared_ptr<Shader> sprite = library.get("sprite");
            EXPECT_TRUE(sprite->valid());
            EXPECT_EQ(sprite->origin(), Origin::Compiled);
        }
        EXPECT_NE(log_since(first).find("compiling from source"), std::string::npos) << log_since(first);
        // A driver that refuses a binary can raise a GL error. Checking here ties a leftover error
        // to the case that caused it, instead of finding it once at the end.
        EXPECT_EQ(gl_take_error(), 0u);
        // The entry was written afresh, whole: the next library links from it.
        ShaderLibrary library(kShippedShaders, cache.path().string());
        EXPECT_EQ(library.get("sprite")->origin(), Origin::Cache);
        EXPECT_EQ(listing(cache.path()).size(), 1u);
    }
}

// An entry is the whole program's: shaders of the same file name in two folders keep an entry
// each, an edit gives the edited one a new entry, and storing one never removes another.
TEST_F(ProgramCacheTest, EachProgramKeepsAnEntryOfItsOwnWhateverItsFileName) {
    TempDir one, two, cache;
    const std::string sprite = read_text(kShippedShaders + "/sprite.shader");
    std::string tinted = sprite;
    // The added factor makes a valid program with different text, so the two folders hold the same
    // file name with different sources.
    tinted.replace(tinted.find("* _Color"), 8, "* _Color * 0.5");
    write_text(one.file("tint.shader"), sprite);
    write_text(two.file("tint.shader"), tinted);
    auto build = [&](const TempDir& folder) {
        // A new library for each build makes the origin tell about the folder on disk, not about
        // shaders held in memory.
        ShaderLibrary library(folder.path().string(), cache.path().string());
        std::shared_ptr<Shader> shader = library.get("tint");
        EXPECT_TRUE(shader->valid()) << folder.path();
        return shader->origin();
    };
    EXPECT_EQ(build(one), Origin::Compiled);
    EXPECT_EQ(build(two), Origin::Compiled);
    EXPECT_EQ(build(one), Origin::Cache) << "the other tint.shader's entry did not replace this one's";
    EXPECT_EQ(build(two), Origin::Cache);
    ASSERT_EQ(listing(cache.path()).size(), 2u);

    std::string edited = tinted;
    edited.replace(edited.find("* 0.5"), 5, "* 0.25");
    write_text(two.file("tint.shader"), edited);
    EXPECT_EQ(build(two), Origin::Compiled) << "an edited source is never taken for the old one";
    EXPECT_EQ(build(two), Origin::Cache);
    EXPECT_EQ(build(one), Origin::Cache);
    // The three entries are the plain sprite, the tint by 0.5 and the tint by 0.25. The entry for
    // the 0.5 text stays although no file has that text now.
    EXPECT_EQ(listing(cache.path()).size(), 3u);
}

// Past its bound the cache lets go of the entries used longest ago, never of one just used.
TEST_F(ProgramCacheTest, PastItsBoundTheEntriesUsedLongestAgoGo) {
    TempDir shaders, cache;
    const std::string sprite = read_text(kShippedShaders + "/sprite.shader");
    write_text(shaders.file("kept.shader"), sprite);
    ShaderLibrary first(shaders.path().string(), cache.path().string());
    ASSERT_EQ(first.get("kept")->origin(), Origin::Compiled);
    // Stale entries, written long ago, fill the folder past its bound.
    const std::vector<std::string> entries = listing(cache.path());
    ASSERT_EQ(entries.size(), 1u);
    const std::string bytes = read_text(cache.file(entries[0]));
    auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
    // With the kept entry the folder now holds kMaxEntries + 6 files, and storing one more makes
    // kMaxEntries + 7. Seven must go to get back to the bound, starting with the one named from
    // 0x1000.
    for (size_t i = 0; i < ProgramCache::kMaxEntries + 5; ++i) {
        std::string path = cache.file(fmt::format("{:016x}.program", 0x1000 + i));
        write_text(path, bytes);
        // One minute between entries gives a clear order of age, so which one is oldest does not
        // depend on how fast the files were written.
        fs::last_write_time(path, long_ago + std::chrono::minutes(i));
    }
    // The kept one is loaded (so used now), then another program is stored.
    ShaderLibrary again(shaders.path().string(), cache.path().string());
    ASSERT_EQ(again.get("kept")->origin(), Origin::Cache);
    std::string other = sprite;
    other.replace(other.find("* _Color"), 8, "* _Color * 0.5");
    write_text(shaders.file("other.shader"), other);
    ASSERT_EQ(again.get("other")->origin(), Origin::Compiled);
    const std::vector<std::string> after = listing(cache.path());
    EXPECT_EQ(after.size(), ProgramCache::kMaxEntries);
    // The name was listed before the stale files were added, so it identifies the kept shader's
    // entry among them.
    EXPECT_NE(std::find(after.begin(), after.end(), entries[0]), after.end()) << "the entry just used stays";
    EXPECT_EQ(std::find(after.begin(), after.end(), fmt::format("{:016x}.program", 0x1000)), after.end())
        << "the oldest goes";
    ShaderLibrary third(shaders.path().string(), cache.path().string());
    EXPECT_EQ(third.get("other")->origin(), Origin::Cache) << "the one just stored stays";
}

TEST_F(ProgramCacheTest, TheKeyCoversBothStagesAndTheBindings) {
    const AttribBinding bindings[] = {{0, "a_position"}, {1, "a_texcoord"}};
    // Same names and same count as the first set with the two locations exchanged, so a key built
    // from the names alone would not notice.
    const AttribBinding moved[] = {{1, "a_position"}, {0, "a_texcoord"}};
    const AttribBinding renamed[] = {{0, "a_pos"}, {1, "a_texcoord"}};
    const uint64_t base = ProgramCache::key_of({"vertex", "fragment", bindings});
    // Equal input must give an equal key, or a later launch would never find what an earlier one
    // stored.
    EXPECT_EQ(ProgramCache::key_of({"vertex", "fragment", bindings}), base);
    struct Case {
        const char* what;
        ProgramSource source;
    };
    // Each case differs from the base in one respect. Moving the f from one stage to the other
    // leaves the joined text "vertexfragment" unchanged, so the key has to mark where the first
    // stage ends.
    const Case cases[] = {
        {"vertex stage", {"vertex ", "fragment", bindings}},
        {"fragment stage", {"vertex", "fragment ", bindings}},
        {"text moved between the stages", {"vertexf", "ragment", bindings}},
        {"a binding's location", {"vertex", "fragment", moved}},
        {"a binding's name", {"vertex", "fragment", renamed}},
        {"one binding fewer", {"vertex", "fragment", std::span(bindings).first(1)}},
    };
    for (const Case& c : cases) EXPECT_NE(ProgramCache::key_of(c.source), base) << c.what;
}

TEST_F(ProgramCacheTest, AFolderThatCannotBeWrittenLogsOnceAndShadersStillWork) {
    TempDir root;
    write_text(root.file("a_file"), "not a folder");
    // Neither path can become a folder: the first is a regular file and the second lies beneath
    // one. That holds whatever rights the user running the tests has, unlike a folder with its
    // write permission removed.
    const std::string unwritable[] = {root.file("a_file"), root.file("a_file") + "/shaders"};
    for (const std::string& folder : unwritable) {
        SCOPED_TRACE(folder);
        size_t first = Log::line_count();
        QuietLog quiet;
        ShaderLibrary library(kShippedShaders, folder);
        // Two shaders are needed here: with one, a message repeated for each shader would still be
        // counted once.
        for (const char* name : {"sprite", "unlit"}) {
            std::shared_ptr<Shader> shader = library.get(name);
            EXPECT_TRUE(shader->valid()) << name;
            EXPECT_EQ(shader->origin(), Origin::Compiled) << name;
        }
        std::vector<std::string> lines = Log::lines_since(first);
        auto said = std::count_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.find("Shader cache") != std::string::npos; });
        EXPECT_EQ(said, 1) << log_since(first);
        EXPECT_NE(log_since(first).find(root.file("a_file")), std::string::npos) << "the line names the folder";
    }

    // A folder whose parents do not exist yet (a first run, no ~/.cache) is made.
    const std::string fresh = root.file("cache") + "/lacqueria/shaders";
    {
        ShaderLibrary library(kShippedShaders, fresh);
        EXPECT_EQ(library.get("sprite")->origin(), Origin::Compiled);
    }
    ShaderLibrary library(kShippedShaders, fresh);
    // Linking from the cache proves that the folder was made and that the first library's entry
    // was written into it.
    EXPECT_EQ(library.get("sprite")->origin(), Origin::Cache);
}

}  // namespace
}  // namespace lacq::test
