// The stamped share of the nail in a scratch mask (_MainTex), like progress.shader (of the
// texels marked on the nail in blue, the stamped ones in red), counted by the one pixel alone:
// no reliance on its quad's neighbours, three times the work for that pixel.
// Kept as the benchmark's and the tests' point of comparison; the game draws with
// progress.shader. A 1080 × 1080 mask takes about 1,080 × 34 + 24 × 58 = 38,100 loop iterations, under
// llvmpipe's silent limit of 65,535.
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
// remainder costs a few hundred iterations rather than up to 31 more for every row.
vec2 tail_count(ivec2 size) {
    int full_x = size.x / 32 * 32, full_y = size.y / 32 * 32;
    vec2 tail = vec2(0.0);
    for (int x = full_x; x < size.x; ++x) {
        for (int y = 0; y < full_y; y += 32) tail += G8(x, y) + G8(x, y + 8) + G8(x, y + 16) + G8(x, y + 24);
        for (int y = full_y; y < size.y; ++y) tail += tally(x, y);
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
    vec2 count = vec2(0.0);
    for (int y = 0; y < size.y; ++y) count += row_count(size, y);
    count += tail_count(size);
    o_color = level_of(count);
}
