// Materials bind their named slots to the samplers of the same names; broken shaders fail softly.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/render/immediate.h"
#include "tests/render/gl_fixture.h"
#include "tests/support/temp_dir.h"

namespace lacq::test {
namespace {

// Left half from _MainTex, right half from _MaskTex, times _Color.
constexpr const char* kSplitShader = R"(#blend off
#shader vertex
#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_texcoord;
layout(location = 2) in vec4 a_color;
uniform mat4 u_mvp;
out vec2 v_uv;
void main() { v_uv = a_texcoord.xy; gl_Position = u_mvp * vec4(a_position, 1.0); }
#shader fragment
#version 300 es
precision highp float;
uniform sampler2D _MainTex;
uniform sampler2D _MaskTex;
uniform vec4 _Color;
in vec2 v_uv;
out vec4 o_color;
void main() { o_color = (v_uv.x < 0.5 ? texture(_MainTex, v_uv) : texture(_MaskTex, v_uv)) * _Color; }
)";

// Draws through a Material into a 4 × 1 target and reads the result back. The target is cleared to
// blue, a colour these tests do not draw, so a texel that is still blue was not touched. The
// textures are single texels, which makes the result independent of where in the texture the
// shader samples.
class MaterialTest : public GlTest {
protected:
    static std::shared_ptr<Texture> solid(Color32 c) { return std::make_shared<Texture>(Image(1, 1, c)); }

    // Draws a full-target quad with uv = position through `material` into a fresh 4 × 1 target.
    Image draw_full(const Material& material, bool expect_pass = true) {
        auto target = RenderTexture::create(4, 1);
        ScopedTarget on(device().targets(), target);
        device().targets().clear(Color{0, 0, 1, 1});
        Immediate& gl = device().immediate();
        gl.push_matrix();
        // A failed set_pass does not end the drawing: the quad is still submitted, so a test
        // passing false also checks that nothing reaches the target then.
        EXPECT_EQ(material.set_pass(0), expect_pass);
        gl.load_ortho();
        gl.draw_unit_quad(Color::white());
        gl.pop_matrix();
        return read_active();
    }
};

TEST_F(MaterialTest, EachNamedSlotReachesItsOwnSampler) {
    auto shader = Shader::from_source("split", kSplitShader);
    ASSERT_TRUE(shader->valid());
    Material material(shader);
    // The mask slot is set first, so it gets unit 0: names, not order, must decide.
    material.set_texture("_MaskTex", solid({0, 255, 0, 255}));
    material.set_texture("_MainTex", solid({255, 0, 0, 255}));
    Image seen = draw_full(material);
    // The texel centres have u = 0.125, 0.375, 0.625 and 0.875. The shader splits at 0.5, so
    // texels 0 and 1 show _MainTex and texels 2 and 3 show _MaskTex.
    EXPECT_EQ(seen.pixel(0, 0), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(seen.pixel(1, 0), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(seen.pixel(2, 0), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(seen.pixel(3, 0), (Color32{0, 255, 0, 255}));

    // Swapping one slot's texture changes only its half; _Color tints both.
    material.set_texture("_MaskTex", solid({255, 255, 255, 255}));
    // Yellow leaves red as it was, since red has no green or blue to lose, and turns the white
    // mask yellow.
    material.set_color(Color{1, 1, 0, 1});
    seen = draw_full(material);
    EXPECT_EQ(seen.pixel(0, 0), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(seen.pixel(3, 0), (Color32{255, 255, 0, 255}));
    EXPECT_EQ(material.texture("_MaskTex")->width(), 1);
    EXPECT_EQ(material.texture("_Nothing"), nullptr);
}

TEST_F(MaterialTest, MaterialKeepsItsTexturesAlive) {
    auto texture = solid({1, 2, 3, 4});
    std::weak_ptr<Texture> watch = texture;
    Material material(shaders().get("sprite"));
    // The move leaves the material as the texture's owner, so the weak pointer stays alive through
    // the material alone and must expire once the slot is set to null.
    material.set_main_texture(std::move(texture));
    EXPECT_FALSE(watch.expired());
    material.set_main_texture(nullptr);
    EXPECT_TRUE(watch.expired());
}

TEST_F(MaterialTest, BrokenShaderLogsFileAndDriverAndDrawsNothing) {
    TempDir dir;
    {
        // The inner scope closes the stream, which puts the text on disk before the library reads
        // it.
        std::ofstream file(dir.file("broken.shader"));
        std::string text = kSplitShader;
        // The fragment stage's main is the eighth line counted from its own #version but the
        // eighteenth of the whole file, so the position in the driver's message shows whether
        // stage lines are mapped back to the file.
        text.replace(text.find("o_color = ("), 11, "o_color = ((");  // unbalanced parenthesis
        file << text;
    }
    ShaderLibrary library(dir.path().string());
    size_t first = Log::line_count();
    std::shared_ptr<Shader> shader;
    {
        QuietLog quiet;
        shader = library.get("broken");
    }
    EXPECT_FALSE(shader->valid());
    std::string log = log_since(first);
    EXPECT_NE(log.find(dir.file("broken.shader")), std::string::npos) << log;
    EXPECT_NE(log.find("fragment stage failed to compile"), std::string::npos) << log;
    // The driver's own message follows, with a line number of the file itself (line 18).
    EXPECT_NE(log.find(":18("), std::string::npos) << log;
    // The library hands back the same object, so a broken shader costs one compile and one set of
    // log lines, not one per request.
    EXPECT_EQ(library.get("broken"), shader) << "a broken shader is not compiled again";

    Material material(shader);
    // Red would show at once if the quad were drawn in spite of the failed shader.
    material.set_main_texture(solid({255, 0, 0, 255}));
    Image seen = draw_full(material, false);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(seen.pixel(x, 0), (Color32{0, 0, 255, 255}));
}

TEST_F(MaterialTest, ShaderProblemsAreReportedByName) {
    struct Case {
        const char* what;
        std::string source;
        const char* expected;
    };
    const Case cases[] = {
        {"no fragment", "#shader vertex\n#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n",
         "needs both"},
        {"bad blend", "#blend sideways\n", "unknown blend mode 'sideways'"},
        {"link error",  // the fragment stage reads a value the vertex stage never writes
         "#shader vertex\n#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n"
         "#shader fragment\n#version 300 es\nprecision highp float;\nin vec4 v_missing;\nout vec4 o;\n"
         "void main() { o = v_missing; }\n",
         "failed to link"},
    };
    for (const Case& c : cases) {
        size_t first = Log::line_count();
        std::shared_ptr<Shader> shader;
        {
            QuietLog quiet;
            shader = Shader::from_source(c.what, c.source);
        }
        EXPECT_FALSE(shader->valid()) << c.what;
        std::string log = log_since(first);
        EXPECT_NE(log.find(c.what), std::string::npos) << log;
        EXPECT_NE(log.find(c.expected), std::string::npos) << log;
    }
    size_t first = Log::line_count();
    ShaderLibrary library("/nonexistent/shaders");
    {
        QuietLog quiet;
        // A missing file still yields a shader object that reports itself invalid, not a null
        // pointer, so callers can ask valid() directly.
        EXPECT_FALSE(library.get("sprite")->valid());
    }
    EXPECT_NE(log_since(first).find("/nonexistent/shaders/sprite.shader"), std::string::npos);
}

TEST_F(MaterialTest, ShippedShadersCompile) {
    // These go through the suite's shared library, with GL errors checked after the test.
    for (const char* name : {"sprite", "unlit"}) EXPECT_TRUE(shaders().get(name)->valid()) << name;
}

}  // namespace
}  // namespace lacq::test
