// SPDX-License-Identifier: GPL-3.0-or-later
// Every text the player reads goes through Tr (or TrN for a text with a
// count), written in English where it is used. The catalogues are gettext's:
// the text domain "skyramp", `<locale dir>/<lang>/LC_MESSAGES/skyramp.mo`.
// A text a catalogue lacks stays English. Numbers shown to the player go
// through FormatCount / FormatDecimal, which follow the chosen language.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

const char* Tr(const char* english);
std::string TrN(const char* singular, const char* plural, unsigned long count);
// A text whose English means two things ("MEDIUM" the quality and the piece
// size), translated in the `context` it is used in; a context the catalogue
// lacks falls back to the plain text's translation, then to the English.
const char* TrC(const char* context, const char* english);
// Marks a text for the template where it is kept in a table; Tr translates it
// where it is shown (an achievement's name is also its key in games.db).
constexpr const char* TrLater(const char* english) { return english; }
// The same for a text TrC translates in `context`.
constexpr const char* TrLaterC(const char* /*context*/, const char* english) { return english; }
// `text` with "%1", "%2"... replaced by the values, in order (a translation
// may move them about).
std::string Fill(std::string_view text, std::initializer_list<std::string_view> values);

// The language every text is shown in before one is chosen, and the one a
// profile's "System" stands for.
inline constexpr const char* kEnglish = "en";
// Every text lengthened by 40 % and accented, to see what a translation would cut.
inline constexpr const char* kPseudoLanguage = "qps";

// Where the catalogues are looked for (a folder of <lang>/LC_MESSAGES/).
void SetLocaleDir(const std::string& dir);
const std::string& LocaleDir();
// The languages a catalogue exists for in the locale folder, sorted (English
// and the pseudo-language are not among them: they need none).
std::vector<std::string> InstalledLanguages();
// Shows every text in `lang` ("en", "qps" or a catalogue's name, e.g. "pt_BR").
// A language with no catalogue, or a catalogue that is not a sound .mo file,
// is refused with a log line and English shown; false then.
bool SetLanguage(const std::string& lang);
// The language texts are shown in now.
const std::string& CurrentLanguage();
// The language's own name, as its speakers write it ("Deutsch"); the code when unknown.
std::string LanguageName(const std::string& lang);

// The first language of the system's settings (LANGUAGE's list, then LC_ALL,
// LC_MESSAGES, LANG, as gettext reads them) that `available` holds, by its
// full name ("pt_BR") or its language alone ("pt"); "en" when none does or the
// settings ask for the C locale. `getenv` stands for the environment.
std::string SystemLanguage(const std::vector<std::string>& available,
                           const std::function<const char*(const char*)>& getenv);

// Why `bytes` is not a sound .mo file (empty when it is one): header, counts
// and every string inside the file.
std::string CheckMoFile(std::string_view bytes);

// Numbers as the chosen language writes them: digit groups from 10 000 on
// ("12.500" in German, "12 500" in French; English keeps plain digits), the
// decimal separator.
std::string FormatCount(long long n);
std::string FormatDecimal(double value, int decimals);
// The decimal separator of the chosen language ("." or ",").
const char* DecimalSeparator();

}  // namespace sky
