// SPDX-License-Identifier: GPL-3.0-or-later
// The physics world on Bullet: joining and leaving components, the fixed
// tick, trigger overlaps and their events, and interpolated poses.
#include "platform/physics.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include "platform/log.h"

namespace sky {

namespace {

btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// glm::quat's constructor takes w first and btQuaternion's takes it last, so both conversions
// reorder the components. Passing them straight through would still compile and give wrong
// rotations.
btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// Collision groups: statics never meet statics or triggers; triggers only
// meet bodies that move.
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
// Bullet pairs two objects only when each one's group is in the other's mask. This mask does
// include kinematic bodies, but kKinematicMask leaves statics out, so that pair is never made.
constexpr int kStaticMask =
    btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter ^ btBroadphaseProxy::SensorTrigger;
constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kDynamicMask = btBroadphaseProxy::AllFilter;
constexpr int kKinematicGroup = btBroadphaseProxy::KinematicFilter;
constexpr int kKinematicMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter ^
                               btBroadphaseProxy::KinematicFilter;
constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;
// Leaving SensorTrigger out keeps triggers from meeting each other; statics are missing from both
// sides.
constexpr int kTriggerMask = btBroadphaseProxy::DefaultFilter | btBroadphaseProxy::KinematicFilter;

// attached() is tested first, so gameObject() is asked only of a component that has one.
bool Live(const Component& c) {
  return c.attached() && !c.gameObject().destroyed() && c.gameObject().activeInHierarchy();
}

// A world pose without scale.
struct Pose {
  glm::vec3 position;
  glm::quat rotation;
  // The Bullet frame at `offset` from the pose, in its own axes.
  btTransform Frame(const glm::vec3& offset) const {
    // Only the rotation is applied to the offset; a caller with a scaled object multiplies the
    // scale in beforehand. Example: position (1,0,0), turned 90 degrees about Y, offset (0,0,2):
    // the offset turns into (2,0,0) and the origin is (3,0,0).
    return btTransform(ToBt(rotation), ToBt(position + rotation * offset));
  }
};

Pose ObjectPose(const GameObject& o) {
  return {o.transform().position(), glm::normalize(o.transform().rotation())};
}

}  // namespace

// Owns what Bullet refers to by raw pointer: child shapes of a compound, mesh interfaces, index
// and vertex arrays. It has to live as long as the body whose shape was built from it.
struct ShapeStore {
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btStridingMeshInterface>> meshes;
  // Bullet reads a mesh's indices, and its unscaled positions, in place. Holding the mesh here
  // keeps those arrays alive even if the component switches to another mesh.
  std::vector<std::shared_ptr<const Mesh>> sources;
  // Scaled vertex copies. The outer vector may reallocate as entries are added, but moving an
  // inner vector keeps its buffer, so pointers already given to Bullet stay valid.
  std::vector<std::vector<float>> vertices;
};

// One object in the Bullet world and its link back to components. Bullet's user pointer holds the
// address of this struct, so it must stay at one place in memory while the object is in the world.
struct PhysicsBody {
  enum class Kind { Static, Dynamic, Kinematic, Trigger };
  Kind kind = Kind::Static;
  ShapeStore store;
  btCollisionShape* shape = nullptr;
  std::unique_ptr<btCollisionObject> object;  // after the store: goes first
  Rigidbody* rigidbody = nullptr;  // its own body; for a trigger, the body it rides on
  // A collider that leaves a rigid body has its entry set to null, not erased, so the other
  // indices still match the compound until it is rebuilt. Test an entry before using it.
  std::vector<Collider*> colliders;  // by compound child index (one for statics and triggers)
  // Goes into each Overlap in front of the pointers. A lone collider keeps its number when it
  // joins again, while a rigid body gets a new one with each rebuild.
  uint32_t serial = 0;
  btTransform follow = btTransform::getIdentity();  // a rider's pose in its body's frame
  // Rigid bodies: the object's pose at the last two ticks, and what the tick
  // wrote to its transform (anything else there means someone moved it).
  glm::vec3 prevPos{0.0f}, curPos{0.0f};
  glm::quat prevRot{1, 0, 0, 0}, curRot{1, 0, 0, 0};
  // Local values, not world ones: a parent that moves does not by itself make the body look moved.
  glm::vec3 writtenPos{0.0f};
  glm::quat writtenRot{1, 0, 0, 0};

