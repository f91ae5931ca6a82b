// SPDX-License-Identifier: GPL-3.0-or-later
// The World and its frame; the order of a frame is written down in world.h.
#include "platform/world.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/app_services.h"
#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/back_key.h"
#include "platform/class_info.h"
#include "platform/display_settings.h"
#include "platform/games_store.h"
#include "platform/input.h"
#include "platform/input_router.h"
#include "platform/local_games_service.h"
#include "platform/local_native_dialogs.h"
#include "platform/notices.h"
#include "platform/physics.h"
#include "platform/profile_store.h"
#include "platform/render_settings.h"
#include "platform/scene.h"

namespace sky {

// A seed of 0 means none was given: the clock then picks one, so a run that must repeat has to
// pass its own non-zero seed. A store in the options is taken over; without one the World makes
// its own.
World::World(WorldOptions options)
    : deterministic_(options.deterministic),
      seed_(options.seed ? options.seed
                         : static_cast<uint32_t>(
                               std::chrono::steady_clock::now().time_since_epoch().count())),
      rng_(seed_),
      store_(options.store ? std::move(options.store) : std::make_unique<ProfileStore>()),
      assets_(std::make_unique<AssetCache>(options.assetDir)),
      audio_(std::make_unique<AudioMixer>()),
      render_(std::make_unique<RenderSettings>()),
      app_(std::make_unique<AppServices>(*this)),
      input_(std::make_unique<Input>()),
      games_(
          std::make_unique<LocalGamesService>(*this, std::move(options.games), options.profileKey)),
      dialogs_(std::make_unique<LocalNativeDialogs>(*this)),
      notices_(std::make_unique<Notices>(*this)),
      display_(std::make_unique<Display>(*render_)),
      backKey_(std::make_unique<BackKey>()),
      inputRouter_(std::make_unique<InputRouter>()) {
  dialogs_->installedPackages.insert(LocalGamesService::kAppPackage);
  // The bindings are read out of the store, so the store has to exist before this line.
  inputRouter_->bindings().Load(*store_);
  scenes_ = std::make_unique<Scenes>(*this);
  physics_ = std::make_unique<PhysicsWorld>();
  ads_ = std::make_unique<AdNetworks>(mainThread_);
  // Fixed systems step in the order they were added, so physics runs ahead of any system
  // registered later.
  AddFixedSystem(physics_.get());
  invokes_.reserve(64);
  routines_.reserve(64);
}

// Member services are destroyed only after this body has run, so the OnDisable and OnDestroy
// callbacks fired here can still use the store, audio and the rest.
World::~World() {
  // Unload everything with the usual callbacks, then commit what they wrote.
  for (Scene* s : scenes_->loaded()) DestroyScene(*s);
  Compact();
  // A coroutine handle does not free its frame by itself. Stopped routines are only marked done,
  // so their frames may still be waiting here as well.
  for (RunningRoutine& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  games_->store().Commit();  // nothing is left on screen to answer
  store_->Commit();
}

GamesServices& World::games() {
  return *games_;
}
NativeDialogs& World::dialogs() {
  return *dialogs_;
}

// The list holds plain pointers and does not own them: a system must be removed before it dies.
// Neither adding nor removing may happen from inside a FixedStep call, because RunFixedTicks is
// then iterating over this vector.
void World::AddFixedSystem(FixedStepSystem* s) { fixedSystems_.push_back(s); }

void World::RemoveFixedSystem(FixedStepSystem* s) {
  fixedSystems_.erase(std::remove(fixedSystems_.begin(), fixedSystems_.end(), s),
                      fixedSystems_.end());
}

// ---------------------------------------------------------------------------
// The frame

void World::Frame(float realSeconds) {
  // The negated test also catches NaN, which would otherwise stay in the running clocks for good.
  if (!(realSeconds >= 0.0f)) realSeconds = 0.0f;
  inFrame_ = true;
  // Only the frame delta is capped; the realtime clock takes the full length. With a maximum of
  // 0.1 and a time scale of 0.5, a 2 s stall gives an unscaled delta of 0.1 and a delta of 0.05,
  // while realtime moves on by 2.
  time_.unscaledDeltaTime = std::min(realSeconds, time_.maximumDeltaTime);
  time_.realtimeSinceStartup += realSeconds;
  time_.deltaTime = time_.unscaledDeltaTime * std::max(0.0f, time_.timeScale);
  time_.time += time_.deltaTime;
  ++time_.frameCount;

  // Pending scene changes come first, so that behaviours they bring in can get their Start below
  // and take part in this same frame's ticks and updates.
  scenes_->ApplyPending();                         // 1
  RunStarts();
  input_->BeginFrame();                            // 2
  inputRouter_->BeginFrame();
  if (inputSource_) inputSource_->Poll(*this);
  inputRouter_->EndFrame(*this);
  notices_->Update(*input_);
  ads_->Advance(time_.unscaledDeltaTime);
  mainThread_.Deliver();
  if (input_->GetKeyDown(Key::Back)) backKey_->Dispatch(*this);
  RunFixedTicks();                                 // 3
  // An Update may create objects and grow the vector, so the loop goes by index and stops at the
  // count taken at its start. Destroy only marks and queues, which keeps the entries in place
  // until the end of the frame.
  for (size_t i = 0, n = behaviours_.size(); i < n; ++i) {  // 4
    Behaviour* b = behaviours_[i];
    if (b && b->started_ && b->enableCalled_ && !b->owner_->destroyed_) {
      detail::CallerScope as(*b, "Update");
      b->Update();
    }
  }
  RunInvokes();                                    // 5
  RunRoutines();
  for (size_t i = 0, n = behaviours_.size(); i < n; ++i) {  // 6
    Behaviour* b = behaviours_[i];
    if (b && b->started_ && b->enableCalled_ && !b->owner_->destroyed_) {
      detail::CallerScope as(*b, "LateUpdate");
      b->LateUpdate();
    }
  }
  // A minimised game skips only the drawing: EndOfFrame still runs, so destruction, saving and the
  // audio mix carry on.
  if (renderer_ && !minimised_) renderer_->Render(*this);  // 7
  EndOfFrame();                                    // 8
  inFrame_ = false;
}

// Unlike the update loops this does not ask for started_, so a behaviour that is enabled but still
// waiting for its Start hears of the failure too. PlayerAway does the same.
void World::SceneLoadFailed(std::string_view scene) {
  for (size_t i = 0, n = behaviours_.size(); i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->enableCalled_ && !b->owner_->destroyed_) {
      detail::CallerScope as(*b, "OnSceneLoadFailed");
      b->OnSceneLoadFailed(scene);
    }
  }
}

void World::PlayerAway() {
  for (size_t i = 0, n = behaviours_.size(); i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->enableCalled_ && !b->owner_->destroyed_) {
      detail::CallerScope as(*b, "OnPlayerAway");
      b->OnPlayerAway();
    }
  }
}

