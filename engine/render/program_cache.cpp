/*
 * Saves linked GL programs to disk and loads them back, so that a known program skips compiling.
 * The caller gets a key from key_of, tries load with it, and after compiling from source passes
 * the linked program to store under the same key. load checks an entry from the cheapest test to
 * the driver's own verdict and answers a failure with an empty handle. store writes the entry and
 * then trims the folder; its first failure to make the folder or write a file turns further
 * storing off. key_of, load and store talk to GL, so they need a current context.
 */
#include "engine/render/program_cache.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/core/file_write.h"
#include "engine/core/log.h"
#include "engine/render/gl.h"

namespace lacq {
namespace {

namespace fs = std::filesystem;

constexpr char kMagic[4] = {'L', 'Q', 'P', 'B'};
// Raised whenever the header's layout or meaning changes; older entries are then misses.
constexpr uint32_t kEntryVersion = 1;
// Magic, version, key, format and length: 24 bytes.
constexpr size_t kHeaderBytes = 4 + 4 + 8 + 4 + 4;
constexpr const char* kEntryExtension = ".program";

// Copied field by field at fixed offsets, never as a whole struct, so padding cannot alter the
// entry. A new field needs a matching change in header_bytes, parse_header, kHeaderBytes and
// kEntryVersion.
struct Header {
    char magic[4];
    uint32_t version;
    uint64_t key;
    uint32_t format;
    uint32_t length;
};

// Overwrites bytes that must already exist; out is not grown.
void put(std::vector<uint8_t>& out, size_t at, const void* value, size_t size) {
    std::memcpy(out.data() + at, value, size);
}

std::vector<uint8_t> header_bytes(const Header& h) {
    std::vector<uint8_t> out(kHeaderBytes);
    put(out, 0, h.magic, 4);
    put(out, 4, &h.version, 4);
    put(out, 8, &h.key, 8);
    put(out, 16, &h.format, 4);
    put(out, 20, &h.length, 4);
    return out;
}

// Reads kHeaderBytes bytes without checking; the caller must have that many. memcpy avoids relying
// on the buffer's alignment.
Header parse_header(const char* bytes) {
    Header h{};
    std::memcpy(h.magic, bytes, 4);
    std::memcpy(&h.version, bytes + 4, 4);
    std::memcpy(&h.key, bytes + 8, 8);
    std::memcpy(&h.format, bytes + 16, 4);
    std::memcpy(&h.length, bytes + 20, 4);
    return h;
}

// glGetString gives null on an error, which becomes an empty view here.
std::string_view gl_string(GLenum which) {
    const GLubyte* s = glGetString(which);
    return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view{};
}

// Asked before glProgramBinary, because a format the driver does not know raises a GL error there.
bool driver_offers(GLenum format) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &count);
    if (count <= 0) return false;
    std::vector<GLint> formats(static_cast<size_t>(count));
    glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, formats.data());
    return std::find(formats.begin(), formats.end(), static_cast<GLint>(format)) != formats.end();
}

class Fnv1a {
public:
    void bytes(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            // FNV-1a mixes the byte in before multiplying; swapping the two steps would give other
            // keys and turn kept entries into misses.
            m_hash ^= p[i];
            m_hash *= 1099511628211ull;
        }
    }
    // Each field is preceded by its length, so no two lists of fields run together alike.
    void field(std::string_view s) {
        uint64_t size = s.size();
        bytes(&size, sizeof size);
        bytes(s.data(), s.size());
    }
    uint64_t value() const { return m_hash; }

private:
    uint64_t m_hash = 14695981039346656037ull;
};

}  // namespace

uint64_t ProgramCache::key_of(const ProgramSource& source) {
    Fnv1a h;
    h.field(gl_string(GL_VENDOR));
    h.field(gl_string(GL_RENDERER));
    h.field(gl_string(GL_VERSION));
    h.field(source.vertex);
    h.field(source.fragment);
    for (const AttribBinding& b : source.bindings) {
        // Widened to a fixed 8 bytes, so it needs no length in front as the text fields do.
        uint64_t location = b.location;
        h.bytes(&location, sizeof location);
        h.field(b.name);
    }
    return h.value();
}

std::string ProgramCache::entry_path(uint64_t key) const {
    // The key is padded with zeros to 16 digits: key 0x2a ends in "000000000000002a.program".
    return fmt::format("{}/{:016x}{}", m_folder, key, kEntryExtension);
}

