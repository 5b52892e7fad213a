/*
 * Collects UI quads as triangles on the CPU and sends them to GL in as few draw calls as their
 * order allows. Init builds the programs and vertex layout once; each pass then runs Begin, any
 * mix of SetClip and Add, and End. Add and SetClip call Flush before they change the texture,
 * texel reading, program or clip, so queued vertices share one GL state.
 */
#include "platform/gles/ui/UiBatch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "platform/gles/gl/ColorByte.h"
#include "platform/gles/gl/Mat4.h"
#include "platform/gles/shaders/ui.frag.h"
#include "platform/gles/shaders/ui.vert.h"

namespace platform {

// Init can return before creating these, which leaves the names at 0.
UiBatch::~UiBatch() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
}

bool UiBatch::Init() {
    for (int i = 0; i < kPrograms; ++i) {
        Program& p = programs_[i];
        // The loop index is both the SHAPE value and the slot that ProgramOf picks.
        const std::string frag =
            GlProgram::WithLines(shaders::kUiFrag, "#define SHAPE " + std::to_string(i) + "\n");
        if (!p.program.Build("ui", shaders::kUiVert, frag.c_str())) return false;
        p.proj = p.program.Uniform("uProj");
        p.texels = p.program.Uniform("uTexels");
        p.program.Use();
        // A sampler uniform stays with its program, so unit 0 is set once here and matches
        // GL_TEXTURE0 in Flush.
        glUniform1i(p.program.Uniform("uTex"), 0);
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei s = sizeof(Vertex);
    auto at = [](std::size_t off) { return reinterpret_cast<const void*>(off); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, s, at(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, s, at(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, at(offsetof(Vertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, s, at(offsetof(Vertex, lx)));
    glEnableVertexAttribArray(4);
    // One attribute reads kind, hw and hh together, so these must stay adjacent floats in Vertex;
    // the same holds for radius, softness and radial.
    glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, s, at(offsetof(Vertex, kind)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 3, GL_FLOAT, GL_FALSE, s, at(offsetof(Vertex, radius)));
    glBindVertexArray(0);
    return true;
}

void UiBatch::Begin(int width, int height, GLuint pictograms, RenderStats* stats) {
    width_ = width;
    height_ = height;
    pictograms_ = pictograms;
    texture_ = pictograms;
    texels_ = Texels::GreyAlpha;
    stats_ = stats;
    clipOn_ = false;
    vertices_.clear();
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that blending keeps an opaque target opaque: 0.5 over 1 gives
    // 0.5 + 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    bound_ = -1;  // the scene drew with programs of its own
    // Matches no program, so the first Add always sets one; its Flush returns on the empty queue
    // before -1 could be used as an index.
    program_ = -1;
    if (width == projWidth_ && height == projHeight_) return;
    // Uniforms stay with their program, so the projection is set again only for a new size.
    projWidth_ = width;
    projHeight_ = height;
    Mat4 proj = Mat4::Ortho(0, static_cast<float>(width), static_cast<float>(height), 0);
    for (const Program& p : programs_) {
        p.program.Use();
        glUniformMatrix4fv(p.proj, 1, GL_FALSE, proj.m);
    }
    // The loop above left the last program in use.
    bound_ = kPrograms - 1;
}

// A pie cut outranks the kind: an ellipse with radial 0.5 gets program 3, a whole one program 2.
int UiBatch::ProgramOf(const Quad& q) {
    return q.radial < 0.9999f ? kPrograms - 1 : static_cast<int>(q.kind);
}

void UiBatch::Use(int program) {
    if (program == bound_) return;
    programs_[program].program.Use();
    bound_ = program;
}

void UiBatch::SetClip(const engine::Rect* clip) {
    bool on = clip != nullptr;
    if (on == clipOn_ && (!on || (clip->x == clip_.x && clip->y == clip_.y &&
                                  clip->width == clip_.width && clip->height == clip_.height)))
        return;
    // Queued quads belong to the old clip, so they are drawn before the scissor changes.
    Flush();
    clipOn_ = on;
    if (on) {
        clip_ = *clip;
        // Rounds outwards so partly covered pixels stay: x 10.4 and width 5.2 give columns 10 to
        // 16.
        int x0 = static_cast<int>(std::floor(clip->x)), y0 = static_cast<int>(std::floor(clip->y));
        int x1 = static_cast<int>(std::ceil(clip->x + clip->width)),
            y1 = static_cast<int>(std::ceil(clip->y + clip->height));
        glEnable(GL_SCISSOR_TEST);
        // GL counts scissor rows from the bottom.
        glScissor(x0, height_ - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void UiBatch::Add(const Quad& q) {
    // Invisible quads leave before they can split a batch. UiRenderer::DrawUnder relies on this
    // when it sets alpha to 0 for no shadow.
    if (q.rect.width <= 0 || q.rect.height <= 0 || q.color.a <= 0.002f) return;
    float fx0 = std::clamp(q.fillX0, 0.0f, 1.0f), fx1 = std::clamp(q.fillX1, 0.0f, 1.0f);
    float fy0 = std::clamp(q.fillY0, 0.0f, 1.0f), fy1 = std::clamp(q.fillY1, 0.0f, 1.0f);
    if (fx1 <= fx0 || fy1 <= fy0 || q.radial <= 0) return;
    GLuint tex = q.texture ? q.texture : pictograms_;
    const int program = ProgramOf(q);
    if (tex != texture_ || q.texels != texels_ || program != program_) {
        Flush();
        texture_ = tex;
        texels_ = q.texels;
        program_ = program;
    }
    float hw = q.rect.width * 0.5f, hh = q.rect.height * 0.5f;
    std::uint8_t r = ColorByte(q.color.r), g = ColorByte(q.color.g), b = ColorByte(q.color.b),
                 a = ColorByte(q.color.a);
    // Position, texture and local coordinates share the same fractions, so a fill cuts the quad
    // without squeezing it. With x 100, width 200 and fillX1 0.25, the right edge is at 150 and lx
    // is -0.5.
    auto corner = [&](float fx, float fy) {
        return Vertex{q.rect.x + q.rect.width * fx,
                      q.rect.y + q.rect.height * fy,
                      q.u0 + (q.u1 - q.u0) * fx,
                      q.v0 + (q.v1 - q.v0) * fy,
                      r,
                      g,
                      b,
                      a,
                      fx * 2 - 1,
                      fy * 2 - 1,
                      static_cast<float>(q.kind),
                      hw,
                      hh,
                      q.radius,
                      q.softness,
                      std::min(q.radial, 1.0f)};
    };
    Vertex v0 = corner(fx0, fy0), v1 = corner(fx1, fy0), v2 = corner(fx1, fy1),
           v3 = corner(fx0, fy1);
    vertices_.insert(vertices_.end(), {v0, v1, v2, v0, v2, v3});
}

// UiRenderer also calls this before the text atlas grows or is wiped, while queued coordinates
// still match its contents.
void UiBatch::Flush() {
    if (vertices_.empty()) return;
    Use(program_);
    Program& p = programs_[program_];
    // Each program remembers its own setting across frames; a location of -1 means it has no such
    // uniform.
    if (p.texels >= 0 && p.texelsSet != static_cast<int>(texels_)) {
        glUniform2f(p.texels, texels_ == Texels::GreyAlpha ? 1.0f : 0.0f,
                    texels_ == Texels::Alpha ? 1.0f : 0.0f);
        p.texelsSet = static_cast<int>(texels_);
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    if (stats_) {
        ++stats_->drawCalls;
        stats_->triangles += static_cast<int>(vertices_.size() / 3);
    }
    vertices_.clear();
}

void UiBatch::End() {
    Flush();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace platform
