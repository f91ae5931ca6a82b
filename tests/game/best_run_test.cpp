// SPDX-License-Identifier: GPL-3.0-or-later
// Racing against yourself through the real level scene, driven by the
// autopilot: best times and their splits, the ghost of the best run, and the
// recover and restart keys.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/freeroam/FallCatcher.h"
#include "game/freeroam/freeMode.h"
#include "game/session/BestRun.h"
#include "game/session/Carcontroller.h"
#include "game/session/GamePlay.h"
#include "game/session/GhostRecording.h"
#include "game/session/Recover.h"
#include "game/session/best_times.h"
#include "game/tracks/DriverHook.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/profile_store.h"
#include "platform/render_model.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "tests/game/level_fixture.h"
#include "tests/test_support.h"

namespace {

using skyramp::BestRun;
using skyramp::GhostRecording;
namespace best = skyramp::best;

// A fixture in which every attempt reopens the level in the same world and profile store, so what
// one run saved is what the next one races against. The tests order their runs by the wait on the
// line alone, since the driving is always the autopilot's.
class BestTimes : public skytest::LevelTest {
 protected:
  void SetUp() override {
    skytest::LevelTest::SetUp();
    prefs().SetInt("TutStates", 16);  // past the guided first run: no hint slows the clock
  }

  // Looked up on each call and dereferenced unchecked, so the level must be open. Don't keep the
  // reference across Open(), which starts the level afresh.
  BestRun& run() { return *BestRun::instance.get(); }

  // One attempt at GT level 1: the car waits `hold` seconds on the line, then
  // the autopilot drives to the finish; returns with the complete panel up.
  float Attempt(double hold, const std::function<void()>& eachFrame = {}) {
    // The wait is counted in whole frames at 60 a second, so a hold of 0.5 gives 30 frames. The
    // clock runs during it, which is why a longer hold means a slower time. The eachFrame callback
    // runs before each frame, through both the wait and the drive, and stops at the finish.
    Open();
    EXPECT_NE(BestRun::instance.get(), nullptr);
    for (int i = 0; i < int(hold * 60); ++i) {
      if (eachFrame) eachFrame();
      Frames(1);
    }
    EXPECT_EQ(skyramp::MakeDriverHook(*world).autopilot(true), "");
    // The limit of 2400 frames, 40 seconds, makes a stuck car fail the isWin check below instead
    // of looping for ever.
    for (int i = 0; i < 60 * 40 && gp().istimerRuning; ++i) {
      if (eachFrame) eachFrame();
      Frames(1);
    }
    EXPECT_TRUE(gp().isWin) << "the autopilot did not finish";
    // Read at the finish, before the further 2.1 seconds that bring the panel up.
    const float t = gp().timer;
    Run(2.1);
    EXPECT_TRUE(Shown("Panels/CompletePanel"));
    return t;
  }

