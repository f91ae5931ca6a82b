// SPDX-License-Identifier: GPL-3.0-or-later
// What the drawing benchmarks share: one offscreen GL surface for the whole
// run, and the median of a run's frame times.
#pragma once

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "device/gl_surface.h"

namespace bench {

// Null (with the reason printed once) when no GL context can be made here.
inline sky::device::GlSurface* OffscreenSurface() {
  static std::unique_ptr<sky::device::GlSurface> surface = [] {
    std::string why;
    auto s = sky::device::OpenOffscreenSurface(why);
    if (!s) std::fprintf(stderr, "benchmark: no GL context: %s\n", why.c_str());
    return s;
  }();
  return surface.get();
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace bench
