// A brush stamp into a scratch mask, drawn with opaque white vertex colour. Green and alpha keep
// the brush shape's soft coverage, which the mask shader fades the covering by; red is a hard
// "stamped" flag (coverage of at least one half), exactly 0 or 1, which the progress shader
// counts. Blue is the mask's "on the nail" mark (nail_area.shader) and the brush writes 0 there.
// Max blending keeps the larger value in every channel, so a stamp never removes coverage nor
// the mark, and stamping the same place again changes nothing.
#blend max
#shader vertex
#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_texcoord;
layout(location = 2) in vec4 a_color;
uniform mat4 u_mvp;
out vec2 v_uv;
out float v_alpha;
void main() {
    v_uv = a_texcoord.xy;
    v_alpha = a_color.a;
    gl_Position = u_mvp * vec4(a_position, 1.0);
}
#shader fragment
#version 300 es
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 v_uv;
in float v_alpha;
out vec4 o_color;
void main() {
    float coverage = texture(_MainTex, v_uv).a * v_alpha * _Color.a;
    float stamped = step(0.5, coverage);
    o_color = vec4(stamped, coverage, 0.0, coverage);
}
