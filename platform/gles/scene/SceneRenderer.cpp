/*
 * Draws the engine's 3D scene with two programs, a cheaper one for plain lit or unlit surfaces and
 * a full one for everything else. Render clears, sets the camera and light uniforms, lets Collect
 * gather visible draws, then runs the untextured solid pass, the textured solid pass and the
 * blended pass. Geometry reaches GL either as a CPU-transformed stream (AppendMesh, DrawStream) or
 * as instances of a cached mesh (DrawInstanced). The passes share draws_, the scratch vectors,
 * now_ and the camera fields, so their order matters. Init must succeed before anything is drawn;
 * WarmUp exercises the same paths with a tiny triangle.
 */
#include "platform/gles/scene/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticlePuff.h"
#include "engine/TrailRenderer.h"
#include "platform/gles/gl/ColorByte.h"
#include "platform/gles/scene/PuffEmitter.h"
#include "platform/gles/shaders/scene.frag.h"
#include "platform/gles/shaders/scene.vert.h"
#include "platform/gles/shaders/scenePlain.frag.h"

namespace platform {

using engine::Color;
using engine::Quat;
using engine::Vec3;

namespace {

// Gribb-Hartmann planes of a clip matrix, normalised, pointing inwards.
void FrustumPlanes(const Mat4& m, float planes[6][4]) {
    // Planes come in pairs per row of the matrix: i = 2 gives row 3 plus row 1, the bottom plane,
    // and i = 3 gives row 3 minus row 1, the top.
    for (int i = 0; i < 6; ++i) {
        int row = i / 2;
        float sign = (i % 2 == 0) ? 1.0f : -1.0f;
        float len = 0;
        for (int c = 0; c < 4; ++c) {
            planes[i][c] = m.at(3, c) + sign * m.at(row, c);
            // The length covers the normal's three components and leaves out the offset, so after
            // the division a plane equation yields a distance in world units.
            if (c < 3) len += planes[i][c] * planes[i][c];
        }
        len = std::sqrt(std::max(len, 1e-12f));
        for (int c = 0; c < 4; ++c) planes[i][c] /= len;
    }
}

// A box given by its centre and its three half axes in world space; a flat ring well below the
// screen is culled even though a sphere round it would still reach into view.
bool BoxVisible(const float planes[6][4], Vec3 c, const Vec3 (&axes)[3]) {
    // The reach is the box's half extent along the plane's normal. With normal (1,0,0), offset 5
    // and reach 1, a centre at x = -6.5 gives -1.5 and is culled, while x = -5.5 gives -0.5 and is
    // kept. A box that straddles several planes near a corner may be kept although it is out of
    // view, which costs a draw but loses nothing.
    for (int i = 0; i < 6; ++i) {
        const Vec3 n{planes[i][0], planes[i][1], planes[i][2]};
        const float reach = std::abs(engine::Dot(n, axes[0])) + std::abs(engine::Dot(n, axes[1])) +
                            std::abs(engine::Dot(n, axes[2]));
        if (engine::Dot(n, c) + planes[i][3] < -reach) return false;
    }
    return true;
}

// One colour per corner, finished in the vertex stage.
bool IsPlain(SurfaceMode m) { return m == SurfaceMode::Lit || m == SurfaceMode::Unlit; }

// The texture matters for the default case alone; unlit and rainbow materials keep their mode with
// or without one.
SurfaceMode ModeOf(const engine::Material& m, bool textured) {
    switch (m.shading) {
        case engine::Shading::Unlit:
            return SurfaceMode::Unlit;
        case engine::Shading::Rainbow:
            return SurfaceMode::Rainbow;
        default:
            return textured ? SurfaceMode::LitTextured : SurfaceMode::Lit;
    }
}

// The pipeline state a warm-up draw runs under: the see-through pass's or the solid world's.
void SetWarmUpDrawState(bool seeThrough) {
    // These settings repeat those of Render and DrawSeeThrough, so that warm-up draws run under
    // the state of the real passes; a change there belongs here too.
    if (seeThrough) {
        // What is seen through: blended, both faces, no depth written.
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        // The solid world.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

}  // namespace

SceneRenderer::~SceneRenderer() {
    // The names stay zero when Init was not run or failed to build a program, hence the checks.
    if (streamVao_) glDeleteVertexArrays(1, &streamVao_);
    if (streamVbo_) glDeleteBuffers(1, &streamVbo_);
    if (streamIbo_) glDeleteBuffers(1, &streamIbo_);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
}

bool SceneRenderer::Init(PictureTextures* textures) {
    // The pointer is borrowed: the texture cache has to outlive this renderer's last draw.
    textures_ = textures;
    // A failed build returns before any buffer exists; Render and WarmUp test both programs again
    // before they draw.
    if (!full_.program.Build("scene", shaders::kSceneVert, shaders::kSceneFrag) ||
        !plain_.program.Build("scene-plain", shaders::kSceneVert, shaders::kScenePlainFrag))
        return false;
    // Locations are looked up per program, since the same uniform name can have a different
    // location in each.
    for (Program* p : {&full_, &plain_}) {
        const GlProgram& g = p->program;
        p->viewProj = g.Uniform("uViewProj");
        p->camPos = g.Uniform("uCamPos");
        p->time = g.Uniform("uTime");
        p->lightDir = g.Uniform("uLightDir");
        p->sky = g.Uniform("uSky");
        p->ground = g.Uniform("uGround");
        p->sun = g.Uniform("uSun");
        p->fogColor = g.Uniform("uFogColor");
        p->fog = g.Uniform("uFog");
        p->tex = g.Uniform("uTex");
    }

    glGenVertexArrays(1, &streamVao_);
    glGenBuffers(1, &streamVbo_);
    glGenBuffers(1, &streamIbo_);
    glGenBuffers(1, &instanceVbo_);
    // The VAO must be bound first: it records the index buffer binding and the attribute layout
    // below. DrawStream depends on that when it uploads indices without binding the index buffer
    // itself.
    glBindVertexArray(streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
    const GLsizei stride = sizeof(SceneVertex);
    // Locations 0 to 4 are read per vertex here. Locations 5 to 9, the per-instance ones, stay
    // disabled in this VAO and take the constants from SetStreamDefaults.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(SceneVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(SceneVertex, nx)));
    // Colour bytes are normalised, so 255 reaches the shader as 1.0.
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(SceneVertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(SceneVertex, u)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(SceneVertex, mode)));
    glBindVertexArray(0);
    return true;
}

// Maps the time since a jump to a scale. At age zero y is 0.7 and x and z about 1.195; at two
// thirds y is 1.1 and x and z about 0.953. Outside the time window the result is exactly one on
// each axis, which AppendMesh compares against to skip the work.
Vec3 SceneRenderer::SquashScale(double age) {
    if (age < 0 || age >= kSquashSeconds) return {1, 1, 1};
    float t = static_cast<float>(age / kSquashSeconds);
    // Squashed at the bounce, through one at a third, stretched at two thirds, settling at one.
    float y = 1.0f - 0.3f * (1.0f - t) * std::cos(1.5f * engine::kPi * t);
    float xz = 1.0f / std::sqrt(y);  // keeps the volume
    return {xz, y, xz};
}

// Rebuilds draws_ and seeThrough_ for this frame. The draws hold raw pointers to cache entries and
// renderers, so they are good for the current frame and must not be used after the next
// meshes_.Collect.
void SceneRenderer::Collect(engine::Engine& engine, Vec3 camPos, const float planes[6][4]) {
    draws_.clear();
    seeThrough_.clear();
    for (const auto& obj : engine.objects()) {
        if (!obj->activeInHierarchy() || obj->destroyPending()) continue;
        for (const auto& comp : obj->components()) {
            engine::Component* c = comp.get();
            if (!c->enabled() || c->destroyed()) continue;
            if (auto* mr = dynamic_cast<engine::MeshRenderer*>(c)) {
                MeshCache::Entry* entry = meshes_.Get(mr->mesh);
                if (!entry) continue;
                const engine::Transform& t = obj->transform();
                Vec3 pos = t.position();
                Quat rot = t.rotation();
                Vec3 scale = t.lossyScale();
                const float room = mr->skinned ? 1.3f : 1.0f;  // for the stretch
                const Vec3 half = engine::Scale(entry->halfSize, scale) * room;
                // The scaled half extents are turned into world space; a negative scale does no
                // harm, as BoxVisible takes absolute values.
                const Vec3 axes[3] = {rot * Vec3{half.x, 0, 0}, rot * Vec3{0, half.y, 0},
                                      rot * Vec3{0, 0, half.z}};
                // The box centre is relative to the mesh's origin, so it is scaled and rotated
                // before the object's position is added.
                Vec3 centre = pos + rot * engine::Scale(entry->centre, scale);
                // Culling comes before the materials are looked at, so a picture used by hidden
                // objects alone is not uploaded and its texture can age out.
                if (!BoxVisible(planes, centre, axes)) continue;
                // Straight-line distance to the box centre, used for both the near-to-far and the
                // far-to-near sorting.
                float depth = engine::Length(centre - camPos);
                static const engine::Material kDefault{
                    "default", Color{0.8f, 0.8f, 0.8f, 1}, engine::Shading::Lit, {}};
                int subs = static_cast<int>(mr->mesh->submeshes.size());
                // Submesh i uses slot i; submeshes without a slot are not drawn.
                int drawn = mr->materials.empty()
                                ? subs
                                : std::min<int>(subs, static_cast<int>(mr->materials.size()));
                for (int i = 0; i < drawn; ++i) {
                    const engine::Material* m =
                        mr->materials.empty() ? &kDefault
                                              : mr->materials[static_cast<std::size_t>(i)].get();
                    if (!m) m = &kDefault;
                    if (m->color.a <= 0.003f) continue;
                    // A missing or malformed picture gives 0, and ModeOf then treats a lit
                    // material as untextured.
                    GLuint tex = m->texture ? textures_->Get(m->texture) : 0;
                    Draw d{mr,  entry, i,   m->color, ModeOf(*m, tex != 0),
                           tex, pos,   rot, scale,    depth};
                    draws_.push_back(d);
                    // The threshold has to match the one in Render, which skips draws below it: if
                    // the two differed, a mesh could be drawn in both passes or in none. The item
                    // keeps an index instead of a pointer because draws_ may reallocate as it
                    // grows.
                    if (m->color.a < 0.999f)
                        seeThrough_.push_back({ItemKind::Mesh, mr, draws_.size() - 1, depth});
                }
            } else if (auto* tr = dynamic_cast<engine::TrailRenderer*>(c)) {
                // Trails are recorded without a visibility test, so their path goes on while the
                // object is off screen.
                trails_.Record(*tr, now_);
                seeThrough_.push_back(
                    {ItemKind::Trail, tr, 0, engine::Length(obj->transform().position() - camPos)});
            } else if (auto* pf = dynamic_cast<engine::ParticlePuff*>(c)) {
                if (!PuffEmitter::Alive(*pf, now_)) continue;
                seeThrough_.push_back(
                    {ItemKind::Puff, pf, 0, engine::Length(obj->transform().position() - camPos)});
            }
        }
    }
    // Comes after the loop, once each active trail has been recorded.
    trails_.EndFrame();
}

// Writes one submesh into a stream with world-space positions and normals, so draws with different
// transforms can share a single GL call. With an index list, shared corners are written once;
// without one, each index yields its own vertex.
void SceneRenderer::AppendMesh(const Draw& d, std::vector<SceneVertex>& out,
                               std::vector<std::uint32_t>* indices) {
    const engine::Mesh& mesh = *d.renderer->mesh;
    const auto& idx = mesh.submeshes[static_cast<std::size_t>(d.submesh)];
    const MeshCache::Entry& e = *d.entry;
    Vec3 scale = d.scale;
    // A bouncing character squashes about its animator's pivot, so all its parts move as one.
    bool squash = false;
    Vec3 pivot, squashScale{1, 1, 1};
    Quat pivotRot;
    if (d.renderer->skinned) {
        if (auto* anim = d.renderer->gameObject()->GetComponentInParent<engine::Animator>()) {
            const std::string& trigger = anim->lastTrigger();
            if (trigger == "Jump") {
                double age = now_ - anim->lastTriggerTime();
                squashScale = SquashScale(age);
                // False once the jump animation is over, so a part at rest skips the pivot
                // transform for each corner.
                squash = !(squashScale == Vec3{1, 1, 1});
                pivot = anim->transform()->position();
                pivotRot = anim->transform()->rotation();
            }
        }
    }
    Quat pivotInv = pivotRot.Inverse();
    // Normals take the inverse scale to stay perpendicular under uneven scaling: with scale
    // (2,1,1) a normal's x is halved. The floor avoids a division by zero for flattened objects,
    // and the result is not brought back to unit length here.
    Vec3 invScale{1.0f / std::max(std::abs(scale.x), 1e-5f),
                  1.0f / std::max(std::abs(scale.y), 1e-5f),
                  1.0f / std::max(std::abs(scale.z), 1e-5f)};
    // Needs no floor: SquashScale keeps y at 0.7 or more, and x and z above 0.9.
    Vec3 invSquash{1.0f / squashScale.x, 1.0f / squashScale.y, 1.0f / squashScale.z};
    const Color& c = d.color;
    std::uint8_t r = ColorByte(c.r), g = ColorByte(c.g), b = ColorByte(c.b), a = ColorByte(c.a);
    float mode = static_cast<float>(d.mode);
    bool textured = d.mode == SurfaceMode::LitTextured;
    // Rounds down to full triangles: 7 indices give 6.
    std::size_t whole = idx.size() / 3 * 3;
    auto corner = [&](std::uint32_t i) {
        Vec3 p = d.pos + d.rot * engine::Scale(mesh.positions[i], scale);
        Vec3 n = d.rot * engine::Scale(e.normals[i], invScale);
        if (squash) {
            // Moves the point into the pivot's frame, scales it there and moves it back, so the
            // squash follows the character's own axes even when it is tilted.
            p = pivot + pivotRot * engine::Scale(pivotInv * (p - pivot), squashScale);
            n = pivotRot * engine::Scale(pivotInv * n, invSquash);
        }
        float u = textured ? e.uv[i * 2] : 0, v = textured ? e.uv[i * 2 + 1] : 0;
        out.push_back({p.x, p.y, p.z, n.x, n.y, n.z, r, g, b, a, u, v, mode});
    };
    // The blended pass uses this form, because trails and puffs append loose triangles to the same
    // stream.
    if (!indices) {
        out.reserve(out.size() + whole);
        for (std::size_t k = 0; k < whole; ++k) corner(idx[k]);
        return;
    }
    // Each corner once, however many triangles share it: the vertex stage runs per corner.
    remap_.assign(mesh.positions.size(), kUnmapped);
    indices->reserve(indices->size() + whole);
    for (std::size_t k = 0; k < whole; ++k) {
        std::uint32_t i = idx[k];
        if (remap_[i] == kUnmapped) {
            // Taken before corner() appends, so it is the new vertex's own position. Being
            // relative to the whole stream, it lets several meshes follow one another: a quad with
            // indices 0,1,2,0,2,3 added after 10 vertices writes 4 more and the indices
            // 10,11,12,10,12,13.
            remap_[i] = static_cast<std::uint32_t>(out.size());
            corner(i);
        }
        indices->push_back(remap_[i]);
    }
}

// Skips a bind when the program is already current. Code that binds a program directly must set
// using_ to null afterwards, or a later call would wrongly skip the bind.
void SceneRenderer::Use(const Program& p) {
    if (using_ == &p) return;
    p.program.Use();
    using_ = &p;
}

// Feeds the instance attributes an identity: no offset, no rotation, unit scale, white and mode 0.
// Constant attribute values belong to the context and not to a VAO, so DrawStream sets them before
// each draw.
void SceneRenderer::SetStreamDefaults() {
    glVertexAttrib3f(5, 0, 0, 0);
    glVertexAttrib4f(6, 0, 0, 0, 1);
    glVertexAttrib3f(7, 1, 1, 1);
    glVertexAttrib4f(8, 1, 1, 1, 1);
    glVertexAttrib1f(9, 0);
}

// The counterpart for mesh VAOs, whose buffers supply position, normal and the instance data but
// no vertex colour, texture coordinates or mode.
void SceneRenderer::SetInstanceDefaults() {
    glVertexAttrib4f(2, 1, 1, 1, 1);
    glVertexAttrib2f(3, 0, 0);
    glVertexAttrib1f(4, 0);
}

// Uploads and draws one stream with whatever program is current, so Use has to come first. Empty
// input returns early, which lets callers pass a stream without checking it.
void SceneRenderer::DrawStream(const std::vector<SceneVertex>& v, GLuint texture,
                               RenderStats& stats, const std::vector<std::uint32_t>* indices) {
    if (v.empty() || (indices && indices->empty())) return;
    glBindVertexArray(streamVao_);
    SetStreamDefaults();
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    // Giving the buffer new storage at each draw lets the driver keep the old data for draws still
    // in progress instead of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(SceneVertex)), v.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    // White stands in for a missing texture, so the sampler has a complete texture to read and a
    // multiplied colour stays as it is.
    glBindTexture(GL_TEXTURE_2D, texture ? texture : textures_->White());
    if (indices) {
        // The stream's VAO holds the index buffer.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices->size() * sizeof(std::uint32_t)),
                     indices->data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices->size()), GL_UNSIGNED_INT,
                       nullptr);
    } else {
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
    }
    ++stats.drawCalls;
    stats.triangles += static_cast<int>((indices ? indices->size() : v.size()) / 3);
}

// Draws one submesh once per instance. EnsureGpu must have run on the entry, since its VAO and
// index ranges are used directly; a submesh index beyond the uploaded ranges draws nothing.
void SceneRenderer::DrawInstanced(MeshCache::Entry& e, int submesh,
                                  const std::vector<Instance>& inst, RenderStats& stats) {
    auto sub = static_cast<std::size_t>(submesh);
    if (inst.empty() || sub >= e.submeshCount.size() || e.submeshCount[sub] == 0) return;
    glBindVertexArray(e.vao);
    SetInstanceDefaults();
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(inst.size() * sizeof(Instance)),
                 inst.data(), GL_STREAM_DRAW);
    const GLsizei stride = sizeof(Instance);
    // A divisor of 1 advances the attribute once per instance instead of once per vertex. The
    // pointers refer to instanceVbo_, which therefore has to be the bound array buffer.
    auto attrib = [&](GLuint loc, GLint n, GLenum type, GLboolean norm, std::size_t off) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, type, norm, stride, reinterpret_cast<const void*>(off));
        glVertexAttribDivisor(loc, 1);
    };
    attrib(5, 3, GL_FLOAT, GL_FALSE, offsetof(Instance, pos));
    attrib(6, 4, GL_FLOAT, GL_FALSE, offsetof(Instance, rot));
    attrib(7, 3, GL_FLOAT, GL_FALSE, offsetof(Instance, scale));
    attrib(8, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Instance, color));
    attrib(9, 1, GL_FLOAT, GL_FALSE, offsetof(Instance, mode));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures_->White());
    // The offset is in bytes: a submesh starting at index 36 begins at byte 144.
    glDrawElementsInstanced(
        GL_TRIANGLES, static_cast<GLsizei>(e.submeshCount[sub]), GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(e.submeshOffset[sub] * sizeof(std::uint32_t)),
        static_cast<GLsizei>(inst.size()));
    ++stats.drawCalls;
    ++stats.instancedGroups;
    stats.triangles += static_cast<int>(e.submeshCount[sub] / 3 * inst.size());
}

