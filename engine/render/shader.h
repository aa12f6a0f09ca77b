#pragma once
// GLSL ES 3.00 programs and the contract every shader of the game follows.
//
// File format: one file per shader, "<name>.shader" under the shader folder, holding both
// stages after marker lines:
//
//     #blend straight            (optional, before the first stage: off, straight,
//                                 premultiplied, additive or max; default straight)
//     #shader vertex
//     #version 300 es
//     ...
//     #shader fragment
//     #version 300 es
//     ...
//
// Each stage gets a #line directive after its #version, so the driver's messages carry line
// numbers of the file itself.
//
// Contract (what the engine feeds every shader):
//   in  vec3 a_position  at location 0   (object or world position)
//   in  vec3 a_texcoord  at location 1   (uv, and a third component the caller may use)
//   in  vec4 a_color     at location 2   (vertex colour, straight alpha, 0..1)
//   uniform mat4 u_mvp                   (projection × model-view)
//   uniform vec4 _Color                  (the material's colour; white by default)
//   uniform sampler2D <slot name>        (one per material texture slot, e.g. _MainTex, _MaskTex)
// Locations are also bound by name before linking, so a shader may omit the layout qualifiers.
//
// Failure: a shader that fails to compile or link logs its name (the file) and the driver's
// info log, and stays invalid: binding it fails and every draw through it draws nothing.
// Cache: given a ProgramCache, a shader first asks it for the linked program of exactly these
// stages and bindings on this driver, and compiles only when it has none; a compiled program
// is stored there. The shader is the same either way (origin() says which it was).
// Lifetime: shared_ptr-owned; materials keep their shader alive.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/gl_handles.h"
#include "engine/render/program_cache.h"

namespace lacq {

constexpr unsigned kAttribPosition = 0;
constexpr unsigned kAttribTexCoord = 1;
constexpr unsigned kAttribColor = 2;
constexpr const char* kUniformMvp = "u_mvp";
constexpr const char* kUniformColor = "_Color";
constexpr const char* kMainTex = "_MainTex";
constexpr const char* kMaskTex = "_MaskTex";

// How a pass combines its output with the target. Straight alpha is the default because
// SDL2_image decodes to straight alpha and our textures keep it that way.
enum class BlendMode { Off, Straight, Premultiplied, Additive, Max };

class Shader {
public:
    // Where the program came from: none (invalid), compiled and linked here, or the cache.
    enum class Origin { None, Compiled, Cache };

    // Builds from one file's text (format above); `name` identifies it in log lines and names
    // its cache entry. `cache` may be null (compile, store nothing).
    static std::shared_ptr<Shader> from_source(const std::string& name, std::string_view source,
                                               ProgramCache* cache = nullptr);
    static std::shared_ptr<Shader> from_stages(const std::string& name, std::string_view vertex,
                                               std::string_view fragment, BlendMode blend = BlendMode::Straight,
                                               ProgramCache* cache = nullptr);
    // An invalid shader for `name` (e.g. a missing file); logs nothing itself.
    static std::shared_ptr<Shader> invalid(const std::string& name);

    struct Key;  // only Shader makes shaders; the key lets make_shared reach the constructor
    Shader(const Key&, std::string name, BlendMode blend) : m_name(std::move(name)), m_blend(blend) {}
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    bool valid() const { return static_cast<bool>(m_program); }
    const std::string& name() const { return m_name; }
    BlendMode blend() const { return m_blend; }
    GlId program() const { return m_program.id(); }
    Origin origin() const { return m_origin; }

    // Location of a uniform, -1 when the program has none of that name. Cached.
    int uniform_location(const std::string& uniform) const;
    int mvp_location() const { return m_mvp_location; }

    // Makes this program current and applies its blend mode; false (nothing bound) if invalid.
    bool bind() const;
    // The shader whose program is current, or null when none or an invalid one was bound last.
    static const Shader* bound() { return s_bound; }

    // Applies a blend mode to the GL state.
    static void apply_blend(BlendMode mode);

private:
    void build(std::string_view vertex, std::string_view fragment, ProgramCache* cache);
    void adopt(GlProgram program, Origin origin);

    std::string m_name;
    BlendMode m_blend;
    GlProgram m_program;
    Origin m_origin = Origin::None;
    int m_mvp_location = -1;
    mutable std::unordered_map<std::string, int> m_locations;

    static const Shader* s_bound;
};

struct Shader::Key {
private:
    friend class Shader;
    Key() = default;
};

// Loads shaders by name from a folder ("sprite" -> <folder>/sprite.shader) and keeps each one
// so a name is compiled once. A missing file logs its path and yields an invalid shader.
// With a cache folder, linked programs are kept there across launches (program_cache.h);
// without one every shader is compiled from source.
class ShaderLibrary {
public:
    explicit ShaderLibrary(std::string folder, std::string cache_folder = {})
        : m_folder(std::move(folder)), m_cache(std::move(cache_folder)) {}

    const std::string& folder() const { return m_folder; }
    std::shared_ptr<Shader> get(const std::string& name);
    // Drops every cached shader (they live on in materials that still hold them).
    void clear() { m_shaders.clear(); }

private:
    std::string m_folder;
    ProgramCache m_cache;
    std::unordered_map<std::string, std::shared_ptr<Shader>> m_shaders;
};

}  // namespace lacq
