// Marks the part of a fresh scratch mask that lies on the nail: drawn over the whole mask with
// the covering's picture (_MainTex) at the texture coordinates the mask shader samples the mask
// at, it writes blue = 1 where the covering is at least half opaque and 0 elsewhere, and 0 into
// the other channels. Max blending leaves red, green and alpha as they are (a fresh mask is
// transparent), and the brush writes blue 0, so the mark stays for the mask's life. The
// progress shaders count only the stamped texels marked here, out of the marked ones.
#blend max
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
uniform sampler2D _MainTex;
in vec2 v_uv;
out vec4 o_color;
void main() {
    o_color = vec4(0.0, 0.0, step(0.5, texture(_MainTex, v_uv).a), 0.0);
}
