// SPDX-License-Identifier: GPL-3.0-or-later
// Mesh uploads: interleaved vertices (position, normal, colour, uv) and 32-bit indices.
#include "device/mesh_cache.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace sky::device {
namespace {

// Keeps one GPU copy per Mesh address and hands it out for drawing. A lookup uploads the mesh when
// it is new, when its version differs, or when the owner recorded for that address has expired;
// otherwise it only marks the copy as used in this frame. The upload packs the separate attribute
// lists into one vertex buffer, filters the indices and records bounds and sub-mesh ranges. Ending
// a frame advances the frame count and now and then frees copies that are orphaned or long
// undrawn.
struct Vertex {
  float position[3];
  float normal[3];
  uint8_t color[4];
  float uv[2];
};

// Rounds to the nearest step rather than down: 0.5 becomes 127.5 + 0.5 = 128.
uint8_t Byte(float v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Frames a mesh may go undrawn before its GPU copy is freed.
constexpr uint32_t kKeepFrames = 600;

// Missing normals, colours and texture coordinates get defaults (up, white, zero), so only
// positions set the vertex count; the bounds cover every position, indexed or not.
void Upload(GpuMesh& g, const Mesh& m) {
  const size_t n = m.positions.size();
  std::vector<Vertex> v(n);
  glm::vec3 lo(0.0f), hi(0.0f);
  for (size_t i = 0; i < n; ++i) {
    const glm::vec3 p = m.positions[i];
    const glm::vec3 nr = i < m.normals.size() ? m.normals[i] : glm::vec3(0, 1, 0);
    const glm::vec4 c = i < m.colors.size() ? m.colors[i] : glm::vec4(1.0f);
    const glm::vec2 uv = i < m.uvs.size() ? m.uvs[i] : glm::vec2(0.0f);
    v[i] = Vertex{{p.x, p.y, p.z},
                  {nr.x, nr.y, nr.z},
                  {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)},
                  {uv.x, uv.y}};
    lo = i ? glm::min(lo, p) : p;
    hi = i ? glm::max(hi, p) : p;
  }
  // Indices past the vertex list would read out of bounds on some drivers; drop those triangles.
  std::vector<uint32_t> idx;
  idx.reserve(m.indices.size());
  g.subMeshes.clear();
  for (int sub = 0; sub < m.subMeshCount(); ++sub) {
    size_t first = 0, end = 0;
    m.SubMeshRange(sub, first, end);
    GpuMesh::Range r{static_cast<GLsizei>(idx.size()), 0};
    // Whole triangles only: one or two indices left over at a range's end are ignored.
    for (size_t t = first; t + 2 < end; t += 3)
      if (m.indices[t] < n && m.indices[t + 1] < n && m.indices[t + 2] < n)
        idx.insert(idx.end(), {m.indices[t], m.indices[t + 1], m.indices[t + 2]});
    r.count = static_cast<GLsizei>(idx.size()) - r.first;
    r.closed = m.seenFromOutside || m.ClosesOutward(sub);
    g.subMeshes.push_back(r);
  }

  if (!g.buffers.vao) g.buffers.Create(true);
  glBindVertexArray(g.buffers.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.buffers.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(),
               GL_STATIC_DRAW);
  // The index buffer binding is stored in the vertex array, so it has to be made while that is
  // bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.buffers.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
               idx.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glBindVertexArray(0);
  g.indexCount = static_cast<GLsizei>(idx.size());
  g.version = m.version;
  g.boundsMin = lo;
  g.boundsMax = hi;
}

}  // namespace

MeshCache::~MeshCache() {
  for (auto& [mesh, g] : meshes_) g.buffers.Destroy();
}

// The pointer stays good while other meshes are added, since the map does not move its values, but
// only until EndFrame erases the entry.
const GpuMesh* MeshCache::Get(const Mesh& mesh, const std::shared_ptr<const Mesh>* owner) {
  if (mesh.indices.empty() || mesh.positions.empty()) return nullptr;
  auto [it, added] = meshes_.try_emplace(&mesh);
  GpuMesh& g = it->second;
  // A mesh freed and another made at the same address: the old owner has expired.
  const bool stale = g.hasOwner && g.owner.expired();
  if (added || stale || g.version != mesh.version) {
    Upload(g, mesh);
    // The old owner is dropped with the old upload, so the caller's owner can be recorded below.
    g.hasOwner = false;
    g.owner.reset();
  }
  if (owner && !g.hasOwner) {
    g.hasOwner = true;
    g.owner = *owner;
  }
  g.lastUsed = frame_;
  return g.indexCount > 0 ? &g : nullptr;
}

void MeshCache::EndFrame() {
  ++frame_;
  if (frame_ % 120 != 0) return;
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    GpuMesh& g = it->second;
    // The sweep runs once in 120 frames, so an undrawn copy goes 601 to 720 frames after its last
    // use; the unsigned difference also holds when the counter wraps.
    if ((g.hasOwner && g.owner.expired()) || frame_ - g.lastUsed > kKeepFrames) {
      g.buffers.Destroy();
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace sky::device