// Draws one frame and leaves the colour and depth results in the currently bound framebuffer.
void SceneRenderer::Render(engine::Engine& engine, int width, int height, RenderStats& stats) {
    // Set first, as trails, puffs, squashing and the time uniform all read this one value within
    // the frame.
    now_ = engine.time();
    // Has to precede Collect below: it may erase entries, and the draws gathered there point
    // straight at them.
    meshes_.Collect();
    engine::Camera* cam = engine::Camera::main();
    Color bg = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
    glViewport(0, 0, width, height);
    // The scissor test and the depth mask also limit glClear, so both are reset before it.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Placed after the clear, so a frame without a camera still shows plain black; the size test
    // also guards the aspect ratio's division.
    if (!cam || !full_.program.valid() || !plain_.program.valid() || width <= 0 || height <= 0)
        return;
    // A software rasteriser works on what has been flushed on threads of its own: it clears the
    // frame while this thread collects the draws, and fills the solid world while the UI is laid
    // out. (A GPU takes the flushes as hints.)
    glFlush();

    float planes[6][4];
    // SetFrameUniforms also fills camPos_, which Collect needs for its depths, so this call cannot
    // move below it.
    FrustumPlanes(
        SetFrameUniforms(*cam, bg, static_cast<float>(width) / static_cast<float>(height)), planes);
    Collect(engine, camPos_, planes);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Solid meshes show their outside only (clockwise faces are the front, as the mesh builder
    // makes them): a camera inside the pole sees the scene around it.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    std::vector<std::size_t> opaque;
    std::vector<std::size_t> textured;
    for (std::size_t i = 0; i < draws_.size(); ++i) {
        const Draw& d = draws_[i];
        // Blended meshes are already listed in seeThrough_ and wait for the last pass.
        if (d.color.a < 0.999f) continue;
        (d.texture ? textured : opaque).push_back(i);
    }
    stats.renderers += static_cast<int>(draws_.size());
    // Both solid passes write depth before anything is blended, so see-through surfaces are hidden
    // by what stands in front of them.
    DrawOpaque(opaque, stats);
    glFlush();
    DrawTextured(textured, stats);
    DrawSeeThrough(stats);
    glBindVertexArray(0);
}

// Issues one tiny draw per step, for steps 0 to 7, so the caller can spread the work over several
// frames. It returns false for a step out of range, for invalid programs and for an empty
// viewport.
bool SceneRenderer::WarmUp(int step, int width, int height, RenderStats& stats) {
    constexpr int kSteps = 8;
    if (step < 0 || step >= kSteps || !full_.program.valid() || !plain_.program.valid() ||
        width <= 0 || height <= 0)
        return false;
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    // A speck in the middle of the screen, whatever the frame's camera: clip space as it is.
    const Mat4 identity;
    for (Program* p : {&full_, &plain_}) {
        // This overwrites the camera matrix in both programs; SetFrameUniforms puts it back in the
        // next Render that draws.
        p->program.Use();
        glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, identity.m);
        glUniform1i(p->tex, 0);
    }
    using_ = nullptr;
    // Clip space is 2 units wide, so this is two pixels along the longer side: for 1000 pixels it
    // is 0.004, with one pixel being 0.002.
    const float d = 4.0f / static_cast<float>(std::max(width, height));
    std::vector<SceneVertex> speck(3);
    // The corners run clockwise (origin, up, right), which is the front face; the other order
    // would be culled in the solid steps.
    speck[0] = {0, 0, 0.5f, 0, 0, -1, 255, 255, 255, 255, 0, 0, 0};
    speck[1] = {0, d, 0.5f, 0, 0, -1, 255, 255, 255, 255, 0, 1, 0};
    speck[2] = {d, 0, 0.5f, 0, 0, -1, 255, 255, 255, 255, 1, 0, 0};
    const std::vector<std::uint32_t> indices{0, 1, 2};
    // The static pointer keeps the mesh alive, so its cache entry cannot expire between steps; if
    // it ages out, Get builds it again.
    static const engine::MeshPtr mesh = [] {
        auto m = std::make_shared<engine::Mesh>();
        m->name = "warm-up speck";
        m->positions = {{0, 0, 0.5f}, {0, 0.01f, 0.5f}, {0.01f, 0, 0.5f}};
        m->submeshes = {{0, 1, 2}};
        return engine::MeshPtr(m);
    }();
    auto instanced = [&](const Program& p) {
        MeshCache::Entry* entry = meshes_.Get(mesh);
        if (!entry || !meshes_.EnsureGpu(*entry, *mesh)) return;
        Use(p);
        instances_.assign(1, Instance{{0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}, {255, 255, 255, 255}, 0});
        DrawInstanced(*entry, 0, instances_, stats);
    };
    auto streamed = [&](const Program& p, GLuint texture, bool indexed) {
        Use(p);
        DrawStream(speck, texture, stats, indexed ? &indices : nullptr);
    };
    // Steps 0 to 4 cover the indexed and instanced draws of the solid passes, steps 5 to 7 the
    // unindexed draws of the blended pass.
    const bool seeThrough = step >= 5;
    SetWarmUpDrawState(seeThrough);
    switch (step) {
        case 0:
            streamed(plain_, 0, true);
            break;
        case 1:
            instanced(plain_);
            break;
        case 2:
            streamed(full_, 0, true);
            break;
        case 3:
            instanced(full_);
            break;
        case 4:
            streamed(full_, textures_->White(), true);
            break;
        case 5:
            streamed(plain_, 0, false);
            break;
        case 6:
            streamed(full_, 0, false);
            break;
        default:
            streamed(full_, textures_->White(), false);
            break;
    }
    // Undoes the see-through state, so later code finds depth writes on and blending off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    using_ = nullptr;
    return true;
}

