// SPDX-License-Identifier: GPL-3.0-or-later
// UI widgets (fill, buttons, sliders, pointer events, animator), the input
// model, and the app services the UI leans on (links).
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app_services.h"
#include "platform/class_info.h"
#include "platform/engine_classes.h"
#include "platform/input.h"
#include "platform/profile_store.h"  // World's default options hold one
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace {

using sky::ArgKind;
using sky::MethodArg;
using sky::Wiring;

// A wiring target that records what was called on it.
class UiRecorder : public sky::Component {
 public:
  // Entries stay in call order. A hit carries 0.0f as filler because both methods share one pair
  // type, so only the name tells it from Take(0).
  std::vector<std::pair<std::string, float>> calls;
  void Hit() { calls.emplace_back("hit", 0.0f); }
  void Take(float v) { calls.emplace_back("take", v); }
  // Wire looks methods up by these strings, so they must match its argument exactly: "Hit" here,
  // although the log entry reads "hit".
  static void Describe(sky::ClassInfo<UiRecorder>& c) {
    c.method("Hit", &UiRecorder::Hit).method("Take", &UiRecorder::Take);
  }
};

using Calls = std::vector<std::pair<std::string, float>>;

class UiTest : public ::testing::Test {
 protected:
  // The recorder class is registered before AddComponent and before Wire asks the registry for it.
  // gtest builds a new fixture for each test, so registration repeats within one process and the
  // recorder starts with an empty log.
  UiTest() {
    sky::RegisterEngineClasses();
    sky::ClassRegistry::Get().Add<UiRecorder>("UiRecorder");
    target = world.CreateObject("target")->AddComponent<UiRecorder>();
  }

  // With dynamic set, the slider passes its own value in place of arg: Wire("Take", 0.5f, true) on
  // a slider moved to 4 records 4, not 0.5.
  Wiring Wire(const char* method, MethodArg arg = {}, bool dynamic = false) {
    Wiring w;
    w.target = target;
    w.method = sky::ClassRegistry::Get().Of<UiRecorder>().FindMethod(method);
    w.arg = std::move(arg);
    w.dynamicArg = dynamic;
    return w;
  }

  // Reads one scene field of a component the way the scene loader does.
  bool ReadField(sky::Component& c, const char* field, const nlohmann::json& value) {
    sky::LoadContext ctx(world, "test.json");
    const sky::FieldDesc* f = c.desc()->FindField(field);
    // EXPECT_NE reports an unknown field but does not leave the function, so the return below
    // still has to test f before using it.
    EXPECT_NE(f, nullptr) << field;
    std::string error;
    return f && f->read(c, value, ctx, error);
  }

  sky::World world;
  // Points into an object held by world. No test here destroys that object, so the plain pointer
  // lasts as long as the fixture.
  UiRecorder* target = nullptr;
};

TEST_F(UiTest, FillAmountIsKeptWithinZeroToOne) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float in, out;
  } cases[] = {{0.25f, 0.25f},        {-0.5f, 0.0f}, {1.5f, 1.0f},
               {std::nanf(""), 0.0f}, {inf, 1.0f},   {-inf, 0.0f}};
  // One image serves all the cases, so each starts from the previous result. NaN follows 1.5,
  // which left 1.0, so reading 0 shows that NaN was turned into 0 and not just ignored.
  auto* image = world.CreateObject("bar")->AddComponent<sky::Image>();
  for (const auto& c : cases) {
    image->SetFillAmount(c.in);
    EXPECT_EQ(image->fillAmount(), c.out) << "in " << c.in;
  }
  // Scenes go through the same setter.
  ASSERT_TRUE(ReadField(*image, "fillAmount", 3.5));
  EXPECT_EQ(image->fillAmount(), 1.0f);
}

TEST_F(UiTest, ButtonClickRunsEveryWiringInOrder) {
  auto* button = world.CreateObject("play")->AddComponent<sky::Button>();
  // Take appears twice with different arguments, so a swapped order or a shared argument would
  // show in the log.
  button->onClick = {Wire("Take", 2.0f), Wire("Hit"), Wire("Take", 3.0f)};
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(target->calls, (Calls{{"take", 2.0f}, {"hit", 0.0f}, {"take", 3.0f}}));
}

