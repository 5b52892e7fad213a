#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Mesh.h"

namespace content {

// Builds procedural meshes from simple shapes; each shape goes into a chosen submesh.
class MeshBuilder {
  public:
    explicit MeshBuilder(std::string name, int submeshes = 1);

    // An ellipsoid with the given radii, turned by rot about its centre. Detail is the number of
    // rings; 0 picks it by size, so an eye or a nose costs a fraction of a body.
    MeshBuilder& Sphere(engine::Vec3 centre, engine::Vec3 radii, int submesh = 0,
                        engine::Quat rot = {}, int detail = 0);
    MeshBuilder& Box(engine::Vec3 centre, engine::Vec3 size, int submesh = 0,
                     engine::Quat rot = {});
    // A cylinder along its local Y axis (a cone when the radii differ).
    MeshBuilder& Cylinder(engine::Vec3 centre, float radiusBottom, float radiusTop, float height,
                          int submesh = 0, engine::Quat rot = {}, int sides = 16);
    // An annular sector slab about Y: top face in submesh `top`, sides and bottom in `sides`.
    // It has no inner wall: it is made to sit against a pole of the inner radius.
    MeshBuilder& RingSector(float inner, float outer, float startDeg, float sweepDeg,
                            float halfHeight, int top, int sides);

    std::shared_ptr<engine::Mesh> Build();

  private:
    std::uint32_t Vertex(engine::Vec3 p, engine::Vec3 n);
    void Tri(int submesh, std::uint32_t a, std::uint32_t b, std::uint32_t c);
    void Quad(int submesh, engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d);

    std::shared_ptr<engine::Mesh> mesh_;
};

}  // namespace content
