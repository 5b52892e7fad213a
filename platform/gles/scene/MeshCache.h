#pragma once
#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Mesh.h"

namespace platform {

// Per-mesh data the renderer derives once: normals (computed when a mesh has none), bounds,
// the cylindrical texture coordinates and, on first instanced use, GPU buffers.
class MeshCache {
  public:
    struct Entry {
        std::weak_ptr<const engine::Mesh> mesh;
        std::vector<engine::Vec3> normals;
        std::vector<float> uv;  // two per vertex
        engine::Vec3 centre;    // of the bounding box
        engine::Vec3 halfSize;  // of the bounding box
        GLuint vao = 0, vbo = 0, ibo = 0;
        std::vector<std::uint32_t> submeshOffset;  // first index of each submesh in the IBO
        std::vector<std::uint32_t> submeshCount;
        std::uint64_t lastUsed = 0;
    };

    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    // Null when the mesh has no valid triangles.
    Entry* Get(const engine::MeshPtr& mesh);
    // Uploads the mesh once; the VAO's vertex attributes 0 and 1 are position and normal.
    bool EnsureGpu(Entry& e, const engine::Mesh& mesh);
    // Drops entries whose mesh is gone or that went unused for a while.
    void Collect();
    std::size_t size() const { return entries_.size(); }

  private:
    void Release(Entry& e);
    std::unordered_map<const engine::Mesh*, Entry> entries_;
    std::uint64_t tick_ = 0;
};

}  // namespace platform
