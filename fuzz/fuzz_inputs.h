// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets feed their bytes to: the readers of every outside
// file the game takes (scenes, prefabs, materials, tracks, build.json, the
// profile file and its ghost recordings, harness scripts, translation catalogues) and the requests
// the scores server takes. Shared by the libFuzzer targets
// (fuzz/fuzz_target.cpp) and the regression test that replays every case
// kept under fuzz/regressions/ in the normal suite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace skyfuzz {

using Input = void (*)(const uint8_t* data, size_t size);

void Scene(const uint8_t* data, size_t size);
void Prefab(const uint8_t* data, size_t size);
void Material(const uint8_t* data, size_t size);
void Track(const uint8_t* data, size_t size);
// A player's track file (the header and its track), read, written back and laid out.
void TrackFile(const uint8_t* data, size_t size);
void BuildList(const uint8_t* data, size_t size);
// The first byte picks what the rest is: 0 the profile file alone; 1 or 2 the
// file and its -wal or -journal, split where the next four bytes say.
void Profile(const uint8_t* data, size_t size);
void Script(const uint8_t* data, size_t size);
// A ghost recording as the profile's recordings table holds it.
void Ghost(const uint8_t* data, size_t size);
// A translation catalogue (.mo) as the game checks it before gettext reads it.
void Catalogue(const uint8_t* data, size_t size);

// The scores server: a request through its API (the first byte picks the
// method; then lines for the path, the query, the Authorization header ("T":
// a real player's token), and the body), and its JSON bodies alone.
void ServerRequest(const uint8_t* data, size_t size);
void ServerBodies(const uint8_t* data, size_t size);

// The target of that name ("scene", "prefab", ...), or null.
Input Find(std::string_view name);

}  // namespace skyfuzz
