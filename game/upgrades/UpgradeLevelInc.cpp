/*
 * Keeps every car's upgrade levels in the profile store and switches the matching level images on.
 * Start seeds the levels once and paints all four stats through ShowStored; the click methods go
 * through Step, which checks the balance, raises the level and swaps the image. The public methods
 * only pick one of the constant Stat tables for these two workers. The car number is both the
 * suffix of the store keys and the index into a table's image lists.
 */
#include "game/upgrades/UpgradeLevelInc.h"

#include <string>

#include "game/helpers.h"
#include "platform/notices.h"
#include "platform/profile_store.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp {

// One stat: its key prefixes and the image list of every car.
struct UpgradeLevelInc::Stat {
  // Goes only into the log line for a refused car number. The store keys are spelled out
  // separately because they follow no common pattern, as "str" with "steeringCoins" shows.
  const char* name;
  const char* levelKey;  // "SpeedLevel" + car
  const char* priceKey;  // "speedCoins" + car
  Images UpgradeLevelInc::*lists[kCars];
};

namespace {

// Pointers to members let one constant table serve whichever object is running; the list is
// reached with this->*. Entry i has to be car i's list, since ShowStored and Step index with the
// car number, and an entry left out would be a null member pointer.
constexpr UpgradeLevelInc::Stat kSpeed = {
    "speed",
    "SpeedLevel",
    "speedCoins",
    {&UpgradeLevelInc::speedLevel0, &UpgradeLevelInc::speedLevel1, &UpgradeLevelInc::speedLevel2,
     &UpgradeLevelInc::speedLevel3, &UpgradeLevelInc::speedLevel4, &UpgradeLevelInc::speedLevel5,
     &UpgradeLevelInc::speedLevel6, &UpgradeLevelInc::speedLevel7, &UpgradeLevelInc::speedLevel8,
     &UpgradeLevelInc::speedLevel9}};
constexpr UpgradeLevelInc::Stat kNitro = {
    "nitro",
    "NitroLevel",
    "nitroCoins",
    {&UpgradeLevelInc::nitroLevel0, &UpgradeLevelInc::nitroLevel1, &UpgradeLevelInc::nitroLevel2,
     &UpgradeLevelInc::nitroLevel3, &UpgradeLevelInc::nitroLevel4, &UpgradeLevelInc::nitroLevel5,
     &UpgradeLevelInc::nitroLevel6, &UpgradeLevelInc::nitroLevel7, &UpgradeLevelInc::nitroLevel8,
     &UpgradeLevelInc::nitroLevel9}};
constexpr UpgradeLevelInc::Stat kAccel = {
    "accel",
    "AccelLevel",
    "accelCoins",
    {&UpgradeLevelInc::accelLevel0, &UpgradeLevelInc::accelLevel1, &UpgradeLevelInc::accelLevel2,
     &UpgradeLevelInc::accelLevel3, &UpgradeLevelInc::accelLevel4, &UpgradeLevelInc::accelLevel5,
     &UpgradeLevelInc::accelLevel6, &UpgradeLevelInc::accelLevel7, &UpgradeLevelInc::accelLevel8,
     &UpgradeLevelInc::accelLevel9}};
constexpr UpgradeLevelInc::Stat kStr = {
    "str",
    "StrLevel",
    "steeringCoins",
    {&UpgradeLevelInc::strLevel0, &UpgradeLevelInc::strLevel1, &UpgradeLevelInc::strLevel2,
     &UpgradeLevelInc::strLevel3, &UpgradeLevelInc::strLevel4, &UpgradeLevelInc::strLevel5,
     &UpgradeLevelInc::strLevel6, &UpgradeLevelInc::strLevel7, &UpgradeLevelInc::strLevel8,
     &UpgradeLevelInc::strLevel9}};
}  // namespace

