// SPDX-License-Identifier: GPL-3.0-or-later
// UI layout maths, draw order, hit testing, and the pointer / focus router
// that turns presses into clicks, drags and pointer events.
#include "platform/ui_layout.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/class_info.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "tests/test_support.h"

namespace {

using Dir = sky::UiPointerRouter::Direction;

// A wiring target that writes down what the UI called.
class UiProbe : public sky::Component {
 public:
  // The list is static because the scene creates the probe from its type name and the tests hold
  // no pointer to it. It outlives each world, so the fixture empties it before every test.
  static inline std::vector<std::string> calls;
  void Hit(const std::string& which) { calls.push_back("hit " + which); }
  // Four characters are kept, so 0.25 is recorded as "0.25" and not as "0.250000".
  void Take(float v) { calls.push_back("take " + std::to_string(v).substr(0, 4)); }
  void Down() { calls.push_back("down"); }
  void Up() { calls.push_back("up"); }
  // Scenes name their target methods as strings, so a method missing here could not be wired from
  // the JSON.
  static void Describe(sky::ClassInfo<UiProbe>& c) {
    c.method("Hit", &UiProbe::Hit)
        .method("Take", &UiProbe::Take)
        .method("Down", &UiProbe::Down)
        .method("Up", &UiProbe::Up);
  }
};

// A widget object: a rect at the centre anchors with this size and offset (canvas units, y up).
std::string Widget(const std::string& name, float w, float h, float x, float y,
                   const std::string& components, const std::string& children = "") {
  // components and children are comma-separated JSON objects without enclosing brackets, so
  // several can be joined by hand. When either is empty its comma or key is left out too, because
  // a dangling comma would not be valid JSON.
  std::string s = R"({"name": ")" + name + R"(", "components": [{"type": "Rect", "sizeDelta": [)" +
                  std::to_string(w) + "," + std::to_string(h) + R"(], "anchoredPosition": [)" +
                  std::to_string(x) + "," + std::to_string(y) + "]}";
  if (!components.empty()) s += "," + components;
  s += "]";
  if (!children.empty()) s += R"(, "children": [)" + children + "]";
  return s + "}";
}

std::string Canvas(const std::string& name, int sortOrder, const std::string& children) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "Canvas", "sortOrder": )" +
         std::to_string(sortOrder) + R"(}], "children": [)" + children + "]}";
}

// An image and a button whose click reports its name.
std::string ButtonOf(const std::string& name, bool interactable = true) {
  // The target "#probe" is the id of the object that Load puts first in every scene. The component
  // list holds both an Image and a Button, ready to be passed to Widget.
  return R"({"type": "Image", "color": "#FFC83D"}, {"type": "Button", "interactable": )" +
         std::string(interactable ? "true" : "false") +
         R"(, "onClick": [{"target": "#probe", "method": "Hit", "arg": ")" + name + R"("}]})";
}

const std::string kBackdrop = R"({"type": "Image", "color": "#00000099"})";

class UiLayoutTest : public ::testing::Test {
 protected:
  // The probe's type has to be registered before Load, since the scene refers to it by name.
  UiLayoutTest() {
    world = skytest::MakeWorld();
    sky::ClassRegistry::Get().Add<UiProbe>("UiProbe");
    UiProbe::calls.clear();
  }

  // The layout is built once from the scene and the current screen size. A test that wants another
  // window has to set screen before calling this.
  void Load(const std::string& objects) {
    skytest::LoadScene(
        *world,
        R"({"name": "Ui", "objects": [{"id": "probe", "name": "Probe", "components": [{"type": "UiProbe"}]},)" +
            objects + "]}");
    layout.Build(*world, screen);
  }
  // Screen pixels (y down) of a point given in canvas units from the centre (y up).
  glm::vec2 At(float x, float y) const { return screen * 0.5f + glm::vec2(x, -y); }
  // A negative index means nothing was hit, and it has to be caught before it is cast to size_t.
  std::string NameAt(glm::vec2 p) const {
    const int i = layout.HitTest(p);
    return i < 0 ? "-" : layout.nodes()[size_t(i)].object->name;
  }
  std::string Focused() const {
    const sky::Button* b = router.focused(layout);
    return b ? b->gameObject().name : "-";
  }
  // The press and the release share one point with no move between them. Tests that drag call the
  // router directly.
  void Click(glm::vec2 p, int pointer = 0) {
    router.Down(layout, pointer, p);
    router.Up(layout, pointer, p);
  }

