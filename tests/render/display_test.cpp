// What a present leaves behind on the offscreen display.
#include <gtest/gtest.h>

#include "engine/render/gl.h"
#include "engine/render/immediate.h"
#include "tests/render/gl_fixture.h"

namespace lacq::test {
namespace {

class DisplayTest : public GlTest {};

// An offscreen swap by itself neither flushes nor waits, so llvmpipe's unfinished frames pile
// up in memory frame after frame. A present returns with every command before it carried out:
// a fence set just before it is signalled when it returns, without waiting on the fence.
TEST_F(DisplayTest, HeadlessPresentLeavesNothingQueuedBehindIt) {
    ASSERT_TRUE(display().headless());
    auto target = RenderTexture::create(1024, 1024);
    {
        ScopedTarget on(device().targets(), target);
        Immediate& gl = device().immediate();
        ASSERT_TRUE(unlit()->set_pass(0));
        gl.push_matrix();
        gl.load_ortho();
        for (int i = 0; i < 50; ++i) {
            gl.begin_quads();
            gl.color({1, 1, 1, 0.5f});
            gl.vertex(0, 0, 0);
            gl.vertex(0, 1, 0);
            gl.vertex(1, 1, 0);
            gl.vertex(1, 0, 0);
            gl.end();
        }
        gl.pop_matrix();
    }
    GLsync drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    ASSERT_NE(drawn, nullptr);
    display().present();
    GLint status = 0;
    glGetSynciv(drawn, GL_SYNC_STATUS, 1, nullptr, &status);
    glDeleteSync(drawn);
    EXPECT_EQ(status, GL_SIGNALED) << "drawing was still queued after the present";
}

}  // namespace
}  // namespace lacq::test
