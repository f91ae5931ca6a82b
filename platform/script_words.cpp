// SPDX-License-Identifier: GPL-3.0-or-later
// The words of a harness script (see script_words.h).
#include "platform/script_words.h"

#include <cctype>

#include "platform/world.h"

namespace sky::script {

// Cuts a script line into tokens, writes values back as text for messages, and finds the world's
// objects that a name or path stands for. Quote and Tokenize are inverses: what Quote writes reads
// back as one quoted token. FindAll and FindActive share one matcher and skip destroyed objects.
// When Tokenize fails, `out` still holds the tokens before the bad one.
bool Tokenize(std::string_view line, std::vector<Token>& out, std::string& error) {
  out.clear();
  size_t i = 0;
  while (true) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size()) return true;
    Token tok;
    if (line[i] == '"') {
      tok.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // The character after a backslash is taken as it is, so \" does not close the token and \n
        // gives a plain n.
        if (c == '\\' && i < line.size()) c = line[i++];
        tok.text += c;
      }
      if (!closed) {
        error = "unterminated quote";
        return false;
      }
      if (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
        error = "expected a blank after the closing quote";
        return false;
      }
    } else {
      // A quote inside a bare word is an ordinary character: ab"c is one unquoted token.
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
        tok.text += line[i++];
    }
    out.push_back(std::move(tok));
  }
}

std::string FloatText(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating zero, so `end` marks where the text stops.
  return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

std::string Quote(std::string_view s) {
  std::string q = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + '"';
}

std::string ValueText(const ProfileValue& v) {
  if (auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i) + " (int)";
  if (auto* f = std::get_if<float>(&v)) return FloatText(*f) + " (float)";
  return Quote(std::get<std::string>(v)) + " (string)";
}

namespace {

bool MatchesNameOrPath(const GameObject& o, std::string_view q) {
  size_t slash = q.rfind('/');
  if (slash == std::string_view::npos) return o.name == q;
  // Comparing the last segment first avoids building the full path for objects that cannot match.
  if (o.name != q.substr(slash + 1)) return false;
  if (q.starts_with('/')) q.remove_prefix(1);
  // A path matches from the scene root or as the tail of the full path.
  std::string path = o.Path();
  // A tail must begin at a segment boundary: "Menu/Play" matches "UI/Menu/Play" but not
  // "UI/SubMenu/Play", where a 'b' precedes the tail.
  if (path == q) return true;
  return path.size() > q.size() && std::string_view(path).ends_with(q) &&
         path[path.size() - q.size() - 1] == '/';
}

}  // namespace

std::vector<GameObject*> FindAll(World& world, std::string_view nameOrPath) {
  std::vector<GameObject*> active, inactive;
  for (GameObject* o : world.objects()) {
    if (o->destroyed() || !MatchesNameOrPath(*o, nameOrPath)) continue;
    (o->activeInHierarchy() ? active : inactive).push_back(o);
  }
  active.insert(active.end(), inactive.begin(), inactive.end());
  return active;
}

GameObject* FindActive(World& world, std::string_view nameOrPath) {
  for (GameObject* o : world.objects())
    if (!o->destroyed() && o->activeInHierarchy() && MatchesNameOrPath(*o, nameOrPath)) return o;
  return nullptr;
}

}  // namespace sky::script
