// SPDX-License-Identifier: GPL-3.0-or-later
// OpenGL ES 3 includes and the few helpers every GL file uses: shader
// programs with their uniform locations, and error reporting.
#pragma once

#include <GLES3/gl3.h>

#include <string>
#include <string_view>

namespace sky::device {

// Compiles and links a program from vertex and fragment source (the
// "#version 300 es" line and `defines` are put in front). Zero, with the
// compiler's message logged under `name`, when either stage fails.
GLuint BuildProgram(std::string_view name, std::string_view vertex, std::string_view fragment,
                    std::string_view defines = {});

// Logs pending GL errors under `where`; true when there were none.
bool CheckGl(const char* where);

// What a frame cost the GPU: draw calls and triangles submitted.
// The passes of a frame, for the pixel statistic.
// kScalePass: a 3D image drawn at a reduced scale, drawn up to the screen.
enum RenderPass : int {
  kSkyPass,
  kOpaquePass,
  kTransparentPass,
  kEffectsPass,
  kScalePass,
  kUiPass,
  kPassCount
};

struct RenderStats {
  int drawCalls = 0;
  long long triangles = 0;
  // With `countPixels` set, the pixels each pass's draws cover (pixel_estimate.h):
  // a debug figure that costs CPU time on every draw, so off in the game.
  bool countPixels = false;
  double pixels[kPassCount] = {};
  void Add(long long tris) {
    ++drawCalls;
    triangles += tris;
  }
};

// A VAO, VBO and (optionally) IBO, freed together.
struct GlBuffers {
  GLuint vao = 0, vbo = 0, ibo = 0;
  void Create(bool withIndices);
  void Destroy();
};

}  // namespace sky::device
