#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in float vMode;
uniform vec3 uCamPos;
uniform float uTime;
uniform vec3 uLightDir;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uSun;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform sampler2D uTex;
out vec4 oColor;
vec3 hue(float h) {
    return clamp(abs(fract(h + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
}
vec3 fogged(vec3 c) {
    float f = smoothstep(uFog.x, uFog.y, length(vWorld - uCamPos));
    return mix(c, uFogColor, f * 0.85);
}
void main() {
    int mode = int(vMode + 0.5);
    vec4 base = vColor;
    if (mode == 3 || mode == 4) {
        float d = length(vUv);
        if (d > 1.0) discard;
        float a = mode == 3 ? (1.0 - d * d) : (1.0 - smoothstep(0.8, 1.0, d));
        oColor = vec4(base.rgb, base.a * a);
        return;
    }
    if (mode == 1) {
        oColor = vec4(fogged(base.rgb), base.a);
        return;
    }
    vec3 n = normalize(vNormal);
    if (mode == 2) {
        // Bands that climb the body and wrap round it, so even a small animal shows the whole
        // rainbow at once while the colours flow.
        float h = fract(uTime * 0.35 + vWorld.y * 1.6 + n.x * 0.22 + n.z * 0.12);
        base.rgb *= mix(vec3(1.0), hue(h), 0.9);
    }
    if (mode == 5) base *= texture(uTex, vUv);
    vec3 v = normalize(uCamPos - vWorld);
    // Half-Lambert keeps the shadow side soft; a hemisphere ambient tints by the sky.
    float diff = clamp(dot(n, uLightDir) * 0.5 + 0.5, 0.0, 1.0);
    diff = mix(diff, diff * diff, 0.5);
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    float glint = pow(max(dot(n, normalize(uLightDir + v)), 0.0), 24.0) * 0.12;
    float rim = pow(1.0 - clamp(abs(dot(n, v)), 0.0, 1.0), 3.0) * 0.22;
    vec3 c = base.rgb * (ambient + uSun * diff) + vec3(glint) + uSky * rim;
    oColor = vec4(fogged(c), base.a);
}