void World::RunStarts() {
  // Behaviours queued while these Start calls run wait for the next frame.
  const size_t n = startQueue_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = startQueue_[i];
    if (!b) continue;
    // Cleared before the test, so that a behaviour switched off ahead of its Start can be queued
    // again by OnBehaviourActivated when it is next enabled.
    b->startQueued_ = false;
    if (!b->started_ && b->enableCalled_ && !b->owner_->destroyed_) {
      // Set before the call: if Start switches its own behaviour off and on, OnBehaviourActivated
      // sees it as started and does not queue a second Start.
      b->started_ = true;
      detail::CallerScope as(*b, "Start");
      b->Start();
    }
  }
  startQueue_.erase(startQueue_.begin(), startQueue_.begin() + static_cast<std::ptrdiff_t>(n));
}

void World::RunFixedTicks() {
  // Spends the frame's scaled time in whole ticks and carries the rest over. With a tick of 0.02
  // and a delta of 0.05, two ticks run, 0.01 stays in the accumulator and fixedAlpha becomes 0.5.
  // At a time scale of 0 nothing is added, so no tick falls due.
  const float dt = time_.fixedDeltaTime;
  fixedAccumulator_ += time_.deltaTime;
  int ticks = 0;
  // The small slack lets a tick run when rounding leaves the sum just short of it. The subtraction
  // may then end slightly below zero, which is put back to 0 after the loop.
  while (fixedAccumulator_ >= dt - 1e-7) {
    // The cap keeps one slow frame from causing ever more work. With a limit of 5, a tick of 0.02
    // and 0.17 stored, five ticks leave 0.07; the remainder by 0.02 keeps 0.01 and drops three
    // whole ticks.
    if (ticks == time_.maxTicksPerFrame) {
      fixedAccumulator_ = std::fmod(fixedAccumulator_, double(dt));  // drop what a stall piled up
      break;
    }
    // Systems step before the behaviours, so each FixedUpdate runs after this tick's physics step.
    for (FixedStepSystem* s : fixedSystems_) s->FixedStep(*this, dt);
    for (size_t i = 0, n = behaviours_.size(); i < n; ++i) {
      Behaviour* b = behaviours_[i];
      if (b && b->started_ && b->enableCalled_ && !b->owner_->destroyed_) {
        detail::CallerScope as(*b, "FixedUpdate");
        b->FixedUpdate();
      }
    }
    fixedAccumulator_ -= dt;
    ++ticks;
  }
  if (fixedAccumulator_ < 0.0) fixedAccumulator_ = 0.0;
  time_.fixedAlpha = static_cast<float>(std::clamp(fixedAccumulator_ / dt, 0.0, 1.0));
}