  // The cast holds only for the dynamic and kinematic kinds. Test isRigid() first, or come through
  // Rigidbody::body_, which JoinRigidbody alone sets to a body.
  btRigidBody* rigid() const { return static_cast<btRigidBody*>(object.get()); }
  bool isRigid() const { return kind == Kind::Dynamic || kind == Kind::Kinematic; }
};

namespace {

// The frame Bullet moves: the object's pose shifted to the centre of mass.
btTransform BodyFrame(const Rigidbody& rb) {
  return ObjectPose(rb.gameObject()).Frame(rb.centerOfMass);
}

// Makes both tick poses equal, so interpolation does not slide from the old place to the new one,
// and records the current local transform so that the next sync sees no outside move. Needs
// b.rigidbody to be set.
void SetPoses(PhysicsBody& b, const Pose& pose) {
  b.prevPos = b.curPos = pose.position;
  b.prevRot = b.curRot = pose.rotation;
  const Transform& t = b.rigidbody->gameObject().transform();
  b.writtenPos = t.localPosition;
  b.writtenRot = t.localRotation;
}

// Bullet takes damping as the share of velocity lost per second, from 0 to 1. With 0.5 and no
// forces, a speed of 8 falls to 4 after one second.
float DampingPerSecond(float share) { return std::clamp(share, 0.0f, 1.0f); }

}  // namespace

// ---------------------------------------------------------------------------
// Colliders

Rigidbody* Collider::attachedRigidbody() const {
  // For a trigger this is the body it rides on. A static's body has no rigidbody, so the search up
  // the parents answers for it, as it does for a collider that has not joined yet.
  if (body_ && body_->rigidbody) return body_->rigidbody;
  if (!attached()) return nullptr;
  return gameObject().GetComponentInParent<Rigidbody>();
}

// Used to rebuild the shape from changed fields, which takes effect at the next Flush. The
// collider must leave before it is queued, because ColliderLeft also takes it out of the queue.
void Collider::Refresh() {
  if (!attached() || !Live(*this)) return;
  PhysicsWorld& pw = world().physics();
  pw.ColliderLeft(*this);
  pw.Enqueue(this, queued_);
}

// A null shape means nothing to collide with: JoinRigidbody skips the collider and JoinAlone gives
// up its body.
btCollisionShape* Collider::MakeShape(const glm::vec3&, ShapeStore&) const { return nullptr; }

// Nothing is built here. The collider waits for the next Flush, so several parts that become
// active together cost one rebuild of their rigid body.
void Collider::OnActivated() { world().physics().Enqueue(this, queued_); }
void Collider::OnDeactivated() { world().physics().ColliderLeft(*this); }
// May run after OnDeactivated for the same collider. The second call finds no queue flag and no
// body and does nothing.
void Collider::OnDetach() { world().physics().ColliderLeft(*this); }

void BoxCollider::Describe(ClassInfo<BoxCollider>& c) {
  DescribeColliderFields(c);
  c.field("size", &BoxCollider::size);
}

btCollisionShape* BoxCollider::MakeShape(const glm::vec3& scale, ShapeStore& store) const {
  // The absolute value makes a mirrored object give the same box. Size (2,1,4) with scale
  // (-1,2,0.5) gives half extents (1,1,1).
  const glm::vec3 half = glm::abs(size * scale) * 0.5f;
  // Written as a negation so that NaN, which fails every comparison, is refused as well. The
  // second test catches infinity.
  if (!(half.x > 1e-4f && half.y > 1e-4f && half.z > 1e-4f) ||
      !std::isfinite(half.x + half.y + half.z)) {
    Log::Error("BoxCollider on '", gameObject().Path(), "': size must be positive, got (",
               size.x, ", ", size.y, ", ", size.z, ")");
    return nullptr;
  }
  // A smallest half extent of 0.02 gets a margin of 0.01; from 0.08 upwards the margin stays at
  // 0.04.
  auto box = std::make_unique<btBoxShape>(ToBt(half));
  // Bullet keeps the margin inside the box; thin boxes need a thinner one.
  box->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
  store.shapes.push_back(std::move(box));
  return store.shapes.back().get();
}

void MeshCollider::Describe(ClassInfo<MeshCollider>& c) {
  DescribeColliderFields(c);
  c.field("shape", &MeshCollider::shape);
}

btCollisionShape* MeshCollider::MakeShape(const glm::vec3& scale, ShapeStore& store) const {
  // The mesh is looked for in order: the one set on the collider, the built-in one named by shape,
  // then whatever the MeshRenderer found by GetComponent draws.
  std::shared_ptr<const Mesh> m = mesh;
  if (!m && !shape.empty()) m = BuiltinMesh(shape);
  if (!m) {
    if (const MeshRenderer* r = GetComponent<MeshRenderer>())
      m = r->mesh ? r->mesh : (r->shape.empty() ? nullptr : BuiltinMesh(r->shape));
  }
  const std::string where = "MeshCollider on '" + gameObject().Path() + "'";
  if (!m || m->indices.size() < 3) {
    Log::Error(where, ": no mesh to collide with");
    return nullptr;
  }
  if (m->indices.size() % 3 != 0) {
    Log::Error(where, ": the mesh has ", m->indices.size(), " indices, not whole triangles");
    return nullptr;
  }
  // Bullet follows the indices without checking them. As there are at least three here, passing
  // this loop also proves that positions is not empty, which taking the address of its first
  // element below relies on.
  for (uint32_t i : m->indices) {
    if (i >= m->positions.size()) {
      Log::Error(where, ": index ", i, " is past the mesh's ", m->positions.size(), " vertices");
      return nullptr;
    }
  }
  store.sources.push_back(m);
  const float* vertices = &m->positions[0].x;
  // An unscaled collider shares the mesh's own positions. Any other scale is baked into a copy,
  // three floats for each vertex.
  if (scale != glm::vec3(1.0f)) {
    std::vector<float>& scaled = store.vertices.emplace_back();
    scaled.reserve(m->positions.size() * 3);
    for (const glm::vec3& p : m->positions) {
      const glm::vec3 s = p * scale;
      scaled.insert(scaled.end(), {s.x, s.y, s.z});
    }
    vertices = scaled.data();
  }
  // The casts below hand Bullet the arrays as plain floats and ints, which works only if a vec3 is
  // three packed floats and both integer types have the same size.
  static_assert(sizeof(glm::vec3) == 3 * sizeof(float) && sizeof(uint32_t) == sizeof(int));
  // Counts are in triangles and vertices, strides in bytes: 36 indices make 12 triangles, each 12
  // bytes of indices. Bullet copies none of the arrays.
  auto array = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(m->indices.size() / 3),
      reinterpret_cast<int*>(const_cast<uint32_t*>(m->indices.data())), 3 * int(sizeof(int)),
      static_cast<int>(m->positions.size()), const_cast<float*>(vertices), 3 * int(sizeof(float)));
  // The constructor walks the triangles at once to build its tree, so the vertex data must be
  // complete by now. The flag asks for quantized bounds.
  auto tri = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
  store.meshes.push_back(std::move(array));
  store.shapes.push_back(std::move(tri));
  return store.shapes.back().get();
}

