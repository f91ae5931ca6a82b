/*
 * Runs free roam as a loop around one gift at a time: Start prepares the selected car, the sky and
 * the HUD, StartCountdown draws a wait, Update counts it down and places a box, GiftReward pays
 * it, and RewardOK starts the next wait. `timer` and `countTimer` hold the wait, `gift` the unpaid
 * box. The totals live in the profile store, and ShowTotals copies them to the HUD. The pause
 * panel, the gift panels and the gift contact share the clock's timeScale, which Resume, girlOk
 * and RewardOK set back to 1.
 */
#include "game/freeroam/freeMode.h"

#include <cmath>
#include <cstdio>

#include "game/helpers.h"
#include "game/monetisation/AdManager.h"
#include "game/monetisation/adverts.h"
#include "game/services/GPGManager.h"
#include "game/session/session_util.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/profile_store.h"
#include "platform/render_settings.h"
#include "platform/scene.h"
#include "platform/translate.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "platform/world.h"

namespace skyramp {

namespace {

// The scene lists are read from their first three entries; a shorter list
// draws from what it has (and an empty one is logged and gives nothing).
int DrawIndex(sky::World& w, size_t count) {
  // The upper bound is exclusive, so five entries give an index of 0, 1 or 2 and two entries give
  // 0 or 1; -1 tells the caller that the list is empty.
  const int n = static_cast<int>(std::min<size_t>(count, 3));
  return n > 0 ? w.RandomRange(0, n) : -1;
}

bool AdsOn(sky::World& w) {
  return AdvertsOn(w.store());
}

void Sequence(sky::World& w, AdSequenceId id) {
  if (AdManager* ads = AdManager::Instance(w).get()) ads->ShowSequence(id);
}

}  // namespace

std::string freeMode::CountdownText(float seconds) {
  // Update formats the timer before it tests for expiry, so a slightly negative value does arrive
  // here; it reads as zero, as do NaN and infinity, which llround could not turn into a number.
  double s = std::isfinite(seconds) && seconds > 0.0f ? static_cast<double>(seconds) : 0.0;
  const long long whole = std::llround(s);  // round first, then split into minutes and seconds
  char buf[48];
  // 125.4 s rounds to 125 and prints "2 : 05". Minutes are not carried into hours, so 3600 s
  // prints "60 : 00".
  std::snprintf(buf, sizeof buf, "%lld : %02lld", whole / 60, whole % 60);
  return buf;
}

void freeMode::Start() {
  sky::World& w = world();
  sky::ProfileStore& prefs = w.store();

  // Restart reloads this scene with the clock still stopped by the pause panel, so it is set going
  // here.
  w.time().timeScale = 1.0f;
  if (AdsOn(w))
    if (AdManager* ads = AdManager::Instance(w).get()) ads->ShowBanner();
  w.render().SetSleepTimeout(sky::RenderSettings::kNeverSleep);

  instance = this;

  if (vehicals.empty()) {
    sky::Log::Error(gameObject().Path(), ": no cars in this scene; nothing to drive");
  } else {
    const int n = IndexOrFirst(prefs.GetInt("vehical"), vehicals.size(), "car index", *this);
    if (sky::GameObject* car = vehicals[static_cast<size_t>(n)].get()) {
      car->SetActive(true);
      if (auto* rb = car->GetComponent<sky::Rigidbody>()) rb->SetKinematic(false);
      if (auto* vc = car->GetComponent<sky::VehicleController>()) {
        // The car index is the suffix of each key: car 2 reads "speed2", "steering2" and "accel2".
        const std::string k = std::to_string(n);
        // A profile without the car's values (written on the first run) keeps
        // the car's own: a top speed of 0 would leave it standing.
        if (prefs.HasKey("speed" + k)) vc->topSpeed = static_cast<float>(prefs.GetInt("speed" + k));
        if (prefs.HasKey("steering" + k)) vc->steerAngle = prefs.GetFloat("steering" + k);
        sky::Log::Debug("GHSDAGJK", prefs.GetInt("accel" + k));
        if (prefs.HasKey("accel" + k)) vc->engineTorque = static_cast<float>(prefs.GetInt("accel" + k));
      }
    }
  }

  ChangeSkyboxes();
  if (!isgiftapear) StartCountdown();

  if (!prefs.HasKey("CarControl")) prefs.SetInt("CarControl", 0);
  carControl();
  ShowTotals();
}

// Draws one wait and arms the timer for Update. Start and RewardOK both call it, so closing a
// reward leads on to the next gift; with an empty list `timer` and `countTimer` stay as they were.
void freeMode::StartCountdown() {
  const int r = DrawIndex(world(), giftApearTime.size());
  if (r < 0) {
    sky::Log::Error(gameObject().Path(), ": no gift wait times; no gift will come");
    return;
  }
  timer = giftApearTime[static_cast<size_t>(r)];
  countTimer = true;
}

void freeMode::ChangeSkyboxes() {
  if (skyboxes.empty()) return;
  // The range leaves the last sky of the list out.
  const int n = static_cast<int>(skyboxes.size());
  // With three skies the draw gives 0 or 1; a single sky is taken without a draw, because the
  // range from 0 to 0 would hold nothing.
  const int r = n > 1 ? world().RandomRange(0, n - 1) : 0;
  world().render().skybox = skyboxes[static_cast<size_t>(r)];
}

void freeMode::carControl() {
  // 3, the steering wheel (set by the "Steering" button here or in a level):
  // the wheel steers here too, or the car would read a wheel nothing turns.
  session::ShowStoredControlMode(world(), {tildaybtn, steeringbtn, LRbtn});
}

// One handler serves several buttons and tells them apart by object name, so renaming a button's
// object changes what it does. A name that is not one of the four pause-menu names goes to the
// control-mode handler.
void freeMode::ButtonClick(sky::GameObject* btn) {
  if (!btn) return;
  sky::World& w = world();
  const std::string& name = btn->name;
  if (name == "Paus") {
    ShowPausePanel();
    if (AdsOn(w)) Sequence(w, AdSequenceId::Garage);
  } else if (name == "Resume") {
    w.time().timeScale = 1.0f;
    w.audio().SetPaused(false);
    SetShown(pausPanel, false);
  } else if (name == "Restart") {
    // Only the sound is resumed before a load. The clock is left to the next scene: Start sets
    // timeScale to 1 here and in the main menu alike.
    w.audio().SetPaused(false);
    w.scenes().Load("FreeMode");
  } else if (name == "Home") {
    w.audio().SetPaused(false);
    if (AdsOn(w)) Sequence(w, AdSequenceId::Panels);
    w.scenes().Load("Main");
  } else {
    session::PressControlModeButton(w, name, {tildaybtn, steeringbtn, LRbtn});
  }
}

void freeMode::ShowPausePanel() {
  world().time().timeScale = 0.0f;
  world().audio().SetPaused(true);
  SetShown(pausPanel, true);
}

void freeMode::OnPlayerAway() {
  // A panel already on screen is left alone, so a repeated report changes nothing; a scene without
  // an object named "Paus" is not paused at all.
  if (!world().Find("Paus") || (pausPanel && pausPanel->activeInHierarchy())) return;
  ShowPausePanel();
}

// Ends the slow motion that Update began when the gift appeared. The countdown stays off until
// RewardOK.
void freeMode::girlOk() {
  SetShown(girlPanel, false);
  world().time().timeScale = 1.0f;
}

void freeMode::Update() {
  if (countTimer) {
    timer -= world().time().deltaTime;
    if (sky::Text* t = TimerText.get()) t->text = CountdownText(timer);
  }
  // The test is strict, so a timer that lands exactly on 0 waits one more frame. Clearing
  // `countTimer` below makes this branch run once per wait.
  if (countTimer && timer < 0.0f) {
    timer = 0.0f;
    PlaceGift();
    countTimer = false;
    if (sky::Text* t = TimerText.get()) t->text = "0 : 00";
    world().time().timeScale = 0.2f;
    SetShown(girlPanel, true);
  }
}

void freeMode::PlaceGift() {
  sky::World& w = world();
  sky::GameObject* tmpl = giftBox.get();
  // Position and rotation come from separate draws, so a box can stand at spot 0 with the turn of
  // spot 2.
  const int r1 = DrawIndex(w, giftPos.size());
  const int r2 = DrawIndex(w, giftPos.size());
  sky::GameObject* at = r1 >= 0 ? giftPos[static_cast<size_t>(r1)].get() : nullptr;
  sky::GameObject* turn = r2 >= 0 ? giftPos[static_cast<size_t>(r2)].get() : nullptr;
  // An empty list gives -1 and then a null pointer, so it ends here together with unset
  // references, before Instantiate dereferences them.
  if (!tmpl || !at || !turn) {
    sky::Log::Error(gameObject().Path(), ": no gift box or gift spot to place it at");
    return;
  }
  sky::GameObject* copy = w.Instantiate(*tmpl, at->transform().position(), turn->transform().rotation());
  copy->SetActive(true);
  // From here on GiftReward regards this box as unpaid.
  gift = copy;
  sky::Log::Debug("free roam: a gift box at ", at->name);
}

// Draws a kind, then an amount from that kind's list, adds it to the stored total and opens the
// reward panel.
void freeMode::GiftReward() {
  sky::World& w = world();
  sky::ProfileStore& prefs = w.store();
  // A gift pays once: a car that bounced out of the box and back in reports
  // a second contact, and that one finds the gift already paid.
  sky::GameObject* paid = gift.get();
  if (!paid) return;
  // Cleared before the payment so that a later contact returns early; `paid` keeps the box for the
  // Destroy at the end.
  gift = nullptr;
  const int k = w.RandomRange(0, 3);
  randomReward = k;
  // The list and kKey must keep the same order. With k = 1, stars {5, 10, 20} and a drawn index of
  // 2, "TotalStars" grows by 20.
  const std::vector<int>& list = k == 0 ? coins : k == 1 ? stars : scors;
  const int i = DrawIndex(w, list.size());
  if (i < 0) sky::Log::Error(gameObject().Path(), ": no reward amounts for kind ", k);
  // An empty list pays 0 instead of returning, so the panel still opens and RewardOK can restore
  // the clock and start the next wait.
  const int a = i >= 0 ? list[static_cast<size_t>(i)] : 0;
  static const char* const kKey[3] = {"earn", "TotalStars", "Score"};
  if (sky::Text* t = rewardText.get())
    t->text = sky::Fill(k == 0   ? sky::TrN("Congratulations!. You achieved a %1 Coin",
                                            "Congratulations!. You achieved a %1 Coins", a)
                        : k == 1 ? sky::TrN("Congratulations!. You achieved a %1 Star",
                                            "Congratulations!. You achieved a %1 Stars", a)
                                 : sky::Tr("Congratulations!. You achieved a %1 Score"),
                        {sky::FormatCount(a)});
  prefs.SetInt(kKey[k], prefs.GetInt(kKey[k]) + a);
  // Has to follow SetInt, because the HUD texts are read back from the store.
  ShowTotals();
  SetShown(rewardPanel, true);
  w.Destroy(paid);
}

void freeMode::RewardOK() {
  sky::World& w = world();
  if (GPGManager* gpg = GPGManager::Instance(w).get()) gpg->UnlockAchievment03();
  // A payment has already emptied `gift`, so this removes only a box that is still unpaid, before
  // the next countdown can place another.
  if (sky::GameObject* g = gift.get()) w.Destroy(g);
  SetShown(rewardPanel, false);
  StartCountdown();
  w.time().timeScale = 1.0f;
  if (AdsOn(w)) Sequence(w, AdSequenceId::BackHome);
}

// Reads the store instead of keeping its own copies; a text that is not set is skipped.
void freeMode::ShowTotals() {
  const sky::ProfileStore& prefs = world().store();
  if (sky::Text* t = coinsText.get()) t->text = sky::FormatCount(prefs.GetInt("earn"));
  if (sky::Text* t = starsText.get()) t->text = std::to_string(prefs.GetInt("TotalStars"));
  if (sky::Text* t = scoreText.get()) t->text = sky::FormatCount(prefs.GetInt("Score"));
}

// The strings are the names under which the members are registered, so changing one affects
// whatever refers to it by name. `gift` is left out, since PlaceGift sets it during play.
void freeMode::Describe(sky::ClassInfo<freeMode>& c) {
  c.field("vehicals", &freeMode::vehicals)
      .field("skyboxes", &freeMode::skyboxes)
      .field("giftBox", &freeMode::giftBox)
      .field("giftPos", &freeMode::giftPos)
      .field("giftApearTime", &freeMode::giftApearTime)
      .field("girlPanel", &freeMode::girlPanel)
      .field("rewardPanel", &freeMode::rewardPanel)
      .field("TimerText", &freeMode::TimerText)
      .field("coins", &freeMode::coins)
      .field("stars", &freeMode::stars)
      .field("scors", &freeMode::scors)
      .field("rewardText", &freeMode::rewardText)
      .field("timer", &freeMode::timer)
      .field("countTimer", &freeMode::countTimer)
      .field("isgiftapear", &freeMode::isgiftapear)
      .field("pausPanel", &freeMode::pausPanel)
      .field("tildaybtn", &freeMode::tildaybtn)
      .field("steeringbtn", &freeMode::steeringbtn)
      .field("LRbtn", &freeMode::LRbtn)
      .field("randomReward", &freeMode::randomReward)
      .field("coinsText", &freeMode::coinsText)
      .field("starsText", &freeMode::starsText)
      .field("scoreText", &freeMode::scoreText)
      .method("ButtonClick", &freeMode::ButtonClick)
      .method("girlOk", &freeMode::girlOk)
      .method("GiftReward", &freeMode::GiftReward)
      .method("RewardOK", &freeMode::RewardOK)
      .method("ChangeSkyboxes", &freeMode::ChangeSkyboxes)
      .method("carControl", &freeMode::carControl);
}

}  // namespace skyramp