// ---------------------------------------------------------------------------
// Scheduled calls

void World::Invoke(Behaviour& owner, void (Behaviour::*method)(), float seconds) {
  // Negative, NaN and infinite delays all become 0, which makes the call due at the next
  // RunInvokes pass that may take it.
  if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
  // The due time is on the scaled clock, so a delay stretches in slow motion and stands still at a
  // time scale of 0. The rising order number settles ties and marks which calls are new to a
  // running pass.
  invokes_.push_back({Ref<Behaviour>(&owner), method, time_.time + seconds, invokeOrder_++});
}

// A null method cancels every call the owner has pending.
void World::CancelInvoke(const Behaviour& owner, void (Behaviour::*method)()) {
  const Handle h = owner.handle();
  std::erase_if(invokes_, [&](const ScheduledCall& c) {
    return c.owner.handle() == h && (method == nullptr || c.method == method);
  });
}

// RunInvokes takes a call off the list before running it, so a method asking from inside its own
// scheduled call gets true only if another call is pending.
bool World::IsInvoking(const Behaviour& owner) const {
  const Handle h = owner.handle();
  return std::any_of(invokes_.begin(), invokes_.end(),
                     [&](const ScheduledCall& c) { return c.owner.handle() == h; });
}

void World::RunInvokes() {
  // Calls scheduled while these run (even with no delay) wait for a later frame.
  const uint64_t cutoff = invokeOrder_;
  // Each round searches the whole list again for the earliest due call, because the call just run
  // may have added or cancelled others. Ties go to the lower order number: calls due at 1.0 (order
  // 5), 0.8 (order 7) and 1.0 (order 6) run as 7, 5, 6.
  for (;;) {
    size_t best = invokes_.size();
    for (size_t i = 0; i < invokes_.size(); ++i) {
      const ScheduledCall& c = invokes_[i];
      if (c.order >= cutoff || c.due > time_.time + 1e-9) continue;
      if (best == invokes_.size() || c.due < invokes_[best].due ||
          (c.due == invokes_[best].due && c.order < invokes_[best].order))
        best = i;
    }
    if (best == invokes_.size()) break;
    // Copied and erased before it runs, so the method may schedule or cancel calls freely without
    // disturbing this entry.
    ScheduledCall call = invokes_[best];
    invokes_.erase(invokes_.begin() + static_cast<std::ptrdiff_t>(best));
    // Only a missing or destroyed owner loses its call. The enabled flag and the object's activity
    // are not looked at, so a disabled behaviour still receives what it scheduled.
    if (Behaviour* b = call.owner.get(); b && !b->owner_->destroyed_) {
      detail::CallerScope as(*b, "(scheduled call)");
      (b->*call.method)();
    }
  }
}

// ---------------------------------------------------------------------------
// Timed routines

