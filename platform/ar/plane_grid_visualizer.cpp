/*
 * Builds one mesh per plane revision, from scratch: a fan for the fill, grid lines clipped to the
 * boundary by Span, then the outline. Vertices are in the plane's local space, while the grid's
 * offset comes from its pose, so lines keep their place when the pose moves with the boundary.
 * Fill and lines share one material and differ only in the texel their UVs point at.
 */
#include "platform/ar/plane_grid_visualizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/ar/ar_plane.h"
#include "platform/engine/object.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/mesh.h"
#include "platform/engine/render/mesh_renderer.h"

namespace ar {
namespace {

constexpr float kLineWidth = 0.006f;
constexpr float kOutlineWidth = 0.014f;
// The middles of the two texels in a texture two wide: 0.25 for the fill, 0.75 for the lines.
constexpr glm::vec2 kFillUv{0.25f, 0.5f};
constexpr glm::vec2 kLineUv{0.75f, 0.5f};

engine::Material GridMaterial() {
    // Two texels: the fill and the lines.
    auto texture = engine::Texture2D::FromPixels(2, 1, {255, 255, 255, 56, 255, 255, 255, 190});
    // Without point filtering the fill and line texels could blend into each other.
    texture.SetFilter(engine::FilterMode::Point);
    engine::Material material;
    material.SetMainTexture(texture);
    material.SetBlend(engine::BlendMode::AlphaBlended);
    // Both faces are drawn, so the winding of the triangles below does not matter.
    material.SetDoubleSided(true);
    return material;
}

class MeshBuilder {
  public:
    void Triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 uv, float lift) {
        for (glm::vec2 p : {a, b, c}) {
            // The index is taken before the position is added, so it names the vertex about to be
            // pushed; triangles share no vertices.
            _indices.push_back(static_cast<std::uint32_t>(_positions.size()));
            _positions.push_back({p.x, lift, p.y});
            _uvs.push_back(uv);
        }
    }
    // A strip of `width` along a..b.
    void Line(glm::vec2 a, glm::vec2 b, float width) {
        glm::vec2 along = b - a;
        // A strip without length has no direction, and normalizing it would give NaN.
        if (glm::length(along) < 1e-5f) return;
        glm::vec2 side = glm::normalize(glm::vec2(-along.y, along.x)) * (0.5f * width);
        // Raised 0.001 above the fill, so the two do not fight over the same depth.
        Triangle(a - side, b - side, b + side, kLineUv, 0.001f);
        Triangle(a - side, b + side, a + side, kLineUv, 0.001f);
    }
    // Call once: the arrays are moved into the mesh. The normals are sized first, while the
    // positions are still there to count.
    engine::Mesh Build() {
        engine::Mesh mesh;
        std::vector<glm::vec3> normals(_positions.size(), glm::vec3(0.0f, 1.0f, 0.0f));
        mesh.SetVertices(std::move(_positions));
        mesh.SetNormals(std::move(normals));
        mesh.SetUVs(std::move(_uvs));
        mesh.SetTriangles(std::move(_indices));
        return mesh;
    }

  private:
    std::vector<glm::vec3> _positions;
    std::vector<glm::vec2> _uvs;
    std::vector<std::uint32_t> _indices;
};

// Where the line at `value` of one coordinate (0: x, 1: z) crosses a convex boundary.
std::optional<std::pair<float, float>> Span(const std::vector<glm::vec2>& boundary, int axis,
                                            float value) {
    // Starting with low above high makes a line that crosses nothing fail the test at the end; one
    // that only touches a corner gives low equal to high and fails too.
    float low = std::numeric_limits<float>::max();
    float high = std::numeric_limits<float>::lowest();
    int other = 1 - axis;
    for (std::size_t i = 0; i < boundary.size(); ++i) {
        glm::vec2 a = boundary[i];
        glm::vec2 b = boundary[(i + 1) % boundary.size()];
        // A positive product means both ends lie on the same side. Edges parallel to the line are
        // skipped, as they would divide by zero below.
        if ((a[axis] - value) * (b[axis] - value) > 0.0f || a[axis] == b[axis]) continue;
        // For an edge from (0, 0) to (2, 4) and x = 0.5, t is 0.25 and the crossing is at 1.0.
        float t = (value - a[axis]) / (b[axis] - a[axis]);
        float crossing = a[other] + t * (b[other] - a[other]);
        low = std::min(low, crossing);
        high = std::max(high, crossing);
    }
    if (low >= high) return std::nullopt;
    return std::make_pair(low, high);
}

engine::Mesh GridMesh(const ARPlane& plane) {
    const auto& boundary = plane.Boundary();
    MeshBuilder builder;
    for (std::size_t i = 0; i < boundary.size(); ++i) {
        // A fan around the local origin, which needs a convex boundary that encloses the origin.
        builder.Triangle({0.0f, 0.0f}, boundary[i], boundary[(i + 1) % boundary.size()], kFillUv,
                         0.0f);
    }
    // Lines where the session-space coordinate is a multiple of the spacing.
    const PlaneGeometry& geometry = plane.Geometry();
    // The plane's position along its own axes; added to a local coordinate it gives one that does
    // not change when the centre slides over the surface.
    glm::vec3 anchor = glm::inverse(geometry.pose.rotation) * geometry.pose.position;
    glm::vec2 offset{anchor.x, anchor.z};
    glm::vec2 extents = plane.Extents();
    for (int axis = 0; axis < 2; ++axis) {
        // With a half size of 0.25 and an offset of 0.13, k starts at ceil(-1.2) = -1, and the
        // lines lie at -0.23, -0.13, -0.03, 0.07 and 0.17.
        float first = std::ceil((-extents[axis] + offset[axis]) / PlaneGridVisualizer::kSpacing);
        for (float k = first; k * PlaneGridVisualizer::kSpacing - offset[axis] < extents[axis];
             k += 1.0f) {
            float value = k * PlaneGridVisualizer::kSpacing - offset[axis];
            auto span = Span(boundary, axis, value);
            if (!span) continue;
            glm::vec2 a = axis == 0 ? glm::vec2(value, span->first) : glm::vec2(span->first, value);
            glm::vec2 b =
                axis == 0 ? glm::vec2(value, span->second) : glm::vec2(span->second, value);
            builder.Line(a, b, kLineWidth);
        }
    }
    for (std::size_t i = 0; i < boundary.size(); ++i) {
        builder.Line(boundary[i], boundary[(i + 1) % boundary.size()], kOutlineWidth);
    }
    return builder.Build();
}

}  // namespace

void PlaneGridVisualizer::Awake() {
    // A renderer already on the object is kept together with its material.
    if (!GetComponent<engine::MeshRenderer>()) {
        GetObject()->AddComponent<engine::MeshRenderer>()->SetMaterial(GridMaterial());
    }
}

void PlaneGridVisualizer::LateUpdate() {
    auto* plane = GetComponent<ARPlane>();
    auto* renderer = GetComponent<engine::MeshRenderer>();
    // Unchanged planes stop here, so the mesh is not rebuilt every frame.
    if (!plane || !renderer || plane->Revision() == _builtRevision) return;
    _builtRevision = plane->Revision();
    renderer->SetMesh(GridMesh(*plane));
}

}  // namespace ar
