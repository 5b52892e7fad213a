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
uniform vec3 uCamPos;
uniform float uTime;
uniform vec3 uLightDir;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uSun;
uniform vec2 uFog;
uniform vec3 uFogColor;
out vec4 vPlain;
out vec4 vColor;
out vec3 vMul;
out vec3 vAdd;
out float vFog;
out float vHue;
out vec2 vUv;
out float vMode;
vec3 turn(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    vec3 s = max(abs(iScale), vec3(1e-5));
    vec3 world = iPos + turn(iRot, aPos * iScale);
    vec3 n = normalize(turn(iRot, aNormal / s));
    vColor = aColor * iColor;
    vUv = aUv;
    vMode = aMode + iMode;
    int mode = int(vMode + 0.5);
    gl_Position = uViewProj * vec4(world, 1.0);
    // Lighting and fog change slowly across a face, so they are worked out per corner and the
    // pixels only blend them: a software rasteriser spends its time in the pixel stage.
    vMul = vec3(1.0);
    vAdd = vec3(0.0);
    vHue = 0.0;
    vFog = (mode == 3 || mode == 4)
               ? 0.0
               : smoothstep(uFog.x, uFog.y, length(world - uCamPos)) * 0.85;
    if (mode == 0 || mode == 2 || mode == 5) {
        vec3 v = normalize(uCamPos - world);
        // Half-Lambert keeps the shadow side soft; a hemisphere ambient tints by the sky.
        float diff = clamp(dot(n, uLightDir) * 0.5 + 0.5, 0.0, 1.0);
        diff = mix(diff, diff * diff, 0.5);
        vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
        float glint = pow(max(dot(n, normalize(uLightDir + v)), 0.0), 24.0) * 0.12;
        float rim = pow(1.0 - clamp(abs(dot(n, v)), 0.0, 1.0), 3.0) * 0.22;
        vMul = ambient + uSun * diff;
        vAdd = vec3(glint) + uSky * rim;
        // Bands that climb the body and wrap round it, so even a small animal shows the whole
        // rainbow at once while the colours flow (wrapped per pixel, so the bands stay sharp).
        if (mode == 2) vHue = uTime * 0.35 + world.y * 1.6 + n.x * 0.22 + n.z * 0.12;
    }
    // Plain surfaces (lit or unlit, one colour) are finished here.
    vPlain = vec4(mix(vColor.rgb * vMul + vAdd, uFogColor, vFog), vColor.a);
}
