// SPDX-License-Identifier: GPL-3.0-or-later
// The object model and the frame: lifecycle order, handles, queries,
// Instantiate, scheduled calls and timed routines.
#include <gtest/gtest.h>

#include "platform/scene.h"
#include "platform/ui.h"
#include "tests/test_support.h"

using skytest::Recorder;

namespace {

class WorldTest : public testing::Test {
 protected:
  // The call log is static and outlives each world, so it is emptied after the new world is made.
  // Otherwise entries from an earlier test would break the exact comparisons.
  void SetUp() override {
    world = skytest::MakeWorld();
    Recorder::calls.clear();
  }
  // The active flag is set before the component is added, so a recorder can join an object that is
  // already inactive.
  Recorder* Spawn(const std::string& name, bool active = true) {
    sky::GameObject* o = world->CreateObject(name);
    o->SetActive(active);
    return o->AddComponent<Recorder>();
  }
  std::unique_ptr<sky::World> world;
};

using Calls = std::vector<std::string>;

TEST_F(WorldTest, LifecycleRunsInOrderAndDestroyWaitsForTheEndOfTheFrame) {
  ASSERT_TRUE(skytest::LoadScene(*world, R"({"objects": [
    {"name": "a", "components": [{"type": "TestRecorder"}]},
    {"name": "b", "active": false, "components": [{"type": "TestRecorder"}]},
    {"name": "c", "components": [{"type": "TestRecorder", "enabled": false}]}]})"));
  // Created active: Awake and OnEnable at once; inactive: nothing; disabled: Awake only.
  EXPECT_EQ(Recorder::calls, (Calls{"a:Awake", "a:OnEnable", "c:Awake"}));
  // Emptied before each step, so that every expectation lists just the callbacks of that step.
  Recorder::calls.clear();
  // Start waits for a frame. Only a gets it: b is inactive and c's recorder is disabled.
  world->Frame(1 / 60.0f);
  EXPECT_EQ(Recorder::calls, (Calls{"a:Start"}));

  Recorder::calls.clear();
  world->Find("a")->SetActive(false);
  // b is inactive and Find skips inactive objects, so it is taken from the root list, where it is
  // second as in the scene text.
  sky::GameObject* b = world->scenes().active().roots()[1];
  b->SetActive(true);
  EXPECT_EQ(Recorder::calls, (Calls{"a:OnDisable", "b:Awake", "b:OnEnable"}));

  Recorder::calls.clear();
  world->Frame(1 / 60.0f);
  EXPECT_EQ(Recorder::calls, (Calls{"b:Start"}));  // Start runs once; a stays started

  Recorder::calls.clear();
  // OnDisable runs inside Destroy, while OnDestroy waits for the end of the frame. After the next
  // Frame the pointer b must not be used.
  world->Destroy(b);
  EXPECT_EQ(Recorder::calls, (Calls{"b:OnDisable"}));
  EXPECT_EQ(world->Find("b"), nullptr);  // destroyed objects are not found, even this frame
  world->Frame(1 / 60.0f);
  EXPECT_EQ(Recorder::calls, (Calls{"b:OnDisable", "b:OnDestroy"}));
}

TEST_F(WorldTest, AnObjectMadeDuringAFrameStartsInTheNextOne) {
  Recorder* r = Spawn("maker");
  // Gets the maker's own Start out of the way, so that the next frame logs only what its Update
  // spawns.
  world->Frame(1 / 60.0f);
  r->spawnInUpdate = true;
  Recorder::calls.clear();
  world->Frame(1 / 60.0f);
  // The new object wakes at once, in the middle of the frame, but its Start is held back until the
  // following one.
  EXPECT_EQ(Recorder::calls, (Calls{"spawned:Awake", "spawned:OnEnable"}));
  world->Frame(1 / 60.0f);
  EXPECT_EQ(Recorder::calls.back(), "spawned:Start");
}

TEST_F(WorldTest, RefsReadNullOnceTheTargetIsGoneAndCallsThroughThemDoNothing) {
  Recorder* r = Spawn("target");
  sky::Ref<Recorder> ref(r);
  // One handle is to the component and one to its object. Destroying the object has to empty both.
  sky::Ref<sky::GameObject> objRef(&r->gameObject());
  EXPECT_EQ(ref.get(), r);
  world->Destroy(&r->gameObject());
  world->Frame(1 / 60.0f);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(objRef);
  // A new object may reuse the slot; the old handle must not see it.
  Recorder* again = Spawn("again");
  EXPECT_FALSE(ref);
  EXPECT_NE(ref.get(), again);
  // Calls through a null reference go nowhere and do not crash.
  objRef->SetActive(true);
  // A handle that wrongly reached the new object in the slot would log "again:Poke", which is what
  // the count below looks for.
  ref->Poke();
  EXPECT_EQ(std::count(Recorder::calls.begin(), Recorder::calls.end(), "again:Poke"), 0);
}

