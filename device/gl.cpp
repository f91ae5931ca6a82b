// SPDX-License-Identifier: GPL-3.0-or-later
// Shader building and GL error reporting.
#include "device/gl.h"

#include <cstdio>
#include <string>

#include "platform/log.h"

namespace sky::device {
namespace {

// Turns shader text into linked GL programs, drains the GL error queue into the log, and creates
// and frees buffer sets. A program is built from two compiled stages that are dropped after
// linking, and zero stands for failure at each step, so a caller tests one number. All of it needs
// a current GL context.
GLuint Compile(std::string_view name, GLenum stage, std::string_view body,
               std::string_view defines) {
  const std::string source =
      "#version 300 es\nprecision highp float;\n" + std::string(defines) + std::string(body);
  GLuint s = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error("render: the ", name, stage == GL_VERTEX_SHADER ? " vertex" : " fragment",
               " shader does not compile: ", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint BuildProgram(std::string_view name, std::string_view vertex, std::string_view fragment,
                    std::string_view defines) {
  GLuint vs = Compile(name, GL_VERTEX_SHADER, vertex, defines);
  // After a failed vertex stage the fragment stage is not compiled, so the log holds one message.
  GLuint fs = vs ? Compile(name, GL_FRAGMENT_SHADER, fragment, defines) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // The shaders are still attached, so GL only marks them here and frees them along with the
  // program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Error("render: the ", name, " shaders do not link: ", log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

bool CheckGl(const char* where) {
  bool clean = true;
  // One call returns and clears a single error flag, so the loop runs until none is left.
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", e);
    Log::Error("render: GL error ", code, " in ", where);
    clean = false;
  }
  return clean;
}

void GlBuffers::Create(bool withIndices) {
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  if (withIndices) glGenBuffers(1, &ibo);
}

void GlBuffers::Destroy() {
  if (ibo) glDeleteBuffers(1, &ibo);
  if (vbo) glDeleteBuffers(1, &vbo);
  if (vao) glDeleteVertexArrays(1, &vao);
  // Zeroed names let a second call find nothing to delete.
  vao = vbo = ibo = 0;
}

}  // namespace sky::device
