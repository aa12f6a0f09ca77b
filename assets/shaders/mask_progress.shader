// The stamped fraction of a scratch mask (_MainTex), drawn as one quad into a 1 × 1 target
// and read back from the red channel. A sample counts as stamped when the mask's red is at
// least one half. It samples the mask on an even 64 × 64 grid; the result is rounded down to
// whole 8-bit steps so that only a mask stamped at every sample gives 255, and one missing
// sample already gives 254 or less.
#blend off
#shader vertex
#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_texcoord;
layout(location = 2) in vec4 a_color;
uniform mat4 u_mvp;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_texcoord.xy;
    v_color = a_color;
    gl_Position = u_mvp * vec4(a_position, 1.0);
}
#shader fragment
#version 300 es
precision highp float;
uniform sampler2D _MainTex;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
    const int kGrid = 64;
    float stamped = 0.0;
    for (int y = 0; y < kGrid; ++y) {
        for (int x = 0; x < kGrid; ++x) {
            vec2 p = (vec2(float(x), float(y)) + 0.5) / float(kGrid);
            stamped += step(0.5, textureLod(_MainTex, p, 0.0).r);
        }
    }
    float fraction = floor(stamped * 255.0 / float(kGrid * kGrid)) / 255.0;
    o_color = vec4(fraction, fraction, fraction, 1.0);
}
