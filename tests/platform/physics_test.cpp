// SPDX-License-Identifier: GPL-3.0-or-later
// The physics world: trigger enter / exit delivery, the fixed tick, kinematic
// switching, interpolated poses and content faults in colliders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "tests/test_support.h"

namespace {

// Logs trigger events as "<own object> enter <other object> <other tag>".
class TriggerLog : public sky::Behaviour {
 public:
  // Static, so every TriggerLog in a scene appends to the same list and the tests can check the
  // order of delivery across objects. It also outlives any one world, which is why SetUp has to
  // clear it.
  static inline std::vector<std::string> events;
  bool hideOnEnter = false;  // a pick-up that removes itself when touched

  void OnTriggerEnter(sky::Collider& other) override {
    // The tag closes the line even when it is empty, so an untagged ball gives "Gate enter Ball "
    // with a trailing blank.
    events.push_back(gameObject().name + " enter " + other.gameObject().name + " " + other.gameObject().tag);
    // Runs inside the callback and after the event is logged, so the object goes inactive while
    // the other side of the same contact may still be waiting for its own event.
    if (hideOnEnter) gameObject().SetActive(false);
  }
  void OnTriggerExit(sky::Collider& other) override {
    events.push_back(gameObject().name + " exit " + other.gameObject().name + " " + other.gameObject().tag);
  }
  static void Describe(sky::ClassInfo<TriggerLog>& c) { c.field("hideOnEnter", &TriggerLog::hideOnEnter); }
};

using Events = std::vector<std::string>;

// A gate (trigger) at z = 10 and a box body with a child collider at the origin.
const char* kGateScene = R"({"objects": [
  {"name": "Gate", "tag": "checkpoint", "transform": {"position": [0, 0, 10]},
   "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 1]}, {"type": "TestTriggerLog"}]},
  {"name": "Ball", "tag": "Player",
   "components": [{"type": "Rigidbody", "useGravity": false}, {"type": "BoxCollider"}, {"type": "TestTriggerLog"}],
   "children": [{"name": "Nose", "transform": {"position": [0, 0, 0.8]},
                 "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]}]}]})";

// Gives each test a fresh world and shortcuts to the two objects most scenes have. The order is
// SetUp, then Load, then body(): ball and gate are plain pointers into the current world, so they
// must not be used after SetUp has replaced it until Load has looked them up again.
class PhysicsTest : public testing::Test {
 protected:
  // The component types are registered before any scene is loaded, because the JSON refers to them
  // by name, "TestTriggerLog" included. One test calls this again for each of its cases to start
  // over with a new world and an empty log.
  void SetUp() override {
    skytest::RegisterAll();
    sky::ClassRegistry::Get().Add<TriggerLog>("TestTriggerLog");
    world = skytest::MakeWorld();
    TriggerLog::events.clear();
  }
  void Load(const std::string& json) {
    ASSERT_TRUE(skytest::LoadScene(*world, json));
    ball = world->Find("Ball");
    gate = world->Find("Gate");
  }
  // Dereferences without a check, so the loaded scene must hold a "Ball" that has a Rigidbody.
  sky::Rigidbody& body() { return *ball->GetComponent<sky::Rigidbody>(); }
  sky::PhysicsWorld& physics() { return world->physics(); }

  std::unique_ptr<sky::World> world;
  sky::GameObject* ball = nullptr;
  sky::GameObject* gate = nullptr;
};

TEST_F(PhysicsTest, ATriggerReportsEachEntryOnceToBothSides) {
  Load(kGateScene);
  // At 10 m/s for 2 s the ball covers 20 m and leaves the gate, which spans z 9.5 to 10.5, well
  // behind. The second pass starts from the origin again and must yield the same four events,
  // which shows that nothing of the first overlap is remembered.
  for (int pass = 0; pass < 2; ++pass) {
    body().Teleport({0, 0, 0}, glm::quat(1, 0, 0, 0));
    body().SetVelocity({0, 0, 10});
    skytest::RunFor(*world, 2.0);
  }
  // Two colliders on the ball, still one event per entry; the body's own
  // behaviour hears of its child collider's contact.
  const Events once = {"Gate enter Ball Player", "Ball enter Gate checkpoint",
                       "Gate exit Ball Player", "Ball exit Gate checkpoint"};
  Events twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(TriggerLog::events, twice);
  EXPECT_EQ(physics().overlapCount(), 0u);
  // Unhindered, the ball ends near z = 20. Had the gate pushed back as a solid box, the ball would
  // have been held up before z = 10.
  EXPECT_GT(ball->transform().position().z, 15.0f);  // triggers take no contacts
}

TEST_F(PhysicsTest, NothingMovesOrFiresWhileTimeIsStopped) {
  Load(kGateScene);
  body().SetVelocity({0, 0, 10});
  skytest::RunFor(*world, 0.5);
  const float z = ball->transform().position().z;
  const uint64_t ticks = physics().tickCount();
  // Three seconds at 10 m/s would carry the ball 30 m, right through the gate. With the scale at
  // zero no tick may run, so the position can be compared exactly, without a tolerance.
  world->time().timeScale = 0.0f;
  skytest::RunFor(*world, 3.0);
  EXPECT_EQ(physics().tickCount(), ticks);
  EXPECT_EQ(ball->transform().position().z, z);
  EXPECT_TRUE(TriggerLog::events.empty());
  world->time().timeScale = 1.0f;
  // The motion resumes with the old velocity. The nose's front face starts at 0.8 + 0.25 = 1.05
  // and needs 0.845 s to reach the gate's near face at 9.5; 0.5 s were used before the stop, so
  // the entry falls within these 0.6 s.
  skytest::RunFor(*world, 0.6);
  EXPECT_EQ(TriggerLog::events, (Events{"Gate enter Ball Player", "Ball enter Gate checkpoint"}));
}

TEST_F(PhysicsTest, ATriggerThatIsNotThereStaysSilent) {
  struct Case {
    const char* name;
    std::function<void(sky::World&, sky::GameObject* gate)> whileInside;  // null: hide before the pass
    Events expected;
  };
  const Events entered = {"Gate enter Ball Player", "Ball enter Gate checkpoint"};
  const std::vector<Case> cases = {
      {"deactivated before the pass", nullptr, {}},
      {"deactivated while inside", [](sky::World&, sky::GameObject* g) { g->SetActive(false); }, entered},
      {"destroyed while inside", [](sky::World& w, sky::GameObject* g) { w.Destroy(g); }, entered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has run SetUp once for the whole test; each case runs it again so that neither
    // events nor a hidden or destroyed gate carry over from the case before.
    SetUp();
    Load(kGateScene);
    if (!c.whileInside) gate->SetActive(false);
    body().SetVelocity({0, 0, 10});
    skytest::RunFor(*world, 1.0);  // the ball is inside the gate now
    if (c.whileInside) c.whileInside(*world, gate);
    // Takes the ball from about z = 10 to about 20, out of the space the gate occupied. An overlap
    // still on the books would be reported as an exit here.
    skytest::RunFor(*world, 1.0);
    EXPECT_EQ(TriggerLog::events, c.expected);  // never an exit
    EXPECT_EQ(physics().overlapCount(), 0u);
  }
}

TEST_F(PhysicsTest, APickUpThatHidesItselfIsStillReportedToTheCar) {
  Load(kGateScene);
  // Only the gate hides itself, and it is the first to be told. The ball's event must still
  // follow, although the gate is inactive by then, and no exit may come after it.
  gate->GetComponent<TriggerLog>()->hideOnEnter = true;
  body().SetVelocity({0, 0, 10});
  skytest::RunFor(*world, 2.0);
  EXPECT_EQ(TriggerLog::events, (Events{"Gate enter Ball Player", "Ball enter Gate checkpoint"}));
  EXPECT_FALSE(gate->activeSelf());
}

TEST_F(PhysicsTest, ATriggerCarriedByAMovingBodyFindsBodiesAtRest) {
  Load(R"({"objects": [
    {"name": "Gate", "components": [{"type": "Rigidbody", "isKinematic": true},
      {"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 1]}, {"type": "TestTriggerLog"}]},
    {"name": "Ball", "transform": {"position": [0, 0, 30]},
     "components": [{"type": "Rigidbody", "useGravity": false}, {"type": "BoxCollider"}, {"type": "TestTriggerLog"}]}]})");
  // The ball has long fallen asleep by the time the gate sweeps over it.
  for (int f = 0; f < 6 * 60; ++f) {
    // The gate is moved through its transform, which its kinematic body follows. Its leading face
    // is 0.5 m ahead of its centre and gets to z = 30 after 295 frames, nearly 5 s; after all 360
    // frames the centre is at 36 and the trailing face at 35.5, so the exit is seen too.
    gate->transform().localPosition.z += 0.1f;
    world->Frame(1.0f / 60.0f);
  }
  EXPECT_EQ(TriggerLog::events, (Events{"Gate enter Ball ", "Ball enter Gate ", "Gate exit Ball ", "Ball exit Gate "}));
}

TEST_F(PhysicsTest, MakingABodyKinematicAndBackPutsItDownAtRest) {
  Load(R"({"objects": [{"name": "Ball", "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]}]})");
  skytest::RunFor(*world, 1.0);
  EXPECT_LT(body().velocity().y, -9.0f);  // falling
  // What a revive does: kinematic, moved, dynamic again.
  body().SetKinematic(true);
  // Moved while kinematic, so that the switch back to dynamic has to start from this new place and
  // not from where the fall had got to.
  ball->transform().SetPosition({5, 20, 5});
  body().SetKinematic(false);
  // A single frame is too short for gravity to add 0.5 m/s, so a speed above -0.5 proves that the
  // fall of more than 9 m/s was dropped and not resumed.
  skytest::RunFrames(*world, 1);
  EXPECT_NEAR(ball->transform().position().x, 5.0f, 1e-4f);
  EXPECT_NEAR(ball->transform().position().y, 20.0f, 0.05f);
  EXPECT_GT(body().velocity().y, -0.5f);
  // While kinematic it follows its transform and ignores gravity.
  body().SetKinematic(true);
  ball->transform().SetPosition({1, 2, 3});
  skytest::RunFor(*world, 0.5);
  // Compared exactly, since a kinematic body takes its pose from the transform. Half a second of
  // gravity would have lowered it by more than a metre.
  EXPECT_EQ(ball->transform().position(), glm::vec3(1, 2, 3));
}

TEST_F(PhysicsTest, MovingTheTransformOfADynamicBodyMovesTheBody) {
  Load(R"({"objects": [{"name": "Ball", "components": [
    {"type": "Rigidbody", "useGravity": false}, {"type": "BoxCollider"}]}]})");
  body().SetVelocity({1, 0, 0});
  skytest::RunFor(*world, 0.5);
  // Puts x back to 0 as well as raising y. The final x of 0.5 is therefore 1 m/s times the 0.5 s
  // after the move: it would be 0 if the velocity had been lost and 1.0 if the move had been
  // ignored.
  ball->transform().SetPosition({0, 50, 0});
  skytest::RunFor(*world, 0.5);
  EXPECT_NEAR(ball->transform().position().y, 50.0f, 1e-4f);
  EXPECT_NEAR(ball->transform().position().x, 0.5f, 0.02f);  // it kept its motion
}

