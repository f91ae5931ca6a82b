/*
 * Runs a car selection screen that shows one car at a time, sells locked cars for coins and loads
 * scene 2 once a car is chosen. The member count is the index of the car on show, while ownership,
 * the chosen car and the balance live in the profile store and outlast the scene. Start fills in
 * missing store keys and shows car 0; the arrows then move count through Browse, which refreshes
 * the lock, price and panels. A purchase takes two passes through BuyVehical: the first opens the
 * confirmation, and UnlockYes sets isbool and runs it again to charge.
 */
#include "game/garage/VehicalSelection.h"

#include <algorithm>

#include "game/garage/menu_util.h"
#include "game/helpers.h"
#include "game/startup/SplashScript.h"
#include "platform/audio.h"
#include "platform/math.h"
#include "platform/profile_store.h"
#include "platform/scene.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp {

namespace {
// This screen knows the lock keys of cars 1 to 9.
constexpr int kLockedCars = 9;
// For example, car 3 gives "UnlockVehical3"; a stored 1 means owned and 0 means locked.
std::string UnlockKey(int n) {
  return "UnlockVehical" + std::to_string(n);
}
}  // namespace

void VehicalSelection::Start() {
  world().time().timeScale = 1.0f;
  sky::ProfileStore& prefs = world().store();
  if (!prefs.HasKey("vehical")) prefs.SetInt("vehical", 0);
  totalCoins->text = sky::FormatCount(prefs.GetInt("earn"));
  preferenceSet();
  for (const auto& car : vehicalList)
    if (car) MakeDisplayModel(*car.get());
  SetShown(Pick(vehicalList, 0, "vehicalList", *this), true);
  SetShown(Pick(properties, 0, "properties", *this), true);
  SetShown(leftArrow, false);
  // "Music" is stored as a float; its integer read is 1 for any volume above 0.
  if (prefs.GetInt("Music") == 1)
    if (auto* source = GetComponent<sky::AudioSource>()) {
      // The run-long music player may already play this loop: one copy is enough.
      const sky::GameObject* player = SplashScript::instanceMusic.get();
      const auto* running = player ? player->GetComponent<sky::AudioSource>() : nullptr;
      if (!(running && running->isPlaying() && running->clip == source->clip)) {
        source->volume = std::clamp(prefs.GetFloat("Music"), 0.0f, 1.0f);
        source->Play();
      }
    }
}

// Writes 0 only where a key is missing, so cars bought earlier stay owned.
void VehicalSelection::preferenceSet() {
  sky::ProfileStore& prefs = world().store();
  for (int n = 1; n <= kLockedCars; ++n)
    if (!prefs.HasKey(UnlockKey(n))) prefs.SetInt(UnlockKey(n), 0);
}

// Car 0 has no key and gives false here, so callers must handle it before they ask.
bool VehicalSelection::Owned(int n) {
  return n >= 1 && n <= kLockedCars && world().store().GetInt(UnlockKey(n)) == 1;
}

void VehicalSelection::ShowLockFor(int n) {
  priceText->text = Pick(price, n, "price", *this)->text;
  // The caption beside the price is only ever hidden on this screen.
  if (n == 0 || Owned(n)) {
    SetShown(_lock, false);
    SetShown(priceText, false);
    SetShown(priceLabel, false);
  } else if (n <= kLockedCars) {
    SetShown(_lock, true);
    SetShown(priceText, true);
  }
}

// Hides everything before showing car n, so an object listed in two slots still ends up visible.
void VehicalSelection::ShowOnly(int n) {
  for (const auto& car : vehicalList) SetShown(car, false);
  for (const auto& p : properties) SetShown(p, false);
  SetShown(Pick(vehicalList, n, "vehicalList", *this), true);
  SetShown(Pick(properties, n, "properties", *this), true);
}

void VehicalSelection::right() {
  if (CanBrowse(count, +1, lastCar(), "vehicle selection")) Browse(+1);
}

void VehicalSelection::left() {
  if (CanBrowse(count, -1, lastCar(), "vehicle selection")) Browse(-1);
}

// One step through the cars: the arrow back the way it came shows again, the
// one ahead goes at the end of the list.
void VehicalSelection::Browse(int step) {
  btnClickSound();
  // There is no range check here: right and left must ask CanBrowse first, or count would leave
  // the list.
  count += step;
  SetShown(step > 0 ? leftArrow : rightArow, true);
  ShowLockFor(count);
  // With lastCar() at 4, a step from 3 to 4 shows the left arrow and hides the right one.
  if (count == (step > 0 ? lastCar() : 0)) SetShown(step > 0 ? rightArow : leftArrow, false);
  ShowOnly(count);
}

