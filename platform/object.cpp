// SPDX-License-Identifier: GPL-3.0-or-later
// Handles, transforms, components, behaviours and game objects.
#include "platform/object.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/class_info.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace sky {

// ---------------------------------------------------------------------------
// Handle table: one slot per live object; destroying bumps the slot's
// generation, so old handles stop resolving. Main thread only.

namespace {
// Generations start at 1, so a default handle, with generation 0, does not match a new slot. The
// generation outlives the object and carries over to the slot's next user.
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};
struct HandleTable {
  std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 stays empty
  std::vector<uint32_t> free;
};
HandleTable& Table() {
  static HandleTable* table = new HandleTable();  // outlives static destructors
  return *table;
}
size_t nullUses = 0;

// The behaviour method running now (see detail::CallerScope).
const Component* callerWho = nullptr;
const char* callerMethod = nullptr;

std::vector<std::unique_ptr<Object>>& RetiredStandIns() {
  static auto* retired = new std::vector<std::unique_ptr<Object>>();  // outlives static destructors
  return *retired;
}
}  // namespace

// Reuses the most recently freed slot if there is one, else grows the table. The handle takes the
// slot's current generation, which the last destructor already moved on.
Object::Object() {
  HandleTable& t = Table();
  uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.emplace_back();
  }
  t.slots[index].object = this;
  handle_ = {index, t.slots[index].generation};
}

// Delegates to the default constructor so the copy registers in a slot of its own. Sharing the
// source's handle would make both destructors release the same slot.
Object::Object(const Object&) : Object() {}

// With slot 7 at generation 4, destruction leaves it at 5: an old handle {7, 4} stays null even
// after a new object moves into slot 7.
Object::~Object() {
  HandleTable& t = Table();
  Slot& s = t.slots[handle_.index];
  s.object = nullptr;
  ++s.generation;
  t.free.push_back(handle_.index);
}

// The index test comes before the lookup, since a handle can be built from any numbers. A stale
// generation reads the same as no object.
Object* Object::Resolve(Handle h) {
  if (h.index == 0) return nullptr;
  const HandleTable& t = Table();
  if (h.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[h.index];
  return s.generation == h.generation ? s.object : nullptr;
}

void detail::CountNullUse() { ++nullUses; }

// The caller text includes the object's path, so the same method on two differently placed objects
// warns once for each, while repeats every frame stay silent.
void detail::ReportNullUse(const char* type) {
  std::string caller = "outside any behaviour";
  if (callerWho) {
    const std::string_view cls = callerWho->className();
    caller = "in " + std::string(cls.empty() ? "a component" : cls) + "." +
             (callerMethod ? callerMethod : "?");
    if (callerWho->attached()) caller += " on '" + callerWho->gameObject().Path() + "'";
  }
  static auto* warned = new std::set<std::pair<std::string, std::string>>();  // type, caller
  if (!warned->emplace(type, caller).second) return;
  // The demangler allocates its result with malloc, hence the free below, which also accepts the
  // null left by a failure. On failure the raw type name is logged.
  int status = 0;
  char* readable = abi::__cxa_demangle(type, nullptr, nullptr, &status);
  Log::Warn("use of a missing ", status == 0 ? readable : type, " through a null reference ",
            caller, "; ignored");
  std::free(readable);
}

namespace {
World& LimboWorld() {
  static World* limbo = new World();  // never framed; outlives everything
  return *limbo;
}
std::vector<GameObject*>& RetiredLimboObjects() {
  static auto* objects = new std::vector<GameObject*>();
  return *objects;
}
}  // namespace

void detail::RetireStandIn(std::unique_ptr<Object> standIn) {
  RetiredStandIns().push_back(std::move(standIn));
}

void detail::FreeStandIns() {
  RetiredStandIns().clear();  // components first: they point at their holders
  std::vector<GameObject*> holders;
  // Swapping empties the shared list first, so a holder added while these are being destroyed
  // lands in the new list and does not disturb the loop.
  holders.swap(RetiredLimboObjects());
  for (GameObject* o : holders) LimboWorld().DestroyImmediate(o);
  LimboWorld().Compact();
}

// The previous caller is saved in the scope itself, so nested scopes unwind like a stack. Only the
// address of `who` is kept: it must stay alive while the scope is open, because a warning reads
// its class and path.
detail::CallerScope::CallerScope(const Component& who, const char* method)
    : savedWho_(callerWho), savedMethod_(callerMethod) {
  callerWho = &who;
  callerMethod = method;
}

detail::CallerScope::~CallerScope() {
  callerWho = savedWho_;
  callerMethod = savedMethod_;
}

// A fresh object for every use, so nothing one caller adds to it (a component,
// a name, a place) is seen by the next; freed with the stand-ins.
GameObject* detail::LimboObject() {
  GameObject* holder = LimboWorld().CreateObject("(missing)");
  RetiredLimboObjects().push_back(holder);
  return holder;
}

bool detail::InLimbo(const GameObject& o) { return &o.world() == &LimboWorld(); }

void detail::AttachToLimbo(Component* c) { c->owner_ = LimboObject(); }

// ---------------------------------------------------------------------------
// Transform

Transform* Transform::GetChild(int i) const {
  if (i < 0 || i >= childCount()) {
    Log::Error("child index ", i, " out of range on '", owner_ ? owner_->Path() : "?", "'");
    return nullptr;
  }
  return children_[static_cast<size_t>(i)];
}

// Roots have no parent list, so their order comes from the scene. An object with neither parent
// nor scene, or one not found in its list, reports 0.
int Transform::GetSiblingIndex() const {
  const std::vector<Transform*>* list = nullptr;
  std::vector<Transform*> roots;
  if (parent_) {
    list = &parent_->children_;
  } else if (owner_ && owner_->scene()) {
    for (GameObject* r : owner_->scene()->roots()) roots.push_back(&r->transform());
    list = &roots;
  }
  if (!list) return 0;
  auto it = std::find(list->begin(), list->end(), this);
  return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

// Read right to left: scale, then rotation, then translation, then the same for each ancestor up
// to the root. Nothing is cached, so the cost grows with depth and the result reflects the current
// local values.
glm::mat4 Transform::LocalToWorld() const {
  glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                    glm::scale(glm::mat4(1.0f), localScale);
  return parent_ ? parent_->LocalToWorld() * local : local;
}

// The object's own rotation and scale do not move its origin, so only the parent's matrix is
// needed.
glm::vec3 Transform::position() const {
  if (!parent_) return localPosition;
  return glm::vec3(parent_->LocalToWorld() * glm::vec4(localPosition, 1.0f));
}

glm::quat Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation : localRotation;
}

// A plain per-axis product that ignores rotation: a parent of (2, 1, 1) over a local (3, 1, 1)
// gives (6, 1, 1), even if the child is turned.
glm::vec3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale : localScale;
}

