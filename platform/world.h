// SPDX-License-Identifier: GPL-3.0-or-later
// The World: owns the loaded scenes, the objects that survive scene changes,
// the clock, the scheduler and the services, and runs the frame.
//
// A frame, in order (this is the one place it is written down):
//   1. apply the scene change requested in an earlier frame, then run Start
//      of every behaviour waiting to start;
//   2. read input (the input source, if any); a notice the player must
//      dismiss takes the confirm and back presses first; then move the advert
//      networks on by the real frame time and deliver what outside services
//      posted to the main-thread queue (advert callbacks reach the game here);
//      then a back press goes to the topmost open modal, else to the screen
//      (back_key.h);
//   3. fixed ticks of 1/120 s of scaled time; each tick runs the fixed-step
//      systems (vehicle input, physics step, trigger delivery) and FixedUpdate.
//      The frame time is clamped, so a stall never piles up ticks; at time
//      scale 0 there are no ticks;
//   4. Update of every active, enabled behaviour, in creation order;
//   5. scheduled calls that are due, then timed routines that are due;
//   6. LateUpdate;
//   7. render with transforms interpolated between ticks (no renderer: skipped);
//   8. end of frame: destroy what was destroyed, store the games-service
//      reports and answer their callbacks, commit the profile store, mix
//      audio into the output.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ads.h"
#include "platform/games_store.h"
#include "platform/object.h"
#include "platform/profile_store.h"
#include "platform/reading_settings.h"
#include "platform/routine.h"

namespace sky {

class AdNetworks;
class AppServices;
class AssetCache;
class AudioMixer;
class GamesServices;
class LocalGamesService;
class LocalNativeDialogs;
class NativeDialogs;
class BackKey;
class InputRouter;
class KeyLayout;
class Input;
class Notices;
class Display;
class PhysicsWorld;
class RenderSettings;
class Scenes;
class Scene;

struct Time {
  float deltaTime = 0.0f;          // scaled, clamped frame time
  float unscaledDeltaTime = 0.0f;  // real frame time, clamped
  float timeScale = 1.0f;          // 0 pauses physics, scheduled calls and scaled waits
  float fixedDeltaTime = 1.0f / 120.0f;
  float maximumDeltaTime = 0.1f;   // longer frames count as this long
  double time = 0.0;               // scaled seconds since the world started
  double realtimeSinceStartup = 0.0;
  int64_t frameCount = 0;
  float fixedAlpha = 0.0f;         // how far the frame is between two ticks (0..1)
  int maxTicksPerFrame = 12;
};

// Something that runs once per fixed tick (the physics world, the vehicles).
class FixedStepSystem {
 public:
  virtual ~FixedStepSystem() = default;
  virtual void FixedStep(World& world, float dt) = 0;
};

// Draws a frame; the device layer provides one, headless runs have none.
class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void Render(World& world) = 0;
};

// Fills the Input model at the start of a frame (device events, or nothing).
// Its events go to the world's input router (platform/input_router.h).
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void Poll(World& world) = 0;
  // The text entry (an on-screen keyboard on touch screens) the router turns
  // on while a text field is edited, and the clipboard; a source without
  // them keeps these.
  virtual void SetTextEntry(bool /*on*/) {}
  virtual bool textEntryActive() const { return false; }
  virtual std::string ClipboardText() { return {}; }
  virtual void SetClipboardText(const std::string& /*text*/) {}
  // The player's keyboard layout, for the names hints give keys; null: the US one.
  virtual const KeyLayout* keyLayout() const { return nullptr; }
};

