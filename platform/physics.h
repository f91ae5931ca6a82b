// SPDX-License-Identifier: GPL-3.0-or-later
// Rigid bodies, colliders and trigger volumes on Bullet, stepped once per
// fixed tick by the world's PhysicsWorld, which also hands the renderer the
// poses of moving bodies interpolated between ticks.
//
// A tick, in order: components that joined since the last tick enter Bullet;
// kinematic bodies take their transforms; vehicles turn driver input into
// forces; one Bullet step of 1/120 s; moving bodies write their transforms;
// trigger overlaps are compared with the last tick's and the enter / exit
// events found are delivered (after the step, never inside it).
//
// Components join Bullet when their object becomes active and leave when it
// is deactivated or destroyed. A collider without a Rigidbody above it is
// static: it stays where it was when it joined (give moving obstacles a
// kinematic Rigidbody). Trigger colliders are Bullet ghost objects; they
// report bodies that carry a Rigidbody, once per entry and body (the body
// is named by its first collider, the one on its own object when it has
// one), and a trigger that leaves (deactivated, destroyed) leaves without an
// exit event.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/class_info.h"
#include "platform/render_model.h"
#include "platform/world.h"

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionShape;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btRigidBody;

namespace sky {

class PhysicsWorld;
class Rigidbody;
class VehicleInput;
class FollowCamera;
struct PhysicsBody;  // the Bullet objects of one joined body (physics.cpp)
struct ShapeStore;   // what a Bullet shape needs kept alive (physics.cpp)

// ---------------------------------------------------------------------------
// Colliders

class Collider : public Component {
 public:
  // A trigger reports overlaps and takes no contacts.
  bool isTrigger = false;
  glm::vec3 center{0.0f};  // in the object's local space

  Collider() = default;
  Collider(const Collider&) = delete;  // copies are made from the described fields

  // The rigid body this collider moves with (on this object or above it), or null.
  Rigidbody* attachedRigidbody() const;
  // True while the collider is part of the Bullet world.
  bool joined() const { return body_ != nullptr; }
  // Rebuilds the Bullet shape at the next tick, after its fields changed.
  void Refresh();

 protected:
  // The Bullet shape at the object's world scale; null (after saying why) when it cannot be made.
  virtual btCollisionShape* MakeShape(const glm::vec3& scale, ShapeStore& store) const;
  // Mesh colliders are static only.
  virtual bool canMove() const { return true; }

  void OnActivated() override;
  void OnDeactivated() override;
  void OnDetach() override;

 private:
  friend class PhysicsWorld;
  PhysicsBody* body_ = nullptr;  // the Bullet object this collider is in
  int childIndex_ = 0;           // its shape's index inside a rigid body's compound
  uint32_t serial_ = 0;          // join order: events come in a fixed order
  bool queued_ = false;
};

// Shared by the collider classes' descriptions.
template <typename T>
void DescribeColliderFields(ClassInfo<T>& c) {
  c.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
}

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.0f};
  static void Describe(ClassInfo<BoxCollider>& c);

 protected:
  btCollisionShape* MakeShape(const glm::vec3& scale, ShapeStore& store) const override;
};

// A static triangle mesh (roads, ramps). Without a mesh of its own it takes
// the mesh of the MeshRenderer on the same object.
class MeshCollider : public Collider {
 public:
  std::string shape;                 // a built-in shape name, used when `mesh` is null
  std::shared_ptr<const Mesh> mesh;  // made in code
  static void Describe(ClassInfo<MeshCollider>& c);

 protected:
  btCollisionShape* MakeShape(const glm::vec3& scale, ShapeStore& store) const override;
  bool canMove() const override { return false; }
};

// ---------------------------------------------------------------------------
// Rigid bodies

class Rigidbody : public Component {
 public:
  float mass = 1.0f;
  float drag = 0.0f;          // share of linear velocity lost per second, 0..1
  float angularDrag = 0.05f;  // the same for spin
  bool useGravity = true;
  bool freezeRotation = false;
  glm::vec3 centerOfMass{0.0f};  // in the object's local space

  Rigidbody() = default;
  Rigidbody(const Rigidbody&) = delete;  // copies are made from the described fields

  // A kinematic body follows its transform and pushes dynamic ones. Turning
  // it on stops the body; turning it off starts it at rest where its transform is.
  bool isKinematic() const { return kinematic_; }
  void SetKinematic(bool on);

  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& v);
  glm::vec3 angularVelocity() const;  // radians per second, world space
  void SetAngularVelocity(const glm::vec3& w);
  // Forces for the next tick only (newtons; newton metres for torque).
  void AddForce(const glm::vec3& f);
  void AddForceAtPosition(const glm::vec3& f, const glm::vec3& worldPoint);
  void AddTorque(const glm::vec3& t);
  // Moves the body and its object at once; the drawn pose jumps too.
  void Teleport(const glm::vec3& position, const glm::quat& rotation);

  bool joined() const { return body_ != nullptr; }
  // The Bullet body, for the vehicle layer; null until joined.
  btRigidBody* bulletBody() const;

  static void Describe(ClassInfo<Rigidbody>& c);

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnDetach() override;

 private:
  friend class PhysicsWorld;
  bool kinematic_ = false;
  bool queued_ = false;
  PhysicsBody* body_ = nullptr;
  // Set before the body joined; applied when it does.
  glm::vec3 pendingVelocity_{0.0f};
  glm::vec3 pendingAngular_{0.0f};
};

