/*
 * Turns the JSON bodies of requests into checked structs, or into a BodyFault with the status and
 * message to send back. Both body readers start at ReadObject, which settles size and JSON form,
 * then take the fields one at a time and stop at the first fault. Names and level ids have checks
 * of their own, and a ghost must decode as a recording before it is kept. RunBody is filled as
 * fields pass, so after a fault it may be half filled and must not be used.
 */
#include "server/bodies.h"

#include "game/session/GhostRecording.h"
#include "platform/json_text.h"
#include "server/base64.h"

namespace skyramp::server {

namespace {

// The messages below spell these limits out ("over 64 entries", "1 to 32 characters"), so change
// number and text together.
constexpr size_t kMaxSplits = 64;
constexpr size_t kMaxVersionChars = 32;

BodyFault Fault(int status, std::string message) {
  return {status, std::move(message)};
}

std::optional<nlohmann::json> ReadObject(std::string_view body, BodyFault& fault) {
  if (body.size() > kMaxBodyBytes) {
    fault = Fault(413, "the body is over 1 MB");
    return std::nullopt;
  }
  std::string error;
  std::optional<nlohmann::json> doc = sky::ParseJsonText(body, "body", error);
  if (!doc) {
    fault = Fault(400, error);
  } else if (!doc->is_object()) {
    fault = Fault(400, "the body is not a JSON object");
    // Emptied so that callers need only test for a missing document; `fault` then holds the
    // reason.
    doc.reset();
  }
  return doc;
}

// The code point starting at text[i] (advancing i), or -1 for bytes that are not UTF-8.
long NextCodePoint(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  // The top bits of the first byte tell how many bytes follow: 110 one, 1110 two, 11110 three. A
  // stray continuation byte matches none and is refused.
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra < 0 || i + extra >= text.size()) return -1;
  // The mask keeps the payload bits of the first byte, and each later byte adds six. C3 A9 gives
  // 0x03, then 0x03 << 6 | 0x29 = 0xE9, which is é.
  long cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return -1;
    cp = cp << 6 | (byte(i + k) & 0x3F);
  }
  // The least value each length may carry: C0 80 would decode to 0, below 0x80, so such overlong
  // forms are refused, as are surrogates.
  static constexpr long kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  i += extra + 1;
  return cp;
}

}  // namespace

std::string CheckName(std::string_view name) {
  if (name.empty()) return "the name is empty";
  size_t chars = 0;
  for (size_t i = 0; i < name.size();) {
    const long cp = NextCodePoint(name, i);
    if (cp < 0) return "the name is not UTF-8 text";
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029)
      return "the name holds a control character";
    // Counts code points, not bytes, so a name of 24 characters can take up to 96 bytes.
    if (++chars > kMaxNameChars) return "the name is over 24 characters";
  }
  if (name.front() == ' ' || name.back() == ' ') return "the name starts or ends with a space";
  return {};
}

bool IsLevelId(std::string_view id) {
  if (id.empty() || id.size() > 32) return false;
  for (char c : id)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '_'))
      return false;
  return true;
}

BodyFault ReadPlayerBody(std::string_view body, bool nameRequired, PlayerBody& out) {
  BodyFault fault;
  std::optional<nlohmann::json> doc;
  // Registering without a body is allowed: `out.name` stays unset and no fault is returned.
  if (body.empty() && !nameRequired) return fault;
  if (!(doc = ReadObject(body, fault))) return fault;
  const auto name = doc->find("name");
  if (name == doc->end()) {
    if (nameRequired) return Fault(422, "'name' is missing");
    return fault;
  }
  if (!name->is_string()) return Fault(422, "'name' is not a string");
  if (std::string why = CheckName(name->get_ref<const std::string&>()); !why.empty())
    return Fault(422, why);
  out.name = name->get<std::string>();
  return fault;
}

BodyFault ReadRunBody(std::string_view body, RunBody& out) {
  BodyFault fault;
  std::optional<nlohmann::json> doc = ReadObject(body, fault);
  if (!doc) return fault;
  const nlohmann::json& j = *doc;
  const auto field = [&](const char* key) { return j.find(key); };

  const auto level = field("level");
  if (level == j.end() || !level->is_string() || !IsLevelId(level->get_ref<const std::string&>()))
    return Fault(422, "'level' is not a level id");
  out.level = level->get<std::string>();

  const auto time = field("time");
  if (time == j.end() || !time->is_number()) return Fault(422, "'time' is not a number of seconds");
  // Only the type is checked here; CheckRunTimes holds the value against the level.
  out.times.time = time->get<double>();

  const auto splits = field("splits");
  if (splits != j.end()) {
    if (!splits->is_array()) return Fault(422, "'splits' is not a list");
    if (splits->size() > kMaxSplits) return Fault(422, "'splits' holds over 64 entries");
    for (const nlohmann::json& s : *splits) {
      if (s.is_null()) {
        // A null keeps its place, so entry i still belongs to checkpoint i: in [12.3, null, 25.0]
        // the 25.0 stays with the third.
        out.times.splits.emplace_back();
      } else if (s.is_number()) {
        out.times.splits.emplace_back(s.get<double>());
      } else {
        return Fault(422, "a split is neither a number of seconds nor null");
      }
    }
  }

  const auto version = field("version");
  if (version == j.end() || !version->is_string()) return Fault(422, "'version' is not a string");
  const std::string& v = version->get_ref<const std::string&>();
  if (v.empty() || v.size() > kMaxVersionChars)
    return Fault(422, "'version' is not 1 to 32 characters");
  for (char c : v)
    if (c < 0x21 || c > 0x7E)
      return Fault(422, "'version' holds a character that is not printable");
  out.version = v;

  const auto ghost = field("ghost");
  if (ghost == j.end() || !ghost->is_string()) return Fault(422, "'ghost' is not a base64 string");
  const std::string& text = ghost->get_ref<const std::string&>();
  // Measured before decoding, so an oversized ghost costs no decode. Base64 can end in two '='
  // that carry no data, hence the slack of 2; the exact size is checked once decoded.
  if (DecodedSizeBound(text.size()) > GhostRecording::kMaxBytes + 2)
    return Fault(413, "the ghost is longer than the game records (an hour)");
  std::optional<std::string> bytes = DecodeBase64(text);
  if (!bytes) return Fault(422, "'ghost' is not base64");
  if (bytes->size() > GhostRecording::kMaxBytes)
    return Fault(413, "the ghost is longer than the game records (an hour)");
  std::string why;
  if (!GhostRecording::Decode(*bytes, why)) return Fault(422, "the ghost: " + why);
  out.ghost = std::move(*bytes);
  return fault;
}

}  // namespace skyramp::server