// Stores the camera's position and its right and up axes for the later passes, uploads the
// per-frame uniforms and returns the view-projection matrix for culling.
Mat4 SceneRenderer::SetFrameUniforms(const engine::Camera& cam, Color bg, float aspect) {
    camPos_ = cam.transform()->position();
    Quat camRot = cam.transform()->rotation();
    camRight_ = camRot * Vec3{1, 0, 0};
    camUp_ = camRot * Vec3{0, 1, 0};
    // Keeps the projection valid: near and far both at 0 become 0.01 and 0.11.
    float nearClip = std::max(cam.nearClip, 0.01f);
    float farClip = std::max(cam.farClip, nearClip + 0.1f);
    Mat4 viewProj =
        Mat4::Perspective(cam.fieldOfView, aspect, nearClip, farClip) * Mat4::View(camPos_, camRot);

    // The sun sits behind the camera's left shoulder, so faces turned to the player are lit.
    Vec3 light = engine::Normalize(camRot * Vec3{-0.45f, 0.75f, -0.5f} + Vec3{0, 0.4f, 0});
    // Sky and ground light are tinted with the background, by 35 and 40 percent, so the objects
    // pick up the scene's colour.
    Color sky = Color::Lerp(Color{1, 1, 1, 1}, bg, 0.35f);
    Color ground = Color::Lerp(Color{0.55f, 0.5f, 0.5f, 1}, bg, 0.4f);
    for (Program* p : {&full_, &plain_}) {
        // Uniform values belong to a program, so both get the full set even if a frame ends up
        // using one.
        p->program.Use();
        glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, viewProj.m);
        glUniform3f(p->camPos, camPos_.x, camPos_.y, camPos_.z);
        glUniform1f(p->time, static_cast<float>(now_));
        glUniform3f(p->lightDir, light.x, light.y, light.z);
        glUniform3f(p->sky, sky.r * 0.58f, sky.g * 0.58f, sky.b * 0.58f);
        glUniform3f(p->ground, ground.r * 0.42f, ground.g * 0.42f, ground.b * 0.42f);
        glUniform3f(p->sun, 0.52f, 0.5f, 0.47f);
        glUniform3f(p->fogColor, bg.r, bg.g, bg.b);
        // A far clip of 100 passes the pair 35 and 100.
        glUniform2f(p->fog, farClip * 0.35f, farClip);
        glUniform1i(p->tex, 0);
    }
    // The loop bound programs behind Use's back, so the next Use must bind again.
    using_ = nullptr;
    return viewProj;
}

