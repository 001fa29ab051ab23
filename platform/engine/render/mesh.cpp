/*
 * Builds triangle meshes and raises a revision number with each accepted change, by which a holder
 * of uploaded data can tell that it is out of date. The ready-made shapes fill themselves through
 * the same setters that callers use. Vertices have to be set before triangles, because indices are
 * checked against the positions present at that moment.
 */
#include "platform/engine/render/mesh.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "platform/engine/debug.h"

namespace engine {

Mesh::Mesh() : _data(std::make_shared<Data>()) {}

Mesh Mesh::Quad(float width, float height) {
    const float x = width / 2;
    const float y = height / 2;
    Mesh mesh;
    mesh.SetVertices({{-x, -y, 0}, {x, -y, 0}, {x, y, 0}, {-x, y, 0}});
    mesh.SetNormals(std::vector<glm::vec3>(4, {0, 0, 1}));
    mesh.SetUVs({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    mesh.SetTriangles({0, 1, 2, 0, 2, 3});
    return mesh;
}

Mesh Mesh::Box(glm::vec3 size) {
    const glm::vec3 half = size / 2.0f;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;
    // Each face from its normal and the two axes that span it (u cross v = normal).
    const glm::vec3 faces[6][3] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    for (const auto& face : faces) {
        // Each face adds four vertices of its own, so its indices count from here; sharing corners
        // between faces would leave one normal for three directions.
        const auto base = static_cast<std::uint32_t>(positions.size());
        const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const glm::vec2 c : corners) {
            // Turns corner fractions 0 and 1 into -1 and 1 along the face's axes. For the +z face,
            // corner (1, 0) gives (1, -1, 1), and a size of (2, 4, 6) scales it to (1, -2, 3).
            const glm::vec3 p = face[0] + face[1] * (c.x * 2 - 1) + face[2] * (c.y * 2 - 1);
            positions.push_back(p * half);
            normals.push_back(face[0]);
            uvs.push_back(c);
        }
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    Mesh mesh;
    mesh.SetVertices(std::move(positions));
    mesh.SetNormals(std::move(normals));
    mesh.SetUVs(std::move(uvs));
    mesh.SetTriangles(std::move(indices));
    return mesh;
}

Mesh Mesh::Plane(float width, float depth, int columns, int rows) {
    // Counts below one become one, which also keeps the divisions for the UVs from dividing by
    // zero.
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> uvs;
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= columns; ++c) {
            const glm::vec2 uv{float(c) / columns, float(r) / rows};
            // Row 0 lies at +depth / 2 and later rows move towards -z, which keeps the triangles
            // below counter-clockwise seen from +y.
            positions.push_back({(uv.x - 0.5f) * width, 0.0f, (0.5f - uv.y) * depth});
            uvs.push_back(uv);
        }
    }
    std::vector<std::uint32_t> indices;
    const auto stride = static_cast<std::uint32_t>(columns + 1);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // A row holds one vertex more than it has cells. With two columns the stride is 3, so
            // the second cell of row 0 has a = 1 and the triangles 1, 2, 5 and 1, 5, 4.
            const std::uint32_t a = r * stride + c;
            indices.insert(indices.end(),
                           {a, a + 1, a + stride + 1, a, a + stride + 1, a + stride});
        }
    }
    Mesh mesh;
    // Comes before SetVertices because that call moves the positions away, and their count is
    // needed here.
    mesh.SetNormals(std::vector<glm::vec3>(positions.size(), {0, 1, 0}));
    mesh.SetVertices(std::move(positions));
    mesh.SetUVs(std::move(uvs));
    mesh.SetTriangles(std::move(indices));
    return mesh;
}

void Mesh::SetVertices(std::vector<glm::vec3> positions) {
    _data->positions = std::move(positions);
    ++_data->revision;
}

void Mesh::SetNormals(std::vector<glm::vec3> normals) {
    _data->normals = std::move(normals);
    ++_data->revision;
}

void Mesh::SetUVs(std::vector<glm::vec2> uvs) {
    _data->uvs = std::move(uvs);
    ++_data->revision;
}

// Both checks finish before anything is stored, so a refused list leaves indices and revision
// untouched. An empty list passes and removes the triangles.
bool Mesh::SetTriangles(std::vector<std::uint32_t> indices) {
    for (auto index : indices) {
        if (index >= _data->positions.size()) {
            Debug::LogError("Mesh.SetTriangles: index " + std::to_string(index) + " is past the " +
                            std::to_string(_data->positions.size()) + " vertices");
            return false;
        }
    }
    if (indices.size() % 3 != 0) {
        Debug::LogError("Mesh.SetTriangles: " + std::to_string(indices.size()) +
                        " indices are no whole number of triangles");
        return false;
    }
    _data->indices = std::move(indices);
    ++_data->revision;
    return true;
}

void Mesh::RecalculateNormals() {
    auto& d = *_data;
    std::vector<glm::vec3> normals(d.positions.size(), glm::vec3(0.0f));
    for (std::size_t i = 0; i + 2 < d.indices.size(); i += 3) {
        const auto a = d.indices[i], b = d.indices[i + 1], c = d.indices[i + 2];
        // The cross product is twice as long as the triangle's area, so larger triangles weigh
        // more in a shared vertex's normal.
        const glm::vec3 n =
            glm::cross(d.positions[b] - d.positions[a], d.positions[c] - d.positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        const float length = glm::length(n);
        // A vertex without triangles, or whose sums cancel out, has no direction to scale and gets
        // +z instead of a division by zero.
        n = length > 0 ? n / length : glm::vec3(0, 0, 1);
    }
    SetNormals(std::move(normals));
}

void Mesh::Clear() {
    _data->positions.clear();
    _data->normals.clear();
    _data->uvs.clear();
    _data->indices.clear();
    // The revision goes on rising instead of returning to 0, so an emptied mesh is not mistaken
    // for an earlier state.
    ++_data->revision;
}

}  // namespace engine
