// A brush stamp into the scratch mask: the brush shape's alpha (_MainTex) times the vertex and
// material alpha is its coverage. Max blending means a stamp only ever adds coverage; a soft
// edge drawn over a stamped texel leaves it stamped.
#blend max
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
uniform vec4 _Color;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
    float coverage = texture(_MainTex, v_uv).a * v_color.a * _Color.a;
    o_color = vec4(coverage);
}