// SpeedLevel0 stands for all forty level keys: once it exists none of them is seeded again, so a
// key added to the loop later does not reach a profile that already has it. The seeding comes
// first because the four calls after it read those keys.
void UpgradeLevelInc::Start() {
  sky::ProfileStore& prefs = world().store();
  if (!prefs.HasKey("SpeedLevel0")) {
    for (int i = 0; i < kCars; ++i) {
      const std::string car = std::to_string(i);
      prefs.SetInt("SpeedLevel" + car, 0);
      prefs.SetInt("NitroLevel" + car, 0);
      prefs.SetInt("AccelLevel" + car, 0);
      prefs.SetInt("StrLevel" + car, 0);
    }
  }
  StartSpeed();
  StarNitro();
  StarAccel();
  StarStr();
}

void UpgradeLevelInc::StartSpeed() {
  ShowStored(kSpeed);
}
void UpgradeLevelInc::StarNitro() {
  ShowStored(kNitro);
}
void UpgradeLevelInc::StarAccel() {
  ShowStored(kAccel);
}
void UpgradeLevelInc::StarStr() {
  ShowStored(kStr);
}
void UpgradeLevelInc::SpeedClick(int number) {
  Step(kSpeed, number);
}
void UpgradeLevelInc::NitroClick(int number) {
  Step(kNitro, number);
}
void UpgradeLevelInc::AccelClick(int number) {
  Step(kAccel, number);
}
void UpgradeLevelInc::StrClick(int number) {
  Step(kStr, number);
}

// Shows the stored level's image of every car; the others keep their scene state.
void UpgradeLevelInc::ShowStored(const Stat& stat) {
  for (int i = 0; i < kCars; ++i) {
    const Images& list = this->*stat.lists[i];
    const std::string what = std::string(stat.levelKey) + std::to_string(i);
    const int level = world().store().GetInt(what);
    // With no image there is no index to clamp to, so this car is logged and skipped, and the
    // remaining cars are still drawn.
    if (list.empty()) {
      sky::Log::Error(gameObject().Path(), ": no level images for ", what);
      continue;
    }
    // The level comes from the profile and may not fit the list, so it goes through ClampIndex
    // before it is used as an index.
    SetShown(list[static_cast<size_t>(ClampIndex(level, static_cast<int>(list.size()), what))],
             true);
  }
}

// Raises one car's level by one if the balance allows. With a price of 500 and "earn" at 500 the
// test 500 < 500 fails, so level 2 becomes 3, the whole list is hidden and image 3 is shown;
// "earn" stays 500. At 499 the notice appears and nothing is stored.
void UpgradeLevelInc::Step(const Stat& stat, int number) {
  // The number indexes stat.lists, which has kCars entries, so anything outside 0 to 9 stops here
  // before a key is built from it.
  if (number < 0 || number >= kCars) {
    sky::Log::Warn(gameObject().Path(), ": ", stat.name, " upgrade for car ", number, " ignored");
    return;
  }
  sky::ProfileStore& prefs = world().store();
  const std::string car = std::to_string(number);
  const std::string levelKey = stat.levelKey + car;
  // The price is a balance to hold, not a charge; short of it, the player is told.
  const int price = prefs.GetInt(stat.priceKey + car);
  if (prefs.GetInt("earn") < price) {
    world().notices().Show(
        sky::Fill(sky::Tr("Not enough coins (this upgrade needs %1)"), {sky::FormatCount(price)}));
    return;
  }
  prefs.SetInt(levelKey, prefs.GetInt(levelKey) + 1);
  const int level = prefs.GetInt(levelKey);
  if (level >= 1 && level <= kTopLevel) {
    const Images& list = this->*stat.lists[number];
    // Level 0 has an image too, so a list needs level + 1 of them: with three images, level 3 is
    // stored but only logged, and the picture stays as it was.
    if (static_cast<size_t>(level) >= list.size()) {
      sky::Log::Error(gameObject().Path(), ": ", levelKey, " has ", list.size(),
                      " level images; level ", level, " cannot be shown");
    } else {
      for (const auto& image : list) SetShown(image, false);
      SetShown(list[static_cast<size_t>(level)], true);
    }
  }
  // A click at the top level writes 5 and then 4 again: nothing changes.
  if (level > kTopLevel) prefs.SetInt(levelKey, kTopLevel);
}

