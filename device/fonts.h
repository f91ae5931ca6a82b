// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the game's font on this machine at run time.
#pragma once

#include <string>
#include <vector>

namespace sky::device {

// Where the font is looked for, in order: $SKYRAMP_FONT, the assets folder's
// fonts/, then the usual system places of DejaVu Sans Bold, then the regular
// weight.
std::vector<std::string> FontCandidates(const std::string& assetDir);
// The first candidate that exists; empty when there is none.
std::string FindFontFile(const std::string& assetDir);
// The fonts that exist of those a glyph DejaVu lacks is drawn from, in the
// order tried ($SKYRAMP_FALLBACK_FONT first): the regular weight, then wide
// coverage ones (Noto, Droid's fallback, FreeSans).
std::vector<std::string> FallbackFontFiles();

}  // namespace sky::device