// ---------------------------------------------------------------------------
// Rigid bodies

void Rigidbody::Describe(ClassInfo<Rigidbody>& c) {
  c.field("mass", &Rigidbody::mass)
      .field("drag", &Rigidbody::drag)
      .field("angularDrag", &Rigidbody::angularDrag)
      .field("useGravity", &Rigidbody::useGravity)
      .field("freezeRotation", &Rigidbody::freezeRotation)
      .field("centerOfMass", &Rigidbody::centerOfMass)
      .property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetKinematic);
}

// Null from activation until the next Flush has built the body.
btRigidBody* Rigidbody::bulletBody() const { return body_ ? body_->rigid() : nullptr; }

// Without a body the flag alone is enough, since JoinRigidbody reads it when it builds one.
void Rigidbody::SetKinematic(bool on) {
  if (kinematic_ == on) return;
  kinematic_ = on;
  if (body_) world().physics().ApplyKinematic(*this);
}

glm::vec3 Rigidbody::velocity() const {
  return body_ ? ToGlm(body_->rigid()->getLinearVelocity()) : pendingVelocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
  // Kept until JoinRigidbody starts the new body with it. Once a body exists, a kinematic one
  // ignores the call, because its motion comes from its transform.
  if (!body_) {
    pendingVelocity_ = v;
  } else if (!kinematic_) {
    body_->rigid()->setLinearVelocity(ToBt(v));
    // Bullet does not move a sleeping body, so a new velocity would have no effect without waking
    // it.
    body_->rigid()->activate();
  }
}

glm::vec3 Rigidbody::angularVelocity() const {
  return body_ ? ToGlm(body_->rigid()->getAngularVelocity()) : pendingAngular_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
  if (!body_) {
    pendingAngular_ = w;
  } else if (!kinematic_) {
    body_->rigid()->setAngularVelocity(ToBt(w));
    body_->rigid()->activate();
  }
}

void Rigidbody::AddForce(const glm::vec3& f) {
  // Unlike a velocity, a force given before the body exists is dropped, not kept for later.
  if (!body_ || kinematic_) return;
  body_->rigid()->applyCentralForce(ToBt(f));
  body_->rigid()->activate();
}

void Rigidbody::AddForceAtPosition(const glm::vec3& f, const glm::vec3& worldPoint) {
  if (!body_ || kinematic_) return;
  btRigidBody* b = body_->rigid();
  // Bullet wants the lever arm from the centre of mass in world axes. With the centre at (0,1,0)
  // and the point at (2,1,0) the arm is (2,0,0).
  b->applyForce(ToBt(f), ToBt(worldPoint) - b->getCenterOfMassPosition());
  b->activate();
}

void Rigidbody::AddTorque(const glm::vec3& t) {
  if (!body_ || kinematic_) return;
  body_->rigid()->applyTorque(ToBt(t));
  body_->rigid()->activate();
}

// Moves the object at once and keeps a dynamic body's velocity. The transform has to be set first,
// because BodyFrame and SetPoses read the new pose from it; without a body, the next join does the
// same.
void Rigidbody::Teleport(const glm::vec3& position, const glm::quat& rotation) {
  transform().SetPositionAndRotation(position, rotation);
  if (!body_) return;
  const btTransform frame = BodyFrame(*this);
  btRigidBody* b = body_->rigid();
  b->setWorldTransform(frame);
  // Bullet derives a kinematic body's velocity from the gap between this transform and the world
  // transform. Setting both keeps the jump from counting as a very fast move.
  b->setInterpolationWorldTransform(frame);
  b->activate();
  // Refreshes the broadphase bounds now, so a Raycast before the next tick finds the body at its
  // new place.
  if (world().physics().bullet()) world().physics().bullet()->updateSingleAabb(b);
  SetPoses(*body_, ObjectPose(gameObject()));
}

void Rigidbody::OnActivated() { world().physics().Enqueue(this, queued_); }
void Rigidbody::OnDeactivated() { world().physics().RigidbodyLeft(*this); }
void Rigidbody::OnDetach() { world().physics().RigidbodyLeft(*this); }

// ---------------------------------------------------------------------------
// The physics world

PhysicsWorld::PhysicsWorld() = default;

PhysicsWorld::~PhysicsWorld() {
  // Normally empty by now (the world unloads its scenes first).
  while (!bodies_.empty()) DestroyBody(bodies_.begin()->second.get());
  // Clears the flags of components still waiting, so none of them claims to be in a queue that is
  // gone.
  for (Component* c : pending_) {
    if (auto* col = dynamic_cast<Collider*>(c)) col->queued_ = false;
    if (auto* rb = dynamic_cast<Rigidbody*>(c)) rb->queued_ = false;
  }
}

// Runs from Flush once something is waiting to join. Until then dynamics_ is null, and methods
// that can be called earlier have to test it.
void PhysicsWorld::EnsureBullet() {
  if (dynamics_) return;
  // Small pools: a level has one car and a few hundred static objects.
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(info);
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                        solver_.get(), config_.get());
  // SetGravity may have been called before this world existed; its value was kept in gravity_.
  dynamics_->setGravity(ToBt(gravity_));
  // Static objects never move, so only moving ones need their bounds refreshed.
  dynamics_->setForceUpdateAllAabbs(false);
}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
  gravity_ = g;
  if (!dynamics_) return;
  dynamics_->setGravity(ToBt(g));
  // Bullet's own setGravity passes the value on only to bodies that are awake. This loop reaches
  // the sleeping ones too, so they have the right gravity when they wake.
  for (PhysicsBody* b : moving_)
    if (b->kind == PhysicsBody::Kind::Dynamic && b->rigidbody->useGravity) b->rigid()->setGravity(ToBt(g));
}

