// SPDX-License-Identifier: GPL-3.0-or-later
// Every text the player reads goes through Tr (or TrN for a text with a
// count), written in English where it is used. Until a language is chosen
// the English text is the text.
#pragma once

#include <string>

namespace sky {

const char* Tr(const char* english);
std::string TrN(const char* singular, const char* plural, unsigned long count);

}  // namespace sky
