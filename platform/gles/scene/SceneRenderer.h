#pragma once
#include <GLES3/gl3.h>

#include <vector>

#include "engine/Math.h"
#include "platform/gles/gl/GlProgram.h"
#include "platform/gles/gl/Mat4.h"
#include "platform/gles/gl/PictureTextures.h"
#include "platform/gles/gl/RenderStats.h"
#include "platform/gles/scene/MeshCache.h"
#include "platform/gles/scene/SceneVertex.h"
#include "platform/gles/scene/TrailHistory.h"

namespace engine {
class Engine;
class Camera;
class MeshRenderer;
}  // namespace engine

namespace platform {

// Draws the 3D world as seen by the main camera: mesh renderers, trails and particle puffs.
// Opaque surfaces are merged into one streamed vertex buffer (one draw call), meshes drawn many
// times go instanced from per-mesh buffers, and everything see-through is sorted back to front
// into a second stream.
class SceneRenderer {
  public:
    // A (mesh, submesh) drawn at least this often in a frame goes instanced.
    static constexpr int kInstanceThreshold = 4;
    // Squash-and-stretch after a "Jump" trigger lasts this long.
    static constexpr double kSquashSeconds = 0.3;

    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool Init(PictureTextures* textures);
    // Clears to the camera background (or black without a camera) and draws the world.
    void Render(engine::Engine& engine, int width, int height, RenderStats& stats);
    // Draws a speck with one program in one state a frame of the world uses (solid, instanced,
    // textured, see-through; `step` says which), so that a driver which builds its shader
    // variants at their first draw (Mesa does, without a warm shader cache) builds them now
    // rather than mid-run. The next Render clears what it drew. False once steps run out.
    bool WarmUp(int step, int width, int height, RenderStats& stats);

    // Scale applied to a skinned model `age` seconds after its jump: squashed on landing,
    // stretched on the way up, back to one at the end.
    static engine::Vec3 SquashScale(double age);

  private:
    struct Instance {
        float pos[3];
        float rot[4];
        float scale[3];
        std::uint8_t color[4];
        float mode;
    };
    struct Draw {  // one submesh of one renderer
        const engine::MeshRenderer* renderer;
        MeshCache::Entry* entry;
        int submesh;
        engine::Color color;
        SurfaceMode mode;
        GLuint texture;  // 0: untextured
        engine::Vec3 pos;
        engine::Quat rot;
        engine::Vec3 scale;
        float depth;
    };
    enum class ItemKind { Mesh, Trail, Puff };
    struct SeeThrough {
        ItemKind kind;
        const void* what;
        std::size_t draw;  // index into draws_ for meshes
        float depth;
    };

    // Camera, light, sky and fog for this frame; returns the view-projection matrix.
    Mat4 SetFrameUniforms(const engine::Camera& cam, engine::Color background, float aspect);
    void Collect(engine::Engine& engine, engine::Vec3 camPos, const float planes[6][4]);
    // The three passes, in this order: opaque untextured, opaque textured, see-through.
    void DrawOpaque(std::vector<std::size_t>& opaque, RenderStats& stats);
    void DrawTextured(std::vector<std::size_t>& textured, RenderStats& stats);
    void DrawSeeThrough(RenderStats& stats);
    // The draw's triangles in world space: every corner of every triangle, or, given `indices`,
    // each corner once with the triangles as indices into `out`.
    void AppendMesh(const Draw& d, std::vector<SceneVertex>& out,
                    std::vector<std::uint32_t>* indices = nullptr);
    void DrawStream(const std::vector<SceneVertex>& v, GLuint texture, RenderStats& stats,
                    const std::vector<std::uint32_t>* indices = nullptr);
    void DrawInstanced(MeshCache::Entry& e, int submesh, const std::vector<Instance>& inst,
                       RenderStats& stats);
    void SetStreamDefaults();
    void SetInstanceDefaults();

    // The two shader programs share their vertex stage: the full one shades per pixel (pictures,
    // the rainbow, soft discs), the plain one only fills in a colour finished per corner.
    struct Program {
        GlProgram program;
        GLint viewProj = -1, camPos = -1, time = -1, lightDir = -1, sky = -1, ground = -1, sun = -1,
              fogColor = -1, fog = -1, tex = -1;
    };
    void Use(const Program& p);

    PictureTextures* textures_ = nullptr;
    Program full_, plain_;
    const Program* using_ = nullptr;
    GLuint streamVao_ = 0, streamVbo_ = 0, streamIbo_ = 0, instanceVbo_ = 0;
    MeshCache meshes_;
    TrailHistory trails_;

    std::vector<Draw> draws_;
    std::vector<SeeThrough> seeThrough_;
    std::vector<SceneVertex> stream_;
    std::vector<std::uint32_t> streamIndices_;
    static constexpr std::uint32_t kUnmapped = 0xffffffffu;
    std::vector<std::uint32_t> remap_;  // mesh vertex to stream vertex, for the draw at hand
    std::vector<Instance> instances_;
    std::vector<std::size_t> streamed_;  // opaque draws that go through the stream, near first
    double now_ = 0;
    engine::Vec3 camRight_, camUp_, camPos_;
};

}  // namespace platform
