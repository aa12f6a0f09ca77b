// The covering sprite (_MainTex) erased where the scratch mask (_MaskTex) is stamped, so the
// polish beneath the surface shows through. A texel the brush flagged as stamped (red) is fully
// revealed; the soft rim of a stroke (green, the brush's coverage, below one
// half) fades the covering out gradually.
// Green rather than alpha, so an unbound mask (which samples opaque black) reveals nothing.
// Only the covering's alpha is changed and the blend is straight "over", so every pixel is a
// mix of the covering and what lies beneath: never darker than either layer.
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
    vec4 mask = texture(_MaskTex, v_uv);
    float reveal = max(mask.r, smoothstep(0.0, 0.5, mask.g));
    o_color = vec4(cover.rgb, cover.a * (1.0 - reveal));
}
