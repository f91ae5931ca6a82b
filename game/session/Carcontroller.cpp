/*
 * Runs the driven car's part of a level. OnTriggerEnter sorts contacts by tag or object name and
 * passes them to GamePlay, CarEffects, BestRun or the vehicle itself, while slower follow-ups
 * (coin removal, the finish panel, re-arming after a fall) are queued with Invoke. checkPosition
 * ties the parts together: Start sets it, checkpoints move it and Revive reads it. GamePlay::Start
 * picks its startGate before it creates the car, so the gate is known by the time Start here asks
 * for it.
 */
#include "game/session/Carcontroller.h"

#include "game/helpers.h"
#include "game/session/BestRun.h"
#include "game/session/Booster.h"
#include "game/session/CarEffects.h"
#include "game/session/GamePlay.h"
#include "game/session/StuntEnabler.h"
#include "game/startup/LoadingScript.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/profile_store.h"
#include "platform/scene.h"
#include "platform/vehicle.h"
#include "platform/world.h"

namespace skyramp {

namespace {
constexpr float kCoinStep = 0.5f;  // world units per frame toward the counter
}

sky::VehicleController* Carcontroller::Vehicle() const {
  return GetComponent<sky::VehicleController>();
}

sky::Rigidbody* Carcontroller::Body() const { return GetComponent<sky::Rigidbody>(); }

void Carcontroller::Start() {
  sky::World& w = world();
  instance = this;
  activeScene = w.scenes().activeName();
  Boost = w.Find("NOS");
  if (sky::VehicleController* vc = Vehicle()) vc->SetEnabled(true);
  // A drive from a checkpoint falls back to that gate, as if it was passed.
  const GamePlay* gp = GamePlay::instance.get();
  checkPosition = gp && gp->startGate ? gp->startGate : sky::Ref<sky::GameObject>(w.Find("SpawnPoint"));
  if (w.store().GetInt("Sound") == 0)
    if (sky::VehicleController* vc = Vehicle()) vc->KillEngine();
  // Outside free roam the nitro button stays hidden until PickNos shows it.
  if (activeScene != "FreeMode") SetShown(Boost, false);
  // The counter is static and outlives the scene, so without this a new drive would go on from the
  // last one's coins.
  GamePlay::coinCollector = 0;
  coinPos = w.Find("CoinsMover");
}

void Carcontroller::Update() {
  if (sky::GameObject* coin = coinsMover.get()) {
    if (sky::GameObject* target = coinPos.get()) {
      sky::Transform& t = coin->transform();
      t.SetPosition(sky::MoveTowards(t.position(), target->transform().position(), kCoinStep));
    }
    // Queued again on each frame the coin is still there, so DestroyCoins has to cope with a coin
    // that is already gone.
    Invoke(&Carcontroller::DestroyCoins, 0.1f);
  }
  // The guided first run waits for the first real throttle (the level controller decides).
  if (GamePlay* gp = GamePlay::instance.get())
    if (sky::VehicleController* vc = Vehicle()) gp->FirstThrottle(vc->throttleInput());
}

void Carcontroller::DestroyCoins() {
  if (sky::GameObject* coin = coinsMover.get()) world().Destroy(coin);
}

// index is both the number of pickups and the next free slot: the first canister goes to Nos[0],
// the 20th to Nos[19], and for the 21st index equals the size, so the list grows. Canisters are
// hidden, not destroyed, which lets NosActive show them again.
void Carcontroller::PickNos(sky::GameObject& canister) {
  // Room for 20 to start with; a 21st and later canister is recorded like the others.
  if (index >= 0 && static_cast<size_t>(index) < Nos.size())
    Nos[static_cast<size_t>(index)] = &canister;
  else
    Nos.emplace_back(&canister);
  ++index;
  canister.SetActive(false);
  SetShown(Boost, true);
  if (Booster* b = Booster::instance.get())
    if (sky::Image* fill = b->fillNos.get()) fill->SetFillAmount(1.0f);
  // FirstThrottle moves the guided run to step 7; a canister then brings up the second hint in
  // slow motion. GamePlay::DrivingTimeScale returns the same 0.3 while that hint is up, so change
  // both together.
  if (world().store().GetInt("TutStates") == 7) {
    if (GamePlay* gp = GamePlay::instance.get())
      SetShown(Pick(gp->tutStates, 1, "tutStates", *gp), true);
    world().time().timeScale = 0.3f;
  }
}

void Carcontroller::OnTriggerEnter(sky::Collider& other) {
  sky::World& w = world();
  sky::GameObject& o = other.gameObject();
  GamePlay* gp = GamePlay::instance.get();
  CarEffects* fx = CarEffects::instance.get();

  if (o.CompareTag("NOS")) PickNos(o);
  if (o.CompareTag("Coins")) {
    coinsMover = &o;
    ++GamePlay::coinCollector;
    if (fx) fx->Coin(o.transform().position());
    if (gp)
      if (sky::Text* t = gp->levelCoins.get()) t->text = std::to_string(GamePlay::coinCollector);
  }
  if (o.CompareTag("checkpoint")) {
    checkPosition = &o;
    // Switched off so that a gate counts once. Its position and tag are still read afterwards, by
    // the effect, Revive and passedCheckpoint.
    o.SetActive(false);
    if (fx) fx->Checkpoint(o.transform().position());
    if (BestRun* best = BestRun::instance.get()) best->Checkpoint(o);
  }
  if (o.CompareTag("Finish") && gp) {
    SetShown(gp->FinishCamera, true);
    if (sky::VehicleController* vc = Vehicle()) vc->KillEngine();
    if (sky::GameObject* cam = gp->FinishCamera.get())
      if (sky::GameObject* pos = w.FindWithTag("FinishCameraPos"))
        cam->transform().SetPositionAndRotation(pos->transform().position(),
                                                pos->transform().rotation());
    // Must come before isWin is set, so that touching the finish again brings no second burst.
    // isWin also turns off the gameover branch below and makes a pending FailDelay give up.
    if (fx && !gp->isWin) fx->Finish(transform().position());
    gp->isWin = true;
    LoadingScript::Loading_Index = 1;
    Invoke(&Carcontroller::FinishpanelShow, 0.5f);
  }
  if (o.name == "TriggerEnter") {
    if (sky::VehicleController* vc = Vehicle()) {
      vc->topSpeed = 600.0f;
      vc->engineTorque = 2500.0f;
    }
  }
  // Ends the speed zone: top speed drops from 600 to 40. The exit works once, while the entry
  // volume stays active.
  if (o.name == "TriggerExit") {
    if (sky::VehicleController* vc = Vehicle()) {
      vc->topSpeed = 40.0f;
      vc->engineTorque = 3000.0f;
    }
    o.SetActive(false);
  }
  if (o.CompareTag("gameover") && gp && !gp->isWin) {
    LoadingScript::Loading_Index = 3;
    GameoverMether();
  }
}

void Carcontroller::OnTriggerExit(sky::Collider& other) {
  if (other.gameObject().CompareTag("Enabler"))
    if (StuntEnabler* s = StuntEnabler::instance.get()) s->Enabler();
}

void Carcontroller::FinishpanelShow() {
  if (sky::VehicleController* vc = Vehicle()) vc->SetEnabled(false);
  if (GamePlay* gp = GamePlay::instance.get()) {
    SetShown(gp->loading, true);
    gp->Complete();
  }
}

// isgameover is a latch: the first fall clears it, and further calls do nothing until
// Gameoverenabler sets it again 1.5 s later.
void Carcontroller::GameoverMether() {
  if (!isgameover) return;
  isgameover = false;
  if (GamePlay* gp = GamePlay::instance.get()) {
    SetShown(gp->loading, true);
    gp->Fail();
  }
  Invoke(&Carcontroller::Gameoverenabler, 1.5f);
}

void Carcontroller::Gameoverenabler() { isgameover = true; }

void Carcontroller::Revive() {
  sky::GameObject* at = checkPosition.get();
  if (!at) {
    sky::Log::Warn(gameObject().Path(), ": no revive point; the car stays where it is");
    return;
  }
  sky::Rigidbody* rb = Body();
  // Kinematic during the jump, so the transform places the body and the simulation does not push
  // it meanwhile.
  if (rb) rb->SetKinematic(true);
  transform().SetPositionAndRotation(at->transform().position(), at->transform().rotation());
  if (rb) rb->SetKinematic(false);
}

bool Carcontroller::passedCheckpoint() const {
  const sky::GameObject* at = checkPosition.get();
  return at && at->CompareTag("checkpoint");
}

void Carcontroller::NosActive() {
  // Bounded by index as well as the size, since slots past the last pickup are still empty.
  for (int i = 0; i < index && static_cast<size_t>(i) < Nos.size(); ++i)
    SetShown(Nos[static_cast<size_t>(i)], true);
}

void Carcontroller::Describe(sky::ClassInfo<Carcontroller>& c) {
  c.field("isgameover", &Carcontroller::isgameover)
      .field("index", &Carcontroller::index)
      .method("Revive", &Carcontroller::Revive)
      .method("NosActive", &Carcontroller::NosActive)
      .method("GameoverMether", &Carcontroller::GameoverMether);
}

}  // namespace skyramp