// ---------------------------------------------------------------------------

// Global steering settings of the vehicle layer, one per world. With neither
// flag set, cars steer with the left / right buttons and keys.
struct SteeringSettings {
  bool useAccelerometer = false;  // steer by tilting the device
  bool useSteeringWheel = false;  // steer with the on-screen wheel
};

// Runs with the physics each tick, before the Bullet step (vehicles turn
// input into forces) and after it (wheel poses).
class PhysicsActor {
 public:
  virtual ~PhysicsActor() = default;
  virtual void PreStep(float dt) = 0;
  virtual void PostStep(float dt) = 0;
};

struct RaycastHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;
  Collider* collider = nullptr;
};

class PhysicsWorld : public FixedStepSystem, public PoseInterpolator {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void FixedStep(World& world, float dt) override;
  // World pose of `object` drawn `alpha` of the way from the last tick to
  // the current one; true when it moves with a rigid body (on it or above it).
  bool InterpolatedPose(const GameObject& object, float alpha, glm::vec3& position,
                        glm::quat& rotation) const override;

  // Brings the components that joined since the last tick into Bullet now
  // (each tick does this first; tools and benchmarks call it to build at once).
  void Flush();

  glm::vec3 gravity() const { return gravity_; }
  void SetGravity(const glm::vec3& g);
  SteeringSettings& steering() { return steering_; }
  const SteeringSettings& steering() const { return steering_; }

  // The closest non-trigger collider along the ray within `maxDistance`.
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
               RaycastHit& hit) const;

  // The on-screen input the cars read (the last one enabled), or null.
  VehicleInput* vehicleInput() const { return inputs_.empty() ? nullptr : inputs_.back(); }
  // The live follow camera (the last one enabled), or null.
  FollowCamera* followCamera() const { return cameras_.empty() ? nullptr : cameras_.back(); }

  uint64_t tickCount() const { return ticks_; }
  size_t bodyCount() const { return bodies_.size(); }
  // Trigger / body pairs overlapping after the last tick.
  size_t overlapCount() const { return overlaps_.size(); }

  // --- for the vehicle layer -------------------------------------------------
  btDiscreteDynamicsWorld* bullet() const { return dynamics_.get(); }
  void AddActor(PhysicsActor* a);
  void RemoveActor(PhysicsActor* a);
  void AddInput(VehicleInput* in);
  void RemoveInput(VehicleInput* in);
  void AddFollowCamera(FollowCamera* cam);
  void RemoveFollowCamera(FollowCamera* cam);

 private:
  friend class Collider;
  friend class Rigidbody;

  struct Overlap {
    uint32_t triggerSerial, otherSerial;  // sort key: trigger, then the other body
    int otherChild;                       // the collider the other body is reported by
    PhysicsBody* trigger;
    PhysicsBody* other;
    bool operator<(const Overlap& o) const {
      return triggerSerial != o.triggerSerial ? triggerSerial < o.triggerSerial
                                              : otherSerial < o.otherSerial;
    }
  };
  struct TriggerEvent {
    bool enter;
    Ref<Collider> trigger, other;
  };

  void EnsureBullet();
  void Enqueue(Component* c, bool& queuedFlag);
  void Dequeue(Component* c, bool& queuedFlag);
  void ColliderLeft(Collider& c);
  void RigidbodyLeft(Rigidbody& rb);
  void JoinRigidbody(Rigidbody& rb);
  void JoinStatic(Collider& c);
  void JoinTrigger(Collider& c);
  PhysicsBody* NewBody();
  // The one-collider body of a static collider or a trigger, placed where its
  // object is; null (nothing joined) when the collider makes no shape.
  PhysicsBody* JoinAlone(Collider& c, bool trigger);
  void ApplyKinematic(Rigidbody& rb);
  void DestroyBody(PhysicsBody* b);
  void SyncBodiesFromTransforms();
  void WriteBackPoses();
  void FindOverlaps();
  void Deliver(const TriggerEvent& e);

  SteeringSettings steering_;
  glm::vec3 gravity_{0.0f, -9.81f, 0.0f};

  std::unique_ptr<btCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;

  std::vector<Component*> pending_;  // join at the next Flush, in this order
  // Every body, owned here; a hash map, so a level of thousands unloads in linear time.
  std::unordered_map<const PhysicsBody*, std::unique_ptr<PhysicsBody>> bodies_;
  std::vector<PhysicsBody*> moving_;     // rigid bodies, in join order
  std::vector<PhysicsBody*> followers_;  // triggers that ride on a rigid body
  std::vector<PhysicsActor*> actors_;
  std::vector<VehicleInput*> inputs_;
  std::vector<FollowCamera*> cameras_;
  std::vector<Overlap> overlaps_, found_;  // sorted: after the last tick, during this one
  std::vector<TriggerEvent> events_;
  uint32_t nextSerial_ = 1;
  uint64_t ticks_ = 0;
};

// Rigidbody, BoxCollider, MeshCollider and the vehicle layer's components.
void RegisterPhysicsClasses();

}  // namespace sky