  std::unique_ptr<sky::World> world;
  glm::vec2 screen{1280.0f, 720.0f};
  sky::UiLayout layout;
  sky::UiPointerRouter router;
};

// sizeDelta is added to the span between the anchors: for "inset", 1280 - 8 = 1272 pixels, leaving
// 4 on each side. Offsets are y up while the result is y down, so "top right" with -10, -10 ends
// 10 pixels in from the right edge and 10 below the top.
TEST(UiLayoutMaths, RectsFromAnchorsPivotAndPosition) {
  struct Case {
    const char* what;
    sky::ScreenRect parent;
    glm::vec2 anchorMin, anchorMax, pivot, size, position;
    float scale;
    sky::ScreenRect want;
  };
  const sky::ScreenRect screen{{0, 0}, {1280, 720}};
  // In "scaled canvas" the scale applies to the offset and the size but not to the parent, which
  // is already in pixels. The centre moves from 1280 to 1280 + 10 * 2 = 1300 and the width is 400,
  // so x runs from 1100 to 1500.
  const Case cases[] = {
      {"stretched", screen, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, 1, screen},
      {"inset", screen, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-8, -8}, {0, 0}, 1, {{4, 4}, {1276, 716}}},
      {"centred",
       screen,
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {200, 100},
       {0, 0},
       1,
       {{540, 310}, {740, 410}}},
      {"bottom left, y up",
       screen,
       {0, 0},
       {0, 0},
       {0, 0},
       {100, 50},
       {10, 20},
       1,
       {{10, 650}, {110, 700}}},
      {"top right",
       screen,
       {1, 1},
       {1, 1},
       {1, 1},
       {100, 40},
       {-10, -10},
       1,
       {{1170, 10}, {1270, 50}}},
      {"scaled canvas",
       {{0, 0}, {2560, 1440}},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {200, 100},
       {10, 0},
       2,
       {{1100, 620}, {1500, 820}}},
      {"right half of a moved parent",
       {{100, 100}, {300, 300}},
       {0.5f, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {0, 0},
       1,
       {{200, 100}, {300, 300}}},
      {"negative size collapses",
       screen,
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {-50, 10},
       {0, 0},
       1,
       {{640, 355}, {640, 365}}},
  };
  // Exact comparison works because every expected edge is a whole number that a float holds
  // exactly.
  for (const Case& c : cases) {
    sky::Rect r;
    r.anchorMin = c.anchorMin;
    r.anchorMax = c.anchorMax;
    r.pivot = c.pivot;
    r.sizeDelta = c.size;
    r.anchoredPosition = c.position;
    const sky::ScreenRect got = sky::ChildRect(c.parent, r, c.scale);
    EXPECT_EQ(got.min, c.want.min) << c.what;
    EXPECT_EQ(got.max, c.want.max) << c.what;
  }
}