// The flag lives in the component and must match its presence in pending_, which spares a search
// for duplicates.
void PhysicsWorld::Enqueue(Component* c, bool& queuedFlag) {
  if (queuedFlag) return;
  queuedFlag = true;
  pending_.push_back(c);
}

// A component that leaves must go through here, or pending_ would keep a pointer to it for the
// next Flush.
void PhysicsWorld::Dequeue(Component* c, bool& queuedFlag) {
  if (!queuedFlag) return;
  queuedFlag = false;
  pending_.erase(std::remove(pending_.begin(), pending_.end(), c), pending_.end());
}

void PhysicsWorld::AddActor(PhysicsActor* a) {
  // Adding an actor twice leaves it where it was. Inputs and follow cameras instead move to the
  // back when added again.
  if (std::find(actors_.begin(), actors_.end(), a) == actors_.end()) actors_.push_back(a);
}
void PhysicsWorld::RemoveActor(PhysicsActor* a) { std::erase(actors_, a); }
void PhysicsWorld::AddInput(VehicleInput* in) {
  std::erase(inputs_, in);
  inputs_.push_back(in);
}
void PhysicsWorld::RemoveInput(VehicleInput* in) { std::erase(inputs_, in); }
void PhysicsWorld::AddFollowCamera(FollowCamera* cam) {
  std::erase(cameras_, cam);
  cameras_.push_back(cam);
}
void PhysicsWorld::RemoveFollowCamera(FollowCamera* cam) { std::erase(cameras_, cam); }

// --- joining ------------------------------------------------------------------

void PhysicsWorld::Flush() {
  if (pending_.empty()) return;
  EnsureBullet();
  std::vector<Component*> work;
  // Takes the whole queue first, so anything queued while joining waits for the next Flush and
  // does not change the list being walked.
  work.swap(pending_);
  // Rigid bodies first (a body takes in every solid collider below it), then
  // the colliders that stand alone or ride on a body as triggers.
  std::vector<Rigidbody*> rebuild;
  // Turns waiting solid colliders into the rigid bodies that must take them in, each listed once.
  // A new body with three new colliders below it is four entries here but one build.
  for (Component* c : work) {
    Rigidbody* rb = dynamic_cast<Rigidbody*>(c);
    if (rb) {
      rb->queued_ = false;
    } else if (auto* col = dynamic_cast<Collider*>(c)) {
      col->queued_ = false;
      if (!col->isTrigger && !col->body_) rb = col->attachedRigidbody();
    }
    if (rb && std::find(rebuild.begin(), rebuild.end(), rb) == rebuild.end()) rebuild.push_back(rb);
  }
  for (Rigidbody* rb : rebuild)
    if (Live(*rb)) JoinRigidbody(*rb);
  for (Component* c : work) {
    auto* col = dynamic_cast<Collider*>(c);
    // Colliders that a rigid body took in already have a body. A solid one still without a body
    // but with a Rigidbody above it was left out by JoinRigidbody, and does not become static.
    if (!col || col->body_ || !Live(*col)) continue;
    if (col->isTrigger)
      JoinTrigger(*col);
    else if (!col->attachedRigidbody())
      JoinStatic(*col);
  }
}

