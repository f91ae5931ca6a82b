// SPDX-License-Identifier: GPL-3.0-or-later
// The per-car first-run values and the upgrade shop of the garage, through the
// real "Main" scene.
#include <gtest/gtest.h>

#include "game/upgrades/UpgardePrefrenceSetter.h"
#include "game/upgrades/UpgradeLevelInc.h"
#include "platform/notices.h"
#include "tests/game/menu_helpers.h"

namespace {

using menutest::Press;
using skyramp::UpgradeLevelInc;

// Drives the garage through the real "Main" scene, or a bare scene holding just the setter
// component, and checks what reaches the profile store, the level images, the notices and the log.
// A test seeds the store before the scene opens, acts through a click handler or a named button,
// then reads the result back by key and object path. The stat number 0 to 3 ties the helpers
// together: both name tables, the switch in the click helper and the price list must keep the same
// order.
const char* const kStats[] = {"Speed", "Nitro", "Accel", "Steering"};
// Kept apart from the object names because the two differ: the row called "Steering" is stored
// under "StrLevel".
const char* const kLevelKeys[] = {"SpeedLevel", "NitroLevel", "AccelLevel", "StrLevel"};

// Which level images of a car's stat row are shown.
std::vector<int> ImagesShown(sky::World& w, int car, int stat) {
  // Collects every active image instead of stopping at the first, so comparing with a one-element
  // list also proves that the other four are hidden.
  std::vector<int> out;
  for (int k = 0; k < 5; ++k) {
    // Car 3, stat 1 and k 0 give "Canvas/CarBg/CarInfo/Stats3/Nitro/Bar/Lv0".
    const std::string path = "Canvas/CarBg/CarInfo/Stats" + std::to_string(car) + "/" +
                             kStats[stat] + "/Bar/Lv" + std::to_string(k);
    if (skytest::FindAny(w, path)->activeSelf()) out.push_back(k);
  }
  return out;
}

UpgradeLevelInc& Shop(sky::World& w) {
  return *skytest::FindAny(w, "Upgrades")->GetComponent<UpgradeLevelInc>();
}

// Calls the handler directly with a car number, so a test can reach cars whose card is not on show
// and numbers that have no card at all.
void Click(sky::World& w, int stat, int car) {
  UpgradeLevelInc& shop = Shop(w);
  switch (stat) {
    case 0:
      shop.SpeedClick(car);
      break;
    case 1:
      shop.NitroClick(car);
      break;
    case 2:
      shop.AccelClick(car);
      break;
    default:
      shop.StrClick(car);
      break;
  }
}

TEST(Upgrade, TheFirstRunWritesAllTwoHundredCarValuesWithTheirTypes) {
  auto w = menutest::Open("Main", {}, 0.1);
  const auto& values = w->store().Values();
  const char* const families[] = {"speed",        "speedText",    "speedCoins",   "Nitro",
                                  "nitroText",    "nitroCoins",   "accel",        "accelText",
                                  "accelCoins",   "steering",     "steeringText", "steeringCoins",
                                  "SpeedFillBar", "NitroFillBar", "AccelFillBar", "StrFillBar"};
  int written = 0;
  for (int car = 0; car < 10; ++car) {
    const std::string n = std::to_string(car);
    // count() gives 0 or 1, so a missing key shows up only as a total below 200.
    for (const char* f : families) written += values.count(f + n);
    for (const char* f : {"speedCount", "nitroCount", "accelCount", "steeringCount"}) {
      // These keys carry the car number twice, as in "speedCount33" for car 3. The assertion comes
      // first because at() throws on a missing key.
      ASSERT_EQ(values.count(f + n + n), 1u) << f << n << n;
      EXPECT_EQ(values.at(f + n + n), sky::ProfileValue(0));
      ++written;
    }
  }
  // Sixteen families and four counters make 20 keys for each of ten cars. Only keys looked up here
  // are counted, so others written by the scene, such as the shop's levels, do not disturb the
  // total.
  EXPECT_EQ(written, 200);
  // A sample of the table, in the types the readers expect.
  const std::pair<const char*, sky::ProfileValue> samples[] = {
      {"speed0", 100},
      {"speed9", 120},
      {"speedText3", std::string("260 - 270")},
      {"speedCoins6", 900},
      {"Nitro7", 200},
      {"nitroText5", std::string("14 - 15")},
      {"nitroCoins9", 2500},
      {"accel2", 21000},
      {"accelText8", std::string("9.5 - 10.5")},
      {"accelCoins4", 400},
      {"steering0", 32.0f},
      {"steering9", 40.0f},
      {"steeringText1", std::string("22.5 - 23")},
      {"steeringCoins9", 1000},
      {"SpeedFillBar0", 0.25f},
      {"NitroFillBar8", 0.61f},
      {"AccelFillBar9", 0.6f},
      {"StrFillBar6", 0.56f}};
  for (const auto& [key, value] : samples) EXPECT_EQ(values.at(key), value) << key;
}

TEST(Upgrade, ASecondStartWithTheMarkerPresentWritesNothingEvenIfAKeyIsMissing) {
  auto w = skytest::MakeWorld();
  // 77 differs from the first-run value of 100, so an overwrite would be noticed.
  w->store().SetInt("speed0", 77);
  // The setter is the only component here; in "Main" the shop would add its own keys and the size
  // check below would fail.
  ASSERT_TRUE(skytest::LoadScene(
      *w, R"({"objects": [{"name": "S", "components": [{"type": "UpgardePrefrenceSetter"}]}]})"));
  skytest::RunFrames(*w, 2);
  EXPECT_EQ(w->store().Values().size(), 1u);
  EXPECT_EQ(w->store().GetInt("speed0"), 77);
}

TEST(Upgrade, TheShopStartsEveryCarAtLevelZeroAndShowsTheStoredLevelOnRestart) {
  auto w = menutest::Open("Main", {}, 0.1);
  for (int car = 0; car < 10; ++car)
    for (int s = 0; s < 4; ++s) {
      // at() throws if the key is absent, so this proves the zero was really stored and is not a
      // default given on reading.
      EXPECT_EQ(w->store().Values().at(kLevelKeys[s] + std::to_string(car)), sky::ProfileValue(0));
      EXPECT_EQ(ImagesShown(*w, car, s), std::vector<int>{0}) << kStats[s] << " " << car;
    }

  auto again = menutest::Open(
      "Main",
      [](sky::ProfileStore& p) {
        // The sum modulo 5 spreads all five levels over the table and gives the four stats of one
        // car different levels, so a mixed-up row or car is caught.
        for (int car = 0; car < 10; ++car)
          for (int s = 0; s < 4; ++s) p.SetInt(kLevelKeys[s] + std::to_string(car), (car + s) % 5);
        // Must follow the loop, which gives this same key (4 + 1) % 5 = 0.
        p.SetInt("NitroLevel4", 9);  // damaged: shown as the top level, and said so
      },
      0.1);
  for (int car = 0; car < 10; ++car)
    for (int s = 0; s < 4; ++s) {
      const int expected = car == 4 && s == 1 ? 4 : (car + s) % 5;
      EXPECT_EQ(ImagesShown(*again, car, s), std::vector<int>{expected}) << kStats[s] << " " << car;
    }
  EXPECT_TRUE(sky::Log::Contains("NitroLevel4 9 is outside 0..4"));
}

TEST(Upgrade, AStepNeedsABalanceOfAtLeastThePriceAndCostsNothing) {
  // Car 3's prices: speed 600, nitro 800, accel 300, steering 500.
  const int prices[] = {600, 800, 300, 500};
  for (int s = 0; s < 4; ++s) {
    // Tries both sides of the limit: for speed, 600 coins must be enough and 599 must not.
    for (int coins : {prices[s], prices[s] - 1}) {
      SCOPED_TRACE(std::string(kStats[s]) + " with " + std::to_string(coins));
      // A new world for each case keeps a level gained in one from showing up in the next.
      auto w = menutest::Open(
          "Main",
          [&](sky::ProfileStore& p) {
            p.SetInt("Score", 0);
            p.SetInt("earn", coins);
          },
          0.1);
      Click(*w, s, 3);
      const bool granted = coins >= prices[s];
      EXPECT_EQ(w->store().GetInt(kLevelKeys[s] + std::string("3")), granted ? 1 : 0);
      EXPECT_EQ(ImagesShown(*w, 3, s), std::vector<int>{granted ? 1 : 0});
      // The price is a threshold, not a charge: 600 coins are still 600 after the speed step is
      // granted.
      EXPECT_EQ(w->store().GetInt("earn"), coins);
      // The button says what the price is; a press short of it says why nothing happened.
      const std::string button =
          "Canvas/CarBg/CarInfo/Stats3/" + std::string(kStats[s]) + "/" + kStats[s] + "Upgrade/Label";
      EXPECT_EQ(menutest::TextOf(*w, button), "needs\n" + std::to_string(prices[s]));
      EXPECT_EQ(w->notices().Contains("Not enough coins (this upgrade needs " +
                                      std::to_string(prices[s]) + ")"),
                !granted);
    }
  }
}

TEST(Upgrade, FourStepsReachTheTopLevelAndAFifthChangesNothing) {
  auto w = menutest::Open(
      "Main",
      [](sky::ProfileStore& p) {
        p.SetInt("Score", 0);
        p.SetInt("earn", 100000);
      },
      0.1);
  Press(*w, "Play");
  Press(*w, "RightArrow");
  Press(*w, "RightArrow");  // car 2, whose card is on show
  for (int step = 1; step <= 5; ++step) {
    // Goes by button name without a car number, so the arrow presses above decide which car is
    // upgraded.
    Press(*w, "NitroUpgrade");
    // The expected levels run 1, 2, 3, 4, 4.
    const int level = std::min(step, 4);
    EXPECT_EQ(w->store().GetInt("NitroLevel2"), level) << "step " << step;
    EXPECT_EQ(ImagesShown(*w, 2, 1), std::vector<int>{level}) << "step " << step;
  }
  // Nothing else moved: other stats, other cars, the car's driving values, the balance.
  for (int car = 0; car < 10; ++car)
    for (int s = 0; s < 4; ++s)
      if (car != 2 || s != 1) {
        EXPECT_EQ(w->store().GetInt(kLevelKeys[s] + std::to_string(car)), 0);
      }
  EXPECT_EQ(w->store().GetInt("Nitro2"), 180);
  // The price is the same after the last step as before the first; a higher level does not raise
  // it.
  EXPECT_EQ(w->store().GetInt("nitroCoins2"), 800);
  EXPECT_EQ(w->store().GetInt("earn"), 100000);
}

TEST(Upgrade, AClickForACarOutsideZeroToNineIsIgnored) {
  auto w = menutest::Open(
      "Main",
      [](sky::ProfileStore& p) {
        p.SetInt("Score", 0);
        // Plenty of coins, so a click cannot be turned down for want of balance and the car number
        // is what gets tested.
        p.SetInt("earn", 100000);
      },
      0.1);
  // Has to be a copy: a reference to the live values would compare them with themselves below.
  const auto before = w->store().Values();
  // -1 and 10 are the nearest numbers outside the range, and 1000 is far beyond it.
  for (int car : {-1, 10, 1000})
    for (int s = 0; s < 4; ++s) Click(*w, s, car);
  EXPECT_EQ(w->store().Values(), before);
  EXPECT_TRUE(sky::Log::Contains("upgrade for car 10 ignored"));
}

}  // namespace
