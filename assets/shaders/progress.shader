// The stamped fraction of a scratch mask (_MainTex), written into red of the one texel the
// meter draws: floor(stamped × 255 / total) / 255, so an untouched mask reads exactly 0, only a
// fully stamped one reads 255, and anything between is at most 1/255 below the exact fraction.
//
// Stamped texels are counted, not averaged (an average rounds up to 255 from 99.8 %): the brush
// leaves red exactly 0 or 1, and every texel is fetched once.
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

// Eight texels of a row from (X, Y) on; the brush leaves red exactly 0 or 1.
#define F8(X, Y) (texelFetch(_MainTex, ivec2(X, Y), 0).r + texelFetch(_MainTex, ivec2(X + 1, Y), 0).r + \
    texelFetch(_MainTex, ivec2(X + 2, Y), 0).r + texelFetch(_MainTex, ivec2(X + 3, Y), 0).r + \
    texelFetch(_MainTex, ivec2(X + 4, Y), 0).r + texelFetch(_MainTex, ivec2(X + 5, Y), 0).r + \
    texelFetch(_MainTex, ivec2(X + 6, Y), 0).r + texelFetch(_MainTex, ivec2(X + 7, Y), 0).r)

// Eight texels of a column from (X, Y) up.
#define G8(X, Y) (texelFetch(_MainTex, ivec2(X, Y), 0).r + texelFetch(_MainTex, ivec2(X, Y + 1), 0).r + \
    texelFetch(_MainTex, ivec2(X, Y + 2), 0).r + texelFetch(_MainTex, ivec2(X, Y + 3), 0).r + \
    texelFetch(_MainTex, ivec2(X, Y + 4), 0).r + texelFetch(_MainTex, ivec2(X, Y + 5), 0).r + \
    texelFetch(_MainTex, ivec2(X, Y + 6), 0).r + texelFetch(_MainTex, ivec2(X, Y + 7), 0).r)

// Stamped texels of row y in its whole runs of 32, unrolled by hand.
float row_count(ivec2 size, int y) {
    int full = size.x / 32 * 32;
    float row = 0.0;
    for (int x = 0; x < full; x += 32) row += F8(x, y) + F8(x + 8, y) + F8(x + 16, y) + F8(x + 24, y);
    return row;
}

// Stamped texels right of the whole runs (at most 31 columns), column by column, so that the
// remainder costs a few hundred iterations rather than up to 31 more for every row. The
// columns are dealt out like the rows: this lane takes every third from `part` on.
float tail_count(ivec2 size, int part) {
    int full_x = size.x / 32 * 32, full_y = size.y / 32 * 32;
    int turns = (size.x - full_x + 2) / 3;
    float tail = 0.0;
    for (int i = 0; i < turns; ++i) {
        int x = full_x + 3 * i + part;
        int xx = min(x, size.x - 1);
        float column = 0.0;
        for (int y = 0; y < full_y; y += 32) column += G8(xx, y) + G8(xx, y + 8) + G8(xx, y + 16) + G8(xx, y + 24);
        for (int y = full_y; y < size.y; ++y) column += texelFetch(_MainTex, ivec2(xx, y), 0).r;
        tail += float(x < size.x && part < 3) * column;
    }
    return tail;
}

// Integers at the end: count × 255 reaches 3 × 10^8 for a 1080 × 1080 mask, past a float's
// exact range but well inside a 32-bit int. Rounded down, so only a full count gives 255.
vec4 level_of(float count, int total) {
    int level = int(count + 0.5) * 255 / total;
    return vec4(float(level) / 255.0, 0.0, 0.0, 1.0);
}

void main() {
    ivec2 size = textureSize(_MainTex, 0);
    int total = size.x * size.y;
    if (total <= 0) {
        o_color = vec4(0.0);
        return;
    }
    ivec2 lane = ivec2(gl_FragCoord.xy) & 1;
    int part = lane.x + 2 * lane.y;  // 0, 1 or 2; the fourth lane's count is never read
    int turns = (size.y + 2) / 3;
    float count = 0.0;
    for (int i = 0; i < turns; ++i) {
        int y = 3 * i + part;
        // Out of range rows are counted at the last row and weighed 0, so every lane loops alike.
        count += float(y < size.y && part < 3) * row_count(size, min(y, size.y - 1));
    }
    count += tail_count(size, part);
    o_color = level_of(3.0 * count + dFdx(count) + dFdy(count), total);
}
