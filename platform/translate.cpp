// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/translate.h"

namespace sky {

const char* Tr(const char* english) { return english; }

std::string TrN(const char* singular, const char* plural, unsigned long count) {
  return count == 1 ? singular : plural;
}

}  // namespace sky
