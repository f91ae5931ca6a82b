// SPDX-License-Identifier: GPL-3.0-or-later
// The promotion widgets: the picture cycle of the promotion tiles, the icons
// shown from a release date or when the advert timing allows, the sibling
// game links, and the garage car turning on its own until a drag takes over.
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "game/garage/CameraMove.h"
#include "game/garage/MainMenu.h"
#include "game/monetisation/AdManager.h"
#include "platform/app_services.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "tests/game/menu_helpers.h"

namespace {

using menutest::Press;

// Pins the clock before the scene loads, so a component that reads the date at start-up already
// sees `now`. `objects` is the inside of a JSON array, so several objects are joined with commas.
// Two frames run before the world is handed back, and the tests judge the state after them. A
// failed load is only reported here and the world is still returned.
std::unique_ptr<sky::World> Fixture(const std::string& objects, const sky::LocalDateTime& now) {
  auto w = skytest::MakeWorld();
  w->app().fixedNow = now;
  EXPECT_TRUE(skytest::LoadScene(*w, R"({"name": "Promo", "objects": [)" + objects + "]}"));
  skytest::RunFrames(*w, 2);
  return w;
}

// Reads the object's own flag, whatever its parents are. The result of the lookup is used
// unchecked, so `name` must exist in the scene, and hidden objects have to be found too, as IconA
// starts hidden.
bool Active(sky::World& w, const std::string& name) {
  return skytest::FindAny(w, name)->activeSelf();
}

TEST(Promotion, MarketingIconsShowFromTheReleaseDateOn) {
  struct Case {
    sky::LocalDateTime now;
    int y, m, d;
    bool shown;
  } cases[] = {
      {{2026, 11, 30, 23, 59, 59}, 2026, 12, 1, false},  // the day before
      {{2026, 12, 1, 0, 0, 0}, 2026, 12, 1, true},       // the day itself
      {{2027, 3, 2, 12, 0, 0}, 2026, 12, 1, true},
      {{2027, 3, 2, 12, 0, 0}, 2025, 2, 29, false},  // no such day: left as they are
  };
  // IconA starts hidden and IconB shown, which tells "switch on when due" from "set to due or
  // not": a second before the date A must stay off while B must stay on.
  for (const Case& c : cases) {
    auto w = Fixture(R"({"id": "a", "name": "IconA", "active": false},
        {"id": "b", "name": "IconB"},
        {"name": "Marketing", "components": [{"type": "MarketingScript",
          "marketingICONS": ["#a", "#b"], "Day": )" +
                         std::to_string(c.d) + R"(, "Month": )" + std::to_string(c.m) +
                         R"(, "Year": )" + std::to_string(c.y) + "}]}",
                     c.now);
    EXPECT_EQ(Active(*w, "IconA"), c.shown) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_TRUE(Active(*w, "IconB")) << "an icon the scene shows stays shown";
  }
  // In the menu: the sequel's badge on its tile.
  for (bool released : {false, true}) {
    auto w = skytest::MakeWorld();
    // The date itself comes from the Main scene, so it has to fall after 2 November and no later
    // than 24 December 2026 for both passes to hold.
    w->app().fixedNow =
        released ? sky::LocalDateTime{2026, 12, 24} : sky::LocalDateTime{2026, 11, 2};
    ASSERT_TRUE(w->scenes().LoadNow("Main"));
    skytest::RunFrames(*w, 2);
    EXPECT_EQ(Active(*w, "Canvas/MainBg/PromoTwo/NewBadge"), released);
  }
}

TEST(Promotion, PromotionIconsShowOnlyWhenTheAdvertTimingAllows) {
  for (bool allowed : {false, true}) {
    // Unlike the release-date icons, these are set both ways: IconA starts shown and must go off
    // on 31 May, IconB starts hidden and must come on on 1 June.
    auto w = Fixture(R"({"name": "Ads", "components": [{"type": "AdManager", "Day": 1, "Month": 6,
          "Year": 2026}]},
        {"id": "a", "name": "IconA"}, {"id": "b", "name": "IconB", "active": false},
        {"name": "Marketing", "components": [{"type": "MarketingIconScript",
          "marketingICONS": ["#a", "#b"]}]})",
                     allowed ? sky::LocalDateTime{2026, 6, 1} : sky::LocalDateTime{2026, 5, 31});
    EXPECT_EQ(Active(*w, "IconA"), allowed);
    EXPECT_EQ(Active(*w, "IconB"), allowed);
  }
}

