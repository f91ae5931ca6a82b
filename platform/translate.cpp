// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/translate.h"

#include <libintl.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "platform/log.h"

namespace sky {

namespace {

constexpr const char* kDomain = "skyramp";

struct State {
  std::mutex mutex;
  std::string localeDir;
  std::string language = kEnglish;
  bool gettextOn = false;  // a catalogue is bound and LANGUAGE names it
  // Pseudo texts by their English: the map's nodes stay put, so a pointer
  // handed out stays good.
  std::unordered_map<std::string, std::string> pseudo;
};

State& S() {
  static State s;
  return s;
}

// Letters turned into accented look-alikes of two bytes each, so a pseudo text
// shows both what is not routed through Tr and what glyphs the font lacks.
const char* Accented(char c) {
  switch (c) {
    case 'a': return "\u00e1"; case 'A': return "\u00c5";
    case 'c': return "\u00e7"; case 'C': return "\u00c7";
    case 'e': return "\u00e9"; case 'E': return "\u00c9";
    case 'i': return "\u00ee"; case 'I': return "\u00ce";
    case 'l': return "\u0142"; case 'L': return "\u0141";
    case 'n': return "\u00f1"; case 'N': return "\u00d1";
    case 'o': return "\u00f6"; case 'O': return "\u00d6";
    case 's': return "\u0161"; case 'S': return "\u0160";
    case 'u': return "\u00fc"; case 'U': return "\u00dc";
    case 'y': return "\u00fd"; case 'Y': return "\u00dd";
    case 'z': return "\u017c"; case 'Z': return "\u017b";
    default: return nullptr;
  }
}

// Only a text with a letter in it is a text to translate ("120", "<" are not).
bool HasWords(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
  });
}

