// SPDX-License-Identifier: GPL-3.0-or-later
// One libFuzzer target per reader, chosen at build time (SKYRAMP_FUZZ_TARGET).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const skyfuzz::Input input = skyfuzz::Find(SKYRAMP_FUZZ_TARGET);
  if (!input) std::abort();
  input(data, size);
  return 0;
}