TEST_F(WorldTest, ANullReferenceKeepsNothingAndItsWarningNamesTheCaller) {
  // What is written through one null reference is not read back through another.
  sky::Ref<sky::Text> a, b;
  a->text = "written through a";
  EXPECT_EQ(b->text, "");
  sky::Ref<sky::GameObject> x, y;
  x->SetActive(false);
  x->name = "renamed";
  x->transform().localPosition = glm::vec3(1, 2, 3);
  EXPECT_TRUE(y->activeSelf());
  EXPECT_EQ(y->name, "(missing)");
  EXPECT_EQ(y->transform().localPosition, glm::vec3(0.0f));
  // The object reached through a null component reference follows the same rule as a null object
  // reference: a's change must not show through b.
  a->gameObject().SetActive(false);
  EXPECT_TRUE(b->gameObject().activeSelf());
  // Nor what is added to it or parented under it.
  x->AddComponent<sky::Text>();
  EXPECT_EQ(y->GetComponent<sky::Text>(), nullptr);
  a->gameObject().AddComponent<sky::Image>();
  EXPECT_EQ(b->gameObject().GetComponent<sky::Image>(), nullptr);
  {
    // A second world, so that a real object can be destroyed at the end of this block while x and
    // y live on.
    std::unique_ptr<sky::World> other = skytest::MakeWorld();
    sky::GameObject* real = other->CreateObject("Real");
    real->transform().SetParent(&x->transform());
    EXPECT_EQ(real->transform().parent(), nullptr);
    EXPECT_EQ(y->transform().childCount(), 0);
    x->transform().SetParent(&real->transform());  // nor the other way round
    EXPECT_EQ(real->transform().childCount(), 0);
  }  // the real object's world ends: nothing in limbo may still list it
  EXPECT_EQ(y->transform().childCount(), 0);

  // The warning names the behaviour and the method that called, once per type and caller.
  sky::Log::ClearRecent();
  // The null calls made above may have logged warnings too, so the recent lines are dropped before
  // counting.
  Recorder* first = Spawn("NullCallerOne");
  Recorder* second = Spawn("NullCallerTwo");
  // No peer is set on either recorder, so each poke from Update goes through a null reference.
  // Three frames with two callers must still give only two warnings, one per caller.
  first->pokePeerInUpdate = second->pokePeerInUpdate = true;
  world->Frame(1 / 60.0f);
  world->Frame(1 / 60.0f);
  world->Frame(1 / 60.0f);
  std::vector<std::string> warnings;
  for (const std::string& line : sky::Log::Recent())
    if (line.find("through a null reference") != std::string::npos) warnings.push_back(line);
  // ASSERT rather than EXPECT, because the lines below index the first two entries.
  ASSERT_EQ(warnings.size(), 2u) << testing::PrintToString(warnings);
  EXPECT_NE(warnings[0].find("missing skytest::Recorder through a null reference in "
                             "TestRecorder.Update on 'NullCallerOne'"),
            std::string::npos)
      << warnings[0];
  EXPECT_NE(warnings[1].find("TestRecorder.Update on 'NullCallerTwo'"), std::string::npos)
      << warnings[1];
  EXPECT_EQ(first->value, 0);
  EXPECT_EQ(second->value, 0);
}