size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Accented, in brackets, and 40 % longer; "{Up}" (a key's name) and "%1" (a
// value filled in later) are kept as they are, and so are line breaks.
std::string MakePseudo(std::string_view english) {
  std::string out = "[";
  for (size_t i = 0; i < english.size(); ++i) {
    const char c = english[i];
    if (c == '{') {
      const size_t end = english.find('}', i);
      if (end != std::string_view::npos) {
        out.append(english.substr(i, end - i + 1));
        i = end;
        continue;
      }
    }
    if (c == '%' && i + 1 < english.size() && english[i + 1] >= '0' && english[i + 1] <= '9') {
      out += c;
      out += english[++i];
      continue;
    }
    const char* a = Accented(c);
    if (a) out += a;
    else out += c;
  }
  const size_t length = Utf8Length(english);
  // The brackets count towards the 40 %.
  const size_t extra = (length * 4 + 9) / 10;
  // Joined to the last word: a one-word label grows as a longer word would, and
  // is shrunk rather than broken onto a line of its own.
  const char* filler = "\u00b7\u00e9\u00f1\u00e4\u00ee\u00f6\u00fc";
  std::string pad;
  for (size_t k = 2; k < extra; ++k) pad.append(filler + ((k - 2) % 7) * 2, 2);
  out += pad;
  out += ']';
  return out;
}

uint32_t ReadWord(std::string_view bytes, size_t at, bool swap) {
  uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return swap ? __builtin_bswap32(v) : v;
}

std::string MoPath(const std::string& dir, const std::string& lang) {
  return dir + "/" + lang + "/LC_MESSAGES/" + kDomain + ".mo";
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Language names as their speakers write them.
const std::map<std::string, std::string, std::less<>>& Names() {
  static const std::map<std::string, std::string, std::less<>> names = {
      {"en", "English"},
      {"de", "Deutsch"},
      {"es", "Espa\u00f1ol"},
      {"fr", "Fran\u00e7ais"},
      {"pl", "Polski"},
      {"pt_BR", "Portugu\u00eas (Brasil)"},
      {"ru", "\u0420\u0443\u0441\u0441\u043a\u0438\u0439"},
      {"qps", "Ps\u00e9\u00fcd\u00f6"},
  };
  return names;
}

struct NumberStyle {
  const char* decimal;
  const char* group;
};

// Languages not listed write numbers as English does.
NumberStyle StyleOf(std::string_view lang) {
  const std::string_view base = lang.substr(0, lang.find('_'));
  if (base == "de" || base == "es" || base == "pt") return {",", "."};
  if (base == "fr" || base == "pl" || base == "ru") return {",", "\u00a0"};
  return {".", ""};  // English keeps the game's plain digits
}

// A catalogue name without codeset or modifier ("pt_BR.UTF-8@x" -> "pt_BR").
std::string BareLocale(std::string_view name) {
  const size_t cut = name.find_first_of(".@");
  return std::string(name.substr(0, cut));
}

}  // namespace

const char* Tr(const char* english) {
  if (!english || !*english) return english;  // gettext("") is the catalogue's header
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (s.language == kPseudoLanguage) {
    if (!HasWords(english)) return english;
    auto it = s.pseudo.find(english);
    if (it == s.pseudo.end()) it = s.pseudo.emplace(english, MakePseudo(english)).first;
    return it->second.c_str();
  }
  if (!s.gettextOn) return english;
  return dgettext(kDomain, english);
}

const char* TrC(const char* context, const char* english) {
  if (!context || !*context || !english || !*english) return Tr(english);
  {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (s.gettextOn && s.language != kPseudoLanguage) {
      // gettext's key for a text in a context: the context, EOT, the text.
      const std::string key = std::string(context) + '\004' + english;
      const char* found = dgettext(kDomain, key.c_str());
      if (found != key.c_str()) return found;  // gettext hands back the key itself when it has none
    }
  }
  return Tr(english);
}

std::string TrN(const char* singular, const char* plural, unsigned long count) {
  {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (s.language == kPseudoLanguage) return MakePseudo(count == 1 ? singular : plural);
    if (s.gettextOn) return dngettext(kDomain, singular, plural, count);
  }
  return count == 1 ? singular : plural;
}

std::string Fill(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const size_t k = static_cast<size_t>(text[i + 1] - '1');
      if (k < values.size()) {
        out.append(*(values.begin() + k));
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

void SetLocaleDir(const std::string& dir) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.localeDir = dir;
}

const std::string& LocaleDir() { return S().localeDir; }

std::vector<std::string> InstalledLanguages() {
  std::vector<std::string> out;
  std::error_code ec;
  const std::string dir = LocaleDir();
  if (dir.empty()) return out;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string lang = entry.path().filename().string();
    if (std::filesystem::is_regular_file(MoPath(dir, lang), ec)) out.push_back(lang);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string CheckMoFile(std::string_view bytes) {
  if (bytes.size() < 28) return "too short for a .mo header";
  bool swap;
  uint32_t magic;
  std::memcpy(&magic, bytes.data(), 4);
  if (magic == 0x950412deu) swap = false;
  else if (magic == 0xde120495u) swap = true;
  else return "not a .mo file (wrong magic number)";
  const uint32_t revision = ReadWord(bytes, 4, swap);
  if ((revision >> 16) > 1) return "a .mo revision this game does not read";
  const uint64_t count = ReadWord(bytes, 8, swap);
  const uint64_t originals = ReadWord(bytes, 12, swap);
  const uint64_t translations = ReadWord(bytes, 16, swap);
  const uint64_t size = bytes.size();
  if (originals + count * 8 > size || translations + count * 8 > size)
    return "its string tables run past the end of the file";
  // gettext looks texts up through the hash table: it must lie inside too.
  const uint64_t hashSize = ReadWord(bytes, 20, swap);
  const uint64_t hashOffset = ReadWord(bytes, 24, swap);
  if (hashSize != 0 && hashOffset + hashSize * 4 > size)
    return "its hash table runs past the end of the file";
  for (const uint64_t table : {originals, translations}) {
    for (uint64_t i = 0; i < count; ++i) {
      const uint64_t length = ReadWord(bytes, table + i * 8, swap);
      const uint64_t offset = ReadWord(bytes, table + i * 8 + 4, swap);
      if (offset + length + 1 > size || bytes[offset + length] != '\0')
        return "string " + std::to_string(i) + " runs past the end of the file";
    }
  }
  return "";
}

bool SetLanguage(const std::string& wanted) {
  State& s = S();
  std::string lang = wanted.empty() ? std::string(kEnglish) : wanted;
  std::string refused;
  if (lang != kEnglish && lang != kPseudoLanguage) {
    const std::string path = MoPath(LocaleDir(), lang);
    const std::optional<std::string> bytes = ReadFile(path);
    if (!bytes) {
      refused = "no catalogue " + path;
    } else if (std::string why = CheckMoFile(*bytes); !why.empty()) {
      refused = path + " is broken (" + why + ")";
    }
  }
  if (!refused.empty()) {
    Log::Warn("language '", wanted, "' not used: ", refused, "; texts stay English");
    lang = kEnglish;
  }
  std::lock_guard lock(s.mutex);
  s.language = lang;
  s.gettextOn = lang != kEnglish && lang != kPseudoLanguage;
  if (s.gettextOn) {
    // gettext reads LANGUAGE only when the messages locale is not "C"; the
    // built-in C.UTF-8 is never missing, so a language works on a system that
    // has not generated its locale.
    if (!std::setlocale(LC_MESSAGES, "C.UTF-8")) std::setlocale(LC_MESSAGES, "");
    setenv("LANGUAGE", lang.c_str(), 1);
    bindtextdomain(kDomain, s.localeDir.c_str());
    bind_textdomain_codeset(kDomain, "UTF-8");
    textdomain(kDomain);  // also drops gettext's cache of the last language's texts
  }
  if (refused.empty() && lang != kEnglish) Log::Info("language: ", lang);
  return refused.empty();
}

const std::string& CurrentLanguage() { return S().language; }

std::string LanguageName(const std::string& lang) {
  const auto it = Names().find(lang);
  return it == Names().end() ? lang : it->second;
}

std::string SystemLanguage(const std::vector<std::string>& available,
                           const std::function<const char*(const char*)>& getenv) {
  auto pick = [&](const std::string& name) -> std::optional<std::string> {
    const std::string bare = BareLocale(name);
    if (bare.empty()) return std::nullopt;
    if (bare == "C" || bare == "POSIX") return std::string(kEnglish);
    if (bare == kEnglish || bare.rfind("en_", 0) == 0) return std::string(kEnglish);
    if (bare == kPseudoLanguage) return std::string(kPseudoLanguage);
    if (std::find(available.begin(), available.end(), bare) != available.end()) return bare;
    const std::string base = bare.substr(0, bare.find('_'));
    if (std::find(available.begin(), available.end(), base) != available.end()) return base;
    // "pt" asks for any Portuguese: the first one there is.
    for (const std::string& a : available)
      if (a.rfind(base + "_", 0) == 0) return a;
    return std::nullopt;
  };
  // The locale categories: the first one set decides (as in setlocale).
  std::string locale;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = getenv(var);
    if (v && *v) {
      locale = v;
      break;
    }
  }
  const std::string bareLocale = BareLocale(locale);
  // LANGUAGE is a list of choices, but gettext ignores it under the C locale.
  if (bareLocale != "C" && bareLocale != "POSIX") {
    if (const char* list = getenv("LANGUAGE"); list && *list) {
      std::string_view rest = list;
      while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string item(rest.substr(0, colon));
        if (std::optional<std::string> got = pick(item)) return *got;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
      }
    }
  }
  if (std::optional<std::string> got = pick(locale)) return *got;
  return kEnglish;
}

const char* DecimalSeparator() { return StyleOf(CurrentLanguage()).decimal; }

std::string FormatCount(long long n) {
  const NumberStyle style = StyleOf(CurrentLanguage());
  std::string digits = std::to_string(n < 0 ? -(n + 1) + 1ull : static_cast<unsigned long long>(n));
  if (digits.size() > 4 && *style.group) {
    std::string grouped;
    const size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    grouped = digits.substr(0, lead);
    for (size_t i = lead; i < digits.size(); i += 3) grouped += style.group + digits.substr(i, 3);
    digits = grouped;
  }
  return n < 0 ? "-" + digits : digits;
}

std::string FormatDecimal(double value, int decimals) {
  if (!std::isfinite(value)) return "--";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, 6), value);
  std::string text = buffer;
  const size_t dot = text.find('.');
  if (dot != std::string::npos) text.replace(dot, 1, DecimalSeparator());
  return text;
}

}  // namespace sky