  // Returns a copy, so a test can still compare it after a later run has replaced the stored
  // bytes. With no recording the result is an empty string.
  std::string Recording() {
    const std::string* r = prefs().GetRecording("GT1");
    return r ? *r : std::string();
  }
  std::string Result() {
    return skytest::FindAny(*world, "Panels/CompletePanel/Card/BestResult")
        ->GetComponent<sky::Text>()
        ->text;
  }
};

TEST_F(BestTimes, AFirstFinishStoresTheBestASlowerRunLeavesItAFasterOneReplacesItAndItsGhost) {
  // The middle of three waits: 1.0 here, then 2.0 for the slower run and 0.0 for the faster one.
  const float first = Attempt(1.0);
  EXPECT_FLOAT_EQ(prefs().GetFloat("BestTimeGT1"), first);
  const std::vector<float> splits = best::StoredSplits(prefs(), "GT1");
  ASSERT_EQ(splits.size(), 2u) << prefs().GetString("BestSplitsGT1");
  // Splits are clock readings from the start of the run, not times per section. The first
  // therefore includes the one second wait, and each is larger than the one before and below the
  // finish time.
  EXPECT_GT(splits[0], 1.0f);
  EXPECT_GT(splits[1], splits[0]);
  EXPECT_LT(splits[1], first);
  EXPECT_EQ(Result(), "NEW BEST!");
  const std::string firstGhost = Recording();
  std::string error;
  auto ghost = GhostRecording::Decode(firstGhost, error);
  ASSERT_TRUE(ghost) << error;
  EXPECT_FLOAT_EQ(ghost->finishTime, first);
  // Compact: 12 bytes a sample at 10 samples a second, about 7 kB a minute.
  EXPECT_LE(firstGhost.size(), 40u + size_t(first * 10 + 2) * 12);

  const float slower = Attempt(2.0);
  ASSERT_GT(slower, first);
  // A slower finish must leave the time, the splits and the ghost all untouched, since the three
  // describe one and the same run.
  EXPECT_FLOAT_EQ(prefs().GetFloat("BestTimeGT1"), first);
  EXPECT_EQ(best::StoredSplits(prefs(), "GT1"), splits);
  EXPECT_EQ(Recording(), firstGhost);
  EXPECT_EQ(Result(), "BEST " + best::TimeText(first) + "   " + best::GapText(slower - first));
  // The sign stands five characters from the end, with four characters after it, which fits a gap
  // of about one second (a wait of 2.0 against 1.0).
  EXPECT_EQ(Result().substr(Result().size() - 5, 1), "+") << Result();

  const float faster = Attempt(0.0);
  ASSERT_LT(faster, first);
  EXPECT_FLOAT_EQ(prefs().GetFloat("BestTimeGT1"), faster);
  const std::vector<float> newSplits = best::StoredSplits(prefs(), "GT1");
  ASSERT_EQ(newSplits.size(), 2u);
  EXPECT_LT(newSplits[0], splits[0]);
  // Faster minus first is negative, so the gap carries a minus. The first finish had no earlier
  // best to compare with and showed the words alone.
  EXPECT_EQ(Result(), "NEW BEST!   " + best::GapText(faster - first));
  ghost = GhostRecording::Decode(Recording(), error);
  ASSERT_TRUE(ghost) << error;
  EXPECT_FLOAT_EQ(ghost->finishTime, faster);
  // The last split shown was against the old best's, and ahead of it.
  auto* gap = skytest::FindAny(*world, "HUD/Split/Gap")->GetComponent<sky::Text>();
  EXPECT_EQ(gap->text.substr(0, 1), "-");
  EXPECT_GT(gap->color.g, gap->color.r) << "ahead is green";
  // The level was opened while the old best was stored, so the box has to be updated at the
  // finish, not only on loading.
  EXPECT_EQ(skytest::FindAny(*world, "HUD/BestBox/Best")->GetComponent<sky::Text>()->text,
            "BEST " + best::TimeText(faster));

  // The level card shows it under the stars; the other set's card does not.
  ASSERT_TRUE(world->scenes().LoadNow("LevelSelction"));
  Frames(2);
  EXPECT_EQ(skytest::FindAny(*world, "Canvas/Viewport/Container/Level1/Best")
                ->GetComponent<sky::Text>()
                ->text,
            "BEST " + best::TimeText(faster));
  // Level 2 has never been finished here, and its card stays blank instead of showing a zero time.
  EXPECT_EQ(skytest::FindAny(*world, "Canvas/Viewport/Container/Level2/Best")
                ->GetComponent<sky::Text>()
                ->text,
            "");
  ASSERT_TRUE(world->scenes().LoadNow("LevelSelctionImpossibe"));
  Frames(2);
  EXPECT_EQ(skytest::FindAny(*world, "Canvas/Viewport/Container/Level1/Best")
                ->GetComponent<sky::Text>()
                ->text,
            "");
}

TEST_F(BestTimes, TheSplitShowsAtEachCheckpointRedWhenBehindTheBest) {
  // Sets the best to race against, with no wait on the line.
  Attempt(0.0);
  Open();
  Frames(60);  // a second behind the best from the line
  ASSERT_EQ(skyramp::MakeDriverHook(*world).autopilot(true), "");
  // Stops on the first frame that shows a split, so the texts read below belong to the first
  // checkpoint and splits() already has its first entry.
  for (int i = 0; i < 60 * 20 && !Shown("HUD/Split"); ++i) Frames(1);
  ASSERT_TRUE(Shown("HUD/Split")) << "no split at the first checkpoint";
  auto* gap = skytest::FindAny(*world, "HUD/Split/Gap")->GetComponent<sky::Text>();
  EXPECT_EQ(gap->text.substr(0, 1), "+");
  EXPECT_GT(gap->color.r, gap->color.g) << "behind is red";
  EXPECT_EQ(skytest::FindAny(*world, "HUD/Split/Time")->GetComponent<sky::Text>()->text,
            best::TimeText(run().splits()[0]));
  // Drives on to the finish, so the 3.1 seconds are counted from after the last split appeared.
  for (int i = 0; i < 60 * 20 && gp().istimerRuning; ++i) Frames(1);
  Run(3.1);
  EXPECT_FALSE(Shown("HUD/Split")) << "the split shows for a moment";
}

// Behind the best in either palette: the sign says it, the colour is the palette's.
TEST_F(BestTimes, TheSplitKeepsItsSignInTheColourSafePalette) {
  Attempt(0.0);
  // Neither pass reaches the finish, so the stored best does not change and both palettes are
  // tried against the same run.
  for (const bool safe : {false, true}) {
    SCOPED_TRACE(safe ? "colour-safe" : "standard");
    Open();
    // Set once the level is open but before any split is drawn, and on both passes, so the first
    // does not depend on a default.
    world->reading().colourSafe = safe;
    Frames(60);  // a second behind the best from the line
    ASSERT_EQ(skyramp::MakeDriverHook(*world).autopilot(true), "");
    for (int i = 0; i < 60 * 20 && !Shown("HUD/Split"); ++i) Frames(1);
    ASSERT_TRUE(Shown("HUD/Split"));
    auto* gap = skytest::FindAny(*world, "HUD/Split/Gap")->GetComponent<sky::Text>();
    EXPECT_EQ(gap->text.substr(0, 1), "+");
    EXPECT_EQ(gap->color, world->reading().behindColour());
    if (safe) {
      EXPECT_GT(gap->color.g, 0.5f) << "orange, not a red a red-green blind player cannot tell";
    }
  }
}

TEST_F(BestTimes, TheGhostDrivesTheBestRunInStepWithTheClockAndNothingCollidesWithIt) {
  // The first run's poses, frame by frame; the clock advances the same way in the second.
  std::vector<std::pair<float, glm::vec3>> driven;
  // The callback runs between frames, so each entry pairs a clock reading with the car's position
  // at that same reading.
  Attempt(0.5, [&] {
    if (sky::GameObject* c = car()) driven.push_back({gp().timer, c->transform().position()});
  });
  Open();
  sky::GameObject* ghost = run().ghost();
  ASSERT_NE(ghost, nullptr) << "no ghost on the second attempt";
  EXPECT_EQ(ghost->GetComponentInChildren<sky::Collider>(true), nullptr);
  EXPECT_EQ(ghost->GetComponentInChildren<sky::Rigidbody>(true), nullptr);
  auto* look = ghost->GetComponentInChildren<sky::MeshRenderer>(true);
  ASSERT_NE(look, nullptr) << "the ghost has the car's meshes";
  EXPECT_LT(run().ghostAlpha, 0.6f) << "translucent";
  EXPECT_FALSE(look->castShadows);
  Frames(1);
  EXPECT_EQ(look->color.a, 0.0f) << "on top of the car at the start, the ghost is faded out";

  // Driven differently (held longer): the ghost still follows the recorded run by the clock.
  float worst = 0.0f, shownAs = 0.0f;
  size_t compared = 0;
  // Two seconds of waiting against the recorded half second leave the car about 1.5 seconds
  // behind. A ghost that followed the live car would be well off the recorded positions.
  Frames(120);
  ASSERT_EQ(skyramp::MakeDriverHook(*world).autopilot(true), "");
  for (int i = 0; i < 60 * 20 && gp().istimerRuning; ++i) {
    Frames(1);
    // Comparing floats for equality works here because both clocks add up the same frame steps
    // from the start, so they pass through identical values. Readings without a partner are
    // skipped.
    for (const auto& [t, p] : driven)
      if (t == gp().timer) {
        // The recording holds 10 samples a second while frames come at 60, so most compared
        // positions lie between two samples. The 0.05 limit below leaves room for that.
        worst = std::max(worst, glm::length(ghost->transform().position() - p));
        ++compared;
      }
    // Keeps the highest opacity seen, because the ghost fades whenever it is near the car.
    shownAs = std::max(shownAs, look->color.a);
  }
  // Guards the next check: with no matching clock readings, worst would stay 0 and pass without
  // having compared anything.
  EXPECT_GT(compared, 300u);
  EXPECT_LT(worst, 0.05f) << "the ghost is off the recorded run";
  EXPECT_NEAR(shownAs, run().ghostAlpha, 1e-4f) << "away from the car, the ghost shows whole";

  // The pause panel's switch puts it away, and keeps it away on the next attempt.
  run().ToggleGhost();
  // The ghost is gone after this frame, so the ghost and look pointers taken above must not be
  // used from here on.
  Frames(1);
  EXPECT_EQ(run().ghost(), nullptr);
  // The choice is kept in the profile store, which is how it carries over to the level opened
  // next.
  EXPECT_EQ(prefs().GetInt("Ghost"), 0);
  Open();
  EXPECT_EQ(run().ghost(), nullptr);
  EXPECT_EQ(skytest::FindAny(*world, "Panels/PausePanel/Card/Ghost/Caption")
                ->GetComponent<sky::Text>()
                ->text,
            "GHOST: OFF");
}

TEST_F(BestTimes, ADamagedRecordingIsDroppedWithALogLineAndTheBestStays) {
  const float t = Attempt(0.0);
  const std::string good = Recording();
  const std::string splits = prefs().GetString("BestSplitsGT1");
  std::string newer = good;
  newer[4] = 2;  // a format this build does not read
  std::string unknownCar = good;
  // 999 is 0x3E7, so the low byte is 0xE7 (231) and the high byte 0x03, and 231 + 3 * 256 = 999.
  unknownCar[8] = static_cast<char>(999 & 0xFF);  // car 999, little-endian
  unknownCar[9] = static_cast<char>(999 >> 8);
  std::string error;
  // A well-formed recording whose finish time is one second off the stored best. It decodes, so
  // only comparing the two times can show that it belongs to another run.
  GhostRecording other = *GhostRecording::Decode(good, error);
  other.finishTime = t + 1.0f;
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {{"garbage", "not a ghost at all"},
                        {"cut short", good.substr(0, good.size() - 5)},
                        {"a newer format", newer},
                        {"of another run", other.Encode()},
                        {"of a car this game does not have", unknownCar}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew for each case, because the pass before has removed the recording.
    prefs().SetRecording("GT1", c.bytes);
    // Without this, the line logged by the previous case would satisfy the check below.
    sky::Log::ClearRecent();
    Open();
    EXPECT_EQ(run().ghost(), nullptr);
    EXPECT_TRUE(sky::Log::Contains("the ghost of GT1 is dropped"));
    EXPECT_EQ(prefs().GetRecording("GT1"), nullptr) << "the recording stays";
    // Losing the ghost must cost the player nothing else: the time and splits are stored apart
    // from the recording.
    EXPECT_FLOAT_EQ(prefs().GetFloat("BestTimeGT1"), t);
    EXPECT_EQ(prefs().GetString("BestSplitsGT1"), splits);
  }
}

// --- recover and restart -----------------------------------------------------------------

class RecoverKeys : public BestTimes {
 protected:
  // Queues a whole tap, press and release. Nothing acts on it until the caller runs some frames.
  void Key(sky::Key k) {
    world->input().QueueKey(k, true);
    world->input().QueueKey(k, false);
  }
  skyramp::Recover& recover() {
    return *skytest::FindAny(*world, "Recover")->GetComponent<skyramp::Recover>();
  }
  // Knocks the car off the road beside `at`, upside down and spinning.
  void Upset(const glm::vec3& at) {
    auto* rb = car()->GetComponent<sky::Rigidbody>();
    // 3.0 radians about z is roughly 172 degrees, almost fully upside down. The offset is added to
    // the marker's position along the world axes, not along the track.
    rb->Teleport(at + glm::vec3(9.0f, 3.0f, 4.0f), glm::angleAxis(3.0f, glm::vec3(0, 0, 1)));
    rb->SetVelocity({5, -2, 3});
    rb->SetAngularVelocity({1, 2, 0});
    // Half a second for the car to tumble away before the test asks for a recover.
    Frames(30);
  }
  // The car stands still on the level's road where `at` is, facing its way.
  void ExpectAtRestOn(const sky::GameObject& at) {
    const sky::Transform& c = car()->transform();
    // Only x and z are compared, as the car's height need not match the marker's.
    EXPECT_LT(glm::length(glm::vec2(c.position().x - at.transform().position().x,
                                    c.position().z - at.transform().position().z)),
              0.3f);
    // A dot product of 0.99 allows about 8 degrees between the two directions.
    EXPECT_GT(glm::dot(c.forward(), at.transform().forward()), 0.99f) << "facing along the track";
    EXPECT_LT(glm::length(car()->GetComponent<sky::Rigidbody>()->velocity()), 0.5f) << "at rest";
    sky::RaycastHit hit;
    // The ray starts 1 above the car's position and reaches 3 below it. A miss leaves this helper
    // at once, so hit.collider is read only after a hit; the calling test itself goes on.
    ASSERT_TRUE(world->physics().Raycast(c.position() + glm::vec3(0, 1, 0), {0, -1, 0}, 4.0f, hit));
    EXPECT_NE(hit.collider->gameObject().Path().find("/Built/Road/"), std::string::npos)
        << "under the car: " << hit.collider->gameObject().Path();
  }
};

TEST_F(RecoverKeys, BeforeTheFirstCheckpointRecoverGoesToTheSpawnAndTheClockRunsOn) {
  Open();
  ASSERT_EQ(skyramp::MakeDriverHook(*world).autopilot(true), "");
  Run(1.0);
  // The autopilot is switched off so that it does not steer the car while it is upset and
  // recovered. The one second drive has taken the car off the spawn point.
  ASSERT_EQ(skyramp::MakeDriverHook(*world).autopilot(false), "");
  sky::GameObject* spawn = world->Find("SpawnPoint");
  Upset(spawn->transform().position());
  const float before = gp().timer;
  Key(sky::Key::Recover);
  Run(1.0);
  EXPECT_EQ(recover().recovers, 1);
  ExpectAtRestOn(*spawn);
  EXPECT_NEAR(gp().timer - before, 1.0f, 0.05f) << "the clock keeps running through a recover";
  EXPECT_FALSE(Shown("HUD/RecoverFade")) << "the fade is over";
}

TEST_F(RecoverKeys, AfterAFallTheButtonPutsTheCarAtTheLastCheckpointOnTheRoadAtRest) {
  Open();
  DriveInto("Checkpoint1");
  sky::GameObject* gate = skytest::FindAny(*world, "Checkpoint1");
  Upset(gate->transform().position());
  // Uses the on-screen button where the test before used the key; both must lead to the same
  // recover.
  Press("Recover");
  Run(1.0);
  EXPECT_EQ(recover().recovers, 1);
  ExpectAtRestOn(*gate);
  // A run with a recover still counts: the clock ran through it.
  ASSERT_EQ(skyramp::MakeDriverHook(*world).autopilot(true), "");
  for (int i = 0; i < 60 * 20 && gp().istimerRuning; ++i) Frames(1);
  Run(2.1);
  // No best was stored before in this test, so the time found here can only come from the run with
  // the recover in it.
  EXPECT_FLOAT_EQ(prefs().GetFloat("BestTimeGT1"), gp().timer);
}

TEST_F(RecoverKeys, OnceAFallHasStartedTheFailFlowRecoverDoesNothing) {
  Open();
  DriveInto("Checkpoint1");
  DriveInto("GameOverZone", 0.0f);
  ASSERT_TRUE(Shown("Loading")) << "the fall did not start the fail flow";
  // Four taps 20 frames apart cover about 1.3 seconds of the fail flow, not just its first moment.
  for (int i = 0; i < 4; ++i) {
    Key(sky::Key::Recover);
    Frames(20);
  }
  // The direct call must refuse as well, so the rule does not rest on the key handling alone.
  EXPECT_FALSE(recover().RecoverCar());
  Run(3.1);
  EXPECT_TRUE(Shown("Panels/FailPanel"));
  EXPECT_EQ(recover().recovers, 0);
  Key(sky::Key::Recover);
  Frames(2);
  EXPECT_EQ(recover().recovers, 0) << "the fail panel's own choices apply";
}

TEST_F(RecoverKeys, RestartStartsTheLevelAgainAsTheRestartButtonDoes) {
  Open();
  Run(2.0);
  // Kept only for its address. Once the level has been loaded again it may be compared but not
  // dereferenced.
  const skyramp::GamePlay* before = &gp();
  Key(sky::Key::Restart);
  Frames(3);
  const skyramp::GamePlay* after = skyramp::GamePlay::instance.get();
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after, before) << "the level scene was not loaded again";
  EXPECT_LT(after->timer, 0.5f);
  EXPECT_EQ(world->time().timeScale, 1.0f);

