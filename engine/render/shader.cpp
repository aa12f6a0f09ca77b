/*
 * Shader text becomes a linked GL program in steps: the library reads a file and keeps the result
 * by name, from_source() splits the text into two stages and a blend mode, and build() takes a
 * program from the cache or compiles and links one. Both routes end in adopt(), so a shader holds
 * a program only when one of them succeeded. Failures are logged and still give a shader object,
 * one whose bind() returns false. All shaders share s_bound, which bind() sets along with the GL
 * program and blend state.
 */
#include "engine/render/shader.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/gl.h"

namespace lacq {

// A plain pointer that owns nothing and knows only of programs made current through bind().
const Shader* Shader::s_bound = nullptr;

namespace {

std::string info_log_of_shader(GLuint id) {
    GLint length = 0;
    glGetShaderiv(id, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the closing null and is 0 when there is no log. The loop below
    // strips that null and trailing newlines.
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(id, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

std::string info_log_of_program(GLuint id) {
    GLint length = 0;
    glGetProgramiv(id, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(id, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

// `out` is written only on a match, so the caller's default survives an unknown word. Case
// matters: "Off" is not "off".
bool parse_blend(std::string_view word, BlendMode* out) {
    static const std::pair<std::string_view, BlendMode> kModes[] = {
        {"off", BlendMode::Off},           {"straight", BlendMode::Straight}, {"premultiplied", BlendMode::Premultiplied},
        {"additive", BlendMode::Additive}, {"max", BlendMode::Max},
    };
    for (const auto& [name, mode] : kModes)
        if (word == name) {
            *out = mode;
            return true;
        }
    return false;
}

// Returns a view into the caller's text, which must outlive it. The '\r' is what std::getline
// leaves of a Windows line ending.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// One stage's text with a #line after its #version, so driver messages point into the file.
// `first_line` is the file line number (1-based) of the stage's first line.
std::string with_line_directive(const std::string& stage, int first_line) {
    size_t end_of_first = stage.find('\n');
    if (end_of_first == std::string::npos || trim(std::string_view(stage).substr(0, end_of_first)).rfind("#version", 0) != 0)
        return stage;
    return stage.substr(0, end_of_first + 1) + fmt::format("#line {}\n", first_line + 1) + stage.substr(end_of_first + 1);
}

}  // namespace

Shader::~Shader() {
    // Without this s_bound would dangle, and a new shader at the same address could pass for the
    // bound one.
    if (s_bound == this) s_bound = nullptr;
}

std::shared_ptr<Shader> Shader::invalid(const std::string& name) {
    return std::make_shared<Shader>(Key{}, name, BlendMode::Straight);
}

// The result isn't null even when build() fails; valid() tells.
std::shared_ptr<Shader> Shader::from_stages(const std::string& name, std::string_view vertex, std::string_view fragment,
                                            BlendMode blend, ProgramCache* cache) {
    auto shader = std::make_shared<Shader>(Key{}, name, blend);
    shader->build(vertex, fragment, cache);
    return shader;
}

std::shared_ptr<Shader> Shader::from_source(const std::string& name, std::string_view source, ProgramCache* cache) {
    BlendMode blend = BlendMode::Straight;
    std::string stages[2];
    int first_line[2] = {0, 0};
    int current = -1;
    int line_number = 0;
    std::istringstream in{std::string(source)};
    std::string line;
    while (std::getline(in, line)) {
        ++line_number;
        std::string_view t = trim(line);
        if (t.rfind("#shader", 0) == 0) {
            std::string_view stage = trim(t.substr(7));
            if (stage == "vertex") current = 0;
            else if (stage == "fragment") current = 1;
            else {
                log_error("{}:{}: unknown stage '{}'", name, line_number, stage);
                return invalid(name);
            }
            first_line[current] = line_number + 1;
            continue;
        }
        if (current < 0) {
            // A known mode is stored by parse_blend() itself, which makes the condition false.
            // Other text before the first marker is skipped, while a '#blend' after it would
            // become part of a stage.
            if (t.rfind("#blend", 0) == 0 && !parse_blend(trim(t.substr(6)), &blend)) {
                log_error("{}:{}: unknown blend mode '{}'", name, line_number, trim(t.substr(6)));
                return invalid(name);
            }
            continue;
        }
        stages[current] += line;
        stages[current] += '\n';
    }
    // A marker with no lines after it counts as a missing stage.
    if (stages[0].empty() || stages[1].empty()) {
        log_error("{}: needs both a '#shader vertex' and a '#shader fragment' section", name);
        return invalid(name);
    }
    return from_stages(name, with_line_directive(stages[0], first_line[0]), with_line_directive(stages[1], first_line[1]),
                       blend, cache);
}

void Shader::build(std::string_view vertex, std::string_view fragment, ProgramCache* cache) {
    // Bound by name before linking, so they are part of the program and of its cache key.
    static constexpr AttribBinding kBindings[] = {
        {kAttribPosition, "a_position"}, {kAttribTexCoord, "a_texcoord"}, {kAttribColor, "a_color"}};
    const bool cached = cache && cache->enabled();
    uint64_t key = 0;
    if (cached) {
        // The stages from a file already contain their #line directives, so moving a stage down
        // one line asks for a different program.
        key = ProgramCache::key_of({vertex, fragment, kBindings});
        if (GlProgram program = cache->load(m_name, key)) {
            adopt(std::move(program), Origin::Cache);
            return;
        }
    }
    const std::pair<GLenum, std::string_view> stages[] = {{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}};
    std::vector<GlShader> compiled;
    for (const auto& [type, text] : stages) {
        GlShader stage = GlShader::make(type);
        const GLchar* src = text.data();
        // A string_view need not end in a null, so GL is given the length.
        auto length = static_cast<GLint>(text.size());
        glShaderSource(stage.id(), 1, &src, &length);
        glCompileShader(stage.id());
        GLint ok = GL_FALSE;
        glGetShaderiv(stage.id(), GL_COMPILE_STATUS, &ok);
        if (ok != GL_TRUE) {
            log_error("Shader '{}': {} stage failed to compile:\n{}", m_name, type == GL_VERTEX_SHADER ? "vertex" : "fragment",
                      info_log_of_shader(stage.id()));
            // m_program stays empty here, which is what makes the shader invalid.
            return;
        }
        compiled.push_back(std::move(stage));
    }
    GlProgram program = GlProgram::make();
    for (const GlShader& stage : compiled) glAttachShader(program.id(), stage.id());
    for (const AttribBinding& b : kBindings) glBindAttribLocation(program.id(), b.location, b.name);
    // The hint counts only if set before linking; it asks the driver to keep a binary that store()
    // can fetch.
    if (cached) glProgramParameteri(program.id(), GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(program.id());
    GLint ok = GL_FALSE;
    glGetProgramiv(program.id(), GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        log_error("Shader '{}': failed to link:\n{}", m_name, info_log_of_program(program.id()));
        return;
    }
    // GL keeps a deleted shader object alive while it is attached, so detaching lets the stages
    // go.
    for (const GlShader& stage : compiled) glDetachShader(program.id(), stage.id());
    adopt(std::move(program), Origin::Compiled);
    // `program` has been moved from by now, so the id comes from m_program.
    if (cached) cache->store(key, m_program.id());
}

void Shader::adopt(GlProgram program, Origin origin) {
    m_program = std::move(program);
    m_origin = origin;
    m_mvp_location = glGetUniformLocation(m_program.id(), kUniformMvp);
}

int Shader::uniform_location(const std::string& uniform) const {
    if (!m_program) return -1;
    auto it = m_locations.find(uniform);
    if (it != m_locations.end()) return it->second;
    int location = glGetUniformLocation(m_program.id(), uniform.c_str());
    // A missing uniform is remembered as -1 too, so GL is asked once per name. Entries stay right
    // because adopt() runs at most once per shader.
    m_locations.emplace(uniform, location);
    return location;
}

bool Shader::bind() const {
    if (!m_program) {
        // GL still has its earlier program current, so a caller that ignored the false would draw
        // with that one.
        s_bound = nullptr;
        return false;
    }
    glUseProgram(m_program.id());
    apply_blend(m_blend);
    s_bound = this;
    return true;
}

void Shader::apply_blend(BlendMode mode) {
    if (mode == BlendMode::Off) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    // Set on each call, because a Max pass leaves GL_MAX behind for the next shader. GL_MAX itself
    // ignores the blend factors.
    glBlendEquation(mode == BlendMode::Max ? GL_MAX : GL_FUNC_ADD);
    switch (mode) {
        // Alpha 0.5 drawn over alpha 0.5 gives 0.5 + 0.5 * 0.5 = 0.75; using the colour factors
        // for alpha would give 0.5.
        case BlendMode::Straight:
            // Destination alpha accumulates as "over" so render targets keep a usable alpha.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        // The colour already contains its alpha, so scaling by it again would darken the edges.
        case BlendMode::Premultiplied: glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        case BlendMode::Additive: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ONE); break;
        case BlendMode::Max: glBlendFunc(GL_ONE, GL_ONE); break;
        case BlendMode::Off: break;
    }
}

std::shared_ptr<Shader> ShaderLibrary::get(const std::string& name) {
    auto it = m_shaders.find(name);
    if (it != m_shaders.end()) return it->second;
    std::string path = m_folder + "/" + name + ".shader";
    std::ifstream file(path, std::ios::binary);
    std::shared_ptr<Shader> shader;
    if (!file) {
        log_error("Shader '{}': file not found", path);
        shader = Shader::invalid(path);
    } else {
        std::ostringstream text;
        text << file.rdbuf();
        shader = Shader::from_source(path, text.str(), &m_cache);
    }
    // Invalid shaders are kept as well: a missing file is logged once and not looked for again
    // until clear().
    m_shaders.emplace(name, shader);
    return shader;
}

}  // namespace lacq
