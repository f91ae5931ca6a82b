/*
 * Builds the profile keys for a level's best run from its tag, reads, checks and clears what is
 * stored under them, and turns times into text. Time, splits and hash differ only in the key's
 * prefix, so one tag reaches all three. A damaged time reads as none and a damaged split as a
 * missing one, so callers need no checks of their own. No state is kept here; it all sits in the
 * store passed in.
 */
#include "game/session/best_times.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/profile_store.h"
#include "platform/translate.h"

namespace skyramp {

namespace best {

std::string LevelTag(bool gt, int levelIndex) {
  return (gt ? "GT" : "IMP") + std::to_string(levelIndex + 1);
}
std::string TimeKey(const std::string& tag) {
  return "BestTime" + tag;
}
std::string SplitsKey(const std::string& tag) {
  return "BestSplits" + tag;
}

std::string HashKey(const std::string& tag) {
  return "BestHash" + tag;
}

float StoredTime(const sky::ProfileStore& store, const std::string& tag) {
  const float t = store.GetFloat(TimeKey(tag));
  return std::isfinite(t) && t > 0.0f ? t : 0.0f;
}

float StoredTrackTime(const sky::ProfileStore& store, const std::string& id, const std::string& contentHash) {
  if (store.GetString(HashKey(id)) != contentHash) return 0.0f;
  return StoredTime(store, id);
}

void Clear(sky::ProfileStore& store, const std::string& tag) {
  // The store keeps keys for good; a zero time reads as none.
  if (store.HasKey(TimeKey(tag))) store.SetFloat(TimeKey(tag), 0.0f);
  if (store.HasKey(SplitsKey(tag))) store.SetString(SplitsKey(tag), "");
  if (store.HasKey(HashKey(tag))) store.SetString(HashKey(tag), "");
  if (store.GetRecording(tag)) store.SetRecording(tag, {});
}

// Entries keep their places whatever is in them: "12.340;-;31.020" gives 12.34, -1, 31.02. An
// empty text gives an empty list, and a final ';' adds no entry.
std::vector<float> StoredSplits(const sky::ProfileStore& store, const std::string& tag) {
  const std::string text = store.GetString(SplitsKey(tag));
  std::vector<float> out;
  size_t from = 0;
  // A checkpoint count beyond any level's is not ours: read no further.
  while (from < text.size() && out.size() < 100) {
    size_t end = text.find(';', from);
    if (end == std::string::npos) end = text.size();
    float v = -1.0f;
    const auto [ptr, ec] = std::from_chars(text.data() + from, text.data() + end, v);
    // The number must fill its whole piece. "12x" parses as 12 but stops early, so it is put back
    // to -1.
    if (ec != std::errc() || ptr != text.data() + end || !std::isfinite(v) || v < 0.0f) v = -1.0f;
    out.push_back(v);
    from = end + 1;
  }
  return out;
}

std::string SplitsText(const std::vector<float>& splits) {
  std::string out;
  for (size_t i = 0; i < splits.size(); ++i) {
    if (i) out += ';';
    if (splits[i] < 0.0f) {
      out += '-';
    } else {
      char b[32];
      std::snprintf(b, sizeof b, "%.3f", static_cast<double>(splits[i]));
      out += b;
    }
  }
  return out;
}

std::string TimeText(float seconds) {
  // Rounded to hundredths before it is split, so the carry reaches the minutes: 59.996 becomes
  // 6000 and reads as 1 minute 00.00.
  const long cs = std::lround(std::max(0.0, static_cast<double>(seconds)) * 100.0);
  char b[32];
  std::snprintf(b, sizeof b, "%ld : %02ld%s%02ld", cs / 6000, (cs / 100) % 60, sky::DecimalSeparator(),
                cs % 100);
  return b;
}

std::string GapText(float seconds) {
  const long cs = std::lround(std::fabs(static_cast<double>(seconds)) * 100.0);
  char b[32];
  // The sign follows the rounded value: -0.004 rounds to 0 and gets '+', not a negative zero.
  std::snprintf(b, sizeof b, "%c%ld%s%02ld", seconds < 0.0f && cs > 0 ? '-' : '+', cs / 100,
                sky::DecimalSeparator(), cs % 100);
  return b;
}

bool GhostOn(const sky::ProfileStore& store) {
  return !store.HasKey("Ghost") || store.GetInt("Ghost") != 0;
}

}  // namespace best

}  // namespace skyramp
