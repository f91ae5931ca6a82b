// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/settings/LanguagePage.h"

#include <algorithm>

#include "game/settings/language_choice.h"
#include "platform/log.h"
#include "platform/profile_store.h"
#include "platform/scene.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp {

void LanguagePage::OnEnable() {
  const std::vector<std::string> offered = LanguageChoices();
  // The places of the buttons in the scene's order; the offered ones fill them
  // from the first on, so a language that is not installed leaves no hole.
  if (places_.empty())
    for (const auto& ref : buttons)
      if (sky::GameObject* b = ref.get())
        if (auto* r = b->GetComponent<sky::Rect>()) places_.push_back(r->anchoredPosition);
  size_t next = 0;
  for (size_t i = 0; i < buttons.size() && i < codes.size(); ++i) {
    sky::GameObject* b = buttons[i].get();
    if (!b) continue;
    const bool installed = std::find(offered.begin(), offered.end(), codes[i]) != offered.end();
    b->SetActive(installed);
    if (auto* r = b->GetComponent<sky::Rect>(); r && installed && next < places_.size())
      r->anchoredPosition = places_[next++];
    // A language is named as its speakers write it; "System" is a word to translate.
    if (codes[i] != kSystemChoice && !b->transform().children().empty())
      if (auto* label = b->transform().children()[0]->gameObject().GetComponent<sky::Text>())
        label->text = sky::LanguageName(codes[i]);
  }
  Mark();
}

void LanguagePage::Choose(const std::string& code) {
  const std::vector<std::string> offered = LanguageChoices();
  if (std::find(offered.begin(), offered.end(), code) == offered.end()) {
    sky::Log::Warn("language page: no language '", code, "' to choose");
    return;
  }
  world().store().SetString(kLanguageKey, code);
  ApplyLanguageChoice(code);
  sky::RetranslateSceneTexts(world());
  Mark();
}

void LanguagePage::Mark() {
  const std::string chosen = StoredLanguageChoice(world().store());
  for (size_t i = 0; i < buttons.size() && i < codes.size(); ++i)
    if (sky::GameObject* b = buttons[i].get())
      if (auto* image = b->GetComponent<sky::Image>())
        image->color = codes[i] == chosen ? chosenColor : otherColor;
}

void LanguagePage::Describe(sky::ClassInfo<LanguagePage>& c) {
  c.field("buttons", &LanguagePage::buttons)
      .field("codes", &LanguagePage::codes)
      .field("chosenColor", &LanguagePage::chosenColor)
      .field("otherColor", &LanguagePage::otherColor)
      .method("Choose", &LanguagePage::Choose);
}

}  // namespace skyramp