// Splits the untextured solid draws between instancing and one shared stream. Skinned renderers go
// to the stream, because their squash is worked out in AppendMesh and an instance carries just
// position, rotation, scale, colour and mode.
void SceneRenderer::DrawOpaque(std::vector<std::size_t>& opaque, RenderStats& stats) {
    // Untextured draws grouped by (mesh, submesh); big groups go instanced, the rest (and the
    // skinned members of big groups) into one stream.
    std::sort(opaque.begin(), opaque.end(), [&](std::size_t a, std::size_t b) {
        const Draw &x = draws_[a], &y = draws_[b];
        // Comparing addresses gives no meaningful order, but it puts equal entries side by side,
        // which is all the grouping needs.
        if (x.entry != y.entry) return x.entry < y.entry;
        return x.submesh < y.submesh;
    });
    stream_.clear();
    struct Group {
        std::size_t begin, end;
    };
    std::vector<Group> instancedGroups;
    streamed_.clear();
    for (std::size_t g = 0; g < opaque.size();) {
        // The group is the range from g up to, but not including, h.
        std::size_t h = g;
        const Draw& first = draws_[opaque[g]];
        while (h < opaque.size() && draws_[opaque[h]].entry == first.entry &&
               draws_[opaque[h]].submesh == first.submesh)
            ++h;
        int plain = 0;
        // Skinned members do not count towards the threshold, as they would not be instanced
        // anyway.
        for (std::size_t k = g; k < h; ++k) plain += draws_[opaque[k]].renderer->skinned ? 0 : 1;
        if (plain >= kInstanceThreshold) {
            // The range refers to positions in opaque, so that vector must keep its order until
            // the instanced loop below is done.
            instancedGroups.push_back({g, h});
            for (std::size_t k = g; k < h; ++k)
                if (draws_[opaque[k]].renderer->skinned) streamed_.push_back(opaque[k]);
        } else {
            for (std::size_t k = g; k < h; ++k) streamed_.push_back(opaque[k]);
        }
        g = h;
    }
    // Near to far: a software rasteriser skips the shading of every pixel the depth test hides.
    std::sort(streamed_.begin(), streamed_.end(),
              [&](std::size_t a, std::size_t b) { return draws_[a].depth < draws_[b].depth; });
    // Two passes over the same list give at most two draws, one per program, each still ordered
    // near to far.
    for (bool plain : {true, false}) {
        stream_.clear();
        streamIndices_.clear();
        for (std::size_t i : streamed_)
            if (IsPlain(draws_[i].mode) == plain) AppendMesh(draws_[i], stream_, &streamIndices_);
        if (!stream_.empty()) Use(plain ? plain_ : full_);
        DrawStream(stream_, 0, stats, &streamIndices_);
    }

    for (const Group& grp : instancedGroups) {
        instances_.clear();
        MeshCache::Entry* e = draws_[opaque[grp.begin]].entry;
        auto mesh = e->mesh.lock();
        // The entry holds its mesh weakly, so it is locked for the upload; the group is skipped if
        // the mesh is gone.
        if (!mesh || !meshes_.EnsureGpu(*e, *mesh)) continue;
        bool allPlain = true;
        for (std::size_t k = grp.begin; k < grp.end; ++k) {
            const Draw& d = draws_[opaque[k]];
            if (d.renderer->skinned) continue;
            // Alpha is written as 255, since draws in this pass are at least 0.999 opaque.
            Instance in{{d.pos.x, d.pos.y, d.pos.z},
                        {d.rot.x, d.rot.y, d.rot.z, d.rot.w},
                        {d.scale.x, d.scale.y, d.scale.z},
                        {ColorByte(d.color.r), ColorByte(d.color.g), ColorByte(d.color.b), 255},
                        static_cast<float>(d.mode)};
            instances_.push_back(in);
            allPlain = allPlain && IsPlain(d.mode);
        }
        // One draw uses one program, so a single rainbow instance moves the whole group to the
        // full one.
        Use(allPlain ? plain_ : full_);
        DrawInstanced(*e, draws_[opaque[grp.begin]].submesh, instances_, stats);
    }
}