void Transform::SetPosition(const glm::vec3& world) {
  if (!parent_) {
    localPosition = world;
    return;
  }
  // Takes the world point into the parent's space. The inverse exists only if no ancestor has a
  // zero scale on an axis.
  localPosition = glm::vec3(glm::inverse(parent_->LocalToWorld()) * glm::vec4(world, 1.0f));
}

void Transform::SetRotation(const glm::quat& world) {
  // Undoes the parent's rotation on the left, matching the order in rotation(). Normalizing keeps
  // rounding errors from building up over repeated calls.
  localRotation = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
  SetPosition(p);
  SetRotation(r);
}

glm::vec3 Transform::eulerAngles() const { return QuatToEuler(rotation()); }

void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }

void Transform::Rotate(const glm::vec3& degrees) {
  // Multiplying on the right turns about the object's own axes; on the left it would turn about
  // the parent's.
  localRotation = glm::normalize(localRotation * EulerToQuat(degrees));
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == parent_) return;
  // A tree lives in one world: a stand-in met through a null reference (or
  // another world's object) never holds, nor is held by, this world's objects.
  if (parent && &parent->owner_->world() != &owner_->world()) {
    Log::Warn("'", owner_->Path(), "' is not parented under '", parent->owner_->Path(), "'",
              detail::InLimbo(*parent->owner_) || detail::InLimbo(*owner_)
                  ? " (one of them is missing: reached through a null reference)"
                  : ", which is in another world");
    return;
  }
  // Walks up from the new parent. Meeting this transform, which includes being its own parent,
  // would close a loop and make every upward walk endless.
  for (Transform* p = parent; p; p = p->parent_) {
    if (p == this) {
      Log::Error("cannot parent '", owner_->Path(), "' under its own descendant");
      return;
    }
  }
  // The world pose must be read before the links change, since all three values are computed
  // through the old parent.
  const glm::vec3 worldPos = position();
  const glm::quat worldRot = rotation();
  const glm::vec3 worldScale = lossyScale();

  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  } else if (owner_->scene_) {
    auto& roots = owner_->scene_->roots_;
    roots.erase(std::remove(roots.begin(), roots.end(), owner_), roots.end());
  }

  // Taken while the old parent is still linked, to be compared with the state under the new one at
  // the end.
  const bool wasActive = owner_->activeInHierarchy();
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    Scene* scene = parent_->owner_->scene_;
    // The subtree follows its new parent's scene.
    std::vector<Transform*> stack{this};
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      t->owner_->scene_ = scene;
      for (Transform* c : t->children_) stack.push_back(c);
    }
  } else if (owner_->scene_) {
    // A new root stays in its scene and goes last among the roots. Its subtree already belongs to
    // that scene.
    owner_->scene_->roots_.push_back(owner_);
  }

  if (keepWorld) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    const glm::vec3 parentScale = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
    // Divides by the parent's size and puts its sign back: world 6 under a parent of -2 gives 6 /
    // 2 * -1 = -3, and -3 * -2 is 6 again. The small floor avoids dividing by zero, and the tiny
    // offset gives a zero scale a sign of +1 instead of 0.
    localScale = worldScale / glm::max(glm::abs(parentScale), glm::vec3(1e-6f)) *
                 glm::sign(parentScale + glm::vec3(1e-12f));
  }
  // Comes last, so activation callbacks see the final parent, scene and pose.
  if (owner_->built_ && owner_->world_) owner_->PropagateActive(wasActive);
}