void World::ScheduleWait(Routine::Handle h) {
  // Turns the wait the routine has just asked for into a fixed deadline, so it has to be called
  // after every resume that leaves the routine suspended. Scaled and Realtime waits measure
  // against different clocks; only the second goes on at a time scale of 0.
  WaitState& w = h.promise().wait;
  switch (w.kind) {
    case WaitState::Kind::Scaled: w.until = time_.time + std::max(0.0f, w.seconds); break;
    case WaitState::Kind::Realtime:
      w.until = time_.realtimeSinceStartup + std::max(0.0f, w.seconds);
      break;
    // Stores the current frame number, and RunRoutines asks for a greater one. A routine that
    // yields in frame 10 is therefore passed over in frame 10 and resumed in frame 11.
    case WaitState::Kind::NextFrame:
    case WaitState::Kind::None: w.until = static_cast<double>(time_.frameCount); break;
  }
}

void World::StartRoutine(Behaviour& owner, Routine routine) {
  // From here on the raw handle is this function's to look after: every way out must either store
  // it in routines_ or destroy it.
  Routine::Handle h = routine.Release();
  if (!h) return;
  if (!owner.attached() || !owner.owner_->activeInHierarchy() || owner.owner_->destroyed_) {
    Log::Warn("a routine of '", owner.gameObject().name, "' was not started: its object is inactive");
    h.destroy();
    return;
  }
  // Stored before the first resume, so that a StopRoutines call made by the routine's own opening
  // stretch finds it. That stretch runs at once, inside the caller, up to the first wait.
  routines_.push_back({Ref<Behaviour>(&owner), h, false});
  const size_t index = routines_.size() - 1;
  {
    detail::CallerScope as(owner, "(routine)");
    h.resume();
  }
  // The vector may have grown while the routine ran; find the entry again by index.
  RunningRoutine& r = routines_[index];
  if (h.done()) r.done = true;
  if (!r.done) ScheduleWait(h);
  // Finished entries are removed (and their frames destroyed) by RunRoutines,
  // never while a routine is running.
}

// Only marks the entries. The caller may be one of these very routines, and a coroutine frame must
// not be destroyed while it is running; RunRoutines frees it after its loop.
void World::StopRoutines(const Behaviour& owner) {
  const Handle h = owner.handle();
  for (RunningRoutine& r : routines_)
    if (r.owner.handle() == h) r.done = true;
}

void World::RunRoutines() {
  // Routines started during this pass have already run their opening stretch in StartRoutine and
  // wait for a later frame, so the count is fixed here.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    if (routines_[i].done) continue;
    Behaviour* b = routines_[i].owner.get();
    if (!b || b->owner_->destroyed_) {
      routines_[i].done = true;
      continue;
    }
    // The handle is copied out because a resumed routine may start others and move the vector. The
    // wait state lies in the coroutine's own frame, so the reference to it is unaffected.
    Routine::Handle h = routines_[i].handle;
    const WaitState& w = h.promise().wait;
    bool due = false;
    switch (w.kind) {
      case WaitState::Kind::Scaled: due = time_.time + 1e-9 >= w.until; break;
      case WaitState::Kind::Realtime: due = time_.realtimeSinceStartup + 1e-9 >= w.until; break;
      case WaitState::Kind::NextFrame:
      case WaitState::Kind::None: due = static_cast<double>(time_.frameCount) > w.until; break;
    }
    if (!due) continue;
    {
      detail::CallerScope as(*b, "(routine)");
      h.resume();
    }
    // The entry is looked up again by index after the resume. If the routine was stopped while it
    // ran, done is already set and no new wait is scheduled.
    if (h.done())
      routines_[i].done = true;
    else if (!routines_[i].done)
      ScheduleWait(h);
  }
  // Safe now: nothing is running.
  std::erase_if(routines_, [](RunningRoutine& r) {
    if (!r.done) return false;
    r.handle.destroy();
    return true;
  });
}

// ---------------------------------------------------------------------------
// Lifecycle

