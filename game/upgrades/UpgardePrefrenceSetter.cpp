/*
 * Seeds the profile store from a fixed table of ten cars. Start runs the one seeding method, which
 * returns at once when its marker key exists and otherwise walks the table in five passes, four
 * for the stats and one for the fill fractions. Each key is a prefix followed by the car's index,
 * so row i of the table and digit i in a key must stay the same car.
 */
#include "game/upgrades/UpgardePrefrenceSetter.h"

#include <string>

#include "platform/profile_store.h"
#include "platform/world.h"

namespace skyramp {

namespace {

// Rows of kCars fill these fields by position, so the order here and there must match; two swapped
// neighbours of the same type would still compile. Row 0 becomes "speed0" = 100, "speedText0" =
// "200 - 210" and "speedCoins0" = 300.
struct CarDefaults {
  int speed;
  const char* speedText;
  int speedCoins;
  int nitro;
  const char* nitroText;
  int nitroCoins;
  int accel;
  const char* accelText;
  int accelCoins;
  float steering;
  const char* steeringText;
  int steeringCoins;
  float speedFill, nitroFill, accelFill, strFill;
};

// The range texts do not rise with the car index (car 5's nitro is "14 - 15");
// they are kept exactly as the first release stored them.
constexpr CarDefaults kCars[10] = {
    {100, "200 - 210", 300, 180, "15 - 16", 500, 20000, "1.5 - 2.5", 200, 32, "20 - 21.5", 500,
     0.25f, 0.4f, 0.52f, 0.4f},
    {100, "220 - 230", 400, 180, "18 - 19", 700, 20000, "2.5 - 3.5", 200, 32, "22.5 - 23", 600,
     0.3f, 0.45f, 0.53f, 0.5f},
    {100, "240 - 250", 500, 180, "16 - 17", 800, 21000, "4.5 - 5.5", 300, 33, "22 - 23.5", 700,
     0.37f, 0.5f, 0.54f, 0.6f},
    {110, "260 - 270", 600, 180, "19 - 20", 800, 21000, "6.5 - 7.5", 300, 34, "21 - 22.5", 500,
     0.41f, 0.5f, 0.55f, 0.5f},
    {110, "270 - 280", 700, 190, "21 - 22", 900, 22000, "8.5 - 9.5", 400, 35, "23 - 25.5", 400,
     0.45f, 0.55f, 0.52f, 0.45f},
    {110, "280 - 290", 800, 190, "14 - 15", 1000, 22000, "5.5 - 6.5", 400, 35, "24 - 26.5", 500,
     0.5f, 0.55f, 0.53f, 0.55f},
    {110, "290 - 300", 900, 190, "21 - 22", 1500, 23000, "3.5 - 4.5", 500, 37, "24.5 - 26", 600,
     0.55f, 0.6f, 0.52f, 0.56f},
    {110, "300 - 310", 1000, 200, "22 - 23", 2000, 24000, "7.5 - 8.5", 500, 38, "25 - 26", 700,
     0.57f, 0.6f, 0.54f, 0.5f},
    {115, "310 - 320", 1100, 200, "23 - 24", 2200, 24000, "9.5 - 10.5", 600, 39, "26.5 - 28", 800,
     0.6f, 0.61f, 0.51f, 0.61f},
    {120, "320 - 330", 1200, 200, "27 - 28", 2500, 25000, "10.5 - 11.5", 600, 40, "29 - 30", 1000,
     0.63f, 0.62f, 0.6f, 0.63f},
};

}  // namespace

void UpgardePrefrenceSetter::Start() {
  UpgradCarPrefrenceSetting();
}

void UpgardePrefrenceSetter::UpgradCarPrefrenceSetting() {
  sky::ProfileStore& prefs = world().store();
  // "speed0" alone guards the whole set; a set missing another key is not repaired.
  if (prefs.HasKey("speed0")) return;
  // key("speed", 3) gives "speed3".
  auto key = [](const char* prefix, int i) { return prefix + std::to_string(i); };
  // The counters repeat the car digit: "speedCount00" ... "speedCount99".
  auto counter = [](const char* prefix, int i) {
    return prefix + std::to_string(i) + std::to_string(i);
  };
  for (int i = 0; i < 10; ++i) {
    prefs.SetInt(key("speed", i), kCars[i].speed);
    prefs.SetString(key("speedText", i), kCars[i].speedText);
    prefs.SetInt(counter("speedCount", i), 0);
    prefs.SetInt(key("speedCoins", i), kCars[i].speedCoins);
  }
  for (int i = 0; i < 10; ++i) {
    // This value key starts with a capital ("Nitro0") while its text, counter and price keys do
    // not; the spelling is part of the stored format.
    prefs.SetInt(key("Nitro", i), kCars[i].nitro);
    prefs.SetString(key("nitroText", i), kCars[i].nitroText);
    prefs.SetInt(counter("nitroCount", i), 0);
    prefs.SetInt(key("nitroCoins", i), kCars[i].nitroCoins);
  }
  for (int i = 0; i < 10; ++i) {
    prefs.SetInt(key("accel", i), kCars[i].accel);
    prefs.SetString(key("accelText", i), kCars[i].accelText);
    prefs.SetInt(counter("accelCount", i), 0);
    prefs.SetInt(key("accelCoins", i), kCars[i].accelCoins);
  }
  for (int i = 0; i < 10; ++i) {
    // The one driving value stored as a float; the table's whole numbers, 32 to 40, convert
    // exactly.
    prefs.SetFloat(key("steering", i), kCars[i].steering);
    prefs.SetString(key("steeringText", i), kCars[i].steeringText);
    prefs.SetInt(counter("steeringCount", i), 0);
    // UpgradeLevelInc reads this key as the price of its "str" stat, so the two spellings must
    // change together.
    prefs.SetInt(key("steeringCoins", i), kCars[i].steeringCoins);
  }
  for (int i = 0; i < 10; ++i) {
    // Fractions of a full bar, from 0.25 to 0.63 in the table.
    prefs.SetFloat(key("SpeedFillBar", i), kCars[i].speedFill);
    prefs.SetFloat(key("NitroFillBar", i), kCars[i].nitroFill);
    prefs.SetFloat(key("AccelFillBar", i), kCars[i].accelFill);
    prefs.SetFloat(key("StrFillBar", i), kCars[i].strFill);
  }
}

void UpgardePrefrenceSetter::Describe(sky::ClassInfo<UpgardePrefrenceSetter>& c) {
  c.method("UpgradCarPrefrenceSetting", &UpgardePrefrenceSetter::UpgradCarPrefrenceSetting);
}

}  // namespace skyramp
