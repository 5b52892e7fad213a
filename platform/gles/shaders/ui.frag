#version 300 es
// Built once per SHAPE (0 picture, 1 rounded rect, 2 ellipse, 3 any of them cut to a pie): a
// software rasteriser runs every branch of a shader for every pixel, so each kind of quad gets
// a program with only its own steps.
#ifndef SHAPE
#define SHAPE 3
#endif
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec3 vShape;  // kind, half width, half height
in vec3 vEdge;   // radius, softness, radial fill
uniform sampler2D uTex;
// (1, 0) while uTex is the pictograms' atlas, which keeps grey in its first channel and alpha in
// its second; (0, 1) while it is the text's, which keeps alpha alone; (0, 0) for a picture.
uniform vec2 uTexels;
out vec4 oColor;

vec4 Picture(vec4 c) {
    vec4 t = texture(uTex, vUv);
    t = mix(t, t.rrrg, uTexels.x);
    return c * mix(t, vec4(1.0, 1.0, 1.0, t.r), uTexels.y);
}

vec4 RoundedRect(vec4 c) {
    vec2 half_ = vShape.yz;
    vec2 p = vLocal * half_;
    float soft = max(vEdge.y, 0.75);
    float r = min(vEdge.x, min(half_.x, half_.y));
    vec2 q = abs(p) - half_ + r;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    c.a *= clamp(0.5 - d / soft, 0.0, 1.0);
    return c;
}

vec4 Ellipse(vec4 c) {
    float soft = max(vEdge.y, 0.75);
    float m = min(vShape.y, vShape.z);
    float d = (length(vLocal) - 1.0) * m;
    c.a *= clamp(0.5 - d / soft, 0.0, 1.0);
    return c;
}

void main() {
    vec4 c = vColor;
#if SHAPE == 0
    c = Picture(c);
#elif SHAPE == 1
    c = RoundedRect(c);
#elif SHAPE == 2
    c = Ellipse(c);
#else
    int kind = int(vShape.x + 0.5);
    if (kind == 0) {
        c = Picture(c);
    } else if (kind == 1) {
        c = RoundedRect(c);
    } else {
        c = Ellipse(c);
    }
    // Clockwise from twelve o'clock; screen y points down.
    float a = atan(vLocal.x, -vLocal.y) / 6.2831853;
    if (a < 0.0) a += 1.0;
    if (a > vEdge.z) discard;
#endif
    if (c.a <= 0.002) discard;
    oColor = c;
}
