/*
 * Runs three coroutines over a driving scene's intro: Timer counts down to the hand-over, while
 * fadeIn and fadeOut pulse the sprite in turn. The two fades share only `isFade`: each waits for
 * its own value, starts a FadeTo, and flips the flag after a pause longer than the fade, so two
 * fades never write the alpha at once.
 */
#include "game/presentation/SceneCameraRotator.h"

#include <cmath>

#include "game/helpers.h"
#include "game/session/GamePlay.h"
#include "platform/log.h"
#include "platform/profile_store.h"
#include "platform/render_model.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace skyramp {

// Controls and camera go off before Timer starts, because a timer of 0 shows them during that very
// call; hiding them afterwards would undo the hand-over.
void SceneCameraRotator::Start() {
  canvas = world().FindWithTag(canvasTag);
  SetCamera(false);
  SetShown(canvas, false);
  StartCoroutine(Timer());
  if (gameObject().destroyed()) return;  // a timer of 0 handed over at once
  StartCoroutine(fadeIn());
  StartCoroutine(fadeOut());
}

void SceneCameraRotator::SetCamera(bool on) {
  if (sky::GameObject* cam = drivingCamera.get())
    if (auto* c = cam->GetComponent<sky::Camera>()) c->enabled = on;
}

sky::Routine SceneCameraRotator::Timer() {
  // Only an exact 0 hands over: a fractional timer steps past it and the
  // intro never ends, as scenes are told (timer is a whole number of seconds).
  while (!(timer < 0.0f) && !std::isnan(timer)) {
    // Tested before the countdown step, so the last second is waited out in full: 3 goes to 2, 1
    // and 0 with a wait after each, and the hand-over comes after three waits.
    if (timer == 0.0f) {
      SetShown(canvas, true);
      SetCamera(true);
      // Step 6 is what levelselection::Tutstats stores once it has shown its own hint on the level
      // grid.
      if (world().store().GetInt("TutStates") == 6) {
        if (GamePlay* gp = GamePlay::instance.get())
          SetShown(Pick(gp->tutStates, 0, "tutStates", *gp), true);
        world().time().timeScale = 0.3f;
      }
      world().Destroy(&gameObject());
      co_return;
    }
    timer -= 1.0f;
    co_await sky::WaitForSeconds(1.0f);
  }
}

sky::Routine SceneCameraRotator::fadeIn() {
  for (;;) {
    sky::Log::Debug("Is not Fade");
    if (!isFade) {
      StartCoroutine(FadeTo(1.0f, 1.0f));
      co_await sky::WaitForSeconds(1.5f);
      isFade = true;
    }
    co_await sky::WaitForSeconds(1.0f);
  }
}

sky::Routine SceneCameraRotator::fadeOut() {
  for (;;) {
    if (isFade) {
      StartCoroutine(FadeTo(0.0f, 1.0f));
      co_await sky::WaitForSeconds(3.0f);
      isFade = false;
    }
    co_await sky::WaitForSeconds(1.0f);
  }
}

// Starts from the alpha the sprite has now, so a fade that stopped short causes no jump. Fading 1
// to 0 over 1 s with frames of 0.25 s writes 1, 0.75, 0.5 and 0.25, and the next fade in begins at
// 0.25.
sky::Routine SceneCameraRotator::FadeTo(float aValue, float aTime) {
  const float a0 = SpriteAlpha();
  // The target itself is approached, never written: the last step is the one below t = 1.
  for (float t = 0.0f; t < 1.0f; t += world().time().deltaTime / aTime) {
    SetSpriteAlpha(a0 + (aValue - a0) * t);
    co_await sky::NextFrame();
  }
}

float SceneCameraRotator::SpriteAlpha() const {
  sky::GameObject* s = _sprite.get();
  if (!s) return 1.0f;
  if (auto* img = s->GetComponent<sky::Image>()) return img->color.a;
  if (auto* mr = s->GetComponent<sky::MeshRenderer>()) return mr->color.a;
  return 1.0f;
}

void SceneCameraRotator::SetSpriteAlpha(float a) {
  sky::GameObject* s = _sprite.get();
  if (!s) return;
  const glm::vec4 white{1.0f, 1.0f, 1.0f, a};
  if (auto* img = s->GetComponent<sky::Image>())
    img->color = white;
  else if (auto* mr = s->GetComponent<sky::MeshRenderer>())
    mr->color = white;
}

void SceneCameraRotator::Describe(sky::ClassInfo<SceneCameraRotator>& c) {
  c.field("timer", &SceneCameraRotator::timer)
      .field("_sprite", &SceneCameraRotator::_sprite)
      .field("drivingCamera", &SceneCameraRotator::drivingCamera)
      .field("canvasTag", &SceneCameraRotator::canvasTag)
      .field("isFade", &SceneCameraRotator::isFade);
}

}  // namespace skyramp