TEST_F(PhysicsTest, DrawnPosesAreInterpolatedBetweenTicks) {
  Load(R"({"objects": [
    {"name": "Ball", "components": [{"type": "Rigidbody", "useGravity": false}, {"type": "BoxCollider"}],
     "children": [{"name": "Light", "transform": {"position": [0, 1, 0]}}]},
    {"name": "Post", "components": [{"type": "BoxCollider"}]}]})");
  body().SetVelocity({0, 0, 12});  // 0.1 m per tick
  skytest::RunFor(*world, 0.25);
  // A frame that ends part way to the next tick.
  world->Frame(0.3f / 120.0f);
  // The part of a tick that has built up since the latest one, here about 0.3. The bounds leave
  // room for rounding in the frame times added up before.
  const float alpha = world->time().fixedAlpha;
  ASSERT_GT(alpha, 0.2f);
  ASSERT_LT(alpha, 0.4f);
  const float z = ball->transform().position().z;  // the latest tick
  glm::vec3 p;
  glm::quat r;
  ASSERT_TRUE(physics().InterpolatedPose(*ball, alpha, p, r));
  // Drawing lags behind the simulation: the pose runs from the tick before, at z - 0.1, to the
  // latest one at z. With alpha at 0.3 that gives z - 0.07.
  EXPECT_NEAR(p.z, z - 0.1f + 0.1f * alpha, 1e-3f);
  // Light has no body of its own. It must follow the interpolated pose of the Ball above it and
  // keep its local offset of 1 in y.
  ASSERT_TRUE(physics().InterpolatedPose(*world->Find("Light"), alpha, p, r));
  EXPECT_NEAR(p.z, z - 0.1f + 0.1f * alpha, 1e-3f);
  EXPECT_NEAR(p.y, 1.0f, 1e-4f);
  // Post has a collider but no Rigidbody, so there is no pair of tick poses to blend and the call
  // reports false.
  EXPECT_FALSE(physics().InterpolatedPose(*world->Find("Post"), alpha, p, r));
}

