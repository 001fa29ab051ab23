#pragma once
// Triangle geometry: positions, normals, texture coordinates and indices
// (three per triangle, counter-clockwise seen from the front). Mesh is a
// handle: copies share one mesh. The renderer uploads it at its first draw
// and again after any change.
//
// Space: right-handed, y up. Quad faces +z; Plane lies in x-z facing +y.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

namespace render_detail {
class GpuMesh;
struct MeshCache;
}  // namespace render_detail

class Mesh {
  public:
    // An empty mesh to fill.
    Mesh();

    // width x height, centred, UVs 0..1 from the bottom-left.
    static Mesh Quad(float width = 1.0f, float height = 1.0f);
    // size.x x size.y x size.z, centred; each face has its own vertices and UVs 0..1.
    static Mesh Box(glm::vec3 size = glm::vec3(1.0f));
    // width (x) x depth (z), centred, cut into columns x rows cells, so that a
    // vertex program can bend it (a page). UV u runs along x, v along -z.
    static Mesh Plane(float width, float depth, int columns, int rows);

    const std::vector<glm::vec3>& Vertices() const { return _data->positions; }
    const std::vector<glm::vec3>& Normals() const { return _data->normals; }
    const std::vector<glm::vec2>& UVs() const { return _data->uvs; }
    const std::vector<std::uint32_t>& Triangles() const { return _data->indices; }

    // Normals and UVs missing for some vertices draw as (0, 0, 1) and (0, 0).
    void SetVertices(std::vector<glm::vec3> positions);
    void SetNormals(std::vector<glm::vec3> normals);
    void SetUVs(std::vector<glm::vec2> uvs);
    // Indices past the vertices, or not a multiple of three, are refused with an error (the mesh
    // keeps its old ones).
    bool SetTriangles(std::vector<std::uint32_t> indices);
    void RecalculateNormals();
    void Clear();

    std::uint64_t Revision() const { return _data->revision; }
    friend bool operator==(const Mesh& a, const Mesh& b) { return a._data == b._data; }

  private:
    friend struct render_detail::MeshCache;
    struct Data {
        std::vector<glm::vec3> positions;
        std::vector<glm::vec3> normals;
        std::vector<glm::vec2> uvs;
        std::vector<std::uint32_t> indices;
        std::uint64_t revision = 0;
        std::shared_ptr<render_detail::GpuMesh> gpu;
    };
    std::shared_ptr<Data> _data;
};

}  // namespace engine