TEST(Promotion, OnlyThePromotionTilesCycleTheirPictures) {
  // Each name has two characters and "start" has five; the length check at the end of the test
  // relies on that.
  const std::string sprites = R"(["p0", "p1", "p2", "p3", "p4", "p5", "p6"])";
  auto tile = [&](const std::string& name) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "Image", "sprite": "start"},
        {"type": "SpriteChanger", "sprites": )" +
           sprites + "}]}";
  };
  // Promo3 carries the same components as the other two, so only its name can keep it from
  // cycling.
  auto w = Fixture(tile("PromoOne") + "," + tile("PromoTwo") + "," + tile("Promo3"),
                   sky::LocalDateTime{2026, 12, 26});
  auto sprite = [&](const char* name) { return w->Find(name)->GetComponent<sky::Image>()->sprite; };
  EXPECT_EQ(sprite("Promo3"), "start");
  // Each draw lands on a multiple of the tile's period (2 s, 2.2 s), from the first frame on.
  struct Tile {
    const char* name;
    float period;
    std::string last;
    std::set<std::string> seen;
  } tiles[] = {{"PromoOne", 2.0f, sprite("PromoOne"), {}},
               {"PromoTwo", 2.2f, sprite("PromoTwo"), {}}};
  const double start = w->time().time;
  // 3600 frames make 60 s, room for about 30 draws at 2 s and 27 at 2.2 s.
  for (int f = 0; f < 60 * 60; ++f) {
    w->Frame(1.0f / 60.0f);
    for (Tile& t : tiles) {
      const std::string now = sprite(t.name);
      t.seen.insert(now);
      // A draw may pick the picture already on show, which can't be seen from here, so only
      // visible changes are timed.
      if (now == t.last) continue;
      t.last = now;
      const double k = (w->time().time - start) / t.period;
      // The tolerance is a frame and a half as a fraction of the period, 0.0125 for 2 s.
      EXPECT_NEAR(k, std::round(k), 1.5 / 60.0 / t.period) << t.name << " changed off its period";
    }
  }
  for (const Tile& t : tiles) {
    EXPECT_GE(t.seen.size(), 6u) << t.name << " shows its pictures at random";
    for (const std::string& s : t.seen) EXPECT_EQ(s.size(), 2u) << t.name << " showed " << s;
  }
  EXPECT_EQ(sprite("Promo3"), "start");
}

TEST(Promotion, TheSiblingGameButtonsOpenTheirLinks) {
  auto w = menutest::Open("Main", [](sky::ProfileStore& p) { p.SetInt("TutStates", 16); });
  Press(*w, "Exit");
  for (int k = 1; k <= 4; ++k) {
    Press(*w, "Sibling" + std::to_string(k));
    ASSERT_FALSE(w->app().openedUrls().empty());
    // A button that opened nothing would leave the previous link at the back and pass here; the
    // total of four after the loop catches that.
    EXPECT_EQ(w->app().openedUrls().back().rfind("https://", 0), 0u) << k;
  }
  EXPECT_EQ(w->app().openedUrls().size(), 4u);
  std::set<std::string> distinct(w->app().openedUrls().begin(), w->app().openedUrls().end());
  EXPECT_EQ(distinct.size(), 4u);
}

TEST(Promotion, TheGarageCarTurnsByTimeUntilADragTakesOver) {
  // On its own object: degrees per 1/60 s at any frame rate.
  for (float dt : {1.0f / 60.0f, 1.0f / 30.0f, 1.0f / 144.0f}) {
    auto w =
        Fixture(R"({"name": "Spinner", "components": [{"type": "GarageRotator", "speed": 1}]})",
                sky::LocalDateTime{2026, 12, 26});
    sky::Transform& t = w->Find("Spinner")->transform();
    const float before = t.eulerAngles().y;
    // Rounded because 0.5 / dt may land just under a whole number; the three rates give 30, 15 and
    // 72 frames.
    for (int i = 0; i < int(std::lround(0.5f / dt)); ++i) w->Frame(dt);
    // Adding 360 before the remainder handles a turn through zero: from 350 to 20 gives 30.
    EXPECT_NEAR(std::fmod(t.eulerAngles().y - before + 360.0f, 360.0f), 30.0f, 0.6f) << dt;
  }
  // In the garage: the car on show turns, and holds while a finger is down.
  auto w = menutest::Open(
      "Main", [](sky::ProfileStore& p) { p.SetInt("TutStates", 16); }, 1.0);
  sky::GameObject* car = skyramp::MainMenu::instance->instantiatedCar.get();
  const float a0 = car->transform().eulerAngles().y;
  skytest::RunFor(*w, 1.0);
  const float a1 = car->transform().eulerAngles().y;
  // Needs no wrap handling: a turn from 350 to 20 reads as 330 and still passes.
  EXPECT_GT(std::fabs(a1 - a0), 5.0f);
  w->input().touches.push_back(
      sky::Touch{1, {600, 300}, glm::vec2(0.0f), sky::TouchPhase::Stationary});
  // One frame lets the touch take effect before the held angle is read.
  w->Frame(1.0f / 60.0f);
  const float held = car->transform().eulerAngles().y;
  w->Frame(1.0f / 60.0f);
  w->Frame(1.0f / 60.0f);
  EXPECT_NEAR(car->transform().eulerAngles().y, held, 1e-3f) << "a finger down holds the turn";
}

}  // namespace
