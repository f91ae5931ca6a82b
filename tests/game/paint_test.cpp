// SPDX-License-Identifier: GPL-3.0-or-later
// Car paint through the real garage: the keys seeded from a model's material,
// colours picked on the picker of the car on show, stored per car and shown on
// the driving model, malformed keys, and models destroyed by a browse step.
// GCC 12 warns inside <regex> when it is built with the sanitizers (a known false alarm).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#else
#include <regex>
#endif

#include <gtest/gtest.h>

#include "game/garage/ColorPickerTester.h"
#include "game/garage/MainMenu.h"
#include "game/garage/hexColorGetter.h"
#include "game/garage/paint.h"
#include "game/session/Carcontroller.h"
#include "platform/assets.h"
#include "platform/color_picker.h"
#include "platform/color_text.h"
#include "platform/render_model.h"
#include "tests/game/menu_helpers.h"

namespace {

using menutest::Press;
using skyramp::MainMenu;

auto Player(int car = 0) {
  return [car](sky::ProfileStore& p) {
    p.SetInt("TutStates", 16);
    p.SetInt("vehical", car);
    for (int n = 1; n < 10; ++n) p.SetInt("UnlockVehical" + std::to_string(n), 1);
  };
}

glm::vec4 Rgb(int r, int g, int b, int a = 255) {
  return glm::vec4(r, g, b, a) / 255.0f;
}

void ExpectColor(const glm::vec4& got, const glm::vec4& want, const std::string& what) {
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(got[i], want[i], 0.5f / 255.0f) << what << " channel " << i;
}

sky::MeshRenderer* Body(sky::GameObject* car) {
  return car ? skyramp::ModelRenderer(*car) : nullptr;
}

sky::MeshRenderer* ShownBody() {
  return Body(MainMenu::instance->instantiatedCar.get());
}

sky::ColorPicker* PickerFor(int car) {
  return skyramp::PickerOf(MainMenu::instance->colorPickerList[size_t(car)].get());
}

void BrowseTo(sky::World& w, int n) {
  Press(w, "Play");
  for (int i = 0; i < n; ++i) Press(w, "RightArrow");
  skytest::RunFrames(w, 2);  // the new model starts
}

// Clicks on the screen where a player would: the same layout and router the device uses.
void ClickAt(sky::World& w, glm::vec2 p) {
  sky::UiLayout layout;
  layout.Build(w, {1280.0f, 720.0f});
  sky::UiPointerRouter router;
  router.Down(layout, 0, p);
  router.Up(layout, 0, p);
}

sky::ColorPickerLayout LayoutOf(sky::World& w, int car) {
  sky::UiLayout layout;
  layout.Build(w, {1280.0f, 720.0f});
  const int node = layout.Find(MainMenu::instance->colorPickerList[size_t(car)].get());
  EXPECT_GE(node, 0) << "picker " << car << " is not on screen";
  const sky::UiNode& n = layout.nodes()[size_t(std::max(node, 0))];
  return sky::ColorPickerLayout::Of(n.rect, n.scale, PickerFor(car)->showAlpha,
                                    PickerFor(car)->presets.size());
}

TEST(Paint, TheFirstVisitOfACarSeedsItsKeyFromTheModelsMaterial) {
  struct Case {
    bool displayAlpha;
    const char* want;
  } cases[] = {{false, "#FF8000"}, {true, "#FF8000FF"}};
  for (const Case& c : cases) {
    auto w = skytest::MakeWorld();
    Player()(w->store());
    // Car 3 made orange, as the scene would have it.
    w->assets().LoadMaterial("materials/car3_paint.json")->color = Rgb(255, 128, 0);
    ASSERT_TRUE(w->scenes().LoadNow("Main"));
    skytest::RunFor(*w, 0.3);
    MainMenu::instance->vehicalList[3]->GetComponent<skyramp::hexColorGetter>()->displayAlpha =
        c.displayAlpha;
    EXPECT_FALSE(w->store().HasKey("CarColor3"));
    BrowseTo(*w, 3);
    EXPECT_EQ(w->store().GetString("CarColor3"), c.want);
    ExpectColor(ShownBody()->SlotColor(0), Rgb(255, 128, 0), "the model on show");
  }
}

TEST(Paint, HexToColorFollowsThePatternAndTheSteps) {
  struct Case {
    const char* text;
    bool ok;
    glm::vec4 color;
  } cases[] = {
      {"#F80", true, Rgb(255, 136, 0)},
      {"F80A", true, Rgb(255, 136, 0, 170)},
      {"FF8000", true, Rgb(255, 128, 0)},
      {"#FF8000", true, Rgb(255, 128, 0)},
      {"#FF80001", true, Rgb(255, 255, 136)},
      {"#GG0000", false, glm::vec4(0.0f)},
      {"#ff8000cc", true, Rgb(255, 128, 0, 204)},
      {"", false, glm::vec4(0.0f)},
      {"#", false, glm::vec4(0.0f)},
      {"#FF80", true, Rgb(255, 255, 136, 0)},
      {"#FF800", false, glm::vec4(0.0f)},
      {"##F80", false, glm::vec4(0.0f)},
      {"#FF8000FF0", false, glm::vec4(0.0f)},
      {" #F80", false, glm::vec4(0.0f)},
  };
  const std::regex pattern(skyramp::hexColorGetter::hexRegex);
  for (const Case& c : cases) {
    glm::vec4 got(9.0f);
    EXPECT_EQ(skyramp::hexColorGetter::HexToColor(c.text, got), c.ok) << c.text;
    EXPECT_EQ(std::regex_match(std::string(c.text), pattern), c.ok)
        << c.text << " against the pattern";
    ExpectColor(got, c.color, c.text);
  }
}

TEST(Paint, AColourPickedForCarThreeIsStoredAndShowsWhenDrivingIt) {
  auto w = menutest::Open("Main", Player(3));
  const glm::vec4 modelled = w->assets().LoadMaterial("materials/car3_paint.json")->color;
  Press(*w, "Play");
  skytest::RunFrames(*w, 2);
  ASSERT_EQ(MainMenu::instance->count, 3);
  Press(*w, "PAINT");
  skytest::RunFrames(*w, 1);
  // The first swatch (#E53935) clicked with the pointer.
  const sky::ColorPickerLayout l = LayoutOf(*w, 3);
  ASSERT_FALSE(l.presets.empty());
  ClickAt(*w, l.presets[0].center());
  EXPECT_EQ(w->store().GetString("CarColor3"), "#E53935");
  ExpectColor(ShownBody()->SlotColor(0), Rgb(0xE5, 0x39, 0x35), "the garage model");
  // Painting one car changes no one else: the material, the template and the
  // other cars keep their colour.
  ExpectColor(w->assets().LoadMaterial("materials/car3_paint.json")->color, modelled,
              "the material");
  ExpectColor(Body(MainMenu::instance->vehicalList[3].get())->SlotColor(0), modelled,
              "the template");
  for (int n = 0; n < 10; ++n)
    if (n != 3) {
      EXPECT_FALSE(w->store().HasKey(skyramp::CarColorKey(n))) << n;
    }

  // The rims: a section of their own, kept under a key of their own.
  Press(*w, "PaintRims");
  ClickAt(*w, l.presets[2].center());  // #FFC83D
  EXPECT_EQ(w->store().GetString("CarColor3"), "#E53935");
  EXPECT_EQ(w->store().GetString("CarColor3_1"), "#FFC83D");
  sky::GameObject* shown = MainMenu::instance->instantiatedCar.get();
  ExpectColor(skytest::FindAny(*w, shown->Path() + "/WheelFL")
                  ->GetComponent<sky::MeshRenderer>()
                  ->SlotColor(1),
              Rgb(0xFF, 0xC8, 0x3D), "a rim");
  ExpectColor(ShownBody()->SlotColor(0), Rgb(0xE5, 0x39, 0x35), "the body after the rims");

  // Driving car 3.
  ASSERT_TRUE(w->scenes().LoadNow("LevelsScene"));
  skytest::RunFrames(*w, 3);
  ASSERT_TRUE(skyramp::Carcontroller::instance);
  sky::GameObject* car = &skyramp::Carcontroller::instance->gameObject();
  EXPECT_EQ(car->name, "Car3");
  ExpectColor(Body(car)->SlotColor(0), Rgb(0xE5, 0x39, 0x35), "the driving model");
  ExpectColor(skytest::FindAny(*w, car->Path() + "/WheelRR")
                  ->GetComponent<sky::MeshRenderer>()
                  ->SlotColor(1),
              Rgb(0xFF, 0xC8, 0x3D), "a driving rim");
}

TEST(Paint, AMissingOrMalformedKeyLeavesTheModelledColour) {
  for (const char* stored : {"#GG0000", "not a colour", "#12", ""}) {
    auto w = menutest::Open("Main", [&](sky::ProfileStore& p) {
      Player(2)(p);
      p.SetString("CarColor2", stored);
    });
    const glm::vec4 modelled = w->assets().LoadMaterial("materials/car2_paint.json")->color;
    ExpectColor(ShownBody()->SlotColor(0), modelled, std::string("garage, stored ") + stored);
    EXPECT_EQ(w->store().GetString("CarColor2"), stored)
        << "nothing is written over the player's key";
    ASSERT_TRUE(w->scenes().LoadNow("LevelsScene"));
    skytest::RunFrames(*w, 3);
    ASSERT_TRUE(skyramp::Carcontroller::instance);
    ExpectColor(Body(&skyramp::Carcontroller::instance->gameObject())->SlotColor(0), modelled,
                std::string("driving, stored ") + stored);
  }
}

TEST(Paint, ABrowseStepTakesTheModelsListenerWithIt) {
  auto w = menutest::Open("Main", Player(0));
  Press(*w, "Play");
  skytest::RunFrames(*w, 2);
  sky::ColorPicker* picker0 = PickerFor(0);
  EXPECT_EQ(picker0->listenerCount(), 2u);  // the hex field and the car on show
  const sky::Ref<sky::GameObject> old = MainMenu::instance->instantiatedCar;
  Press(*w, "RightArrow");
  skytest::RunFrames(*w, 2);
  EXPECT_FALSE(old) << "the browse step destroys the model";
  EXPECT_EQ(picker0->listenerCount(), 1u);
  const glm::vec4 car1 = ShownBody()->SlotColor(0);
  // A later change on the old picker reaches nothing freed and paints no other car.
  picker0->SetColor(Rgb(10, 20, 30));
  ExpectColor(ShownBody()->SlotColor(0), car1, "car 1");
  // Car 1's own picker paints car 1.
  Press(*w, "PAINT");
  PickerFor(1)->SetColor(Rgb(10, 20, 30));
  ExpectColor(ShownBody()->SlotColor(0), Rgb(10, 20, 30), "car 1 painted");
  EXPECT_EQ(w->store().GetString("CarColor1"), "#0A141E");
}

TEST(Paint, AHexTextTypedIntoTheFieldPaintsTheCar) {
  auto w = menutest::Open("Main", Player(1));
  Press(*w, "Play");
  skytest::RunFrames(*w, 2);
  Press(*w, "PAINT");
  skytest::RunFrames(*w, 1);
  sky::ColorPicker* p = PickerFor(1);
  const sky::ColorPickerLayout l = LayoutOf(*w, 1);
  ClickAt(*w, l.hex.center());
  ASSERT_TRUE(p->editingHex());
  p->TypeText("#f80");  // replaces the selected text
  EXPECT_EQ(p->hexText(), "#F80");
  EXPECT_TRUE(p->ApplyHex());
  EXPECT_EQ(w->store().GetString("CarColor1"), "#FF8800");
  ExpectColor(ShownBody()->SlotColor(0), Rgb(255, 136, 0), "typed");
  // A text off the pattern changes nothing and stays up to be put right.
  p->BeginHexEdit();
  p->TypeText("#12345");
  EXPECT_FALSE(p->ApplyHex());
  EXPECT_TRUE(p->hexRejected());
  EXPECT_EQ(w->store().GetString("CarColor1"), "#FF8800");
  p->TypeText("6");
  EXPECT_TRUE(p->ApplyHex());
  EXPECT_EQ(w->store().GetString("CarColor1"), "#123456");
  // Esc drops an edit; a click elsewhere applies one.
  p->BeginHexEdit();
  p->TypeText("000");
  p->CancelHexEdit();
  EXPECT_EQ(p->hexText(), "#123456");
  ClickAt(*w, l.hex.center());
  p->TypeText("ABC");
  ClickAt(*w, l.box.center());
  EXPECT_FALSE(p->editingHex());
  EXPECT_EQ(w->store().GetString("CarColor1"), sky::FormatHexColor(p->color(), false));
  EXPECT_NE(w->store().GetString("CarColor1"), "#123456");
}

}  // namespace

namespace {

TEST(Paint, ThePreferenceAndPermanentSettersOfTheGarageModel) {
  auto w = menutest::Open("Main", Player(3));  // car 3 on show: only its key is seeded
  auto* getter = MainMenu::instance->instantiatedCar->GetComponent<skyramp::hexColorGetter>();
  ASSERT_NE(getter, nullptr);
  EXPECT_FALSE(w->store().HasKey("CarColor0"));
  getter->ColorPrefrenceSetter();
  const std::string hex = sky::FormatHexColor(ShownBody()->SlotColor(0), false);
  for (int n = 0; n < 10; ++n) EXPECT_EQ(w->store().GetString(skyramp::CarColorKey(n)), hex) << n;
  w->store().SetString("CarColor4", "#102030");
  getter->ColorPrefrenceSetter();  // "CarColor0" is there now: nothing is written
  EXPECT_EQ(w->store().GetString("CarColor4"), "#102030");
  // The last car whose text parses gives the colour.
  w->store().SetString("CarColor8", "#405060");
  w->store().SetString("CarColor9", "#GG0000");
  getter->PermanentColorSetter();
  ExpectColor(ShownBody()->SlotColor(0), Rgb(0x40, 0x50, 0x60), "after the permanent setter");
}

}  // namespace
