#version 300 es
precision highp float;
in vec4 vPlain;
out vec4 oColor;
void main() { oColor = vPlain; }