TEST_F(PhysicsTest, TicksRunAt120PerSecondAndAStallDoesNotPileThemUp) {
  Load(R"({"objects": [{"name": "Ball", "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]}]})");
  skytest::RunFor(*world, 1.0);
  EXPECT_EQ(physics().tickCount(), 120u);
  world->Frame(2.0f);  // a two-second stall counts as one long frame
  // Twelve ticks are 0.1 s at 120 per second, so that is all a frame may contribute; the full two
  // seconds would have cost 240 ticks.
  EXPECT_EQ(physics().tickCount(), 120u + 12u);
}

TEST_F(PhysicsTest, RaysAndWheelsSeeSolidCollidersOnly) {
  Load(R"({"objects": [
    {"name": "Ground", "transform": {"position": [0, -0.5, 0]}, "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
    {"name": "Zone", "transform": {"position": [0, 1, 0]}, "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 4]}]}]})");
  // No frame runs between Load and the ray, so Flush is called by hand before the query.
  physics().Flush();
  sky::RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({0, 5, 0}, {0, -1, 0}, 10.0f, hit));
  // The ground box is 1 high around y = -0.5, which puts its top at 0. The zone reaches from 0 to
  // 2, so a ray that saw triggers would have stopped at 2.
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
  EXPECT_EQ(hit.collider->gameObject().name, "Ground");
}

TEST_F(PhysicsTest, BadCollidersAreReportedAndLeftOut) {
  // Empties the recent messages first, so that the matches below can come only from this scene.
  sky::Log::ClearRecent();
  Load(R"({"objects": [
    {"name": "Flat", "components": [{"type": "BoxCollider", "size": [1, 0, 1]}]},
    {"name": "NoMesh", "components": [{"type": "MeshCollider"}]},
    {"name": "MeshTrigger", "components": [{"type": "MeshCollider", "shape": "box", "isTrigger": true}]},
    {"name": "Ball", "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}],
     "children": [{"name": "Hull", "components": [{"type": "MeshCollider", "shape": "box"}]}]}]})");
  skytest::RunFor(*world, 0.5);
  EXPECT_TRUE(sky::Log::Contains("BoxCollider on 'Flat': size must be positive"));
  EXPECT_TRUE(sky::Log::Contains("MeshCollider on 'NoMesh': no mesh"));
  EXPECT_TRUE(sky::Log::Contains("'MeshTrigger': a mesh collider cannot be a trigger"));
  EXPECT_TRUE(sky::Log::Contains("'Ball/Hull' is a static mesh and cannot move"));
  // Half a second of free fall gives about -4.9 m/s. Dropping the Hull collider must not take the
  // Ball's body with it.
  EXPECT_LT(body().velocity().y, -4.0f);  // the body itself still falls
}

}  // namespace
