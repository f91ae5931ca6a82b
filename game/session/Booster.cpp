/*
 * Turns a press of the nitro button or key into a faster car, and back again. Start finds the car
 * and works out two camera distances; OnPointerDown raises top speed and torque, and
 * switchMethodeUp writes the normal values back. The key takes the same path, since ReadKey calls
 * the pointer handlers. Update drains the bar outside free roam and steps the camera by
 * iscameraMove. The flag is_Accelarator links both halves: Engage clears it and the release sets
 * it again, so torque is raised once per hold.
 */
#include "game/session/Booster.h"

#include "game/helpers.h"
#include "game/session/Carcontroller.h"
#include "game/session/GamePlay.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/profile_store.h"
#include "platform/scene.h"
#include "platform/ui_layout.h"
#include "platform/vehicle.h"
#include "platform/world.h"

namespace skyramp {

namespace {
constexpr float kPullBack = 5.0f;      // metres the camera pulls back while boosting
constexpr float kCameraOut = 0.11f;    // per frame, not scaled by time
constexpr float kCameraIn = 0.07f;

// Fixed top speed and torque the release writes for cars 0 to 5.
struct NormalValues {
  float topSpeed, torque;
};
constexpr NormalValues kNormal[6] = {{100, 20000}, {100, 21000}, {110, 21000},
                                     {110, 22000}, {110, 22000}, {150, 25000}};
// Boosted top speeds of cars 0 to 4 in the level scenes.
constexpr float kLevelBoost[5] = {195, 195, 195, 200, 215};
}  // namespace

bool Booster::freeMode() const { return Carcontroller::activeScene == "FreeMode"; }

// Looks on the car itself first, then among its children. Null while there is no car or no
// controller, so callers have to test the result.
sky::VehicleController* Booster::Vehicle() const {
  sky::GameObject* car = playerCar.get();
  if (!car) return nullptr;
  if (auto* vc = car->GetComponent<sky::VehicleController>()) return vc;
  return car->GetComponentInChildren<sky::VehicleController>(true);
}

void Booster::Awake() {
  instance = this;
  // The nitro key goes through this button (ReadKey): the car must not boost
  // on the key while the button is hidden, before any nitro was collected.
  if (sky::GameObject* r = racer.get())
    if (auto* in = r->GetComponent<sky::VehicleInput>()) in->boostKey = false;
}

void Booster::Start() {
  sky::World& w = world();
  playerCar = w.FindWithTag("Player");
  Carcontroller::activeScene = w.scenes().activeName();
  is_Accelarator = true;
  iscameraMove = false;
  nosPartical = w.Find("NosPartical");
  SetShown(nosPartical, false);
  float rest = 0.0f;
  if (sky::GameObject* car = playerCar.get())
    if (auto* cfg = car->GetComponent<sky::CameraConfig>()) rest = cfg->followDistance;
  // A car with a followDistance of 7 rests at 7 and is pulled back to 12 while boosting.
  cameraPos1 = rest;
  cameraPos2 = rest + kPullBack;
}

// Top speed is left to the caller, because it depends on the car and the scene while the torque is
// the same for all.
void Booster::Engage(sky::VehicleController& vc) {
  vc.engineTorque = kBoostTorque;
  is_Accelarator = false;
  iscameraMove = true;
}

void Booster::OnPointerDown() {
  sky::World& w = world();
  sky::ProfileStore& prefs = w.store();
  if (sky::GameObject* r = racer.get())
    if (auto* in = r->GetComponent<sky::VehicleInput>()) in->BoostDown();
  if (auto* src = GetComponent<sky::AudioSource>()) src->Play();
  SetShown(nosPartical, true);

  // Step 7 of the tutorial ends on this press: its panel goes, game time runs at normal speed
  // again, and storing 8 keeps this from running twice.
  if (prefs.GetInt("TutStates") == 7) {
    if (GamePlay* gp = GamePlay::instance.get())
      SetShown(Pick(gp->tutStates, 1, "tutStates", *gp), false);
    w.time().timeScale = 1.0f;
    prefs.SetInt("TutStates", 8);
  }

  const int v = prefs.GetInt("vehical");
  sky::VehicleController* vc = Vehicle();
  // The range test guards the table below: kLevelBoost stops at car 4, and car 5 takes its level
  // speed from the profile instead.
  if (vc && v >= 0 && v <= 9) {
    const bool armed = is_Accelarator;
    if (v <= 5) {
      if (freeMode()) {
        // Free roam: cars 1 to 5 rewrite their top speed on every press.
        const float top = v == 5 ? 250.0f : 200.0f;
        if (v >= 1 || armed) vc->topSpeed = top;
        if (armed) Engage(*vc);
      } else if (armed) {
        vc->topSpeed = v == 5 ? static_cast<float>(prefs.GetInt("Nitro5")) : kLevelBoost[v];
        Engage(*vc);
      }
    } else {
      if (armed) Engage(*vc);
      // Written on every press, armed or not; car 7 reads the key Nitro7.
      vc->topSpeed = static_cast<float>(prefs.GetInt("Nitro" + std::to_string(v)));
    }
  }

  if (!freeMode()) SetShown(fillBg, true);
  // Set in free roam too, but Update does not drain the bar there.
  IsFillAmount = true;
}

void Booster::OnPointerUp() { switchMethodeUp(); }

void Booster::switchMethodeUp() {
  sky::ProfileStore& prefs = world().store();
  if (auto* src = GetComponent<sky::AudioSource>()) src->Stop();
  if (sky::GameObject* r = racer.get())
    if (auto* in = r->GetComponent<sky::VehicleInput>()) in->BoostUp();
  SetShown(nosPartical, false);
  IsFillAmount = false;

  const int v = prefs.GetInt("vehical");
  if (v < 0 || v > 9) return;
  is_Accelarator = true;
  iscameraMove = false;
  sky::VehicleController* vc = Vehicle();
  if (!vc) return;
  // kNormal has six rows, so cars 6 to 9 read profile values instead: car 7 uses speed7 and
  // accel7.
  if (v <= 5) {
    vc->topSpeed = kNormal[v].topSpeed;
    vc->engineTorque = kNormal[v].torque;
  } else {
    const std::string n = std::to_string(v);
    vc->topSpeed = static_cast<float>(prefs.GetInt("speed" + n));
    vc->engineTorque = static_cast<float>(prefs.GetInt("accel" + n));
  }
}

void Booster::ReadKey() {
  const sky::Input& in = world().input();
  // A held key is released without asking the layout, so a panel opened during the boost cannot
  // keep the nitro on.
  if (keyHeld_) {
    if (!in.GetKey(sky::Key::Boost)) {
      keyHeld_ = false;
      OnPointerUp();
    }
    return;
  }
  if (!in.GetKeyDown(sky::Key::Boost)) return;
  // Only where a finger could press the button: not under a panel or an overlay.
  sky::UiLayout layout;
  layout.Build(world(), in.screenSize);
  if (!layout.Reaches(&gameObject())) return;
  keyHeld_ = in.GetKey(sky::Key::Boost);  // a tap within one frame presses and lets go at once
  OnPointerDown();
  if (!keyHeld_) OnPointerUp();
}

// If the bar runs out with the key still down, the button is switched off; forgetting the hold
// means a fresh key press is needed to boost again.
void Booster::OnDisable() { keyHeld_ = false; }

void Booster::Update() {
  ReadKey();
  if (!isActiveAndEnabled()) return;
  if (!freeMode() && IsFillAmount) {
    if (sky::Image* fill = fillNos.get()) {
      // Uses scaled time, so a paused game drains nothing. A full bar lasts 1 / 0.17, about 5.9
      // seconds.
      fill->SetFillAmount(fill->fillAmount() - world().time().deltaTime * kDrainPerSecond);
      if (fill->fillAmount() <= 0.0f) {
        switchMethodeUp();
        SetShown(fillBg, false);
        SetShown(nosPartical, false);
        iscameraMove = false;
        IsFillAmount = false;
        gameObject().SetActive(false);
        return;
      }
    }
  }
  // Moves one fixed step per frame: the 5 metres take about 46 frames out and 72 back, and the
  // distance may end up to one step past its target.
  if (sky::FollowCamera* cam = world().physics().followCamera()) {
    if (iscameraMove && cam->distance <= cameraPos2)
      cam->distance += kCameraOut;
    else if (!iscameraMove && cam->distance > cameraPos1)
      cam->distance -= kCameraIn;
  }
}

void Booster::Describe(sky::ClassInfo<Booster>& c) {
  c.field("racer", &Booster::racer)
      .field("fillNos", &Booster::fillNos)
      .field("fillBg", &Booster::fillBg)
      .field("is_Accelarator", &Booster::is_Accelarator)
      .field("iscameraMove", &Booster::iscameraMove)
      .field("IsFillAmount", &Booster::IsFillAmount)
      .method("OnPointerDown", &Booster::OnPointerDown)
      .method("OnPointerUp", &Booster::OnPointerUp)
      .method("switchMethodeUp", &Booster::switchMethodeUp);
}

}  // namespace skyramp
