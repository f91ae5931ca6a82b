#include "game/session/TouchControlsSwitch.h"

#include <algorithm>

#include "platform/input.h"
#include "platform/input_router.h"
#include "platform/world.h"

namespace skyramp {
namespace {

constexpr sky::Key kDrivingKeys[] = {sky::Key::Up, sky::Key::Down, sky::Key::Left, sky::Key::Right,
                                     sky::Key::Boost};

// An image under `o` that its own switches leave on (the arrows or the
// wheel, by steering mode) covers `p`.
bool Covers(const sky::GameObject& o, glm::vec2 screen, glm::vec2 p) {
  for (const sky::Transform* t : o.transform().children()) {
    const sky::GameObject& c = t->gameObject();
    if (!c.activeSelf()) continue;
    if (c.GetComponent<sky::Image>() && sky::PlacedRect(c, screen).Contains(p)) return true;
    if (Covers(c, screen, p)) return true;
  }
  return false;
}

}  // namespace

void TouchControlsSwitch::Awake() {
  if (sky::Image* img = nos.get()) nosAlpha_ = img->color.a;
}

void TouchControlsSwitch::Update() {
  sky::Input& in = world().input();
  sky::TouchControls& state = in.touchControls();
  for (sky::Key k : kDrivingKeys)
    if (in.GetKeyDown(k)) state.Drove(in.lastDevice);
  if (!state.shown() && PressedOnControls()) state.PressedOnControls();
  seen_.clear();
  for (const sky::Touch& t : in.touches) seen_.push_back(t.id);
  Apply();
}

bool TouchControlsSwitch::PressedOnControls() const {
  const sky::Input& in = world().input();
  for (const sky::Touch& t : in.touches) {
    // Pressed this frame (a tap within the frame has ended by now).
    const bool seen = std::find(seen_.begin(), seen_.end(), t.id) != seen_.end();
    if (t.phase != sky::TouchPhase::Began && (t.phase != sky::TouchPhase::Ended || seen)) continue;
    const glm::vec2 p{t.position.x, in.screenSize.y - t.position.y};  // touches are y up
    if (const sky::GameObject* group = controls.get(); group && Covers(*group, in.screenSize, p))
      return true;
    if (const sky::Image* img = nos.get();
        img && img->gameObject().activeInHierarchy() &&
        sky::PlacedRect(img->gameObject(), in.screenSize).Contains(p))
      return true;
  }
  return false;
}

void TouchControlsSwitch::Apply() {
  const bool shown = world().input().touchControls().shown();
  sky::GameObject* group = controls.get();
  // A pedal let go of while hidden would never see its finger lift: wait for it.
  if (group && group->activeSelf() != shown &&
      !(!shown && world().inputRouter().pointers().anyHeld()))
    group->SetActive(shown);
  if (sky::Image* img = nos.get()) img->color.a = shown ? nosAlpha_ : 0.0f;
}

void TouchControlsSwitch::Describe(sky::ClassInfo<TouchControlsSwitch>& c) {
  c.field("controls", &TouchControlsSwitch::controls).field("nos", &TouchControlsSwitch::nos);
}

}  // namespace skyramp