// The strings are registered apart from the C++ names, so renaming a list or method leaves its
// registered name unchanged until the string is edited too.
void UpgradeLevelInc::Describe(sky::ClassInfo<UpgradeLevelInc>& c) {
  c.field("speedLevel0", &UpgradeLevelInc::speedLevel0);
  c.field("speedLevel1", &UpgradeLevelInc::speedLevel1);
  c.field("speedLevel2", &UpgradeLevelInc::speedLevel2);
  c.field("speedLevel3", &UpgradeLevelInc::speedLevel3);
  c.field("speedLevel4", &UpgradeLevelInc::speedLevel4);
  c.field("speedLevel5", &UpgradeLevelInc::speedLevel5);
  c.field("speedLevel6", &UpgradeLevelInc::speedLevel6);
  c.field("speedLevel7", &UpgradeLevelInc::speedLevel7);
  c.field("speedLevel8", &UpgradeLevelInc::speedLevel8);
  c.field("speedLevel9", &UpgradeLevelInc::speedLevel9);
  c.field("nitroLevel0", &UpgradeLevelInc::nitroLevel0);
  c.field("nitroLevel1", &UpgradeLevelInc::nitroLevel1);
  c.field("nitroLevel2", &UpgradeLevelInc::nitroLevel2);
  c.field("nitroLevel3", &UpgradeLevelInc::nitroLevel3);
  c.field("nitroLevel4", &UpgradeLevelInc::nitroLevel4);
  c.field("nitroLevel5", &UpgradeLevelInc::nitroLevel5);
  c.field("nitroLevel6", &UpgradeLevelInc::nitroLevel6);
  c.field("nitroLevel7", &UpgradeLevelInc::nitroLevel7);
  c.field("nitroLevel8", &UpgradeLevelInc::nitroLevel8);
  c.field("nitroLevel9", &UpgradeLevelInc::nitroLevel9);
  c.field("accelLevel0", &UpgradeLevelInc::accelLevel0);
  c.field("accelLevel1", &UpgradeLevelInc::accelLevel1);
  c.field("accelLevel2", &UpgradeLevelInc::accelLevel2);
  c.field("accelLevel3", &UpgradeLevelInc::accelLevel3);
  c.field("accelLevel4", &UpgradeLevelInc::accelLevel4);
  c.field("accelLevel5", &UpgradeLevelInc::accelLevel5);
  c.field("accelLevel6", &UpgradeLevelInc::accelLevel6);
  c.field("accelLevel7", &UpgradeLevelInc::accelLevel7);
  c.field("accelLevel8", &UpgradeLevelInc::accelLevel8);
  c.field("accelLevel9", &UpgradeLevelInc::accelLevel9);
  c.field("strLevel0", &UpgradeLevelInc::strLevel0);
  c.field("strLevel1", &UpgradeLevelInc::strLevel1);
  c.field("strLevel2", &UpgradeLevelInc::strLevel2);
  c.field("strLevel3", &UpgradeLevelInc::strLevel3);
  c.field("strLevel4", &UpgradeLevelInc::strLevel4);
  c.field("strLevel5", &UpgradeLevelInc::strLevel5);
  c.field("strLevel6", &UpgradeLevelInc::strLevel6);
  c.field("strLevel7", &UpgradeLevelInc::strLevel7);
  c.field("strLevel8", &UpgradeLevelInc::strLevel8);
  c.field("strLevel9", &UpgradeLevelInc::strLevel9);
  c.method("StartSpeed", &UpgradeLevelInc::StartSpeed)
      .method("StarNitro", &UpgradeLevelInc::StarNitro)
      .method("StarAccel", &UpgradeLevelInc::StarAccel)
      .method("StarStr", &UpgradeLevelInc::StarStr)
      .method("SpeedClick", &UpgradeLevelInc::SpeedClick)
      .method("NitroClick", &UpgradeLevelInc::NitroClick)
      .method("AccelClick", &UpgradeLevelInc::AccelClick)
      .method("StrClick", &UpgradeLevelInc::StrClick);
}

}  // namespace skyramp