  // From the pause panel too, where the button itself is.
  gamePlay = skyramp::GamePlay::instance.get();
  gp().PauseDelay();
  ASSERT_TRUE(Shown("Panels/PausePanel"));
  Key(sky::Key::Restart);
  Frames(3);
  EXPECT_NE(skyramp::GamePlay::instance.get(), gamePlay);
  EXPECT_EQ(world->time().timeScale, 1.0f) << "as Restart does, the level runs again";

  // Not over an unclaimed reward; once it is claimed, as the panel's RETRY.
  Open();
  FinishAt(30.0f);
  gamePlay = skyramp::GamePlay::instance.get();
  Key(sky::Key::Restart);
  Frames(3);
  // The same instance means that no reload took place, so the reward is still there to claim.
  EXPECT_EQ(skyramp::GamePlay::instance.get(), gamePlay) << "the claim was thrown away";
  Press("Claim");
  Run(1.1);
  Key(sky::Key::Restart);
  Frames(3);
  EXPECT_NE(skyramp::GamePlay::instance.get(), gamePlay);
}

TEST(FreeRoamRecover, TheRecoverKeyPutsTheCarOnTheNearestRoadAndRestartStartsAgain) {
  auto world = skytest::MakeWorld();
  // This test does not use the fixture, so it sets the tutorial state itself, before the scene
  // loads.
  world->store().SetInt("TutStates", 16);
  ASSERT_TRUE(world->scenes().LoadNow("FreeMode"));
  skytest::RunFor(*world, 1.0);
  sky::GameObject* car = world->FindWithTag("Player");
  ASSERT_NE(car, nullptr);
  auto* catcher =
      skytest::FindAny(*world, "Map")->GetComponentInChildren<skyramp::FallCatcher>(true);
  ASSERT_NE(catcher, nullptr);
  const glm::vec3 start = car->transform().position();
  // Lifts the car by 2 and turns it 3.0 radians about x, close to upside down, so that it cannot
  // simply be standing upright already.
  car->GetComponent<sky::Rigidbody>()->Teleport(start + glm::vec3(0, 2, 0),
                                                glm::angleAxis(3.0f, glm::vec3(1, 0, 0)));
  world->input().QueueKey(sky::Key::Recover, true);
  world->input().QueueKey(sky::Key::Recover, false);
  skytest::RunFor(*world, 1.5);
  // In free roam the recover is counted by the FallCatcher under the map, not by the Recover
  // component the level tests read.
  EXPECT_EQ(catcher->putBacks, 1);
  // An up.y of 0.9 allows a lean of about 26 degrees; an overturned car would be negative.
  EXPECT_GT(car->transform().up().y, 0.9f) << "back on its wheels";

  // As in the level test, a changed instance address shows the reload. The car and catcher
  // pointers belong to the old scene and are not used after it.
  const skyramp::freeMode* before = skyramp::freeMode::instance.get();
  world->input().QueueKey(sky::Key::Restart, true);
  world->input().QueueKey(sky::Key::Restart, false);
  skytest::RunFrames(*world, 3);
  EXPECT_NE(skyramp::freeMode::instance.get(), before) << "free roam did not start again";
}

}  // namespace
