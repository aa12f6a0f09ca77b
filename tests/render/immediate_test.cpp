// Immediate-mode quads under load_ortho land on the expected texels of small targets.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/immediate.h"
#include "tests/render/gl_fixture.h"

namespace lacq::test {
namespace {

// Draws quads through the device's Immediate into tiny targets and reads the texels back. stamp()
// turns one white quad into rows of text, so that a test can compare a whole picture at once,
// while the last test drives the Immediate directly to look at batching. The Immediate is shared
// by the suite, so each test that pushes a matrix pops it again.
class ImmediateTest : public GlTest {
protected:
    // Draws one white quad (x0, y0)-(x1, y1) in ortho space into a fresh 4 × 4 target and
    // returns which texels turned white, row by row from the bottom, as '#' and '.'.
    std::vector<std::string> stamp(float x0, float y0, float x1, float y1, const Mat4& model = Mat4::identity()) {
        auto target = RenderTexture::create(4, 4);
        ScopedTarget on(device().targets(), target);
        device().targets().clear(Color::clear());
        Immediate& gl = device().immediate();
        gl.push_matrix();
        EXPECT_TRUE(unlit()->set_pass(0));
        gl.load_ortho();
        gl.mult_matrix(model);
        gl.begin_quads();
        gl.color(Color::white());
        gl.tex_coord(0, 0);
        gl.vertex(x0, y0, 0);
        gl.tex_coord(0, 1);
        gl.vertex(x0, y1, 0);
        gl.tex_coord(1, 1, 0);
        gl.vertex(x1, y1, 0);
        gl.tex_coord(1, 0);
        gl.vertex(x1, y0, 0);
        gl.end();
        gl.pop_matrix();
        Image seen = read_active();
        std::vector<std::string> rows;
        for (int y = 0; y < 4; ++y) {
            std::string row;
            // Only exact opaque white counts as covered; a texel with a wrong colour or alpha
            // reads as '.' and fails the comparison.
            for (int x = 0; x < 4; ++x) row += seen.pixel(x, y) == Color32{255, 255, 255, 255} ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(ImmediateTest, QuadsCoverTheTexelsUnderThem) {
    struct Case {
        float x0, y0, x1, y1;
        std::vector<std::string> rows;  // bottom row first
    };
    // A texel is covered when its centre lies in the quad. On a 4-wide target the centres are at
    // 0.125, 0.375, 0.625 and 0.875, so x from 0.25 to 0.5 takes column 1 alone.
    const Case cases[] = {
        {0, 0, 1, 1, {"####", "####", "####", "####"}},
        {0, 0, 0.5f, 0.5f, {"##..", "##..", "....", "...."}},
        {0.75f, 0.75f, 1, 1, {"....", "....", "....", "...#"}},
        {0.25f, 0, 0.5f, 1, {".#..", ".#..", ".#..", ".#.."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stamp(c.x0, c.y0, c.x1, c.y1), c.rows) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
}

TEST_F(ImmediateTest, ModelMatrixAppliesAndPopRestoresOrtho) {
    // The quad moves to x 0.5 to 0.75 and y 0.25 to 0.5, which is column 2 of the second row from
    // the bottom.
    EXPECT_EQ(stamp(0, 0, 0.25f, 0.25f, Mat4::translation({0.5f, 0.25f, 0})),
              (std::vector<std::string>{"....", "..#.", "....", "...."}));
    Immediate& gl = device().immediate();
    Mat4 before = gl.projection();
    gl.push_matrix();
    gl.load_projection(Mat4::scale({2, 2, 2}));
    gl.pop_matrix();
    EXPECT_EQ(gl.projection().m, before.m);
}

TEST_F(ImmediateTest, OneDrawCallPerListAndPartialQuadsDropped) {
    auto target = RenderTexture::create(4, 1);
    ScopedTarget on(device().targets(), target);
    device().targets().clear(Color::clear());
    Immediate& gl = device().immediate();
    // The Immediate outlives single tests, so its count has to restart here for the later check of
    // exactly one draw call.
    gl.reset_stats();
    unlit()->set_pass(0);
    gl.push_matrix();
    gl.load_ortho();
    gl.begin_quads();
    for (int i = 0; i < 4; ++i) {
        // Quad i covers texel i exactly, and its red is i / 3: quad 1 gives 255 / 3 = 85 and quad
        // 3 gives 255.
        float x = i * 0.25f;
        gl.color(Color{i / 3.0f, 0, 0, 1});
        gl.vertex(x, 0, 0);
        gl.vertex(x + 0.25f, 0, 0);
        gl.vertex(x + 0.25f, 1, 0);
        gl.vertex(x, 1, 0);
    }
    {
        QuietLog quiet;
        gl.vertex(0, 0, 0);  // a stray vertex: not a whole quad
        // The list holds 17 vertices here. Four whole quads use 16, and the leftover one must
        // neither be drawn nor spoil the others.
        gl.end();
    }
    gl.pop_matrix();
    EXPECT_EQ(gl.draw_calls(), 1);
    Image seen = read_active();
    EXPECT_EQ(seen.pixel(0, 0), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(seen.pixel(1, 0), (Color32{85, 0, 0, 255}));
    EXPECT_EQ(seen.pixel(3, 0), (Color32{255, 0, 0, 255}));
}

}  // namespace
}  // namespace lacq::test
