// SPDX-License-Identifier: GPL-3.0-or-later
// The object model: game objects with a transform and components, behaviours
// with their lifecycle callbacks, and generational Ref<T> handles that read as
// null once their target is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/log.h"
#include "platform/routine.h"

namespace sky {

class World;
class Scene;
class GameObject;
class Component;
class Behaviour;
class Collider;
struct ClassDesc;

// ---------------------------------------------------------------------------
// Handles

struct Handle {
  uint32_t index = 0;  // 0 is never a live slot
  uint32_t generation = 0;
  bool operator==(const Handle&) const = default;
};

// Base of everything a Ref can point at. Copying an Object never copies its
// handle: a copy is a new object.
class Object {
 public:
  Object();
  Object(const Object&);
  Object& operator=(const Object&) { return *this; }
  virtual ~Object();

  Handle handle() const { return handle_; }
  // Resolves a handle; null when the target is gone.
  static Object* Resolve(Handle h);

 private:
  Handle handle_;
};

namespace detail {
// Objects and components of a detached "limbo" world that is never run:
// calls through a null Ref land there, so they reach nothing that matters.
GameObject* LimboObject();
void AttachToLimbo(Component* c);
bool InLimbo(const GameObject& o);
void CountNullUse();
// Logs a use of a missing `type` once per type and caller (see CallerScope).
void ReportNullUse(const char* type);
// Hands the stand-in over to be freed at the end of the next frame of any
// world: until then whoever called through the null Ref may still use it.
void RetireStandIn(std::unique_ptr<Object> standIn);
// Frees the retired stand-ins; the end of every frame calls it.
void FreeStandIns();

// Which behaviour method the engine is running (Update, a wired button
// method, a routine, ...), for the warning about a missing object. Scopes nest.
class CallerScope {
 public:
  CallerScope(const Component& who, const char* method);
  ~CallerScope();
  CallerScope(const CallerScope&) = delete;
  CallerScope& operator=(const CallerScope&) = delete;

 private:
  const Component* savedWho_;
  const char* savedMethod_;
};

// A call through a null Ref lands on an inert object of the right type, so it
// does nothing. Every use gets a fresh one (a component on a fresh object of
// its own), so nothing written through one null reference, nor anything added
// to it, is read back through another.
template <typename T>
T* NullTarget() {
  ReportNullUse(typeid(T).name());
  if constexpr (std::is_same_v<T, GameObject>) {
    return LimboObject();
  } else {
    auto fresh = std::make_unique<T>();
    T* t = fresh.get();
    if constexpr (std::is_base_of_v<Component, T>) AttachToLimbo(t);
    RetireStandIn(std::move(fresh));
    return t;
  }
}
}  // namespace detail

// A generational handle to an object or component.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : handle_(target ? target->handle() : Handle{}) {}
  template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : handle_(other.handle()) {}

  // The target, or null once it has been destroyed.
  T* get() const { return static_cast<T*>(Object::Resolve(handle_)); }
  explicit operator bool() const { return get() != nullptr; }

  // A call through a null Ref does nothing: it goes to an inert stand-in.
  T* operator->() const {
    if (T* t = get()) return t;
    detail::CountNullUse();
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      return detail::NullTarget<T>();
    } else {
      return nullptr;
    }
  }
  T& operator*() const { return *operator->(); }

  Handle handle() const { return handle_; }
  static Ref FromHandle(Handle h) {
    Ref r;
    r.handle_ = h;
    return r;
  }
  bool operator==(const Ref& other) const { return handle_ == other.handle_; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  Handle handle_;
};

// ---------------------------------------------------------------------------
// Transform

class Transform {
 public:
  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};

  GameObject& gameObject() const { return *owner_; }
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const;
  // Position in the parent's list of children.
  int GetSiblingIndex() const;

  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 lossyScale() const;
  void SetPosition(const glm::vec3& world);
  void SetRotation(const glm::quat& world);
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& r);
  glm::mat4 LocalToWorld() const;
  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  glm::vec3 eulerAngles() const;  // degrees
  void SetEulerAngles(const glm::vec3& degrees);
  void Rotate(const glm::vec3& degrees);  // about the local axes

  // Re-parents; with `keepWorld` the world pose is kept. Null makes it a root.
  void SetParent(Transform* parent, bool keepWorld = true);
  // Finds a descendant by a "a/b/c" path of child names (active or not).
  Transform* Find(std::string_view path) const;

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner_ = nullptr;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

