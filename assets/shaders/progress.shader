// The stamped share of the nail in a scratch mask (_MainTex), written into red of the one texel
// the meter draws. Only the texels on the nail count: those the surface marked in blue when it
// made the mask (nail_area.shader: where its covering is at least half opaque), so the empty
// canvas around the nail picture neither holds the meter back nor has to be rubbed. Of the
// marked texels (total) the stamped ones (red) are counted, and floor(stamped × 255 / total) / 255
// is written, 0 when nothing is marked: an untouched nail reads exactly 0, only a fully stamped
// one reads 255, and anything between is at most 1/255 below the exact fraction.
//
// Texels are counted, not averaged (an average rounds up to 255 from 99.8 %): the brush leaves
// red exactly 0 or 1, the mark is exactly 0 or 1, and every texel is fetched once for both sums.
//
// Speed: the target is one texel, so one fragment does all the work, and a single fragment is
// slow on a software rasteriser. But its 2 × 2 quad is shaded alongside it (the neighbours
// exist for derivatives), so the rows are dealt out in turn to the pixel itself (0, 0) and its
// neighbours (1, 0) and (0, 1), and dFdx / dFdy at (0, 0) bring their counts back: three lanes
// count a third each. This holds for fine derivatives and for coarse ones taken at the quad's
// first pixel (llvmpipe); the painting tests check the count on the device. Every lane runs the
// same loops, so control flow stays uniform as derivatives require.
//
// Loops: the inner loop is unrolled by hand (32 fetches an iteration) because llvmpipe stops a
// shader's loops silently after 65,535 iterations in all; a 1080 × 1080 mask takes about
// 360 × 34 for the rows and 8 × 58 for the remainder columns, some 12,700.
#blend off
#shader vertex
#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_texcoord;
uniform mat4 u_mvp;
out vec2 v_uv;
void main() {
    v_uv = a_texcoord.xy;
    gl_Position = u_mvp * vec4(a_position, 1.0);
}
#shader fragment
#version 300 es
precision highp float;
precision highp int;
uniform highp sampler2D _MainTex;
out vec4 o_color;

// One texel's (stamped on the nail, on the nail): red × blue and blue, each exactly 0 or 1.
vec2 tally(int x, int y) {
    vec4 m = texelFetch(_MainTex, ivec2(x, y), 0);
    return m.rb * m.b;
}

// Eight texels of a row from (X, Y) on.
#define F8(X, Y) (tally(X, Y) + tally(X + 1, Y) + tally(X + 2, Y) + tally(X + 3, Y) + \
    tally(X + 4, Y) + tally(X + 5, Y) + tally(X + 6, Y) + tally(X + 7, Y))

// Eight texels of a column from (X, Y) up.
#define G8(X, Y) (tally(X, Y) + tally(X, Y + 1) + tally(X, Y + 2) + tally(X, Y + 3) + \
    tally(X, Y + 4) + tally(X, Y + 5) + tally(X, Y + 6) + tally(X, Y + 7))

// The counts of row y in its whole runs of 32, unrolled by hand.
vec2 row_count(ivec2 size, int y) {
    int full = size.x / 32 * 32;
    vec2 row = vec2(0.0);
    for (int x = 0; x < full; x += 32) row += F8(x, y) + F8(x + 8, y) + F8(x + 16, y) + F8(x + 24, y);
    return row;
}

// The counts right of the whole runs (at most 31 columns), column by column, so that the
// remainder costs a few hundred iterations rather than up to 31 more for every row. The
// columns are dealt out like the rows: this lane takes every third from `part` on.
vec2 tail_count(ivec2 size, int part) {
    int full_x = size.x / 32 * 32, full_y = size.y / 32 * 32;
    int turns = (size.x - full_x + 2) / 3;
    vec2 tail = vec2(0.0);
    for (int i = 0; i < turns; ++i) {
        int x = full_x + 3 * i + part;
        int xx = min(x, size.x - 1);
        vec2 column = vec2(0.0);
        for (int y = 0; y < full_y; y += 32) column += G8(xx, y) + G8(xx, y + 8) + G8(xx, y + 16) + G8(xx, y + 24);
        for (int y = full_y; y < size.y; ++y) column += tally(xx, y);
        tail += float(x < size.x && part < 3) * column;
    }
    return tail;
}

// Integers at the end: stamped × 255 reaches 3 × 10^8 for a 1080 × 1080 mask, past a float's
// exact range but well inside a 32-bit int. Rounded down, so only a full count gives 255; a
// mask with nothing on the nail reads 0.
vec4 level_of(vec2 count) {
    int stamped = int(count.x + 0.5), total = int(count.y + 0.5);
    int level = total > 0 ? stamped * 255 / total : 0;
    return vec4(float(level) / 255.0, 0.0, 0.0, 1.0);
}

void main() {
    ivec2 size = textureSize(_MainTex, 0);
    if (size.x * size.y <= 0) {
        o_color = vec4(0.0);
        return;
    }
    ivec2 lane = ivec2(gl_FragCoord.xy) & 1;
    int part = lane.x + 2 * lane.y;  // 0, 1 or 2; the fourth lane's count is never read
    int turns = (size.y + 2) / 3;
    vec2 count = vec2(0.0);
    for (int i = 0; i < turns; ++i) {
        int y = 3 * i + part;
        // Out of range rows are counted at the last row and weighed 0, so every lane loops alike.
        count += float(y < size.y && part < 3) * row_count(size, min(y, size.y - 1));
    }
    count += tail_count(size, part);
    o_color = level_of(3.0 * count + dFdx(count) + dFdy(count));
}