void SceneRenderer::DrawTextured(std::vector<std::size_t>& textured, RenderStats& stats) {
    // One stream per texture.
    std::stable_sort(textured.begin(), textured.end(), [&](std::size_t a, std::size_t b) {
        // Brings equal textures together; the stable sort keeps draws of one texture in the order
        // they were collected.
        return draws_[a].texture < draws_[b].texture;
    });
    for (std::size_t g = 0; g < textured.size();) {
        GLuint tex = draws_[textured[g]].texture;
        stream_.clear();
        streamIndices_.clear();
        // This inner loop moves g on to the next texture, so the outer loop has no step of its
        // own.
        for (; g < textured.size() && draws_[textured[g]].texture == tex; ++g)
            AppendMesh(draws_[textured[g]], stream_, &streamIndices_);
        Use(full_);
        DrawStream(stream_, tex, stats, &streamIndices_);
    }
}

// Blends meshes, trails and puffs in one sorted sequence, as each has to go over what lies behind
// it. Neighbours in that order share a draw as long as texture and program stay the same.
void SceneRenderer::DrawSeeThrough(RenderStats& stats) {
    // Far to near, in as few draws as texture and program changes allow.
    if (seeThrough_.empty()) return;
    std::stable_sort(seeThrough_.begin(), seeThrough_.end(),
                     [](const SeeThrough& a, const SeeThrough& b) { return a.depth > b.depth; });
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);  // ribbons and sprites are seen from either side
    // Alpha has its own factors so that an opaque target stays opaque: source alpha 0.5 over 1
    // gives 0.5 + 1 * 0.5 = 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Depth is still tested but not written, so see-through surfaces do not cut holes in one
    // another.
    glDepthMask(GL_FALSE);
    stream_.clear();
    GLuint tex = 0;
    bool plain = true;
    auto flush = [&] {
        if (stream_.empty()) return;
        Use(plain ? plain_ : full_);
        DrawStream(stream_, tex, stats);
        stream_.clear();
    };
    for (const SeeThrough& s : seeThrough_) {
        GLuint wantTex = s.kind == ItemKind::Mesh ? draws_[s.draw].texture : 0;
        // Puffs need the full program for their disc modes, while trails do with the plain one.
        bool wantPlain =
            s.kind == ItemKind::Trail || (s.kind == ItemKind::Mesh && IsPlain(draws_[s.draw].mode));
        if (wantTex != tex || wantPlain != plain) {
            // Has to run before tex and plain change, since flush draws the gathered vertices with
            // their current values.
            flush();
            tex = wantTex;
            plain = wantPlain;
        }
        switch (s.kind) {
            case ItemKind::Mesh:
                AppendMesh(draws_[s.draw], stream_);
                break;
            case ItemKind::Trail:
                trails_.Emit(*static_cast<const engine::TrailRenderer*>(s.what), now_, camPos_,
                             stream_);
                break;
            case ItemKind::Puff:
                PuffEmitter::Emit(*static_cast<const engine::ParticlePuff*>(s.what), now_,
                                  camRight_, camUp_, stream_);
                break;
        }
    }
    // Draws the last batch, which no further change would have triggered.
    flush();
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace platform