TEST_F(WorldTest, QueriesFindActiveObjectsOnly) {
  ASSERT_TRUE(skytest::LoadScene(*world, R"({"objects": [
    {"name": "Level1", "active": false, "children": [{"name": "SpawnPoint", "tag": "Spawn"}]},
    {"name": "Level2", "children": [{"name": "SpawnPoint", "tag": "Spawn"},
                                    {"name": "Deep", "children": [{"name": "Leaf"}]}]}]})"));
  sky::GameObject* spawn = world->Find("SpawnPoint");
  ASSERT_NE(spawn, nullptr);
  // Both levels hold a SpawnPoint, and the one under inactive Level1 comes first in the scene. A
  // search that ignored activity would return that one, and the parent's name tells them apart.
  EXPECT_EQ(spawn->transform().parent()->gameObject().name, "Level2");
  EXPECT_EQ(world->FindWithTag("Spawn"), spawn);
  EXPECT_EQ(world->FindGameObjectsWithTag("Spawn").size(), 1u);
  EXPECT_EQ(world->Find("Level2/Deep/Leaf")->name, "Leaf");
  // SpawnPoint's own flag is on here. The inactive parent is what hides it, even when the full
  // path is given.
  EXPECT_EQ(world->Find("Level1/SpawnPoint"), nullptr);
  world->Find("Level2/Deep")->SetActive(false);
  EXPECT_EQ(world->Find("Leaf"), nullptr);
  EXPECT_EQ(world->Find("Level2/Deep/Leaf"), nullptr);
}

TEST_F(WorldTest, InstantiateCopiesTheTreeAndRemapsInnerReferences) {
  ASSERT_TRUE(skytest::LoadScene(*world, R"({"objects": [
    {"id": "outside", "name": "Outside"},
    {"id": "car", "name": "Car", "active": false, "tag": "Player",
     "components": [{"type": "TestRecorder", "other": "#wheel", "peer": "#wheel", "value": 7}],
     "children": [{"id": "wheel", "name": "Wheel",
                   "components": [{"type": "TestRecorder", "other": "#outside"},
                                  {"type": "Button", "onClick": [{"target": "#car", "method": "Poke"}]}]}]}]})"));
  // Taken from the root list because the template is inactive and Find would not return it.
  sky::GameObject* original = world->scenes().active().roots()[1];
  // glm::quat takes w first, so (1, 0, 0, 0) is no rotation.
  sky::GameObject* copy = world->Instantiate(*original, {1, 2, 3}, glm::quat(1, 0, 0, 0));
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_EQ(copy->tag, "Player");
  EXPECT_EQ(copy->transform().position(), glm::vec3(1, 2, 3));
  sky::GameObject* wheel = &copy->transform().GetChild(0)->gameObject();
  auto* rec = copy->GetComponent<Recorder>();
  EXPECT_EQ(rec->value, 7);
  EXPECT_EQ(rec->other.get(), wheel);  // inside the copy: remapped
  // "#wheel" names an object, but peer refers to a Recorder, so the copy must point at the
  // recorder on its own wheel.
  EXPECT_EQ(rec->peer.get(), wheel->GetComponent<Recorder>());
  EXPECT_EQ(wheel->GetComponent<Recorder>()->other.get(), world->Find("Outside"));  // outside: kept
  // A button under an inactive parent refuses clicks, so the copy is shown first. Showing it logs
  // lifecycle calls, hence the clear that follows.
  copy->SetActive(true);
  Recorder::calls.clear();
  wheel->GetComponent<sky::Button>()->Click();
  EXPECT_EQ(Recorder::calls, (Calls{"Car:Poke"}));  // the copy's own car, not the template
}

TEST_F(WorldTest, InvokeWaitsForScaledTimeAndStandsStillAtTimeScaleZero) {
  Recorder* r = Spawn("r");
  r->Invoke(&Recorder::Ticked, 0.5f);
  // Stops short of the 0.5 s delay. Five real seconds at scale 0 then add nothing, so the wait
  // stands at 0.45 s, and the last 0.1 s takes it to 0.55 s and fires it.
  skytest::RunFor(*world, 0.45);
  EXPECT_TRUE(Recorder::calls.empty() || Recorder::calls.back() != "r:Ticked");
  world->time().timeScale = 0.0f;
  skytest::RunFor(*world, 5.0);
  EXPECT_EQ(std::count(Recorder::calls.begin(), Recorder::calls.end(), "r:Ticked"), 0);
  world->time().timeScale = 1.0f;
  skytest::RunFor(*world, 0.1);
  EXPECT_EQ(std::count(Recorder::calls.begin(), Recorder::calls.end(), "r:Ticked"), 1);

  // Invokes go on while the object is inactive, and are dropped when it is destroyed.
  r->Invoke(&Recorder::Ticked, 0.1f);
  // The count goes from 1 to 2 although the object is inactive: switching it off does not cancel
  // an Invoke.
  r->gameObject().SetActive(false);
  skytest::RunFor(*world, 0.2);
  EXPECT_EQ(std::count(Recorder::calls.begin(), Recorder::calls.end(), "r:Ticked"), 2);
  r->Invoke(&Recorder::Ticked, 0.1f);
  world->Destroy(&r->gameObject());
  skytest::RunFor(*world, 0.2);
  EXPECT_EQ(std::count(Recorder::calls.begin(), Recorder::calls.end(), "r:Ticked"), 2);
  // Shows that the call was removed from the queue, not just skipped when it came due.
  EXPECT_EQ(world->pendingInvokes(), 0u);
}

