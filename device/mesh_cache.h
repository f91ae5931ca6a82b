// SPDX-License-Identifier: GPL-3.0-or-later
// GPU copies of meshes: uploaded on first use, refreshed when the mesh's
// version changes, freed once the mesh is gone or unused for a while.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "device/gl.h"
#include "platform/render_model.h"

namespace sky::device {

struct GpuMesh {
  GlBuffers buffers;
  GLsizei indexCount = 0;
  // Each sub-mesh's first index and index count in the uploaded buffer.
  struct Range {
    GLsizei first = 0, count = 0;
    // A closed surface wound outward (or one only seen from outside): back faces may be skipped.
    bool closed = false;
  };
  std::vector<Range> subMeshes;
  uint64_t version = 0;
  std::weak_ptr<const Mesh> owner;  // set for meshes made in code
  bool hasOwner = false;
  glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};  // local space
  uint32_t lastUsed = 0;
};

class MeshCache {
 public:
  MeshCache() = default;
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;
  ~MeshCache();

  // The GPU copy of `mesh`; `owner` is the shared pointer it came from, if
  // any, so a freed mesh whose address is reused is never drawn stale.
  // Null for an empty mesh.
  const GpuMesh* Get(const Mesh& mesh, const std::shared_ptr<const Mesh>* owner);
  // Frees what has not been drawn for a few seconds.
  void EndFrame();
  size_t size() const { return meshes_.size(); }

 private:
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  uint32_t frame_ = 0;
};

}  // namespace sky::device
