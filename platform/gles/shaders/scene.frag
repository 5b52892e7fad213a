#version 300 es
precision highp float;
in vec4 vColor;
in vec3 vMul;
in vec3 vAdd;
in float vFog;
in float vHue;
in vec2 vUv;
in float vMode;
uniform vec3 uFogColor;
uniform sampler2D uTex;
out vec4 oColor;
vec3 hue(float h) {
    return clamp(abs(fract(h + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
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
    if (mode == 2) base.rgb *= mix(vec3(1.0), hue(fract(vHue)), 0.9);
    if (mode == 5) base *= texture(uTex, vUv);
    oColor = vec4(mix(base.rgb * vMul + vAdd, uFogColor, vFog), base.a);
}
