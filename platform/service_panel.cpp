/*
 * Builds overlay panels out of ordinary canvas, rect, image, text and button components, and runs
 * them until they close. Create makes the root, Box places children under it, and AddButton wires
 * a click to Press, which passes the button's index to onPress. A button handler, the back key and
 * an expired lifetime all end in Close, and closed_ lets its work happen only once.
 */
#include "platform/service_panel.h"

#include <utility>

#include "platform/back_key.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace sky {
namespace {

constexpr glm::vec4 kBackdrop{0.02f, 0.04f, 0.10f, 0.72f};
constexpr glm::vec4 kGold{1.0f, 0.784f, 0.239f, 1.0f};

// With size zero the anchors alone set the area: 0.25 to 0.75 covers half the parent, and a size
// of 20 adds 20 units to that.
Rect* Stretch(GameObject& o, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 size) {
  auto* r = o.AddComponent<Rect>();
  r->anchorMin = anchorMin;
  r->anchorMax = anchorMax;
  r->sizeDelta = size;
  return r;
}

}  // namespace

void ServicePanel::Press(int index) {
  if (closed_ || !onPress) return;
  auto press = onPress;  // the handler may close the panel
  press(index);
}

void ServicePanel::Close() {
  if (closed_) return;
  // Set before anything else, so a nested Close from the calls below returns at once.
  closed_ = true;
  // Only modal panels get an entry in Create; the others pass 0 here.
  world().backKey().Remove(std::exchange(backEntry_, 0));
  // Taken out of the member first, so the callback can run last without touching the panel after
  // Destroy.
  auto close = std::exchange(onClose, nullptr);
  world().Destroy(&gameObject());
  if (close) close();
}

void ServicePanel::Update() {
  if (lifetime <= 0.0f || closed_) return;
  // Unscaled time keeps the count independent of the game's time scale. With a lifetime of 1 and
  // frames of 0.5 s, the second Update closes the panel.
  shown_ += world().time().unscaledDeltaTime;
  if (shown_ >= lifetime) Close();
}

void ServicePanel::Describe(ClassInfo<ServicePanel>& c) {
  c.field("modal", &ServicePanel::modal)
      .field("lifetime", &ServicePanel::lifetime)
      .method("Press", &ServicePanel::Press)
      .method("Close", &ServicePanel::Close);
}

ServicePanel* ServicePanel::TopmostModal(World& world) {
  ServicePanel* top = nullptr;
  int topLayer = 0;
  for (ServicePanel* p : world.FindObjectsOfType<ServicePanel>()) {
    if (!p->modal || p->closed_) continue;
    const auto* canvas = p->GetComponent<Canvas>();
    const int layer = canvas ? canvas->sortOrder : 0;
    // With layers 900, 910, 910 the last one wins; a plain > would pick the older 910.
    if (!top || layer >= topLayer) {  // objects come in creation order
      top = p;
      topLayer = layer;
    }
  }
  return top;
}

ServicePanel* ServicePanel::Create(World& world, const std::string& name, int layer, bool modal) {
  GameObject* root = world.CreateObject(name);
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortOrder = layer;
  if (modal) {
    // Covers the screen and takes every pointer: what is under the panel
    // cannot be pressed, and the focus keys stay on the panel's buttons.
    GameObject* backdrop = Box(*root, "Backdrop", {0.0f, 0.0f}, {1.0f, 1.0f});
    backdrop->AddComponent<Image>()->color = kBackdrop;
  }
  auto* panel = root->AddComponent<ServicePanel>();
  panel->modal = modal;
  if (modal)
    panel->backEntry_ = world.backKey().PushModal(name, [self = Ref<ServicePanel>(panel)] {
      // The Ref is checked on each call, so an entry that outlives its panel does nothing but
      // still returns true.
      if (ServicePanel* p = self.get()) p->Close();
      return true;
    }, panel);
  return panel;
}

GameObject* ServicePanel::Box(GameObject& parent, const std::string& name, glm::vec2 anchorMin,
                              glm::vec2 anchorMax, glm::vec2 size) {
  World& world = parent.world();
  // The child joins its parent's scene, which need not be the active one.
  GameObject* o = world.CreateObject(name, parent.scene());
  o->transform().SetParent(&parent.transform(), false);
  Stretch(*o, anchorMin, anchorMax, size);
  return o;
}

GameObject* ServicePanel::Label(GameObject& parent, const std::string& name,
                                const std::string& text, glm::vec2 anchorMin, glm::vec2 anchorMax,
                                int fontSize, const std::string& align, glm::vec4 color) {
  GameObject* o = Box(parent, name, anchorMin, anchorMax);
  auto* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->alignment = align;
  t->color = color;
  t->wrap = false;
  return o;
}

GameObject* ServicePanel::AddButton(GameObject& parent, const std::string& name,
                                    const std::string& label, int index, glm::vec2 anchorMin,
                                    glm::vec2 anchorMax) {
  GameObject* o = Box(parent, name, anchorMin, anchorMax);
  auto* image = o->AddComponent<Image>();
  image->color = kGold;
  image->cornerRadius = 14.0f;
  auto* button = o->AddComponent<Button>();
  Wiring w;
  w.target = Ref<Component>(this);
  // Found by name, so this string must match the one registered in Describe.
  w.method = ClassRegistry::Get().Of<ServicePanel>().FindMethod("Press");
  w.arg = index;
  button->onClick.push_back(std::move(w));
  Label(*o, "Label", label, {0.0f, 0.0f}, {1.0f, 1.0f}, 26, "center",
        glm::vec4(0.106f, 0.227f, 0.42f, 1.0f));
  return o;
}

}  // namespace sky