// Goes down one name at a time and takes the first child that matches, without backtracking: if
// two children are called "a" and only the second holds "b", "a/b" gives null. An empty path
// returns this transform, and a trailing slash is ignored.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (c->owner_->name == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

// ---------------------------------------------------------------------------
// Components and behaviours

std::string_view Component::className() const {
  return desc_ ? std::string_view(desc_->name) : std::string_view("Component");
}

void Behaviour::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // The flag is stored in any case, but the world hears of it only for a finished, live object
  // that is active in the hierarchy.
  if (!attached() || !owner_->world_ || !owner_->built_ || owner_->destroyed_) return;
  if (!owner_->activeInHierarchy()) return;
  if (on)
    owner_->world_->OnBehaviourActivated(*this);
  else
    owner_->world_->OnBehaviourDeactivated(*this);
}

bool Behaviour::isActiveAndEnabled() const {
  return attached() && enabled_ && owner_->activeInHierarchy();
}

// ---------------------------------------------------------------------------
// Game objects

GameObject::GameObject() { transform_.owner_ = this; }

GameObject::~GameObject() {
  // Components go first, so their handles die before the object's.
  components_.clear();
}

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent_)
    if (!t->owner_->activeSelf_) return false;
  return true;
}

// The old state is read before the flag flips. Under an inactive ancestor the object is inactive
// before and after, so no callback runs.
void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  const bool wasActive = activeInHierarchy();
  activeSelf_ = on;
  if (world_ && built_ && !destroyed_) PropagateActive(wasActive);
}

void GameObject::PropagateActive(bool wasActive) {
  const bool nowActive = activeInHierarchy();
  if (wasActive == nowActive) return;
  // Parents before children, both ways.
  std::vector<GameObject*> order;
  // The affected objects are collected before any callback runs, because callbacks may re-parent
  // or add objects and change the child lists being walked.
  std::vector<GameObject*> stack{this};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (o != this && !o->activeSelf_) continue;  // its subtree was and stays inactive
    order.push_back(o);
    // Pushed in reverse so the first child is popped first: children A, B go on as B, A and are
    // visited A, B.
    for (auto it = o->transform_.children_.rbegin(); it != o->transform_.children_.rend(); ++it)
      stack.push_back((*it)->owner_);
  }
  for (GameObject* o : order) {
    if (o->destroyed_) continue;
    // Indexed with the size read anew each time, since a callback may add a component and move the
    // vector's storage.
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      // Activation runs the component's own hook before the world handles the behaviour;
      // deactivation mirrors that order.
      if (nowActive) {
        c->OnActivated();
        if (auto* b = dynamic_cast<Behaviour*>(c)) world_->OnBehaviourActivated(*b);
      } else {
        if (auto* b = dynamic_cast<Behaviour*>(c)) world_->OnBehaviourDeactivated(*b);
        c->OnDeactivated();
      }
      // A callback may have switched the object back; stop walking it then.
      if (o->activeInHierarchy() != nowActive) break;
    }
  }
}

// The owner is set first because the hooks below may use it. On an object still being built the
// component is only stored, with no hook run. The returned pointer stays valid when the list
// grows, since the list holds owning pointers and not the components themselves.
Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->owner_ = this;
  components_.push_back(std::move(c));
  if (world_ && built_) {
    if (auto* b = dynamic_cast<Behaviour*>(raw)) world_->behaviours_.push_back(b);
    raw->OnAttach();
    if (activeInHierarchy() && !destroyed_) {
      raw->OnActivated();
      if (auto* b = dynamic_cast<Behaviour*>(raw)) world_->OnBehaviourActivated(*b);
    }
  }
  return raw;
}

std::string GameObject::Path() const {
  std::string path = name;
  for (const Transform* t = transform_.parent_; t; t = t->parent_)
    path = t->owner_->name + "/" + path;
  return path;
}

}  // namespace sky