// Narrow windows scale to the width, wider ones to the height, and past 21:9
// the UI keeps to a centred safe area of that shape.
TEST(UiLayoutMaths, CanvasFrameFitsEveryWindowShape) {
  // The scale is the smaller of width / 1280 and height / 720: 1024x768 gives 0.8 and not 1.07. At
  // 2560x1080 the safe area is 1080 * 21 / 9 = 2520 wide, leaving 20 pixels on each side, while
  // 1680x720 is exactly 21:9 and leaves none. A window of zero width falls back to scale 1.
  struct Case {
    glm::vec2 screen;
    float scale;
    float side;  // pixels left beside the safe area on each side
  } cases[] = {
      {{1280, 720}, 1.0f, 0.0f},    {{2560, 1440}, 2.0f, 0.0f}, {{720, 1280}, 0.5625f, 0.0f},
      {{1024, 768}, 0.8f, 0.0f},    {{1680, 720}, 1.0f, 0.0f},  {{2560, 1080}, 1.5f, 20.0f},
      {{5120, 1440}, 2.0f, 880.0f}, {{0, 720}, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y)));
    const sky::CanvasFrame f = sky::CanvasFrameOf({1280, 720}, c.screen);
    EXPECT_FLOAT_EQ(f.scale, c.scale);
    EXPECT_FLOAT_EQ(sky::CanvasScale({1280, 720}, c.screen), c.scale);
    EXPECT_EQ(f.safe.min, glm::vec2(c.side, 0.0f));
    EXPECT_EQ(f.safe.max, glm::vec2(c.screen.x - c.side, c.screen.y));
  }
  // A reference size with a zero side also gives 1, so there is no division by zero.
  EXPECT_FLOAT_EQ(sky::CanvasScale({0, 720}, {1280, 720}), 1.0f);
}

// The player's interface scale makes widgets smaller, never below half a
// pixel a unit, and never bigger than at 100 %.
TEST(UiLayoutMaths, TheInterfaceScaleShrinksDownToAFloor) {
  // The floor cannot lift a small window above its own full scale. 720x1280 would get 0.5625 *
  // 0.75 = 0.42 and is held at 0.5, but 480x270 is only 0.375 at 100 %, so it stays there. A
  // setting of 0 counts as 100 %.
  struct Case {
    glm::vec2 screen;
    float interfaceScale;
    float scale;
  } cases[] = {
      {{1280, 720}, 0.75f, 0.75f}, {{2560, 1440}, 0.75f, 1.5f}, {{1280, 720}, 1.0f, 1.0f},
      {{1280, 720}, 1.5f, 1.0f},   {{720, 1280}, 0.75f, 0.5f},  {{640, 360}, 0.75f, 0.5f},
      {{480, 270}, 0.75f, 0.375f}, {{1280, 720}, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y)) + " at " +
                 std::to_string(c.interfaceScale));
    EXPECT_FLOAT_EQ(sky::CanvasScale({1280, 720}, c.screen, c.interfaceScale), c.scale);
  }
  // Past 21:9 the safe area keeps its shape.
  const sky::CanvasFrame wide = sky::CanvasFrameOf({1280, 720}, {5120, 1440}, 0.75f);
  EXPECT_FLOAT_EQ(wide.scale, 1.5f);
  EXPECT_FLOAT_EQ(wide.safe.size().x / wide.safe.size().y, 21.0f / 9.0f);
}

TEST_F(UiLayoutTest, DrawOrderIsCanvasSortOrderThenTreeOrder) {
  // The scene lists "Top" first to show that sort order beats file order. An inactive object
  // leaves out its whole subtree, so neither Hidden nor UnderHidden gets a node. The nested canvas
  // is sorted by its own -1 and comes before the canvas it sits in.
  Load(Canvas("Top", 5, Widget("TopPanel", 100, 100, 0, 0, "")) + "," +
       Canvas("Base", 0,
              Widget("Panel", 400, 400, 0, 0, "",
                     Widget("Child", 100, 100, 0, 0, "") + "," +
                         R"({"name": "Hidden", "active": false, "components": [{"type": "Rect"}],
                             "children": [)" +
                         Widget("UnderHidden", 10, 10, 0, 0, "") + "]}," +
                         Canvas("Behind", -1, Widget("BehindChild", 50, 50, 0, 0, "")))));
  std::vector<std::string> names;
  for (const sky::UiNode& n : layout.nodes()) names.push_back(n.object->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Behind", "BehindChild", "Base", "Panel", "Child",
                                             "Top", "TopPanel"}));
  // Parents survive the reordering, and a nested canvas lays out inside its parent.
  const auto& nodes = layout.nodes();
  // Parent indices refer to the sorted list. Behind is node 0 while its parent Panel is node 3, so
  // code walking the nodes cannot count on a parent coming before its children.
  EXPECT_EQ(nodes[size_t(nodes[4].parent)].object->name, "Panel");
  EXPECT_EQ(nodes[size_t(nodes[0].parent)].object->name, "Panel");
  // Behind fills the 400x400 Panel centred at 640, 360, so its corner is at 440, 160.
  EXPECT_EQ(nodes[0].rect.min, glm::vec2(440, 160));
  EXPECT_EQ(nodes[5].parent, -1);
}