// ---------------------------------------------------------------------------
// Components

class Component : public Object {
 public:
  Component() = default;
  Component(const Component&) = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  World& world() const;
  bool attached() const { return owner_ != nullptr; }
  // The class description this component was made from (null for the inert stand-ins).
  const ClassDesc* desc() const { return desc_; }
  std::string_view className() const;

  template <typename T>
  T* GetComponent() const;

 protected:
  // Called when the component joins an object and when its object is
  // activated / deactivated; engine components (colliders, audio) use them
  // to join and leave their systems. Behaviours use the lifecycle below.
  virtual void OnAttach() {}
  virtual void OnActivated() {}
  virtual void OnDeactivated() {}
  virtual void OnDetach() {}

 protected:
  GameObject* owner_ = nullptr;

 private:
  friend class GameObject;
  friend class World;
  friend void AttachDesc(Component& c, const ClassDesc& d);
  friend void detail::AttachToLimbo(Component* c);
  const ClassDesc* desc_ = nullptr;
};

// A component with an enabled flag and the lifecycle callbacks. Order, fixed:
// Awake and OnEnable when the object is created active (or first activated);
// Start once before the first Update (an object made during a frame starts in
// the next one); OnDisable when deactivated or disabled; OnDestroy at the end
// of the frame in which it was destroyed.
class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  // A scene change that was asked for could not be made (unknown scene,
  // missing or broken file): the running scene stays, and a screen that put
  // up a loading overlay for it takes the overlay down here.
  virtual void OnSceneLoadFailed(std::string_view /*scene*/) {}
  // The player is away: the window was minimised or lost focus, or the
  // gamepad being played with was unplugged. A screen with a clock pauses.
  virtual void OnPlayerAway() {}

  // Runs `method` of this behaviour after `seconds` of scaled game time.
  // Dropped when the behaviour is destroyed; goes on while it is disabled.
  template <typename T>
  void Invoke(void (T::*method)(), float seconds) {
    static_assert(std::is_base_of_v<Behaviour, T>);
    InvokeMember(static_cast<void (Behaviour::*)()>(method), seconds);
  }
  template <typename T>
  void CancelInvoke(void (T::*method)()) {
    CancelInvokeMember(static_cast<void (Behaviour::*)()>(method));
  }
  void CancelInvoke();  // every scheduled call of this behaviour
  bool IsInvoking() const;
  // Starts a timed routine owned by this behaviour; it runs at once up to its first wait.
  void StartCoroutine(Routine routine);
  void StopAllCoroutines();

 private:
  void InvokeMember(void (Behaviour::*method)(), float seconds);
  void CancelInvokeMember(void (Behaviour::*method)());
  friend class GameObject;
  friend class World;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
  bool startQueued_ = false;
};

// ---------------------------------------------------------------------------
// Game objects

class GameObject : public Object {
 public:
  GameObject();
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag;
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return *world_; }
  bool inWorld() const { return world_ != nullptr; }
  Scene* scene() const { return scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  // Shows or hides the object and its children; runs OnEnable / OnDisable.
  void SetActive(bool on);
  bool destroyed() const { return destroyed_; }
  bool CompareTag(std::string_view t) const { return tag == t; }

  template <typename T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth-first.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;

  // Adds a component of a registered class; runs its lifecycle as if created with the object.
  template <typename T>
  T* AddComponent();
  Component* AddComponent(std::unique_ptr<Component> c);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // "Root/Child/Leaf" from the scene root.
  std::string Path() const;

 private:
  friend class World;
  friend class Transform;
  friend class Behaviour;
  friend class SceneLoader;
  void PropagateActive(bool wasActive);

  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  World* world_ = nullptr;
  Scene* scene_ = nullptr;
  bool activeSelf_ = true;
  bool destroyed_ = false;
  bool built_ = false;  // lifecycle runs only once the loader finished the object
  bool freed_ = false;  // detached, memory released at the end of the frame
};

// ---------------------------------------------------------------------------

inline Transform& Component::transform() const { return owner_->transform(); }
inline World& Component::world() const { return owner_->world(); }

template <typename T>
T* Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : nullptr;
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : transform_.children())
    if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (T* c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}

}  // namespace sky