TEST_F(UiTest, ButtonIsNotPressableWhenInactiveOrNotInteractable) {
  sky::GameObject* panel = world.CreateObject("panel");
  sky::GameObject* object = world.CreateObject("button");
  object->transform().SetParent(&panel->transform());
  auto* button = object->AddComponent<sky::Button>();
  button->onClick = {Wire("Hit")};

  button->interactable = false;
  EXPECT_FALSE(button->Click());
  button->interactable = true;
  object->SetActive(false);
  EXPECT_FALSE(button->Click());
  // The button's own flag is restored first, which leaves the hidden parent as the only reason for
  // the next refusal.
  object->SetActive(true);
  panel->SetActive(false);  // hidden with its parent
  EXPECT_FALSE(button->pressable());
  EXPECT_FALSE(button->Click());
  EXPECT_TRUE(target->calls.empty());

  // Showing the parent is enough, as the button's own flag is still set. A count of one also shows
  // that the three refused clicks were dropped, not saved up.
  panel->SetActive(true);
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(target->calls.size(), 1u);
}

TEST_F(UiTest, SliderClampsAndNotifiesOnlyOnChange) {
  auto* slider = world.CreateObject("volume")->AddComponent<sky::Slider>();
  // The range is set before the first SetValue, because values are clamped against it.
  slider->minValue = 0.0f;
  slider->maxValue = 10.0f;
  // A dynamic float wiring gets the new value; a fixed one its own argument; a plain one no
  // argument.
  slider->onValueChanged = {Wire("Take", 0.5f, true), Wire("Take", 7.0f), Wire("Hit")};

  slider->SetValue(4.0f);
  EXPECT_EQ(target->calls, (Calls{{"take", 4.0f}, {"take", 7.0f}, {"hit", 0.0f}}));

  target->calls.clear();
  slider->SetValue(4.0f);  // same value
  // Moves the value from 4 to 6 without running the list, so the log stays empty while value()
  // changes.
  slider->SetValueWithoutNotify(6.0f);
  EXPECT_TRUE(target->calls.empty());
  EXPECT_EQ(slider->value(), 6.0f);

  slider->SetValue(25.0f);  // clamped to the top
  EXPECT_EQ(slider->value(), 10.0f);
  ASSERT_EQ(target->calls.size(), 3u);
  // Listeners get the value after clamping: 25 comes in, 10 goes out.
  EXPECT_EQ(target->calls[0], (std::pair<std::string, float>{"take", 10.0f}));
  target->calls.clear();
  // 99 becomes 10, which is no change, so nothing is recorded. NaN then moves 10 to 0 and runs the
  // three wirings once, which gives the count of 3 below.
  slider->SetValue(99.0f);          // clamps to the value it already has
  slider->SetValue(std::nanf(""));  // reads as the bottom of the range
  EXPECT_EQ(slider->value(), 0.0f);
  EXPECT_EQ(target->calls.size(), 3u);
}

TEST_F(UiTest, SliderValueFromSceneIsClampedWithoutNotifying) {
  auto* slider = world.CreateObject("s")->AddComponent<sky::Slider>();
  // Wired before the fields are read, so a notification during loading would be recorded.
  slider->onValueChanged = {Wire("Hit")};
  // The top of the range goes in first, so the 5 read next meets a limit of 2.
  ASSERT_TRUE(ReadField(*slider, "maxValue", 2.0));
  ASSERT_TRUE(ReadField(*slider, "value", 5.0));
  EXPECT_EQ(slider->value(), 2.0f);
  EXPECT_TRUE(target->calls.empty());
}

TEST_F(UiTest, PointerEventsTrackPressAndRunTheirOwnLists) {
  auto* nitro = world.CreateObject("nitro")->AddComponent<sky::PointerEvents>();
  nitro->onPointerDown = {Wire("Take", 1.0f)};
  nitro->onPointerUp = {Wire("Take", 0.0f)};

  nitro->PointerDown();
  EXPECT_TRUE(nitro->pressed);
  EXPECT_EQ(target->calls, (Calls{{"take", 1.0f}}));
  nitro->PointerUp();
  EXPECT_FALSE(nitro->pressed);
  // The log is not cleared between the two events, so it must hold the down entry followed by the
  // up entry.
  EXPECT_EQ(target->calls, (Calls{{"take", 1.0f}, {"take", 0.0f}}));
}

