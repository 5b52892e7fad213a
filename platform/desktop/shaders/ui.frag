#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec3 vShape;  // kind, half width, half height
in vec3 vEdge;   // radius, softness, radial fill
uniform sampler2D uTex;
out vec4 oColor;
void main() {
    int kind = int(vShape.x + 0.5);
    vec2 half_ = vShape.yz;
    vec2 p = vLocal * half_;
    vec4 c = vColor;
    float soft = max(vEdge.y, 0.75);
    if (kind == 0) {
        c *= texture(uTex, vUv);
    } else if (kind == 1) {
        float r = min(vEdge.x, min(half_.x, half_.y));
        vec2 q = abs(p) - half_ + r;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        c.a *= clamp(0.5 - d / soft, 0.0, 1.0);
    } else {
        float m = min(half_.x, half_.y);
        float d = (length(vLocal) - 1.0) * m;
        c.a *= clamp(0.5 - d / soft, 0.0, 1.0);
    }
    if (vEdge.z < 0.9999) {
        // Clockwise from twelve o'clock; screen y points down.
        float a = atan(vLocal.x, -vLocal.y) / 6.2831853;
        if (a < 0.0) a += 1.0;
        if (a > vEdge.z) discard;
    }
    if (c.a <= 0.002) discard;
    oColor = c;
}
