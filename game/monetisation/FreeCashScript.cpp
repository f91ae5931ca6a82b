/*
 * Polls the "earn" balance in the profile store each frame, so coins paid elsewhere appear without
 * anyone notifying this panel.
 */
#include "game/monetisation/FreeCashScript.h"

#include <string>

#include "platform/profile_store.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp {

void FreeCashScript::Update() {
  sky::Text* text = TotalCoinsText.get();
  if (!text) return;
  const int earn = world().store().GetInt("earn");
  // shown_ starts at -1, so a balance of 0 is written too; the empty test refills a blank text
  // although the balance is unchanged.
  if (earn != shown_ || text->text.empty()) {
    shown_ = earn;
    text->text = sky::FormatCount(earn);
  }
}

void FreeCashScript::CloseFreeCashPopup() {
  if (sky::GameObject* popup = FreeCashPopup.get()) popup->SetActive(false);
}

void FreeCashScript::Describe(sky::ClassInfo<FreeCashScript>& c) {
  c.field("FreeCashPopup", &FreeCashScript::FreeCashPopup)
      .field("TotalCoinsText", &FreeCashScript::TotalCoinsText)
      .field("TotalScoreText", &FreeCashScript::TotalScoreText)
      .method("CloseFreeCashPopup", &FreeCashScript::CloseFreeCashPopup);
}

}  // namespace skyramp