void World::OnBehaviourActivated(Behaviour& b) {
  // Awake runs once in a behaviour's life, even when its enabled flag is off; OnEnable and Start
  // need the flag.
  if (!b.awoken_) {
    b.awoken_ = true;
    detail::CallerScope as(b, "Awake");
    b.Awake();
    // Awake may have deactivated or destroyed its own object, and then neither OnEnable nor Start
    // may follow.
    if (!b.owner_->activeInHierarchy() || b.owner_->destroyed_) return;
  }
  // enableCalled_ records that an OnEnable is still owed its OnDisable. It is set before the
  // callback, so a repeated activation from inside does not call it twice.
  if (b.enabled_ && !b.enableCalled_) {
    b.enableCalled_ = true;
    detail::CallerScope as(b, "OnEnable");
    b.OnEnable();
  }
  // The enabled flag is read afresh, since OnEnable may have switched the behaviour off.
  if (b.enabled_ && !b.started_ && !b.startQueued_) {
    b.startQueued_ = true;
    startQueue_.push_back(&b);
  }
}

void World::OnBehaviourDeactivated(Behaviour& b) {
  if (b.enableCalled_) {
    b.enableCalled_ = false;
    detail::CallerScope as(b, "OnDisable");
    b.OnDisable();
  }
  // Routines end with their object's activity, not with the behaviour's enabled flag.
  if (!b.owner_->activeInHierarchy()) StopRoutines(b);
}

// Makes a bare object that is in objects_ but not yet a scene root and not marked built.
// CreateObject completes it at once; for clones InstantiateTree and Activate do so after the whole
// tree is in place. Compact deletes it in the end.
GameObject* World::NewObject(std::string name, Scene* scene) {
  auto* o = new GameObject();
  o->name = std::move(name);
  o->world_ = this;
  o->scene_ = scene ? scene : &scenes_->active();
  objects_.push_back(o);
  return o;
}

GameObject* World::CreateObject(std::string name, Scene* scene) {
  GameObject* o = NewObject(std::move(name), scene);
  o->scene_->roots_.push_back(o);
  o->built_ = true;
  return o;
}

// The order of registration is the order in which behaviours are updated.
void World::Register(GameObject* o) {
  for (auto& c : o->components_)
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours_.push_back(b);
}

void World::Activate(GameObject& root) {
  // Every object of the tree is built; attach hooks first, then the lifecycle.
  std::vector<GameObject*> stack{&root};
  // Filled parents first, with siblings in their own order, because children go onto the stack in
  // reverse. For A with children B and C, where B has a child D, the order is A, B, D, C.
  std::vector<GameObject*> order;
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    order.push_back(o);
    for (auto it = o->transform_.children_.rbegin(); it != o->transform_.children_.rend(); ++it)
      stack.push_back((*it)->owner_);
  }
  for (GameObject* o : order) {
    o->built_ = true;
    Register(o);
  }
  // Every component in the tree is attached before the first Awake, so an Awake may reach for
  // components anywhere in it.
  for (GameObject* o : order)
    for (size_t i = 0; i < o->components_.size(); ++i) o->components_[i]->OnAttach();
  // Under an inactive root the tree stays attached and registered, but without any Awake until it
  // is activated.
  if (!root.activeInHierarchy()) return;
  // Activation walks the tree as SetActive would, parents first.
  for (GameObject* o : order) {
    // Asked again for each object, since an Awake or OnEnable earlier in the walk may have
    // deactivated or destroyed this one.
    if (o->destroyed_ || !o->activeInHierarchy()) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      c->OnActivated();
      if (auto* b = dynamic_cast<Behaviour*>(c)) OnBehaviourActivated(*b);
      if (!o->activeInHierarchy()) break;
    }
  }
}

// First half of destruction: callbacks for disabling run and the whole tree is marked, but the
// memory stays valid until EndOfFrame. A second call on any object of the tree returns at once, so
// only the topmost object given here is queued.
void World::Destroy(GameObject* object) {
  if (!object || object->destroyed_ || object->world_ != this) return;
  // Has to be read before activeSelf_ is cleared, as PropagateActive is told what the state was.
  const bool wasActive = object->activeInHierarchy();
  // Disable callbacks run now, so a destroyed object stops taking part at once.
  std::vector<GameObject*> stack{object};
  object->activeSelf_ = false;
  if (object->built_) object->PropagateActive(wasActive);
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->destroyed_ = true;
    for (Transform* c : o->transform_.children_) stack.push_back(c->owner_);
  }
  destroyQueue_.push_back(object);
}