// Beside a safe area a dim that fills its parent reaches the window's edges,
// while a corner button and a stretched text keep to the safe area.
TEST_F(UiLayoutTest, AVeryWideWindowKeepsTheUiInTheSafeArea) {
  // This has to come before Load, which lays out for the current screen. The scale is 2 and the
  // safe area runs from x = 880 to 4240, so Bar's 40 units become 80 pixels and its top edge is at
  // 1440 - 80 = 1360.
  screen = {5120.0f, 1440.0f};
  Load(Canvas("C", 0,
              R"({"name": "Dim", "components": [{"type": "Rect", "anchorMin": [0, 0],
                  "anchorMax": [1, 1], "sizeDelta": [0, 0]}, )" +
                  kBackdrop + R"(], "children": [
                 {"name": "Corner", "components": [{"type": "Rect", "anchorMin": [1, 1],
                  "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [100, 50]}, )" +
                  ButtonOf("Corner") + R"(]},
                 {"name": "Caption", "components": [{"type": "Rect", "anchorMin": [0, 0],
                  "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Text", "text": "x"}]},
                 {"name": "Bar", "components": [{"type": "Rect", "anchorMin": [0, 0],
                  "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 40]}, )" +
                  kBackdrop + "]}]}"));
  // An unknown name is reported as a failure and gives an empty rect, so the remaining checks
  // still run.
  auto rectOf = [&](const std::string& name) {
    for (const sky::UiNode& n : layout.nodes())
      if (n.object->name == name) return n.rect;
    ADD_FAILURE() << name;
    return sky::ScreenRect{};
  };
  // The canvas covers the whole window. It is the widgets inside it that are held to the safe
  // area.
  EXPECT_EQ(rectOf("C").min, glm::vec2(0, 0));
  EXPECT_EQ(rectOf("Dim").min, glm::vec2(0, 0));
  EXPECT_EQ(rectOf("Dim").max, screen);
  // 100x50 units are 200x100 pixels at scale 2, measured back from the safe area's right edge at
  // 4240.
  EXPECT_EQ(rectOf("Corner").min, glm::vec2(5120 - 880 - 200, 0));
  EXPECT_EQ(rectOf("Corner").max, glm::vec2(5120 - 880, 100));
  EXPECT_EQ(rectOf("Caption").min, glm::vec2(880, 0));
  EXPECT_EQ(rectOf("Caption").max, glm::vec2(5120 - 880, 1440));
  // Stretched on one axis only: the window's width, its own height.
  EXPECT_EQ(rectOf("Bar").min, glm::vec2(0, 1360));
  EXPECT_EQ(rectOf("Bar").max, screen);
  // The point lies left of the safe area. The dim takes hits there as well, so a press in the side
  // strip does not pass through it.
  EXPECT_EQ(NameAt({10, 700}), "Dim");
  Click({5120 - 880 - 10, 10});
  EXPECT_EQ(UiProbe::calls, std::vector<std::string>{"hit Corner"});
  // Where a hidden widget would land (the touch controls' "tap where they were") is
  // where the layout puts it once shown: in the safe area too.
  sky::GameObject* corner = world->Find("C/Dim/Corner");
  ASSERT_TRUE(corner);
  // The rect is taken while the button is still active, to compare with the one worked out after
  // it is hidden.
  const sky::ScreenRect shown = rectOf("Corner");
  corner->SetActive(false);
  // PlacedRect works from the object and the screen size alone, without a layout, so it can answer
  // for a widget that has no node.
  const sky::ScreenRect placed = sky::PlacedRect(*corner, screen);
  EXPECT_EQ(placed.min, shown.min);
  EXPECT_EQ(placed.max, shown.max);
}

TEST_F(UiLayoutTest, HitTestFindsTheTopmostTarget) {
  // insert(1, ...) puts "active": false just after the opening brace of Gone's JSON. Gone comes
  // last and would lie on top of Play, so a hit on Play shows that hidden widgets are skipped.
  Load(Canvas(
      "C", 0,
      Widget("Back", 1280, 720, 0, 0, kBackdrop) + "," +
          Widget(
              "Play", 300, 100, 0, 0, ButtonOf("Play"),
              Widget("Label", 300, 100, 0, 0, R"({"type": "Text", "text": "Play"})") + "," +
                  Widget("Glow", 300, 100, 0, 0, R"({"type": "Image", "raycastTarget": false})")) +
          "," +
          Widget("Gone", 300, 100, 0, 0, ButtonOf("Gone")).insert(1, R"("active": false, )")));
  // Play covers -150 to 150 across and -50 to 50 up and down. The left edge belongs to a rect and
  // the right edge does not, so two widgets side by side never both claim a point.
  struct Case {
    glm::vec2 at;
    const char* want;
  } cases[] = {
      {At(0, 0), "Play"},     // the glow and the label take no hits; the hidden button is not there
      {At(149, 49), "Play"},  // just inside
      {At(150, 0), "Back"},   // the right edge belongs to the neighbour
      {At(-600, 300), "Back"}, {{-5, -5}, "-"},  // off screen
  };
  for (const Case& c : cases) EXPECT_EQ(NameAt(c.at), c.want) << c.at.x << "," << c.at.y;
  // The label has a node although it takes no hits. NearestButton climbs from it to the button it
  // sits in.
  const int label = layout.Find(skytest::FindAny(*world, "C/Play/Label"));
  ASSERT_GE(label, 0);
  EXPECT_EQ(layout.nodes()[size_t(layout.NearestButton(label))].object->name, "Play");
}

// A press belongs to the button it began on. The release clicks only if it is over that same
// button, wherever the pointer went in between.
TEST_F(UiLayoutTest, ButtonClicksWhenReleasedOverTheButtonItWasPressedOn) {
  Load(Canvas("C", 0,
              Widget("A", 200, 100, -300, 0, ButtonOf("A")) + "," +
                  Widget("B", 200, 100, 300, 0, ButtonOf("B")) + "," +
                  Widget("Off", 200, 100, 0, -200, ButtonOf("Off", false))));
  const sky::Button& a = *skytest::FindAny(*world, "C/A")->GetComponent<sky::Button>();

  Click(At(-300, 0));
  EXPECT_EQ(UiProbe::calls, (std::vector<std::string>{"hit A"}));

  UiProbe::calls.clear();
  router.Down(layout, 0, At(-300, 0));
  // Pressed() follows the pointer while it is held: true over the button, false once it has slid
  // off.
  EXPECT_TRUE(router.Pressed(a));
  router.Move(layout, 0, At(300, 0));  // slid onto B: neither is clicked
  EXPECT_FALSE(router.Pressed(a));
  router.Up(layout, 0, At(300, 0));
  EXPECT_TRUE(UiProbe::calls.empty());

  // Leaving the button does not cancel the press for good. The list was empty before this, so the
  // single "hit A" below comes from this gesture, and the disabled button adds nothing.
  router.Down(layout, 0, At(-300, 0));
  router.Move(layout, 0, At(0, 300));
  router.Move(layout, 0, At(-290, 10));  // and back again
  router.Up(layout, 0, At(-290, 10));
  Click(At(0, -200));  // not interactable
  EXPECT_EQ(UiProbe::calls, (std::vector<std::string>{"hit A"}));
  // Each Down had its Up, including the one on the disabled button, so no pointer may still be
  // held.
  EXPECT_FALSE(router.anyHeld());
}

// Dim has no button, yet it takes the press at the centre, so Pause beneath it gets nothing.
// Resume is set 150 units lower, clear of Pause, so each click tests one thing.
TEST_F(UiLayoutTest, ModalPanelAboveBlocksWhatIsBelow) {
  Load(Canvas("Game", 0, Widget("Pause", 200, 100, 0, 0, ButtonOf("Pause"))) + "," +
       Canvas("Modal", 10,
              Widget("Dim", 1280, 720, 0, 0, kBackdrop,
                     Widget("Resume", 200, 100, 0, -150, ButtonOf("Resume")))));
  Click(At(0, 0));
  Click(At(0, -150));
  EXPECT_EQ(UiProbe::calls, (std::vector<std::string>{"hit Resume"}));
}

TEST_F(UiLayoutTest, SliderFollowsThePointerThatGrabbedIt) {
  Load(Canvas(
      "C", 0,
      Widget("Volume", 600, 40, 0, 0,
             R"({"type": "Slider", "onValueChanged": [{"target": "#probe", "method": "Take"}]})") +
          "," +
          Widget("Locked", 600, 40, 0, -200, R"({"type": "Slider", "interactable": false})")));
  const sky::Slider& volume = *skytest::FindAny(*world, "C/Volume")->GetComponent<sky::Slider>();
  // The slider is 600 pixels wide and centred at x = 640, so it starts at 340. A press 150 pixels
  // in gives 150 / 600 = 0.25.
  const float left = 640.0f - 300.0f;
  router.Down(layout, 3, {left + 150.0f, 360.0f});
  EXPECT_FLOAT_EQ(volume.value(), 0.25f);
  router.Move(layout, 4, {left + 600.0f, 360.0f});  // another finger: ignored
  EXPECT_FLOAT_EQ(volume.value(), 0.25f);
  // The slider keeps following its pointer outside its own rect, and the value is clamped to 1
  // instead of growing with the distance.
  router.Move(layout, 3, {5000.0f, 0.0f});  // dragged far past the end, and off the slider
  EXPECT_FLOAT_EQ(volume.value(), 1.0f);
  // Letting go reports no further value: the list below holds just the press and the drag.
  router.Up(layout, 3, {5000.0f, 0.0f});
  router.Down(layout, 0, At(0, -200));
  EXPECT_EQ(UiProbe::calls, (std::vector<std::string>{"take 0.25", "take 1.00"}));
  // Locked has no callback wired, so the list of calls says nothing about it. Its unchanged value
  // is what shows that the press was ignored.
  EXPECT_FLOAT_EQ(skytest::FindAny(*world, "C/Locked")->GetComponent<sky::Slider>()->value(), 0.0f);
}

// The up goes to the object that took the down, for that pointer, even when it is released
// elsewhere. Otherwise a held control would stay on after the thumb slid away.
TEST_F(UiLayoutTest, PointerEventsPairDownAndUpPerPointer) {
  Load(Canvas("Hud", 0,
              Widget("Nitro", 160, 160, 500, -200,
                     R"({"type": "Image"}, {"type": "PointerEvents",
                         "onPointerDown": [{"target": "#probe", "method": "Down"}],
                         "onPointerUp": [{"target": "#probe", "method": "Up"}]})") +
                  "," + Widget("Pause", 100, 100, -560, 300, ButtonOf("Pause"))));
  const sky::PointerEvents& nitro =
      *skytest::FindAny(*world, "Hud/Nitro")->GetComponent<sky::PointerEvents>();
  router.Down(layout, 1, At(500, -200));  // one thumb holds nitro
  EXPECT_TRUE(nitro.pressed);
  // A full click by pointer 2 while pointer 1 is still down must not end the hold on Nitro, so
  // "hit Pause" is recorded between "down" and "up".
  Click(At(-560, 300), 2);  // the other pauses
  router.Move(layout, 1, At(0, 0));
  router.Up(layout, 1, At(0, 0));  // let go off the button: still an up
  EXPECT_FALSE(nitro.pressed);
  EXPECT_EQ(UiProbe::calls, (std::vector<std::string>{"down", "hit Pause", "up"}));
}

// Reachable means interactable and not covered. Shop sits at 350, 0 under Sheet, which is on a
// higher canvas, and Disabled is not interactable, so focus skips both.
TEST_F(UiLayoutTest, FocusMovesAmongReachableButtonsAndClicks) {
  Load(Canvas("Menu", 0,
              Widget("Back", 1280, 720, 0, 0, kBackdrop,
                     Widget("Play", 240, 100, 0, 0, ButtonOf("Play")) + "," +
                         Widget("Garage", 240, 100, -350, 0, ButtonOf("Garage")) + "," +
                         Widget("Shop", 240, 100, 350, 0, ButtonOf("Shop")) + "," +
                         Widget("Settings", 240, 100, -300, -200, ButtonOf("Settings")) + "," +
                         Widget("Disabled", 240, 100, 0, 200, ButtonOf("Disabled", false)))) +
       "," + Canvas("Cover", 1, Widget("Sheet", 300, 150, 350, 0, kBackdrop)));
  EXPECT_TRUE(sky::UiPointerRouter::IsMenuScreen(layout));
  EXPECT_EQ(Focused(), "-");
  ASSERT_TRUE(router.MoveFocus(layout, Dir::Right));  // the first press only shows the focus
  EXPECT_EQ(Focused(), "Play");
  // Directions go by position: Left from Play finds Garage at -350, and Right from Settings at
  // -300, -200 finds Play. Next and Previous go by order in the scene, where Garage follows Play.
  // With nothing reachable in a direction, the focus stays where it is.
  const struct {
    Dir d;
    const char* want;
  } steps[] = {
      {Dir::Right, "Play"},  // Shop is covered by the sheet; Disabled cannot take it
      {Dir::Up, "Play"},    {Dir::Left, "Garage"}, {Dir::Down, "Settings"},
      {Dir::Right, "Play"}, {Dir::Next, "Garage"}, {Dir::Previous, "Play"},
  };
  for (const auto& s : steps) {
    router.MoveFocus(layout, s.d);
    EXPECT_EQ(Focused(), s.want);
  }
  EXPECT_TRUE(router.ActivateFocus(layout));
  // This press lands on the backdrop, so it clicks nothing. It hides the focus without forgetting
  // it, and Play is the one that comes back.
  router.Down(layout, 0, At(-600, -300));  // a pointer hides the focus
  EXPECT_EQ(Focused(), "-");
  EXPECT_FALSE(router.ActivateFocus(layout));  // shows it again, clicks nothing
  EXPECT_EQ(Focused(), "Play");
  // ActivateFocus was called twice but clicked only once, while the focus was showing.
  EXPECT_EQ(UiProbe::calls, (std::vector<std::string>{"hit Play"}));
}

// Touch covers the screen just as Back does in the test before, but its colour is fully
// transparent, so it does not count as a backdrop. Size alone is not enough.
TEST_F(UiLayoutTest, OnlyAScreenCoveringBackdropMakesAMenuScreen) {
  Load(Canvas("Hud", 0,
              Widget("Pause", 100, 100, -560, 300, ButtonOf("Pause")) + "," +
                  Widget("Touch", 1280, 720, 0, 0, R"({"type": "Image", "color": "#FFFFFF00"})")));
  EXPECT_FALSE(sky::UiPointerRouter::IsMenuScreen(layout));
}

}  // namespace
