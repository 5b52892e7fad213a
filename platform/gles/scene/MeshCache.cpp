/*
 * Derives what drawing needs from a mesh and keeps it per mesh address, with a weak pointer
 * guarding against reused addresses. Get does the CPU side (index check, normals, bounds, texture
 * coordinates) and stamps the entry; EnsureGpu adds buffers later, and needs an entry that Get
 * returned for the same mesh. Collect advances the tick and frees dead or long unused entries, so
 * entry pointers must not be held across it.
 */
#include "platform/gles/scene/MeshCache.h"

#include <algorithm>
#include <cmath>

namespace platform {

using engine::Vec3;

MeshCache::~MeshCache() {
    for (auto& [k, e] : entries_) Release(e);
}

void MeshCache::Release(Entry& e) {
    // Entries that were never uploaded hold zero names, which are skipped.
    if (e.vao) glDeleteVertexArrays(1, &e.vao);
    if (e.vbo) glDeleteBuffers(1, &e.vbo);
    if (e.ibo) glDeleteBuffers(1, &e.ibo);
    e.vao = e.vbo = e.ibo = 0;
}

MeshCache::Entry* MeshCache::Get(const engine::MeshPtr& mesh) {
    if (!mesh || mesh->positions.empty()) return nullptr;
    auto it = entries_.find(mesh.get());
    // A new mesh may live at the address of a freed one: the weak pointer tells them apart.
    if (it != entries_.end() && it->second.mesh.lock() != mesh) {
        Release(it->second);
        entries_.erase(it);
        it = entries_.end();
    }
    if (it == entries_.end()) {
        Entry e;
        e.mesh = mesh;
        const auto& p = mesh->positions;
        std::size_t n = p.size();
        // Runs before anything follows an index: the normals loop below and the renderer's vertex
        // building both rely on it. No entry is stored on failure, so the mesh is checked again at
        // the next Get.
        for (const auto& sub : mesh->submeshes)
            for (std::uint32_t i : sub)
                if (i >= n) return nullptr;  // a broken mesh is skipped, not read out of bounds
        if (mesh->normals.size() == n) {
            e.normals = mesh->normals;
        } else {
            e.normals.assign(n, Vec3{});
            for (const auto& sub : mesh->submeshes)
                for (std::size_t t = 0; t + 2 < sub.size(); t += 3) {
                    Vec3 a = p[sub[t]], b = p[sub[t + 1]], c = p[sub[t + 2]];
                    // The cross product stays unnormalised: its length is twice the triangle's
                    // area, so large faces weigh more in shared vertex normals.
                    Vec3 fn = engine::Cross(b - a, c - a);
                    e.normals[sub[t]] += fn;
                    e.normals[sub[t + 1]] += fn;
                    e.normals[sub[t + 2]] += fn;
                }
            for (auto& v : e.normals) v = engine::Normalize(v);
        }
        Vec3 lo = p[0], hi = p[0];
        for (const Vec3& v : p) {
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
        e.centre = (lo + hi) * 0.5f;
        e.halfSize = (hi - lo) * 0.5f;
        // Meshes carry no texture coordinates: textured materials wrap around the mesh's Y axis.
        float h = std::max(hi.y - lo.y, 1e-4f);
        e.uv.resize(n * 2);
        for (std::size_t i = 0; i < n; ++i) {
            Vec3 d = p[i] - e.centre;
            // Maps the angle around Y to 0..1: a point towards +Z gives 0.5, one towards +X gives
            // 0.75.
            e.uv[i * 2] = std::atan2(d.x, d.z) / (2.0f * engine::kPi) + 0.5f;
            // Runs from 0 at the top to 1 at the bottom; a mesh with no height gets 1 throughout.
            e.uv[i * 2 + 1] = 1.0f - (p[i].y - lo.y) / h;
        }
        it = entries_.emplace(mesh.get(), std::move(e)).first;
    }
    it->second.lastUsed = tick_;
    // Later insertions leave this pointer valid, because unordered_map does not move its elements
    // when it rehashes.
    return &it->second;
}

bool MeshCache::EnsureGpu(Entry& e, const engine::Mesh& mesh) {
    // The VAO doubles as the "already uploaded" mark; a second pass would append the submesh
    // ranges again.
    if (e.vao) return true;
    std::vector<float> interleaved;
    interleaved.reserve(mesh.positions.size() * 6);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vec3& p = mesh.positions[i];
        const Vec3& n = e.normals[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    std::vector<std::uint32_t> indices;
    for (const auto& sub : mesh.submeshes) {
        // Counted in indices, not bytes: submeshes of 36 and 7 indices get offsets 0 and 36 and
        // counts 36 and 6, the incomplete triangle being dropped.
        e.submeshOffset.push_back(static_cast<std::uint32_t>(indices.size()));
        std::size_t whole = sub.size() / 3 * 3;
        indices.insert(indices.end(), sub.begin(),
                       sub.begin() + static_cast<std::ptrdiff_t>(whole));
        e.submeshCount.push_back(static_cast<std::uint32_t>(whole));
    }
    glGenVertexArrays(1, &e.vao);
    glGenBuffers(1, &e.vbo);
    glGenBuffers(1, &e.ibo);
    glBindVertexArray(e.vao);
    glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    // The bound VAO records this binding, so it has to come after glBindVertexArray and before the
    // unbind.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    return true;
}

void MeshCache::Collect() {
    ++tick_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.mesh.expired() || tick_ - it->second.lastUsed > 600) {
            Release(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform
