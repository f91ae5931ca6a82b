/*
 * Turns JSON text into a value or a one-line error, converts JSON numbers to float and int with
 * range checks, and renders values briefly for messages. ParseJsonText first scans the raw text
 * for nesting, then hands it to nlohmann::json and converts its exceptions into the error string,
 * so a fault in the text comes back as nullopt. The scans work on bytes and share no state with
 * the parser.
 */
#include "platform/json_text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace sky {
namespace {

// 1-based line and column of byte `offset` in `text`.
std::string Position(std::string_view text, size_t offset) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return std::to_string(line) + ":" + std::to_string(column);
}

// The offset where nesting first passes `limit`, or npos. Strings are skipped
// so brackets inside them do not count; the parser reports any other fault.
size_t TooDeepAt(std::string_view text, int limit) {
  // An opening bracket is counted before the test, so with a limit of 64 the 65th open bracket is
  // the one reported.
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

// The offset of the first number outside double range (1e999), or npos. The
// parser reports such a number without its place; strings are skipped.
size_t OverflowAt(std::string_view text) {
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      size_t end = i;
      // strchr also matches the terminating zero of its list, so a zero byte in the text needs the
      // extra test to end the number.
      while (end < text.size() && std::strchr("0123456789+-.eE", text[end]) && text[end] != '\0')
        ++end;
      const std::string number(text.substr(i, end - i));
      if (!std::isfinite(std::strtod(number.c_str(), nullptr))) return i;
      // Steps to the last character of the number, since the loop's own ++i then moves past it.
      i = end - 1;
    }
  }
  return std::string_view::npos;
}

// The library's messages start with "[json.exception.parse_error.101] ".
std::string WithoutTag(const char* what) {
  std::string why = what;
  // Only a message that starts with a bracket is shortened, so a "] " further on in an untagged
  // one is left alone.
  if (const size_t tag = why.find("] "); why.starts_with("[") && tag != std::string::npos) why.erase(0, tag + 2);
  return why;
}

std::string Cut(std::string s) {
  if (s.size() <= kMaxQuotedValue) return s;
  size_t end = kMaxQuotedValue;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;  // keep UTF-8 whole
  return s.substr(0, end) + "...";
}

// With this handler dump() writes a replacement character for invalid UTF-8, where the default one
// would throw while a message is being built.
constexpr auto kReplace = nlohmann::json::error_handler_t::replace;

}  // namespace

std::optional<nlohmann::json> ParseJsonText(std::string_view text, const std::string& name, std::string& error) {
  if (const size_t at = TooDeepAt(text, kMaxJsonDepth); at != std::string_view::npos) {
    error = name + ":" + Position(text, at) + ": not valid JSON (nested more than " + std::to_string(kMaxJsonDepth) +
            " levels deep)";
    return std::nullopt;
  }
  // parse_error derives from json::exception, so its handler has to come first or the base one
  // would take its errors too.
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    error = name + ":" + Position(text, e.byte) + ": not valid JSON (" + WithoutTag(e.what()) +
            ")";
  } catch (const nlohmann::json::exception& e) {
    // A number outside double range (1e999) lands here, without a position.
    const size_t at = OverflowAt(text);
    error = name + (at == std::string_view::npos ? "" : ":" + Position(text, at)) +
            ": not valid JSON (" + WithoutTag(e.what()) + ")";
  }
  return std::nullopt;
}

// On failure `out` keeps its old value. A finite double such as 1e39 is refused because it is
// beyond float range.
bool JsonToFloat(const nlohmann::json& j, float& out) {
  if (!j.is_number()) return false;
  const double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

bool JsonToInt(const nlohmann::json& j, int& out) {
  if (j.is_number_unsigned()) {
    // Checked while still unsigned: 18446744073709551615 read as int64_t would come out as -1 and
    // pass the range test below.
    if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
  } else if (!j.is_number_integer()) {
    return false;
  }
  const int64_t v = j.get<int64_t>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

std::string JsonForMessage(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::array:
      return "a list of " + std::to_string(j.size());
    case nlohmann::json::value_t::object:
      return "an object of " + std::to_string(j.size()) + " key(s)";
    case nlohmann::json::value_t::string:
      // Cut before quoting, so the closing quote survives; escapes may make the result longer than
      // the cut text.
      return nlohmann::json(Cut(j.get_ref<const std::string&>())).dump(-1, ' ', false, kReplace);
    default:
      return Cut(j.dump(-1, ' ', false, kReplace));
  }
}

}  // namespace sky
