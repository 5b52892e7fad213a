#pragma once
#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "platform/gles/gl/GlProgram.h"
#include "platform/gles/gl/RenderStats.h"

namespace platform {

// Screen-space quads for the UI, queued in draw order and drawn in one call per run of equal
// texture, clip rect and program. Plain shapes are signed-distance shapes evaluated per pixel, so
// corners stay round and smooth at any size. Each kind of quad has a program of its own, and a
// pie cut another, so a pixel pays only for the steps of its own kind.
class UiBatch {
  public:
    enum class Kind { Textured = 0, RoundedRect = 1, Ellipse = 2 };
    // How a texture's texels read: a picture's own colours, or one of the UI atlases (grey and
    // alpha for pictograms, alpha alone for text).
    enum class Texels { Picture, GreyAlpha, Alpha };

    struct Quad {
        engine::Rect rect;  // pixels, top-left origin
        engine::Color color;
        Kind kind = Kind::RoundedRect;
        float radius = 0;    // corner radius in pixels
        float softness = 1;  // edge blur in pixels (shadows use more)
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        GLuint texture = 0;                 // 0: the pictograms' atlas
        Texels texels = Texels::GreyAlpha;  // of the texture
        // Fills: the visible part of the quad, as fractions of the rect.
        float fillX0 = 0, fillY0 = 0, fillX1 = 1, fillY1 = 1;
        float radial = 1;  // fraction shown clockwise from the top (1: all)
    };

    bool Init();
    void Begin(int width, int height, GLuint pictograms, RenderStats* stats);
    // Clip in pixels; an empty optional means the whole screen.
    void SetClip(const engine::Rect* clip);
    void Add(const Quad& q);
    void Flush();
    void End();

    ~UiBatch();

  private:
    struct Vertex {
        float x, y, u, v;
        std::uint8_t r, g, b, a;
        float lx, ly;        // -1..1 across the full rect
        float kind, hw, hh;  // shape and half size in pixels
        float radius, softness, radial;
    };
    // Pictures, rounded rects, ellipses, then any of them cut to a pie.
    static constexpr int kPrograms = 3 + 1;
    static int ProgramOf(const Quad& q);
    void Use(int program);

    struct Program {
        GlProgram program;
        GLint proj = -1;
        GLint texels = -1;
        int texelsSet = -1;  // the Texels it is set for, -1 before the first
    };
    Program programs_[kPrograms];
    int program_ = -1;                      // of the queued quads
    int bound_ = -1;                        // in GL
    int projWidth_ = -1, projHeight_ = -1;  // the size the projections were set for
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<Vertex> vertices_;
    GLuint pictograms_ = 0, texture_ = 0;
    Texels texels_ = Texels::GreyAlpha;  // of the queued quads' texture
    bool clipOn_ = false;
    engine::Rect clip_;
    int width_ = 0, height_ = 0;
    RenderStats* stats_ = nullptr;
};

}  // namespace platform
