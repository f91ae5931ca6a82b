#include "game/session/Recover.h"

#include "game/session/Carcontroller.h"
#include "game/session/GamePlay.h"
#include "platform/back_key.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "platform/world.h"

namespace skyramp {

namespace {

RecoverHandler* Handler(sky::World& w) {
  for (sky::GameObject* o : w.objects())
    if (!o->destroyed() && o->activeInHierarchy())
      if (auto* h = o->GetComponent<RecoverHandler>()) return h;
  return nullptr;
}

bool ShownNow(const sky::Ref<sky::GameObject>& o) {
  return o && o->activeInHierarchy();
}

}  // namespace

void Recover::Update() {
  const sky::Input& in = world().input();
  const bool recover = in.GetKeyDown(sky::Key::Recover);
  const bool restart = in.GetKeyDown(sky::Key::Restart);
  if (!recover && !restart) return;
  // Restart wins when both keys go down in the same frame.
  if (restart) {
    Restart();
    return;
  }
  // The key presses the button only where a finger could: not under a
  // panel, an overlay or the intro.
  sky::UiLayout layout;
  layout.Build(world(), in.screenSize);
  if (const sky::GameObject* b = button.get(); b && layout.Reaches(b)) RecoverCar();
}

void Recover::OnDisable() {
  ClearFade();
}

bool Recover::CourseOpen() const {
  if (GamePlay* gp = GamePlay::instance.get()) {
    // `isgameover` works against its name here: the course counts as open only while it is true.
    const Carcontroller* cc = Carcontroller::instance.get();
    // A fall has started the fail flow (or the finish its own): their panels decide.
    if (!gp->car || !cc || gp->isWin || !gp->istimerRuning || !cc->isgameover) return false;
    return !ShownNow(gp->loading) && !ShownNow(gp->failPanel) && !ShownNow(gp->pausPanel) &&
           !ShownNow(gp->completePanel);
  }
  // Free roam has no run state to test, so a car is enough.
  return Carcontroller::instance.get() != nullptr;
}

bool Recover::RecoverCar() {
  if (!CanRecover()) return false;
  if (!GamePlay::instance.get()) {
    // Free roam: the scene's own put-back, fade included.
    RecoverHandler* handler = Handler(world());
    Carcontroller* cc = Carcontroller::instance.get();
    if (!handler || !cc) return false;
    ++recovers;
    handler->Recover(cc->gameObject());
    return true;
  }
  // A fall during the fade has started the fail flow: the car stays where it fell.
  return FadeThrough([this] {
    if (CourseOpen()) PutBack();
  });
}

void Recover::PutBack() {
  Carcontroller* cc = Carcontroller::instance.get();
  sky::GameObject* at = cc ? cc->checkPosition.get() : nullptr;
  if (!at) {
    sky::Log::Warn(gameObject().Path(),
                   ": no checkpoint or spawn to recover to; the car stays where it is");
    return;
  }
  sky::GameObject& car = cc->gameObject();
  const glm::vec3 p = at->transform().position();
  const glm::quat r = at->transform().rotation();
  if (auto* rb = car.GetComponent<sky::Rigidbody>()) {
    rb->Teleport(p, r);
    rb->SetVelocity(glm::vec3(0.0f));
    rb->SetAngularVelocity(glm::vec3(0.0f));
  } else {
    car.transform().SetPositionAndRotation(p, r);
  }
  ++recovers;
  sky::Log::Debug(gameObject().Path(), ": car recovered to ", at->name);
}

bool Recover::Restart() {
  sky::GameObject* b = restartButton.get();
  auto* button = b ? b->GetComponent<sky::Button>() : nullptr;
  if (!button) return false;
  if (!world().backKey().modals().empty()) return false;
  if (GamePlay* gp = GamePlay::instance.get()) {
    if (ShownNow(gp->loading)) return false;
    // A finished run's reward is claimed first: the key must not throw it away.
    if (gp->isWin && !ShownNow(gp->onClaimActiveButtons)) return false;
  }
  // The wiring is invoked directly, in list order, so the button need not be visible.
  for (const sky::Wiring& w : button->onClick) w.Invoke();
  return true;
}

// The method exposed as "Restart" is RestartKey, the wrapper that drops Restart's bool result.
void Recover::Describe(sky::ClassInfo<Recover>& c) {
  c.field("button", &Recover::button)
      .field("restartButton", &Recover::restartButton)
      .field("fade", &Recover::fade)
      .field("fadeSeconds", &Recover::fadeSeconds)
      .field("recovers", &Recover::recovers)
      .method("Press", &Recover::Press)
      .method("Restart", &Recover::RestartKey);
}

}  // namespace skyramp