TEST_F(WorldTest, RoutinesWaitInScaledOrRealTimeAndStopWithTheirObject) {
  Recorder* r = Spawn("r");
  world->time().timeScale = 0.0f;
  r->StartCoroutine(r->CountRealSeconds(6.0f));
  r->StartCoroutine(r->CountScaledSeconds(1.0f));
  // The real-time wait has 0.1 s left after this. The next 0.2 s completes it at 6.1 s, while the
  // scaled wait has not moved at scale 0.
  skytest::RunFor(*world, 5.9);
  EXPECT_EQ(std::count(Recorder::calls.begin(), Recorder::calls.end(), "r:RealDone"), 0);
  skytest::RunFor(*world, 0.2);
  EXPECT_EQ(std::count(Recorder::calls.begin(), Recorder::calls.end(), "r:RealDone"), 1);
  EXPECT_EQ(std::count(Recorder::calls.begin(), Recorder::calls.end(), "r:ScaledDone"), 0);
  world->time().timeScale = 0.5f;
  // At half speed the 1 s scaled wait needs 2 s of real time: 2.05 s gives 1.025 s.
  skytest::RunFor(*world, 2.05);
  EXPECT_EQ(std::count(Recorder::calls.begin(), Recorder::calls.end(), "r:ScaledDone"), 1);

  r->StartCoroutine(r->CountRealSeconds(0.5f));
  // Switching the object off ends the routine, and switching it on again does not resume it.
  // RealDone therefore stays at 1 after a full second, twice the wait.
  r->gameObject().SetActive(false);
  r->gameObject().SetActive(true);
  skytest::RunFor(*world, 1.0);
  EXPECT_EQ(std::count(Recorder::calls.begin(), Recorder::calls.end(), "r:RealDone"), 1);
  EXPECT_EQ(world->runningRoutines(), 0u);
}

TEST_F(WorldTest, FixedTicksFollowScaledTimeAndAStallDoesNotPileThemUp) {
  struct Counter : sky::FixedStepSystem {
    int ticks = 0;
    void FixedStep(sky::World&, float) override { ++ticks; }
  } counter;
  world->AddFixedSystem(&counter);
  skytest::RunFrames(*world, 60);
  // Two ticks per frame, give or take one for time carried over between frames. The second run at
  // scale 0 must leave the count where it is.
  EXPECT_NEAR(counter.ticks, 120, 1);
  world->time().timeScale = 0.0f;
  skytest::RunFrames(*world, 60);
  EXPECT_NEAR(counter.ticks, 120, 1);
  world->time().timeScale = 1.0f;
  counter.ticks = 0;
  world->Frame(5.0f);  // a five-second stall counts as one clamped frame
  EXPECT_LE(counter.ticks, world->time().maxTicksPerFrame);
  // The counter is a local that ends with this test body, while the fixture's world lives longer
  // and would be left with a dangling pointer.
  world->RemoveFixedSystem(&counter);
}

TEST_F(WorldTest, ReparentingKeepsTheWorldPose) {
  sky::GameObject* parent = world->CreateObject("parent");
  parent->transform().localPosition = {10, 0, 0};
  parent->transform().SetEulerAngles({0, 90, 0});
  sky::GameObject* child = world->CreateObject("child");
  child->transform().localPosition = {0, 0, 5};
  // The true argument keeps the world pose, so the local one is recomputed. Left at (0, 0, 5), the
  // child would be turned by the parent's 90 degrees and end up beside x = 10 with z near 0.
  child->transform().SetParent(&parent->transform(), true);
  const glm::vec3 p = child->transform().position();
  EXPECT_NEAR(p.x, 0, 1e-4);
  EXPECT_NEAR(p.z, 5, 1e-4);
  EXPECT_EQ(world->Find("parent/child"), child);
  // The child faced 0 degrees before, so its local rotation now has to cancel the parent's 90.
  const glm::vec3 e = child->transform().eulerAngles();
  EXPECT_NEAR(e.y, 0.0f, 1e-3);
}

}  // namespace