// Clearing enableCalled_ takes the behaviour out of the update loops straight away; OnDestroy,
// detaching and deletion follow in EndOfFrame.
void World::Destroy(Component* component) {
  if (!component || !component->attached()) return;
  if (auto* b = dynamic_cast<Behaviour*>(component)) {
    if (b->enableCalled_) {
      b->enableCalled_ = false;
      detail::CallerScope as(*b, "OnDisable");
      b->OnDisable();
    }
  }
  componentDestroyQueue_.push_back(component);
}

void World::DestroyImmediate(GameObject* root) {
  std::vector<GameObject*> order;
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    order.push_back(o);
    for (Transform* c : o->transform_.children_) stack.push_back(c->owner_);
  }
  // An object that went through Destroy has had its disable callbacks already, and its destroyed_
  // flag keeps them from running again here.
  const bool wasActive = root->activeInHierarchy() && !root->destroyed_;
  if (wasActive && root->built_) {
    root->activeSelf_ = false;
    root->PropagateActive(true);
  }
  for (GameObject* o : order) {
    o->destroyed_ = true;
    if (!o->built_) continue;
    for (auto& c : o->components_) {
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        StopRoutines(*b);
        // OnDestroy is the counterpart of Awake: a behaviour that never woke does not get it.
        if (b->awoken_) {
          detail::CallerScope as(*b, "OnDestroy");
          b->OnDestroy();
        }
      }
      c->OnDetach();
    }
  }
  // Detach the tree from its parent or scene; the memory goes in Compact().
  if (Transform* p = root->transform_.parent_) {
    std::erase(p->children_, &root->transform_);
  } else if (root->scene_) {
    std::erase(root->scene_->roots_, root);
  }
  // The objects are only flagged and set aside, because the World's lists still point at them
  // until Compact has cleaned those.
  for (GameObject* o : order) {
    o->freed_ = true;
    pendingFree_.push_back(o);
  }
}

void World::Compact() {
  if (pendingFree_.empty()) return;
  std::erase_if(objects_, [](GameObject* o) { return o->freed_; });
  std::erase_if(behaviours_, [](Behaviour* b) { return !b || b->owner_->freed_; });
  std::erase_if(startQueue_, [](Behaviour* b) { return !b || b->owner_->freed_; });
  // A scene change can free objects that were destroyed earlier in the frame;
  // the end of the frame must not reach them again.
  std::erase_if(destroyQueue_, [](GameObject* o) { return o->freed_; });
  std::erase_if(componentDestroyQueue_, [](Component* c) { return c->owner_->freed_; });
  // Deletion comes last: the tests above read freed_ through the very pointers they remove.
  for (GameObject* o : pendingFree_) delete o;
  pendingFree_.clear();
}

void World::DestroyScene(Scene& scene) {
  // Roots are destroyed last to first, as a tree unwinds.
  while (!scene.roots_.empty()) DestroyImmediate(scene.roots_.back());
  Compact();
}

