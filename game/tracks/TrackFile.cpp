// SPDX-License-Identifier: GPL-3.0-or-later
// Reading, writing and checking player track files.
#include "game/tracks/TrackFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "game/tracks/TrackGeometry.h"
#include "platform/durable_write.h"
#include "platform/json_text.h"

#ifndef SKYRAMP_GAME_VERSION
// A version given by the build takes precedence; without one GameVersion() returns "unknown".
#define SKYRAMP_GAME_VERSION "unknown"
#endif

namespace skyramp {

using nlohmann::json;

namespace {

// The next UTF-8 code point of `s` from `i` (moved past it), or -1 for a bad sequence.
long NextCodePoint(std::string_view s, size_t& i) {
  // Plain char may be signed, and a byte such as 0xE2 would then be negative and pass the `< 0x80`
  // test below.
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  int extra = 0;
  long cp = 0, least = 0;
  // The lead byte gives the number of bytes to follow, its own payload bits and the least value
  // that needs that length. E2 82 AC: extra = 2, cp = 0x2, then 0x82, then 0x20AC, which is above
  // 0x800 and so accepted.
  if (c < 0x80) {
    ++i;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1, cp = c & 0x1F, least = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, cp = c & 0x0F, least = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, cp = c & 0x07, least = 0x10000;
  } else {
    return -1;
  }
  // A sequence cut off by the end of the text: with two bytes E2 82 at i = 0, 0 + 2 >= 2 fails. On
  // any -1 `i` stays where it was, so the caller has to move on or stop.
  if (i + size_t(extra) >= s.size()) return -1;
  for (int k = 1; k <= extra; ++k) {
    if ((b(i + size_t(k)) & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (b(i + size_t(k)) & 0x3F);
  }
  // Overlong forms, UTF-16 surrogates and code points past Unicode are not text.
  if (cp < least || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return -1;
  i += size_t(extra) + 1;
  return cp;
}

// Tabs and line breaks count as control characters, and so do the Unicode line and paragraph
// separators. A -1 from NextCodePoint would also pass as one, so callers test for it first.
bool IsControl(long cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

// Padded with zeros to 16 upper-case digits, the form IsTrackId asks for; the 17th byte holds the
// terminator.
std::string Hex64(uint64_t v) {
  char b[17];
  std::snprintf(b, sizeof b, "%016llX", static_cast<unsigned long long>(v));
  return b;
}

// An obstacle slot's name becomes the name of an object in the level, where
// the game finds its own objects by name ("SpawnPoint", "Finish", "Paus"):
// a player's file may only use the prop names the game itself gives.
bool IsPlayerObstacleName(const std::string& name) {
  // The first stem that fits decides. "Hurdle", "Hurdle1" and "Hurdle123456" pass; "Hurdle1234567"
  // and "HurdleX" do not.
  for (std::string_view stem : {"Hurdle", "BladeRing", "Obstacle"}) {
    if (!name.starts_with(stem)) continue;
    const std::string_view digits = std::string_view(name).substr(stem.size());
    if (digits.size() > 6) return false;
    for (char c : digits)
      if (c < '0' || c > '9') return false;
    return true;
  }
  return false;
}

std::string SizeText(size_t bytes) {
  std::ostringstream s;
  s << bytes << " bytes";
  return s.str();
}

}  // namespace

// Returns the end of a sentence, which ParseTrackFile puts after "the text ". Length is counted in
// code points, so 40 accented letters pass although they take more than 40 bytes.
std::string CheckPlainText(std::string_view text, bool mayBeEmpty) {
  if (text.empty()) return mayBeEmpty ? std::string() : "is empty";
  size_t count = 0;
  for (size_t i = 0; i < text.size();) {
    const long cp = NextCodePoint(text, i);
    if (cp < 0) return "is not valid UTF-8 text";
    if (IsControl(cp)) return "holds a control character";
    if (++count > kMaxTrackNameLength)
      return "is longer than " + std::to_string(kMaxTrackNameLength) + " characters";
  }
  return {};
}

std::string PlainTextPrefix(std::string_view text) {
  std::string out;
  size_t count = 0;
  for (size_t i = 0; i < text.size() && count < kMaxTrackNameLength;) {
    const size_t from = i;
    const long cp = NextCodePoint(text, i);
    if (cp < 0) {
      // Skip just the lead byte, since the bytes after it may be good text: in E2 41 42 the E2 is
      // dropped and "AB" kept.
      i = from + 1;
      continue;
    }
    if (IsControl(cp)) continue;
    // The original bytes are copied, so nothing has to be encoded again, and the cut cannot fall
    // inside a character.
    out.append(text.substr(from, i - from));
    ++count;
  }
  return out;
}

bool IsTrackId(std::string_view id) {
  // The length is tested first, so id[0] is not read from an empty text.
  if (id.size() != 17 || id[0] != 'U') return false;
  for (char c : id.substr(1))
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

std::string NewTrackId() {
  std::random_device rd;
  // Two draws of 32 bits fill the upper and the lower half of the 64-bit value.
  const uint64_t v = (uint64_t(rd()) << 32) ^ uint64_t(rd());
  return "U" + Hex64(v);
}

std::string_view GameVersion() {
  return SKYRAMP_GAME_VERSION;
}

// The hash is taken over the JSON text, so a change in TrackJson's key order or number format
// changes the hash of tracks nobody edited.
std::string ContentHash(const TrackDescription& track) {
  nlohmann::ordered_json doc = TrackJson(track);
  doc.erase("name");
  // With `replace`, a string that is not valid UTF-8 gets a substitute character; the default
  // handler would throw.
  const std::string text = doc.dump(-1, ' ', false, json::error_handler_t::replace);
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return Hex64(h);
}

// `out.file` is filled only at the very end, after every check, so a caller can tell success by
// it; each earlier return carries an error alone.
TrackFileRead ParseTrackFile(std::string_view text, const std::string& fileName) {
  TrackFileRead out;
  auto fail = [&](const std::string& what) {
    out.error = fileName + ": " + what;
    return out;
  };
  // This also catches what ReadTrackFile passes on from a file that grew: it reads up to one byte
  // over the limit.
  if (text.size() > kMaxTrackFileBytes)
    return fail("too large (" + SizeText(text.size()) + "; a track file is at most 1 MB)");
  std::string why;
  const std::optional<json> doc = sky::ParseJsonText(text, fileName, why);
  if (!doc) {
    // The parser's message may already begin with the file name, which fail() adds again.
    if (why.starts_with(fileName + ":")) why = why.substr(fileName.size() + 1);
    return fail("not a JSON file (at " + why + ")");
  }
  if (!doc->is_object() || !doc->contains("format"))
    return fail("not a Skyramp track file (no \"format\" and \"track\")");
  TrackFile file;
  const json& format = (*doc)["format"];
  if (!format.is_number_integer())
    return fail("field 'format': expected a whole number, got " + sky::JsonForMessage(format));
  // Tested ahead of the other fields, so a file from a later format gets the advice to update and
  // not a complaint about a key this version doesn't know.
  if (format.get<int64_t>() > kTrackFormat)
    return fail("made by a newer version of Skyramp (track format " + sky::JsonForMessage(format) +
                "; this game reads format " + std::to_string(kTrackFormat) +
                "): update the game to play it");
  if (format.get<int64_t>() < 1)
    return fail("field 'format': must be at least 1, got " + sky::JsonForMessage(format));
  file.format = static_cast<int>(format.get<int64_t>());
  if (!doc->contains("track")) return fail("field 'track': missing");
  // Only these two header fields, besides "format" and "track", are required; author, gameVersion
  // and verifiedTime keep their defaults when absent.
  bool hasId = false, hasName = false;
  for (const auto& [key, value] : doc->items()) {
    if (key == "format" || key == "track") continue;
    const std::string field = "field '" + key + "': ";
    if (key == "id") {
      if (!value.is_string() || !IsTrackId(value.get<std::string>()))
        return fail(field + "expected \"U\" and 16 hex digits, got " + sky::JsonForMessage(value));
      file.id = value.get<std::string>();
      hasId = true;
    } else if (key == "name" || key == "author" || key == "gameVersion") {
      if (!value.is_string())
        return fail(field + "expected a text, got " + sky::JsonForMessage(value));
      const std::string s = value.get<std::string>();
      // The second argument allows an empty author or gameVersion, but not an empty name.
      if (std::string bad = CheckPlainText(s, key != "name"); !bad.empty())
        return fail(field + "the text " + bad);
      (key == "name" ? file.name : key == "author" ? file.author : file.gameVersion) = s;
      hasName = hasName || key == "name";
    } else if (key == "verifiedTime") {
      // TrackFileText writes null for a track without a time, so null reads the same as a missing
      // key.
      if (value.is_null()) continue;
      if (!value.is_number())
        return fail(field + "expected seconds or null, got " + sky::JsonForMessage(value));
      const double t = value.get<double>();
      if (!(t > 0.0 && t <= 3600.0))
        return fail(field + "must be more than 0 and at most 3600 seconds, got " +
                    sky::JsonForMessage(value));
      file.verifiedTime = static_cast<float>(t);
    } else {
      return fail(field + "unknown key");
    }
  }
  if (!hasId) return fail("field 'id': missing");
  if (!hasName) return fail("field 'name': missing");
  // The track's messages say "FILE: track, piece N (type), field 'F': ...".
  std::string error;
  if (!ParseTrack((*doc)["track"], fileName + ": track", file.track, error, kPlayerTrackLimits)) {
    out.error = error;
    return out;
  }
  // The header's name wins over the one inside "track"; TrackFileText copies it the same way when
  // writing.
  file.track.name = file.name;
  file.track.file = fileName;
  bool finish = false;
  for (size_t i = 0; i < file.track.pieces.size(); ++i) {
    const TrackPiece& p = file.track.pieces[i];
    finish = finish || p.finish.has_value();
    for (const ObstacleSlot& o : p.obstacles)
      if (!IsPlayerObstacleName(o.name))
        return fail("track, piece " + std::to_string(i) + " (" + PieceTypeName(p.type) +
                    "), field 'obstacles': the name " + sky::JsonForMessage(json(o.name)) +
                    " is not one of Hurdle<N>, BladeRing<N> or Obstacle<N>");
  }
  // kPlayerTrackLimits lets a track lack a finish, so the pairing with a time has to be checked
  // here.
  if (file.verifiedTime && !finish)
    return fail("field 'verifiedTime': the track has no finish to have been driven to");
  // CheckTrackShape starts its messages with `track.file`, so it holds "FILE: track" for this call
  // and is set back to the plain name afterwards.
  file.track.file = fileName + ": track";
  if (std::optional<ShapeFault> fault = CheckTrackShape(file.track)) {
    out.error = fault->error;
    return out;
  }
  file.track.file = fileName;
  out.file = std::move(file);
  return out;
}

TrackFileRead ReadTrackFile(const std::filesystem::path& path) {
  const std::string name = path.string();
  TrackFileRead out;
  // The error_code overloads report a failure through `ec` where the others would throw.
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    out.error = name + ": cannot be read (no such file)";
    return out;
  }
  // A folder, pipe or device is turned away before it is opened; opening a pipe could wait for a
  // writer.
  if (!std::filesystem::is_regular_file(status)) {
    out.error = name + ": not a file";
    return out;
  }
  // If the size can't be had, reading goes on, as the read below is bounded anyway.
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > kMaxTrackFileBytes) {
    out.error = name + ": too large (" + SizeText(size_t(size)) + "; a track file is at most 1 MB)";
    return out;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    out.error = name + ": cannot be read (" + std::strerror(errno) + ")";
    return out;
  }
  // Read no more than the limit and one byte, however the file grew since.
  std::string text(kMaxTrackFileBytes + 1, '\0');
  // A file shorter than the buffer sets the stream's fail bit, which is expected; gcount() tells
  // how much arrived. A file that has grown past 1048576 bytes yields 1048577, which
  // ParseTrackFile refuses instead of parsing a cut-off text.
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return ParseTrackFile(text, name);
}

std::string TrackFileText(const TrackFile& file) {
  // ordered_json keeps the keys in the order they are set here; plain json would sort them.
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["format"] = file.format;
  doc["id"] = file.id;
  doc["name"] = file.name;
  doc["author"] = file.author;
  doc["gameVersion"] = file.gameVersion;
  doc["verifiedTime"] =
      file.verifiedTime ? ShortNumber(*file.verifiedTime) : nlohmann::ordered_json(nullptr);
  // A copy, so that the header's name can be put into the track without changing the caller's
  // file.
  TrackDescription track = file.track;
  track.name = file.name;
  doc["track"] = TrackJson(track);
  return doc.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

namespace {

// The whole file under a temporary name, synced, then moved to `path`: over
// what is there (`replace`), or only where nothing is.
bool WriteWhole(const std::filesystem::path& path, const TrackFile& file, bool replace,
                std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const std::string text = TrackFileText(file);
  // The same limit as for reading, checked before anything on disk is touched.
  if (text.size() > kMaxTrackFileBytes)
    return fail(path.string() + ": the track is too large to keep (" + SizeText(text.size()) +
                "; at most 1 MB)");
  // The temporary file lies in the same folder because rename and link work only within one file
  // system; the process id keeps two running games from sharing it.
  const std::string temp = path.string() + ".tmp-" + std::to_string(::getpid());
  // O_TRUNC empties a leftover of the same name, and O_NOFOLLOW makes the open fail if that name
  // is a symbolic link.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return fail("cannot write " + path.string() + ": " + std::strerror(errno));
  const bool written = sky::WriteAllAndSync(fd, text);
  // Saved at once, as close() may change errno.
  const int writeErr = errno;
  ::close(fd);
  bool moved = false;
  if (written && replace) {
    // rename() swaps the new file in as one step, so a reader of `path` sees the whole old file or
    // the whole new one.
    moved = std::rename(temp.c_str(), path.c_str()) == 0;
  } else if (written) {
    // A hard link fails where a file is already: one made since the caller looked is kept.
    moved = ::link(temp.c_str(), path.c_str()) == 0;
    // After link() the file has two names; removing the temporary one leaves it under `path`
    // alone.
    if (moved) ::unlink(temp.c_str());
  }
  if (!moved) {
    // When the write succeeded, errno comes from rename() or link(); it is copied before remove()
    // can overwrite it.
    const int err = written ? errno : writeErr;
    std::remove(temp.c_str());
    errno = err;  // the caller may ask why (EEXIST: a file is there)
    return fail("cannot write " + path.string() + ": " + std::strerror(err));
  }
  // The rename itself reaches the disk with the folder.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  // A folder that can't be opened is no failure: the file is already in its place.
  if (const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace

bool WriteTrackFile(const std::filesystem::path& path, const TrackFile& file, std::string* error) {
  return WriteWhole(path, file, true, error);
}

bool WriteNewTrackFile(const std::filesystem::path& path, const TrackFile& file,
                       std::string* error) {
  return WriteWhole(path, file, false, error);
}

std::optional<std::string> BuiltInTrackAsset(std::string_view levelId) {
  std::string upper;
  // Only ASCII letters are raised, whatever the locale.
  for (char c : levelId) upper += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  for (const auto& [prefix, file] : {std::pair{"GT", "gt"}, std::pair{"IMP", "imp"}}) {
    const std::string_view p = prefix;
    if (!std::string_view(upper).starts_with(p)) continue;
    const std::string_view digits = std::string_view(upper).substr(p.size());
    // A leading zero is refused, so "GT1" names a level but "GT01" does not. Two digits at most
    // also keep `n` below 100.
    if (digits.empty() || digits.size() > 2 || digits[0] == '0') return std::nullopt;
    int n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n < 1 || n > 15) return std::nullopt;
    char b[32];
    // "gt7" gives "tracks/gt07.json" and "IMP12" gives "tracks/imp12.json"; the longest result has
    // 17 characters and fits the buffer.
    std::snprintf(b, sizeof b, "tracks/%s%02d.json", file, n);
    return std::string(b);
  }
  return std::nullopt;
}

}  // namespace skyramp