void PhysicsWorld::JoinRigidbody(Rigidbody& rb) {
  btVector3 linear = ToBt(rb.pendingVelocity_), angular = ToBt(rb.pendingAngular_);
  if (PhysicsBody* old = rb.body_) {  // a collider came or went: build it again, keep the motion
    // Must be read before DestroyBody frees the old body. These values replace the pending ones.
    linear = old->rigid()->getLinearVelocity();
    angular = old->rigid()->getAngularVelocity();
    DestroyBody(old);
  }
  PhysicsBody* b = NewBody();
  b->rigidbody = &rb;
  b->serial = nextSerial_++;
  const btTransform frame = BodyFrame(rb);
  // Brings world frames into the compound's own frame, whose origin is the centre of mass. Body at
  // (0,1,0) with centerOfMass (0,-0.5,0), no rotation: a collider at (2,1,0) lands at (2,0.5,0).
  const btTransform toBody = frame.inverse();

  auto compound = std::make_unique<btCompoundShape>(true);
  // Every solid collider on this object and below it, down to any other rigid body.
  std::vector<const GameObject*> stack{&rb.gameObject()};
  // Walks depth first, parent before children, so the object's own colliders come first in the
  // list. FindOverlaps and Raycast report a body by its first collider and so depend on this
  // order.
  while (!stack.empty()) {
    const GameObject* o = stack.back();
    stack.pop_back();
    for (const auto& comp : o->components()) {
      auto* col = dynamic_cast<Collider*>(comp.get());
      if (!col || col->isTrigger) continue;
      if (!col->canMove()) {
        Log::Error("collider on '", o->Path(), "' is a static mesh and cannot move with the rigid body of '",
                   rb.gameObject().Path(), "'; left out");
        continue;
      }
      // Bullet frames carry no scale, so the object's world scale goes into the shape and into the
      // centre offset.
      const glm::vec3 scale = o->transform().lossyScale();
      btCollisionShape* shape = col->MakeShape(scale, b->store);
      if (!shape) continue;
      const btTransform world = ObjectPose(*o).Frame(col->center * scale);
      compound->addChildShape(toBody * world, shape);
      col->body_ = b;
      // addChildShape and the push_back below run in step, which keeps this equal to the child's
      // index in the compound.
      col->childIndex_ = static_cast<int>(b->colliders.size());
      if (col->serial_ == 0) col->serial_ = nextSerial_++;
      // Already taken in here, so a waiting request of its own would only cause more work.
      if (col->queued_) Dequeue(col, col->queued_);
      b->colliders.push_back(col);
    }
    const auto& children = o->transform().children();
    // Pushed in reverse so that the stack gives them back in their own order.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      const GameObject& child = (*it)->gameObject();
      // activeSelf is enough, since the walk only comes down through active objects. A child with
      // its own Rigidbody ends this branch; its colliders belong to that body.
      if (child.destroyed() || !child.activeSelf() || child.GetComponent<Rigidbody>()) continue;
      stack.push_back(&child);
    }
  }
  b->shape = compound.get();
  b->store.shapes.push_back(std::move(compound));

  // Bullet reads mass 0 as immovable, so a dynamic body gets at least 0.001.
  const float mass = rb.kinematic_ ? 0.0f : std::max(rb.mass, 1e-3f);
  btVector3 inertia(0, 0, 0);
  // Bullet takes a compound's inertia from the box around its children. Without colliders it stays
  // zero, which Bullet treats as a body that torques cannot turn.
  if (mass > 0.0f && !b->colliders.empty()) b->shape->calculateLocalInertia(mass, inertia);
  // There is no motion state: SyncBodiesFromTransforms and WriteBackPoses carry the poses across
  // themselves.
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b->shape, inertia);
  info.m_startWorldTransform = frame;
  info.m_linearDamping = DampingPerSecond(rb.drag);
  info.m_angularDamping = DampingPerSecond(rb.angularDrag);
  auto body = std::make_unique<btRigidBody>(info);
  body->setUserPointer(b);
  b->object = std::move(body);
  rb.body_ = b;
  b->kind = rb.kinematic_ ? PhysicsBody::Kind::Kinematic : PhysicsBody::Kind::Dynamic;
  btRigidBody* rigid = b->rigid();
  if (rb.freezeRotation) rigid->setAngularFactor(0.0f);
  // With this flag Bullet does not hand the world's gravity to the body, neither when it is added
  // nor when the gravity changes.
  if (!rb.useGravity) rigid->setFlags(rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  if (rb.kinematic_) {
    rigid->setCollisionFlags(rigid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Must come before adding. Bullet puts a body of mass 0 to sleep as it is added, but
    // setActivationState cannot overwrite this state, so the kinematic body stays awake.
    rigid->setActivationState(DISABLE_DEACTIVATION);
    dynamics_->addRigidBody(rigid, kKinematicGroup, kKinematicMask);
  } else {
    rigid->setLinearVelocity(linear);
    rigid->setAngularVelocity(angular);
    dynamics_->addRigidBody(rigid, kDynamicGroup, kDynamicMask);
    if (!rb.useGravity) rigid->setGravity(btVector3(0, 0, 0));
  }
  // Used up now, so a later rebuild cannot bring back an old velocity. For a kinematic body they
  // are dropped unused.
  rb.pendingVelocity_ = rb.pendingAngular_ = glm::vec3(0.0f);
  SetPoses(*b, ObjectPose(rb.gameObject()));
  moving_.push_back(b);
}

// Switches an existing body without building its shape again. It has to be out of the world
// meanwhile, because Bullet fixes the group and mask, and sorts static from moving bodies, when
// one is added. Any motion it had is lost.
void PhysicsWorld::ApplyKinematic(Rigidbody& rb) {
  PhysicsBody* b = rb.body_;
  btRigidBody* rigid = b->rigid();
  dynamics_->removeRigidBody(rigid);
  rigid->setLinearVelocity(btVector3(0, 0, 0));
  rigid->setAngularVelocity(btVector3(0, 0, 0));
  rigid->clearForces();
  const btTransform frame = BodyFrame(rb);  // a body that was moved while kinematic starts there
  rigid->setWorldTransform(frame);
  rigid->setInterpolationWorldTransform(frame);
  if (rb.kinematic_) {
    rigid->setMassProps(0.0f, btVector3(0, 0, 0));
    rigid->setCollisionFlags(rigid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    rigid->forceActivationState(DISABLE_DEACTIVATION);
    b->kind = PhysicsBody::Kind::Kinematic;
    dynamics_->addRigidBody(rigid, kKinematicGroup, kKinematicMask);
  } else {
    const float mass = std::max(rb.mass, 1e-3f);
    btVector3 inertia(0, 0, 0);
    if (!b->colliders.empty()) b->shape->calculateLocalInertia(mass, inertia);
    // A mass above zero makes Bullet clear the static flag it set for mass 0. The kinematic flag
    // is separate and has to be cleared by hand.
    rigid->setMassProps(mass, inertia);
    rigid->updateInertiaTensor();
    rigid->setCollisionFlags(rigid->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    // Forced, because the ordinary setter does not leave DISABLE_DEACTIVATION and the body could
    // then never fall asleep.
    rigid->forceActivationState(ACTIVE_TAG);
    b->kind = PhysicsBody::Kind::Dynamic;
    dynamics_->addRigidBody(rigid, kDynamicGroup, kDynamicMask);
    if (!rb.useGravity) rigid->setGravity(btVector3(0, 0, 0));
  }
  SetPoses(*b, ObjectPose(rb.gameObject()));
}

// bodies_ owns the body under its own address, so a raw pointer is enough for DestroyBody to find
// and free it.
PhysicsBody* PhysicsWorld::NewBody() {
  auto owned = std::make_unique<PhysicsBody>();
  PhysicsBody* b = owned.get();
  bodies_.emplace(b, std::move(owned));
  return b;
}

// Builds the body of a single collider, static or trigger, but does not add it to the Bullet
// world; the caller does that with the right group. Returns null when there is no shape.
PhysicsBody* PhysicsWorld::JoinAlone(Collider& c, bool trigger) {
  PhysicsBody* b = NewBody();
  const GameObject& o = c.gameObject();
  const glm::vec3 scale = o.transform().lossyScale();
  b->shape = c.MakeShape(scale, b->store);
  if (!b->shape) {
    DestroyBody(b);
    return nullptr;
  }
  std::unique_ptr<btCollisionObject> object;
  if (trigger)
    object = std::make_unique<btGhostObject>();
  else
    object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(b->shape);
  object->setWorldTransform(ObjectPose(o).Frame(c.center * scale));
  // Without contact response Bullet still computes contact points but does not push anything.
  // FindOverlaps reads those points.
  object->setCollisionFlags(
      object->getCollisionFlags() |
      (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : btCollisionObject::CF_STATIC_OBJECT));
  object->setActivationState(ISLAND_SLEEPING);  // static ones never move
  object->setUserPointer(b);
  b->object = std::move(object);
  b->kind = trigger ? PhysicsBody::Kind::Trigger : PhysicsBody::Kind::Static;
  if (c.serial_ == 0) c.serial_ = nextSerial_++;
  b->serial = c.serial_;
  b->colliders.push_back(&c);
  c.body_ = b;
  c.childIndex_ = 0;
  return b;
}

void PhysicsWorld::JoinStatic(Collider& c) {
  if (PhysicsBody* b = JoinAlone(c, false))
    dynamics_->addCollisionObject(b->object.get(), kStaticGroup, kStaticMask);
}

void PhysicsWorld::JoinTrigger(Collider& c) {
  if (!c.canMove()) {
    Log::Error("collider on '", c.gameObject().Path(),
               "': a mesh collider cannot be a trigger; use box colliders for trigger volumes");
    return;
  }
  PhysicsBody* b = JoinAlone(c, true);
  if (!b) return;
  if (Rigidbody* rb = c.gameObject().GetComponentInParent<Rigidbody>(); rb && Live(*rb)) {
    b->rigidbody = rb;
    // The trigger's pose as seen from the body, multiplied back on each tick. Body at (5,0,0) and
    // trigger at (5,0,2) give (0,0,2); when the body reaches (9,0,0) the trigger is at (9,0,2).
    b->follow = BodyFrame(*rb).inverse() * b->object->getWorldTransform();
    // A moving trigger stays awake, so it also meets bodies that have come to rest.
    b->object->forceActivationState(DISABLE_DEACTIVATION);
    followers_.push_back(b);
  }
  dynamics_->addCollisionObject(b->object.get(), kTriggerGroup, kTriggerMask);
}

// --- leaving ------------------------------------------------------------------

void PhysicsWorld::DestroyBody(PhysicsBody* b) {
  if (b->object && dynamics_) {
    if (b->isRigid())
      dynamics_->removeRigidBody(b->rigid());
    else
      dynamics_->removeCollisionObject(b->object.get());
  }
  // A body that leaves takes its overlaps with it: no exit events.
  std::erase_if(overlaps_, [b](const Overlap& o) { return o.trigger == b || o.other == b; });
  std::erase_if(found_, [b](const Overlap& o) { return o.trigger == b || o.other == b; });
  for (Collider* c : b->colliders)
    if (c && c->body_ == b) c->body_ = nullptr;
  if (b->rigidbody && b->rigidbody->body_ == b) b->rigidbody->body_ = nullptr;
  std::erase(moving_, b);
  std::erase(followers_, b);
  bodies_.erase(b);  // frees it
}

// A static or trigger goes at once. In a compound the shape stays in Bullet until the next Flush
// rebuilds the body; only the link to the collider is cut here.
void PhysicsWorld::ColliderLeft(Collider& c) {
  Dequeue(&c, c.queued_);
  PhysicsBody* b = c.body_;
  if (!b) return;
  if (b->isRigid()) {
    // Part of a compound: the body is built again without it, unless it is leaving too.
    b->colliders[static_cast<size_t>(c.childIndex_)] = nullptr;
    c.body_ = nullptr;
    Rigidbody* rb = b->rigidbody;
    if (rb && Live(*rb)) Enqueue(rb, rb->queued_);
    return;
  }
  DestroyBody(b);
}

void PhysicsWorld::RigidbodyLeft(Rigidbody& rb) {
  Dequeue(&rb, rb.queued_);
  // Triggers riding on this body are placed again at the next tick.
  for (size_t i = followers_.size(); i-- > 0;) {
    PhysicsBody* f = followers_[i];
    if (f->rigidbody != &rb) continue;
    Collider* c = f->colliders.front();
    DestroyBody(f);
    if (c && Live(*c)) Enqueue(c, c->queued_);
  }
  PhysicsBody* b = rb.body_;
  if (!b) return;
  // A copy, because DestroyBody frees the body and its list. It also clears each collider's body_,
  // without which Flush would skip them.
  std::vector<Collider*> colliders = b->colliders;
  DestroyBody(b);
  // Colliders that stay (the body alone was removed) become static.
  for (Collider* c : colliders)
    if (c && Live(*c)) Enqueue(c, c->queued_);
}

// --- the tick -----------------------------------------------------------------

void PhysicsWorld::SyncBodiesFromTransforms() {
  for (PhysicsBody* b : moving_) {
    Rigidbody& rb = *b->rigidbody;
    const Transform& t = rb.gameObject().transform();
    btRigidBody* rigid = b->rigid();
    if (b->kind == PhysicsBody::Kind::Kinematic) {
      const Pose at = ObjectPose(rb.gameObject());
      // Only the world transform is set. Bullet compares it with the interpolation transform of
      // the last step to get the body's velocity, so what it touches is pushed and carried along.
      rigid->setWorldTransform(at.Frame(rb.centerOfMass));
      b->prevPos = b->curPos;
      b->prevRot = b->curRot;
      b->curPos = at.position;
      // An exact comparison works because the recorded values were read back from the same
      // transform: any difference means a write from outside.
      b->curRot = at.rotation;
    } else if (t.localPosition != b->writtenPos || t.localRotation != b->writtenRot) {
      // Someone moved the object: the body goes there, keeping its motion.
      const btTransform frame = BodyFrame(rb);
      rigid->setWorldTransform(frame);
      rigid->setInterpolationWorldTransform(frame);
      rigid->activate();
      SetPoses(*b, ObjectPose(rb.gameObject()));
    }
  }
}

void PhysicsWorld::WriteBackPoses() {
  for (PhysicsBody* b : moving_) {
    if (b->kind != PhysicsBody::Kind::Dynamic) continue;
    Rigidbody& rb = *b->rigidbody;
    const btTransform& t = b->rigid()->getWorldTransform();
    const glm::quat r = glm::normalize(ToGlm(t.getRotation()));
    // Undoes the shift made by BodyFrame. Bullet origin (3,0.5,0) with centerOfMass (0,-0.5,0) and
    // no rotation puts the object at (3,1,0).
    const glm::vec3 p = ToGlm(t.getOrigin()) - r * rb.centerOfMass;
    b->prevPos = b->curPos;
    b->prevRot = b->curRot;
    b->curPos = p;
    b->curRot = r;
    Transform& tr = rb.gameObject().transform();
    if (!tr.parent()) {
      tr.localPosition = p;
      tr.localRotation = r;
    } else {
      tr.SetPositionAndRotation(p, r);
    }
    // Read back from the transform, not taken from p and r: below a parent the local values
    // differ, and comparing against anything else would look like an outside move at the next
    // tick.
    b->writtenPos = tr.localPosition;
    b->writtenRot = tr.localRotation;
  }
  for (PhysicsBody* f : followers_) {
    const Rigidbody& rb = *f->rigidbody;
    // Runs after the bodies have their new poses. If the ridden body is not built at the moment,
    // its frame comes from the object. The moved trigger takes part in collision from the next
    // step on.
    const btTransform frame = rb.body_ ? rb.body_->rigid()->getWorldTransform() : BodyFrame(rb);
    f->object->setWorldTransform(frame * f->follow);
  }
}

// Collects the trigger and body pairs that touch in this step, sorts them, and compares them with
// the last tick's list to get enter and exit events. Nothing is sent from here.
void PhysicsWorld::FindOverlaps() {
  found_.clear();
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    auto* b0 = static_cast<PhysicsBody*>(m->getBody0()->getUserPointer());
    auto* b1 = static_cast<PhysicsBody*>(m->getBody1()->getUserPointer());
    if (!b0 || !b1) continue;
    const bool t0 = b0->kind == PhysicsBody::Kind::Trigger;
    const bool t1 = b1->kind == PhysicsBody::Kind::Trigger;
    // Exactly one side must be a trigger.
    if (t0 == t1) continue;
    PhysicsBody* trigger = t0 ? b0 : b1;
    PhysicsBody* other = t0 ? b1 : b0;
    // Drops statics, and the body that the trigger itself rides on, which it would otherwise touch
    // all the time.
    if (!other->isRigid() || (trigger->rigidbody && trigger->rigidbody == other->rigidbody)) continue;
    if (!trigger->colliders.front()) continue;
    bool touching = false;
    // Bullet keeps points for pairs that are only close. A positive distance is a gap, so at least
    // one point must be at zero or below.
    for (int p = 0; p < points && !touching; ++p) touching = m->getContactPoint(p).getDistance() <= 0.0f;
    if (!touching) continue;
    // The body is reported by its first collider (on the body's own object when it
    // has one), whichever of its colliders touches: one identity for the whole visit.
    int child = -1;
    for (size_t c = 0; c < other->colliders.size() && child < 0; ++c)
      if (other->colliders[c]) child = int(c);
    if (child < 0) continue;
    found_.push_back({trigger->serial, other->serial, child, trigger, other});
  }
  // One entry per trigger and body: a car with two colliders enters once.
  std::sort(found_.begin(), found_.end());
  // Two entries count as equal when neither sorts before the other, so this follows the same
  // ordering as the sort and the merge below.
  found_.erase(std::unique(found_.begin(), found_.end(),
                           [](const Overlap& a, const Overlap& b) { return !(a < b) && !(b < a); }),
               found_.end());

  events_.clear();
  auto event = [this](bool enter, const Overlap& o) {
    events_.push_back({enter, Ref<Collider>(o.trigger->colliders.front()),
                       Ref<Collider>(o.other->colliders[size_t(o.otherChild)])});
  };
  size_t a = 0, b = 0;
  // Merges two sorted lists. With A and B from the last tick and B and C now, A gets an exit, B
  // nothing, and C an enter.
  while (a < overlaps_.size() || b < found_.size()) {
    if (b == found_.size() || (a < overlaps_.size() && overlaps_[a] < found_[b])) {
      // No exit is sent when the collider that stood for either side has left, as there is nothing
      // to report it by.
      if (overlaps_[a].trigger->colliders.front() &&
          overlaps_[a].other->colliders[size_t(overlaps_[a].otherChild)])
        event(false, overlaps_[a]);
      ++a;
    } else if (a == overlaps_.size() || found_[b] < overlaps_[a]) {
      event(true, found_[b++]);
    } else {
      // Still inside; the touching collider may have changed.
      ++a;
      ++b;
    }
  }
  // This tick's pairs become the old list for the next one, and the other buffer is reused.
  overlaps_.swap(found_);
}

namespace {
void SendTrigger(GameObject& to, Collider& other, bool enter) {
  const auto& list = to.components();
  // Goes by index and asks for the size each time, because a handler may add components and make
  // the list reallocate. The object is tested again before each call, since the last handler may
  // have switched it off.
  for (size_t i = 0; i < list.size(); ++i) {
    if (to.destroyed() || !to.activeInHierarchy()) return;
    auto* b = dynamic_cast<Behaviour*>(list[i].get());
    if (!b || !b->enabled()) continue;
    detail::CallerScope as(*b, enter ? "OnTriggerEnter" : "OnTriggerExit");
    if (enter)
      b->OnTriggerEnter(other);
    else
      b->OnTriggerExit(other);
  }
}
}  // namespace

void PhysicsWorld::Deliver(const TriggerEvent& e) {
  // Both sides hear of it, each unless its own object has gone (destroyed or
  // inactive) by then: a pick-up that removes itself is still reported to the car.
  Collider* t = e.trigger.get();
  Collider* o = e.other.get();
  // Refs are resolved only now: an earlier event of the same tick may have removed either
  // collider.
  if (!t || !o) return;
  auto send = [&](Collider& side, Collider& other) {
    GameObject& obj = side.gameObject();
    // Looked up before any handler runs, so a change of parent made by a handler does not alter
    // who is told. The body's object hears of it too, but not twice when the collider sits on that
    // same object.
    Rigidbody* rb = side.attachedRigidbody();
    SendTrigger(obj, other, e.enter);
    if (rb && rb->attached() && &rb->gameObject() != &obj) SendTrigger(rb->gameObject(), other, e.enter);
  };
  send(*t, *o);
  send(*o, *t);
}

void PhysicsWorld::FixedStep(World&, float dt) {
  ++ticks_;
  // First, so that whatever was activated since the last tick takes part in this one.
  Flush();
  // Until something has joined physics, actors get neither PreStep nor PostStep.
  if (!dynamics_) return;
  SyncBodiesFromTransforms();
  for (size_t i = 0; i < actors_.size(); ++i) actors_[i]->PreStep(dt);
  // With zero substeps Bullet advances by exactly dt and keeps no leftover time of its own.
  // Smoothing between ticks is left to InterpolatedPose.
  dynamics_->stepSimulation(dt, 0, dt);
  WriteBackPoses();
  // After WriteBackPoses, so actors read transforms that already hold the result of this step.
  for (size_t i = 0; i < actors_.size(); ++i) actors_[i]->PostStep(dt);
  FindOverlaps();
  // Delivered after the step: behaviours may deactivate, destroy or create freely.
  std::vector<TriggerEvent> events;
  // Moved to a local list, so the loop does not depend on events_ while handlers run. What is
  // swapped back afterwards is old events, which FindOverlaps clears before adding new ones.
  events.swap(events_);
  for (const TriggerEvent& e : events) Deliver(e);
  if (events_.empty()) events_.swap(events);  // keep the capacity
}

bool PhysicsWorld::InterpolatedPose(const GameObject& object, float alpha, glm::vec3& position,
                                    glm::quat& rotation) const {
  // Looks for the nearest object, from this one upwards, that has a built body. With none it
  // returns false and leaves the outputs untouched.
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    const Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
    if (!rb || !rb->body_) continue;
    const PhysicsBody& b = *rb->body_;
    const float a = std::clamp(alpha, 0.0f, 1.0f);
    const glm::vec3 p = glm::mix(b.prevPos, b.curPos, a);
    const glm::quat r = glm::slerp(b.prevRot, b.curRot, a);
    if (&t->gameObject() == &object) {
      position = p;
      rotation = r;
      return true;
    }
    // A child keeps its place relative to the body as of the current tick.
    const glm::quat inv = glm::inverse(b.curRot);
    const Transform& ot = object.transform();
    position = p + r * (inv * (ot.position() - b.curPos));
    rotation = glm::normalize(r * (inv * ot.rotation()));
    return true;
  }
  return false;
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           RaycastHit& hit) const {
  // The negated test refuses a NaN distance as well. A direction of nearly zero length has no
  // usable normal.
  if (!dynamics_ || !(maxDistance > 0.0f) || glm::length(direction) < 1e-6f) return false;
  const glm::vec3 dir = glm::normalize(direction);
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  struct SolidOnly : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    // Triggers have no contact response, so rays pass through them.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return o->hasContactResponse() && ClosestRayResultCallback::needsCollision(proxy);
    }
  } cb(from, to);
  dynamics_->rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  hit.point = ToGlm(cb.m_hitPointWorld);
  hit.normal = ToGlm(cb.m_hitNormalWorld);
  // Bullet gives the hit as a share of the ray: 0.25 of a 40 unit ray is 10.
  hit.distance = cb.m_closestHitFraction * maxDistance;
  hit.collider = nullptr;
  // For a rigid body this is its first collider, not necessarily the one that was hit, and it is
  // null if that collider has left and the rebuild is still waiting.
  if (const auto* b = static_cast<const PhysicsBody*>(cb.m_collisionObject->getUserPointer()))
    if (!b->colliders.empty()) hit.collider = b->colliders.front();
  return true;
}

}  // namespace sky