struct WorldOptions {
  std::unique_ptr<ProfileStore> store;  // null: an in-memory profile
  std::string assetDir;                 // empty: the built-in assets folder
  std::unique_ptr<GamesStore> games;    // null: the games service keeps its data in memory
  std::string profileKey = "profile";   // which profile of the games file this is
  uint32_t seed = 0;                    // 0: seeded from the clock
  // Background scene loads finish before the next frame, so runs repeat
  // frame for frame (headless runs and tests).
  bool deterministic = true;
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Runs one frame that took `realSeconds` of real time.
  void Frame(float realSeconds);

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  ProfileStore& store() { return *store_; }
  Scenes& scenes() { return *scenes_; }
  AssetCache& assets() { return *assets_; }
  AudioMixer& audio() { return *audio_; }
  RenderSettings& render() { return *render_; }
  AppServices& app() { return *app_; }
  Input& input() { return *input_; }
  // The games service and the native dialogs; built in and local (the game
  // uses the interfaces, tests and the harness reach the local settings).
  GamesServices& games();
  LocalGamesService& localGames() { return *games_; }
  NativeDialogs& dialogs();
  LocalNativeDialogs& localDialogs() { return *dialogs_; }
  // Messages to the player on top of every screen.
  Notices& notices() { return *notices_; }
  // The window mode, vsync, frame cap and render scale in use, and the device that shows them.
  Display& display() { return *display_; }
  // Text size and the colour-safe palette, read by the UI layout and the screens.
  ReadingSettings& reading() { return reading_; }
  const ReadingSettings& reading() const { return reading_; }
  // Who answers the back key: open modal overlays, then the screen.
  BackKey& backKey() { return *backKey_; }
  // Decides what each key, button and pointer does (focus, text fields,
  // driving keys); the input source hands it its events.
  InputRouter& inputRouter() { return *inputRouter_; }
  InputSource* inputSource() const { return inputSource_; }
  // Rigid bodies, triggers and vehicles; stepped as a fixed system.
  PhysicsWorld& physics() { return *physics_; }
  // The advert networks (simulated) and the queue their callbacks come through.
  AdNetworks& ads() { return *ads_; }
  MainThreadQueue& mainThread() { return mainThread_; }
  bool deterministic() const { return deterministic_; }

  // Back ends (not owned).
  void SetRenderer(Renderer* r) { renderer_ = r; }
  void SetInputSource(InputSource* s) { inputSource_ = s; }
  void AddFixedSystem(FixedStepSystem* s);
  void RemoveFixedSystem(FixedStepSystem* s);

  // --- objects ---------------------------------------------------------------
  // A new, empty, active object at the root of `scene` (null: the active scene).
  GameObject* CreateObject(std::string name, Scene* scene = nullptr);
  // Marks the object (and its children) destroyed: it is deactivated now and
  // freed at the end of the frame, after OnDestroy.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  // Deep-copies `original` with its children and components; references that
  // point inside the copy are remapped to the copy. With a parent, the pose
  // is in world space.
  GameObject* Instantiate(const GameObject& original, const glm::vec3& position,
                          const glm::quat& rotation, Transform* parent = nullptr);
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
  // Tells every active behaviour that a scene change failed (Scenes calls it).
  void SceneLoadFailed(std::string_view scene);
  // Tells every active behaviour that the player is away (the input router calls it).
  void PlayerAway();
  // Moves a root object into the scene that survives scene changes.
  void DontDestroyOnLoad(GameObject* object);

  // --- queries: active objects only -------------------------------------------
  // By name, or by a "Root/Child" path when the text holds '/'.
  GameObject* Find(std::string_view nameOrPath) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <typename T>
  T* FindObjectOfType() const {
    for (GameObject* o : objects_)
      if (!o->destroyed() && o->activeInHierarchy())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (GameObject* o : objects_)
      if (!o->destroyed() && o->activeInHierarchy())
        for (T* t : o->GetComponents<T>()) out.push_back(t);
    return out;
  }
  // Every live object (any state), in creation order.
  const std::vector<GameObject*>& objects() const { return objects_; }

  // --- scheduling -------------------------------------------------------------
  void Invoke(Behaviour& owner, void (Behaviour::*method)(), float seconds);
  void CancelInvoke(const Behaviour& owner, void (Behaviour::*method)() = nullptr);
  bool IsInvoking(const Behaviour& owner) const;
  void StartRoutine(Behaviour& owner, Routine routine);
  void StopRoutines(const Behaviour& owner);
  size_t pendingInvokes() const { return invokes_.size(); }
  size_t runningRoutines() const { return routines_.size(); }