TEST_F(UiTest, AnimatorRunsOnRealTimeHoldsWhenDisabledAndReplaysWhenShownAgain) {
  sky::GameObject* panel = world.CreateObject("panel");
  auto* anim = panel->AddComponent<sky::Animator>();
  world.time().timeScale = 0.0f;  // a pause panel comes up with game time stopped
  // Six frames of 1/60 s make 0.1 s of real time, while scaled time adds nothing. The tolerance
  // covers float rounding in the sum.
  for (int i = 0; i < 6; ++i) world.Frame(1.0f / 60);
  EXPECT_NEAR(anim->time, 6.0f / 60, 1e-5f);

  anim->SetEnabled(false);
  const float held = anim->time;
  world.Frame(1.0f / 60);
  EXPECT_EQ(anim->time, held);

  anim->SetEnabled(true);
  // No frame runs between hiding and showing, so the reset has to happen on activation itself. The
  // time was about 0.1 before, so 0 cannot be left over.
  panel->SetActive(false);
  panel->SetActive(true);
  EXPECT_EQ(anim->time, 0.0f) << "an entry animation plays again each time its widget is shown";
  anim->loop = true;
  // The time was just reset to 0. This frame moves it on, so that a reset by the next hide and
  // show could be noticed.
  world.Frame(1.0f / 60);
  panel->SetActive(false);
  panel->SetActive(true);
  EXPECT_GT(anim->time, 0.0f) << "a looping one carries on";
}

TEST(UiInput, KeyPressLastsOneFrameAndAxesScalePointerMovement) {
  sky::Input input;
  input.SetKey(sky::Key::Boost, true);
  EXPECT_TRUE(input.GetKeyDown(sky::Key::Boost));
  // Axes read a tenth of the pointer movement: 30 gives 3 and -20 gives -2. A name that matches
  // neither mouse axis reads 0 here.
  input.pointerDelta = {30.0f, -20.0f};
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 3.0f);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), -2.0f);
  EXPECT_EQ(input.GetAxis("Wheel"), 0.0f);

  // Starting a frame ends the "down" state and clears the pointer movement, but the key itself
  // stays held. Setting a held key again must not count as a new press.
  input.BeginFrame();
  input.SetKey(sky::Key::Boost, true);  // still held
  EXPECT_TRUE(input.GetKey(sky::Key::Boost));
  EXPECT_FALSE(input.GetKeyDown(sky::Key::Boost));
  EXPECT_EQ(input.GetAxis("Mouse X"), 0.0f);
}

TEST(AppServicesUrl, OpensOnlyPlainWebLinks) {
  sky::World world;
  sky::AppServices& app = world.app();
  std::vector<std::string> handed;
  // Replaces the real opener, so the test sees exactly what would be passed on and starts no
  // browser. It holds handed by reference.
  app.urlOpener = [&](const std::string& url) {
    handed.push_back(url);
    return true;
  };
  // Covers an empty link, other schemes, a web scheme with no host, a space, a newline, a control
  // character and a letter outside ASCII.
  const std::string refused[] = {"",
                                 "ftp://example.org",
                                 "javascript:alert(1)",
                                 "file:///etc/passwd",
                                 "https://",
                                 "https://example.org/a b",
                                 "https://example.org/\n",
                                 "http://exa\x01mple.org",
                                 "market://details?id=x",
                                 "https://ex\xC3\xA9.org"};
  for (const std::string& url : refused) app.OpenUrl(url);
  EXPECT_TRUE(handed.empty());
  EXPECT_TRUE(app.openedUrls().empty());
  EXPECT_TRUE(sky::Log::Contains("refused to open link"));

  app.OpenUrl("https://example.org/game?id=1&ref=menu");
  // The scheme is matched without regard to case, and the link is passed on as written, not
  // lowercased.
  app.OpenUrl("HTTP://example.org");
  EXPECT_EQ(handed, (std::vector<std::string>{"https://example.org/game?id=1&ref=menu",
                                              "HTTP://example.org"}));
  EXPECT_EQ(app.openedUrls(), handed);
  EXPECT_TRUE(sky::Log::Contains("open link: https://example.org/game?id=1&ref=menu"));
}

TEST(AppServicesApp, QuitAsksTheWorldToStop) {
  sky::World world;
  // No frame is run, so the request must be visible on the world as soon as Quit returns.
  world.app().Quit();
  EXPECT_TRUE(world.quitRequested());
}

}  // namespace
