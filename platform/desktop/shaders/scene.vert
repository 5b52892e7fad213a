#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in float aMode;
layout(location = 5) in vec3 iPos;
layout(location = 6) in vec4 iRot;
layout(location = 7) in vec3 iScale;
layout(location = 8) in vec4 iColor;
layout(location = 9) in float iMode;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
out float vMode;
vec3 turn(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    vec3 s = max(abs(iScale), vec3(1e-5));
    vWorld = iPos + turn(iRot, aPos * iScale);
    vNormal = turn(iRot, aNormal / s);
    vColor = aColor * iColor;
    vUv = aUv;
    vMode = aMode + iMode;
    gl_Position = uViewProj * vec4(vWorld, 1.0);
}