void World::EndOfFrame() {
  // Swapping the queue out lets OnDestroy queue more components; the outer loop handles those in
  // the same frame. The object queue below works the same way.
  while (!componentDestroyQueue_.empty()) {
    std::vector<Component*> queue;
    queue.swap(componentDestroyQueue_);
    for (Component* c : queue) {
      GameObject* o = &c->gameObject();
      if (o->destroyed_) continue;  // goes with its object
      auto& list = o->components_;
      auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
      if (it == list.end()) continue;
      if (auto* b = dynamic_cast<Behaviour*>(c)) {
        StopRoutines(*b);
        if (b->awoken_) {
          detail::CallerScope as(*b, "OnDestroy");
          b->OnDestroy();
        }
        // Entries are blanked, not erased, and this must precede list.erase, which frees the
        // component they point to.
        std::replace(behaviours_.begin(), behaviours_.end(), b, static_cast<Behaviour*>(nullptr));
        std::replace(startQueue_.begin(), startQueue_.end(), b, static_cast<Behaviour*>(nullptr));
      }
      c->OnDetach();
      list.erase(it);
    }
  }
  while (!destroyQueue_.empty()) {
    std::vector<GameObject*> queue;
    queue.swap(destroyQueue_);
    for (GameObject* o : queue) {
      // A child whose parent is in the same queue goes with the parent.
      bool underQueued = false;
      for (Transform* p = o->transform_.parent_; p; p = p->parent_)
        if (std::find(queue.begin(), queue.end(), p->owner_) != queue.end()) underQueued = true;
      // Destroying the parent already covers its whole tree. A separate run for the child would
      // put it in pendingFree_ twice, and Compact would delete it twice.
      if (!underQueued) DestroyImmediate(o);
    }
  }
  Compact();
  detail::FreeStandIns();
  // Compact returns early when no object was freed, so the blanks left by single components are
  // swept out here.
  if (std::find(behaviours_.begin(), behaviours_.end(), nullptr) != behaviours_.end()) {
    std::erase(behaviours_, nullptr);
    std::erase(startQueue_, nullptr);
  }
  games_->EndOfFrame();
  if (store_->HasPendingWrites()) {
    // The player hears of it once per run of failures, not every frame.
    const bool saved = store_->Commit();
    if (!saved && !saveWarned_)
      notices_->ShowDismissable("Your progress cannot be saved right now. The game keeps trying and keeps "
                                "what you earn until it can.");
    saveWarned_ = !saved;
  }
  // Takes the unscaled delta, so sound keeps running while the time scale is 0.
  audio_->Mix(time_.unscaledDeltaTime);
}

// ---------------------------------------------------------------------------
// Instantiate

namespace {
// Copies the tree depth first and notes each original with its copy in the remap table. The new
// objects come from make, which InstantiateTree sets to NewObject, so they stay unbuilt and
// unregistered until Activate.
GameObject* CloneTree(World& world, const GameObject& src, Scene* scene, RemapTable& remap,
                      std::vector<std::pair<Component*, const Component*>>& pairs,
                      GameObject* (*make)(World&, std::string, Scene*)) {
  GameObject* dst = make(world, src.name, scene);
  dst->tag = src.tag;
  dst->layer = src.layer;
  dst->SetActive(src.activeSelf());
  dst->transform().localPosition = src.transform().localPosition;
  dst->transform().localRotation = src.transform().localRotation;
  dst->transform().localScale = src.transform().localScale;
  remap.Add(&src, dst);
  for (const auto& c : src.components()) {
    // A component without a class description cannot be recreated and is left out of the copy.
    if (!c->desc()) continue;
    std::unique_ptr<Component> copy = ClassRegistry::Get().Create(*c->desc());
    // Values are copied as they stand, so references still name the originals at this point. They
    // can only be redirected once the whole tree exists, since one may point to an object cloned
    // later.
    for (const FieldDesc* f : c->desc()->AllFields()) f->copy(*c, *copy);
    if (auto* sb = dynamic_cast<const Behaviour*>(c.get()))
      static_cast<Behaviour*>(copy.get())->SetEnabled(sb->enabled());
    remap.Add(c.get(), copy.get());
    pairs.emplace_back(copy.get(), c.get());
    dst->AddComponent(std::move(copy));
  }
  for (Transform* child : src.transform().children()) {
    GameObject* c = CloneTree(world, child->gameObject(), scene, remap, pairs, make);
    c->transform().SetParent(&dst->transform(), false);
  }
  return dst;
}
}  // namespace

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
  return InstantiateTree(original, parent, nullptr);
}

GameObject* World::Instantiate(const GameObject& original, const glm::vec3& position,
                               const glm::quat& rotation, Transform* parent) {
  const std::pair<glm::vec3, glm::quat> pose{position, rotation};
  return InstantiateTree(original, parent, &pose);
}

