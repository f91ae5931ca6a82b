// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/settings/language_choice.h"

#include <algorithm>
#include <cstdlib>

#include "platform/log.h"
#include "platform/profile_store.h"
#include "platform/translate.h"

namespace skyramp {

std::vector<std::string> LanguageChoices() {
  // English is added by hand, apart from the installed catalogues, so it is on offer even when
  // none is installed.
  std::vector<std::string> out = {kSystemChoice, sky::kEnglish};
  for (const std::string& lang : sky::InstalledLanguages()) out.push_back(lang);
  out.push_back(sky::kPseudoLanguage);
  return out;
}

std::string StoredLanguageChoice(const sky::ProfileStore& store) {
  // A missing key is the normal first run and returns quietly; only a stored value that can't be
  // used is logged.
  if (!store.HasKey(kLanguageKey)) return kSystemChoice;
  const std::string stored = store.GetString(kLanguageKey);  // "" for a number
  const std::vector<std::string> choices = LanguageChoices();
  if (std::find(choices.begin(), choices.end(), stored) == choices.end()) {
    sky::Log::Warn("profile: \"", kLanguageKey, "\" is ",
                   stored.empty() ? std::string("not a language's name") : "'" + stored + "'",
                   ", which this game has no translation for; the system's language is used");
    return kSystemChoice;
  }
  return stored;
}

void ApplyLanguageChoice(const std::string& choice) {
  if (choice == kSystemChoice) {
    // The system's language is worked out anew on each call, from the environment variables and
    // the catalogues installed now.
    sky::SetLanguage(sky::SystemLanguage(sky::InstalledLanguages(), [](const char* name) {
      return std::getenv(name);
    }));
  } else {
    // The code is passed on unchecked here; StoredLanguageChoice and LanguagePage::Choose compare
    // it with LanguageChoices first.
    sky::SetLanguage(choice);
  }
}

}  // namespace skyramp
