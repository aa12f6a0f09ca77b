// Default sprite shader: the texture times the vertex colour times the material colour,
// blended with straight alpha.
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
uniform vec4 _Color;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
    o_color = texture(_MainTex, v_uv) * v_color * _Color;
}