GlProgram ProgramCache::load(std::string_view name, uint64_t key) const {
    if (!enabled()) return {};
#ifdef __EMSCRIPTEN__  // target::kProgramBinaries: WebGL2 has no glProgramBinary
    (void)name;
    (void)key;
    return {};
#else
    std::string path = entry_path(key);
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};  // nothing kept yet
    // Shared exit for a bad entry: logs the reason and returns the empty handle that tells the
    // caller to compile.
    auto refuse = [&](const std::string& why) {
        log_info("Shader '{}': the cached program {} {}; compiling from source", name, path, why);
        return GlProgram{};
    };
    std::error_code ec;
    uintmax_t size = fs::file_size(path, ec);
    if (ec) return refuse("cannot be sized: " + ec.message());
    if (size < kHeaderBytes) return refuse(fmt::format("is {} bytes, shorter than its header", size));
    char raw[kHeaderBytes];
    if (!in.read(raw, sizeof raw)) return refuse("cannot be read");
    Header h = parse_header(raw);
    if (std::memcmp(h.magic, kMagic, 4) != 0) return refuse("is not a program entry");
    if (h.version != kEntryVersion) return refuse(fmt::format("has entry format {}, not {}", h.version, kEntryVersion));
    if (h.key != key) return refuse(fmt::format("holds the program of key {:016x}", h.key));
    // Bounds the length before it sizes the buffer below, so a damaged header cannot ask for a
    // huge allocation.
    if (h.length == 0 || h.length > kMaxBinaryBytes) return refuse(fmt::format("claims {} bytes", h.length));
    // A claimed length of 1000 needs a file of exactly 1024 bytes; this catches both cut-off and
    // overlong entries.
    if (size != kHeaderBytes + h.length)
        return refuse(fmt::format("claims {} bytes but {} follow its header", h.length, size - kHeaderBytes));
    if (!driver_offers(h.format)) return refuse(fmt::format("is in binary format {:#x}, which this driver does not take", h.format));
    std::vector<char> binary(h.length);
    if (!in.read(binary.data(), static_cast<std::streamsize>(binary.size()))) return refuse("cannot be read");

    GlProgram program = GlProgram::make();
    glProgramBinary(program.id(), h.format, binary.data(), static_cast<GLsizei>(binary.size()));
    GLint ok = GL_FALSE;
    glGetProgramiv(program.id(), GL_LINK_STATUS, &ok);
    // The driver may still turn down a binary whose format it lists; the link status is where it
    // says so.
    if (ok != GL_TRUE) return refuse("was refused by the driver");
    // forget_the_oldest sorts by this time, so without the touch a program in daily use would age
    // like an abandoned one. A failure here is ignored, as the program is already good.
    fs::last_write_time(path, fs::file_time_type::clock::now(), ec);  // used now
    return program;
#endif
}

void ProgramCache::store(uint64_t key, GlId program) {
    if (!enabled() || m_unwritable) return;
#ifdef __EMSCRIPTEN__  // target::kProgramBinaries: WebGL2 has no glGetProgramBinary
    (void)key;
    (void)program;
#else
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    // A driver that offers no binary formats has nothing to give.
    if (length <= 0 || static_cast<uint32_t>(length) > kMaxBinaryBytes) return;
    std::vector<uint8_t> binary(static_cast<size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, binary.data());
    if (written <= 0) return;
    // The driver may write fewer bytes than it announced; the header must carry the real count or
    // load would refuse the entry.
    binary.resize(static_cast<size_t>(written));

    std::vector<uint8_t> bytes = header_bytes({{kMagic[0], kMagic[1], kMagic[2], kMagic[3]}, kEntryVersion, key, format,
                                               static_cast<uint32_t>(binary.size())});
    bytes.insert(bytes.end(), binary.begin(), binary.end());

    // Done at the first store, not at construction, so a run that stores nothing makes no folder.
    if (!m_folder_made) {
        std::error_code ec;
        fs::create_directories(m_folder, ec);
        // create_directories reports no error for a folder that already exists, so the second test
        // confirms that a folder is really there.
        if (ec || !fs::is_directory(m_folder, ec)) {
            give_up(fmt::format("cannot make the folder '{}': {}", m_folder, ec ? ec.message() : "not a folder"));
            return;
        }
        m_folder_made = true;
    }
    std::string path = entry_path(key);
    std::string error;
    if (!write_file_atomically(path, bytes, &error)) {
        give_up(error);
        return;
    }
    // Runs after the write, so the new entry counts towards the limit.
    forget_the_oldest();
#endif
}

void ProgramCache::forget_the_oldest() const {
    // Entries of an earlier source or driver are no program's any more; once there are more
    // than kMaxEntries, those used longest ago go (a load marks its entry used).
    std::vector<std::pair<fs::file_time_type, fs::path>> entries;
    std::error_code ec;
    for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != kEntryExtension) continue;
        std::error_code ignored;
        // If the time cannot be read, last_write_time returns the smallest time, so that entry
        // sorts as the oldest and goes first.
        entries.emplace_back(fs::last_write_time(it->path(), ignored), it->path());
    }
    if (entries.size() <= kMaxEntries) return;
    std::sort(entries.begin(), entries.end());
    // Sorted oldest first, so the surplus is at the front: with 66 entries and a limit of 64,
    // indexes 0 and 1 are removed. A file that cannot be removed is left for a later store to try
    // again.
    for (size_t i = 0; i + kMaxEntries < entries.size(); ++i) {
        std::error_code ignored;
        fs::remove(entries[i].second, ignored);
    }
}

// Sets the flag that store tests first, which keeps the warning to one line. load does not look at
// it, so entries already on disk go on being used.
void ProgramCache::give_up(const std::string& why) {
    m_unwritable = true;
    log_warning("Shader cache: {}; shaders are compiled from source", why);
}

}  // namespace lacq