  // --- application ------------------------------------------------------------
  // Seeded random integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int RandomRange(int minInclusive, int maxExclusive);
  float RandomRange(float minInclusive, float maxInclusive);
  uint32_t seed() const { return seed_; }
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // While the window is minimised no frame is drawn (nobody would see it).
  void SetMinimised(bool minimised) { minimised_ = minimised; }
  bool minimised() const { return minimised_; }

 private:
  friend class GameObject;
  friend class Behaviour;
  friend class Scenes;
  friend class SceneLoader;
  friend void detail::FreeStandIns();  // frees the stand-ins of its limbo world

  GameObject* NewObject(std::string name, Scene* scene);
  GameObject* InstantiateTree(const GameObject& original, Transform* parent,
                              const std::pair<glm::vec3, glm::quat>* worldPose);
  void Register(GameObject* o);
  // Runs Awake / OnEnable for a freshly built tree (scene load, Instantiate).
  void Activate(GameObject& root);
  void OnBehaviourActivated(Behaviour& b);
  void OnBehaviourDeactivated(Behaviour& b);
  void DestroyImmediate(GameObject* root);  // scene unload and end of frame
  void DestroyScene(Scene& scene);
  void Compact();  // frees what DestroyImmediate detached
  void RunStarts();
  void RunFixedTicks();
  void RunInvokes();
  void RunRoutines();
  void EndOfFrame();
  void ResumeRoutine(size_t i);
  void ScheduleWait(Routine::Handle h);

  struct ScheduledCall {
    Ref<Behaviour> owner;
    void (Behaviour::*method)();
    double due;
    uint64_t order;
  };
  struct RunningRoutine {
    Ref<Behaviour> owner;
    Routine::Handle handle;
    bool done = false;
  };

  Time time_;
  bool deterministic_;
  uint32_t seed_;
  std::mt19937 rng_;
  bool quitRequested_ = false;
  bool minimised_ = false;
  bool saveWarned_ = false;  // the player was told the profile cannot be saved

  std::unique_ptr<ProfileStore> store_;
  std::unique_ptr<AssetCache> assets_;
  std::unique_ptr<AudioMixer> audio_;
  std::unique_ptr<RenderSettings> render_;
  std::unique_ptr<AppServices> app_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<LocalGamesService> games_;
  std::unique_ptr<LocalNativeDialogs> dialogs_;
  std::unique_ptr<Notices> notices_;
  std::unique_ptr<Display> display_;
  ReadingSettings reading_;
  std::unique_ptr<BackKey> backKey_;
  std::unique_ptr<InputRouter> inputRouter_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<Scenes> scenes_;
  MainThreadQueue mainThread_;
  std::unique_ptr<AdNetworks> ads_;

  Renderer* renderer_ = nullptr;
  InputSource* inputSource_ = nullptr;
  std::vector<FixedStepSystem*> fixedSystems_;
  double fixedAccumulator_ = 0.0;

  std::vector<GameObject*> objects_;  // owned; freed in EndOfFrame / destructor
  std::vector<Behaviour*> behaviours_;  // in creation order
  std::vector<Behaviour*> startQueue_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::vector<GameObject*> pendingFree_;
  std::vector<ScheduledCall> invokes_;
  std::vector<RunningRoutine> routines_;
  uint64_t invokeOrder_ = 0;
  bool inFrame_ = false;
};

// --- Behaviour helpers that need the World ------------------------------------
inline void Behaviour::InvokeMember(void (Behaviour::*method)(), float seconds) {
  world().Invoke(*this, method, seconds);
}
inline void Behaviour::CancelInvokeMember(void (Behaviour::*method)()) {
  world().CancelInvoke(*this, method);
}
inline void Behaviour::CancelInvoke() { world().CancelInvoke(*this); }
inline bool Behaviour::IsInvoking() const { return world().IsInvoking(*this); }
inline void Behaviour::StartCoroutine(Routine routine) {
  world().StartRoutine(*this, std::move(routine));
}
inline void Behaviour::StopAllCoroutines() { world().StopRoutines(*this); }

}  // namespace sky
