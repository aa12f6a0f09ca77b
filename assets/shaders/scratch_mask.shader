// The visible scratch surface: the covering sprite (_MainTex) shows where the mask (_MaskTex)
// is unstamped and turns transparent where it has been stamped, so what lies beneath shows
// through. The mask's coverage is its red channel. Both are sampled with the same uv, so the
// sprite must span its whole texture, as the mask spans the whole surface.
#blend straight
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
uniform sampler2D _MaskTex;
uniform vec4 _Color;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
    vec4 cover = texture(_MainTex, v_uv) * v_color * _Color;
    cover.a *= 1.0 - texture(_MaskTex, v_uv).r;
    o_color = cover;
}