GameObject* World::InstantiateTree(const GameObject& original, Transform* parent,
                                   const std::pair<glm::vec3, glm::quat>* worldPose) {
  Scene* scene = parent ? parent->gameObject().scene() : &scenes_->active();
  RemapTable remap;
  std::vector<std::pair<Component*, const Component*>> pairs;
  GameObject* root = CloneTree(
      *this, original, scene, remap, pairs,
      [](World& w, std::string n, Scene* s) { return w.NewObject(std::move(n), s); });
  scene->roots_.push_back(root);
  if (parent) root->transform().SetParent(parent, false);
  if (worldPose) root->transform().SetPositionAndRotation(worldPose->first, worldPose->second);
  // Redirects references using the finished table, which holds only what lies inside the cloned
  // tree: a car's reference to its own wheel becomes the clone's wheel.
  for (auto& [copy, from] : pairs)
    for (const FieldDesc* f : copy->desc()->AllFields())
      if (f->remap) f->remap(*copy, remap);
  // Comes last, so that Awake already sees the final parent, pose and references.
  Activate(*root);
  return root;
}

void World::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  // The whole tree moves, not just the given object: for a child, the topmost ancestor is what
  // gets kept.
  GameObject* root = object;
  while (root->transform_.parent_) root = root->transform_.parent_->owner_;
  Scene& keep = scenes_->persistent();
  if (root->scene_ == &keep) return;
  if (root->scene_) std::erase(root->scene_->roots_, root);
  keep.roots_.push_back(root);
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->scene_ = &keep;
    for (Transform* c : o->transform_.children_) stack.push_back(c->owner_);
  }
}

// ---------------------------------------------------------------------------
// Queries

GameObject* World::Find(std::string_view nameOrPath) const {
  // A plain name matches an active object at any depth, the earliest created first. With a slash
  // the search starts at the scene roots: "/Car/Wheel" gives the root name "Car" and the rest
  // "Wheel".
  if (nameOrPath.empty()) return nullptr;
  const size_t slash = nameOrPath.find('/');
  if (slash == std::string_view::npos) {
    for (GameObject* o : objects_)
      if (o && !o->destroyed_ && o->name == nameOrPath && o->activeInHierarchy()) return o;
    return nullptr;
  }
  std::string_view path = nameOrPath;
  if (path.front() == '/') path.remove_prefix(1);
  const size_t first = path.find('/');
  const std::string_view rootName = path.substr(0, first);
  const std::string_view rest = first == std::string_view::npos ? "" : path.substr(first + 1);
  for (Scene* s : scenes_->loaded()) {
    for (GameObject* r : s->roots_) {
      if (r->destroyed_ || !r->activeSelf_ || r->name != rootName) continue;
      // Walk the rest of the path through active children only.
      const GameObject* cur = r;
      std::string_view p = rest;
      bool ok = true;
      // Each level takes the first active child of that name and does not come back to try a
      // sibling with the same name. A miss ends the loop before the null pointer is used, and the
      // next root is tried.
      while (ok && !p.empty()) {
        const size_t sl = p.find('/');
        const std::string_view part = p.substr(0, sl);
        const GameObject* next = nullptr;
        for (Transform* c : cur->transform_.children_)
          if (c->owner_->name == part && c->owner_->activeSelf_ && !c->owner_->destroyed_) {
            next = c->owner_;
            break;
          }
        if (!next) ok = false;
        cur = next;
        p = sl == std::string_view::npos ? std::string_view() : p.substr(sl + 1);
      }
      if (ok && cur) return const_cast<GameObject*>(cur);
    }
  }
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (GameObject* o : objects_)
    if (o && !o->destroyed_ && o->tag == tag && o->activeInHierarchy()) return o;
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (GameObject* o : objects_)
    if (o && !o->destroyed_ && o->tag == tag && o->activeInHierarchy()) out.push_back(o);
  return out;
}

// ---------------------------------------------------------------------------

int World::RandomRange(int minInclusive, int maxExclusive) {
  // An empty range returns the minimum without drawing from rng_, so it does not shift the seeded
  // sequence.
  if (maxExclusive <= minInclusive) return minInclusive;
  // The distribution includes both its ends, hence the minus one: a range of 0 to 3 yields 0, 1 or
  // 2.
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(rng_);
}

float World::RandomRange(float minInclusive, float maxInclusive) {
  // The negated test also sends a NaN bound to the early return, as the distribution needs an
  // ordered range.
  if (!(maxInclusive > minInclusive)) return minInclusive;
  std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
  return d(rng_);
}

}  // namespace sky