// Selects car 0 or an owned car and loads scene 2; for a locked car it opens a panel or, once
// confirmed, charges the price. With 5000 coins and a price of 3000, the first press only opens
// UnlockPanel, and the confirmed pass leaves 2000. A purchase does not select the car: that takes
// another press, which then finds it owned.
void VehicalSelection::BuyVehical() {
  sky::ProfileStore& prefs = world().store();
  const int n = count;
  if (n == 0) {
    prefs.SetInt("vehical", 0);
    MainMenuCar_Setting();
    world().scenes().Load(2);
    return;
  }
  // Read afresh on each pass, so the confirmed pass checks the current balance.
  earn = prefs.GetInt("earn");
  if (Owned(n)) {
    if (n == 1) sky::Log::Debug("Count value =:", n);
    prefs.SetInt("vehical", n);
    MainMenuCar_Setting();
    world().scenes().Load(2);
    return;
  }
  if (n > kLockedCars) {
    sky::Log::Error("vehicle selection: car ", n, " has no lock key; it cannot be bought");
    return;
  }
  const std::string& text = Pick(price, n, "price", *this)->text;
  const std::optional<int32_t> parsed = ParsePrice(text);
  if (!parsed) {
    sky::Log::Error("vehicle selection: the price of car ", n, " is not a decimal integer (\"",
                    text, "\"); it cannot be bought");
    return;
  }
  const int32_t p = *parsed;
  if (sky::Text* t = unlockPriceText.get(); t && earn >= p) t->text = PriceQuestion(p);
  // A balance equal to the price is enough to buy.
  SetShown(earn < p ? lockPanel : UnlockPanel, true);
  if (earn < p || !isbool) return;
  prefs.SetInt(UnlockKey(n), 1);
  // The price is widened to 64 bits before the minus sign, because negating the lowest 32-bit
  // value would overflow.
  earn = sky::ClampedAdd(earn, -static_cast<int64_t>(p));
  prefs.SetInt("earn", earn);
  SetShown(_lock, false);
  SetShown(priceText, false);
  SetShown(priceLabel, false);
  isbool = false;
}

void VehicalSelection::UnlockYes() {
  btnClickSound();
  isbool = true;
  BuyVehical();
  isbool = false;  // as in the garage: a confirmation covers one attempt only
  // Read back from the store, so the total is right whether or not the purchase went through.
  totalCoins->text = sky::FormatCount(world().store().GetInt("earn"));
  // Must follow BuyVehical, which shows this panel again on the confirmed pass.
  SetShown(UnlockPanel, false);
}

// Leaves isbool untouched, so nothing is charged.
void VehicalSelection::UnlockNo() {
  btnClickSound();
  SetShown(UnlockPanel, false);
}

void VehicalSelection::LockOk() {
  btnClickSound();
  SetShown(lockPanel, false);
}

// Copies the stored choice, so "vehical" must be written before this is called.
void VehicalSelection::MainMenuCar_Setting() {
  world().store().SetInt("MainMenu_Vehical", world().store().GetInt("vehical"));
}

void VehicalSelection::Back() {
  btnClickSound();
  world().scenes().Load(0);
}

// Loads scene 2 without storing the car on show; "vehical" keeps its last value.
void VehicalSelection::Next() {
  btnClickSound();
  world().scenes().Load(2);
}

void VehicalSelection::btnClickSound() {
  PlayClickSound(world(), SoundPlay);
}

void VehicalSelection::Describe(sky::ClassInfo<VehicalSelection>& c) {
  c.field("vehicalList", &VehicalSelection::vehicalList)
      .field("properties", &VehicalSelection::properties)
      .field("price", &VehicalSelection::price)
      .field("priceText", &VehicalSelection::priceText)
      .field("totalCoins", &VehicalSelection::totalCoins)
      .field("_lock", &VehicalSelection::_lock)
      .field("UnlockPanel", &VehicalSelection::UnlockPanel)
      .field("unlockPriceText", &VehicalSelection::unlockPriceText)
      .field("lockPanel", &VehicalSelection::lockPanel)
      .field("leftArrow", &VehicalSelection::leftArrow)
      .field("rightArow", &VehicalSelection::rightArow)
      .field("SoundPlay", &VehicalSelection::SoundPlay)
      .field("priceLabel", &VehicalSelection::priceLabel)
      .method("right", &VehicalSelection::right)
      .method("left", &VehicalSelection::left)
      .method("BuyVehical", &VehicalSelection::BuyVehical)
      .method("UnlockYes", &VehicalSelection::UnlockYes)
      .method("UnlockNo", &VehicalSelection::UnlockNo)
      .method("LockOk", &VehicalSelection::LockOk)
      .method("Back", &VehicalSelection::Back)
      .method("Next", &VehicalSelection::Next);
}

}  // namespace skyramp
