// Every GL object the wrappers make is deleted again: creating and dropping many textures,
// render textures and shaders leaves the live counts where they were.
#include <gtest/gtest.h>

#include <array>

#include "engine/render/gl_handles.h"
#include "tests/render/gl_fixture.h"

namespace lacq::test {
namespace {

// Counts live GL objects before and after heavy use of the wrappers and expects the same numbers.
// counts() takes one snapshot over every GlKind, so a leak of a kind the test did not think of
// also shows. Comparisons are made against a starting snapshot, not zero, because the suite's
// shared display and shader library may hold objects of their own.
class GlHandlesTest : public GlTest {
protected:
    static std::array<int, kGlKindCount> counts() {
        std::array<int, kGlKindCount> out{};
        for (size_t k = 0; k < kGlKindCount; ++k) out[k] = gl_live_count(static_cast<GlKind>(k));
        return out;
    }
};

TEST_F(GlHandlesTest, ManyTexturesTargetsAndShadersLeaveNothingAlive) {
    const auto before = counts();
    {
        std::vector<std::shared_ptr<Texture>> kept;
        for (int i = 0; i < 200; ++i) {
            kept.push_back(std::make_shared<Texture>(4, 4));
            kept.push_back(RenderTexture::create(4, 4, i % 2 == 0));
        }
        // Each of the 200 rounds makes a plain texture and a render texture, which owns a colour
        // texture too: 400 textures and 200 framebuffers. The third argument is true for even i,
        // which gives 100 renderbuffers.
        EXPECT_EQ(gl_live_count(GlKind::Texture), before[static_cast<size_t>(GlKind::Texture)] + 400);
        EXPECT_EQ(gl_live_count(GlKind::Framebuffer), before[static_cast<size_t>(GlKind::Framebuffer)] + 200);
        EXPECT_EQ(gl_live_count(GlKind::Renderbuffer), before[static_cast<size_t>(GlKind::Renderbuffer)] + 100);
        // Rendering into them in between must not keep anything alive either.
        for (size_t i = 1; i < kept.size(); i += 2) {
            // Each round pushed the plain texture first, so odd indices hold render textures and
            // the static cast is valid for them alone.
            ScopedTarget on(device().targets(), std::static_pointer_cast<RenderTexture>(kept[i]));
            device().targets().clear(Color::white());
        }
        for (int i = 0; i < 20; ++i) {
            auto shader = Shader::from_source("temp", "#shader vertex\n#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n"
                                                      "#shader fragment\n#version 300 es\nprecision highp float;\n"
                                                      "out vec4 o;\nvoid main() { o = vec4(1.0); }\n");
            EXPECT_TRUE(shader->valid());
        }
    }
    EXPECT_EQ(counts(), before);
}

TEST_F(GlHandlesTest, MovingAHandleTransfersOwnership) {
    const int before = gl_live_count(GlKind::Buffer);
    GlBuffer a = GlBuffer::make();
    GlId id = a.id();
    GlBuffer b = std::move(a);
    EXPECT_EQ(b.id(), id);
    EXPECT_FALSE(a);  // NOLINT(bugprone-use-after-move): a moved-from handle owns nothing
    EXPECT_EQ(gl_live_count(GlKind::Buffer), before + 1);
    // Assigning over a handle that owns a buffer must delete the old one: two buffers exist for a
    // moment, and one is left when the statement ends.
    b = GlBuffer::make();
    EXPECT_EQ(gl_live_count(GlKind::Buffer), before + 1);
    b.reset();
    EXPECT_EQ(gl_live_count(GlKind::Buffer), before);
}

}  // namespace
}  // namespace lacq::test
