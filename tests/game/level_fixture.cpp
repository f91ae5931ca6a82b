/*
 * Builds a level scene for a test and drives it. SetUp makes the world, Open loads a scene into it
 * and keeps that scene's GamePlay, and the other helpers step frames, press buttons or move the
 * car in the same world. Open has to succeed before DriveInto or FinishAt, which use the car and
 * gamePlay unchecked, while AddServices needs just the world. A failed ASSERT in a helper ends
 * that helper alone, so the calling test runs on unless it checks for the failure.
 */
#include "tests/game/level_fixture.h"

#include "game/monetisation/AdManager.h"
#include "game/monetisation/RewardManager.h"
#include "game/presentation/SceneCameraRotator.h"
#include "game/services/GPGManager.h"
#include "game/tracks/TrackBuilder.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "tests/test_support.h"

namespace skytest {

std::string ShortTrack() { return "../tests/fixtures/tracks/short.json"; }

void LevelTest::SetUp() {
  world = MakeWorld();
}

void LevelTest::TearDown() {
  world.reset();
}

void LevelTest::AddServices() {
  sky::GameObject* o = world->CreateObject("Services");
  o->AddComponent<skyramp::AdManager>();
  o->AddComponent<skyramp::RewardManager>();
  o->AddComponent<skyramp::GPGManager>();
}

void LevelTest::Open(const std::string& scene, bool intro) {
  ASSERT_TRUE(world->scenes().LoadNow(scene));
  sky::GameObject* o = FindAny(*world, "GamePlay");
  ASSERT_NE(o, nullptr);
  gamePlay = o->GetComponent<skyramp::GamePlay>();
  ASSERT_NE(gamePlay, nullptr);
  // All levels get the short track before the first frame is run, so it does not matter which one
  // the profile has selected.
  for (const auto& level : gamePlay->levels) level->GetComponent<skyramp::TrackBuilder>()->track = ShortTrack();
  if (!intro)
    FindAny(*world, "IntroRig")->GetComponent<skyramp::SceneCameraRotator>()->timer = 0.0f;
  // The car made at the level's start starts in the next frame.
  Frames(2);
}

sky::GameObject* LevelTest::car() const { return gamePlay ? gamePlay->car.get() : nullptr; }

skyramp::Carcontroller* LevelTest::carController() const {
  sky::GameObject* c = car();
  return c ? c->GetComponent<skyramp::Carcontroller>() : nullptr;
}

void LevelTest::Frames(int n) { RunFrames(*world, n); }
void LevelTest::Run(double seconds) { RunFor(*world, seconds); }

std::vector<float> LevelTest::Record(int frames) {
  sky::BufferSink& sink = world->audio().bufferSink();
  // Empties the sink first, so sound mixed before the call stays out of the result.
  sink.Take();
  std::vector<float> all;
  for (int i = 0; i < frames; ++i) {
    Frames(1);
    const std::vector<float> chunk = sink.Take();
    all.insert(all.end(), chunk.begin(), chunk.end());
  }
  return all;
}

void LevelTest::Press(const std::string& nameOrPath) {
  sky::GameObject* found = nullptr;
  for (sky::GameObject* o : world->objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    // The slash in the suffix test keeps matches to whole path parts: "Box/Low" finds
    // "SettingPanel/Box/Low" but not "SettingPanel/BigBox/Low".
    if (o->name != nameOrPath && o->Path() != nameOrPath && !o->Path().ends_with("/" + nameOrPath)) continue;
    if (auto* b = o->GetComponent<sky::Button>(); b && b->pressable()) {
      found = o;
      break;
    }
  }
  ASSERT_NE(found, nullptr) << "no active button '" << nameOrPath << "'";
  found->GetComponent<sky::Button>()->Click();
}

bool LevelTest::Shown(const std::string& path) {
  sky::GameObject* o = FindAny(*world, path);
  EXPECT_NE(o, nullptr) << path;
  return o && o->activeInHierarchy();
}

void LevelTest::DriveInto(const std::string& name, float above) {
  sky::GameObject* target = world->Find(name);
  ASSERT_NE(target, nullptr) << "no active '" << name << "' in the level";
  auto* rb = car()->GetComponent<sky::Rigidbody>();
  rb->Teleport(target->transform().position() + glm::vec3(0.0f, above, 0.0f), target->transform().rotation());
  rb->SetVelocity(glm::vec3(0.0f));
  Frames(2);
}

void LevelTest::FinishAt(float t) {
  DriveInto("Finish");
  // Capped at 120 frames, so a finish that is missed fails the test instead of hanging it.
  for (int i = 0; i < 120 && gamePlay->istimerRuning; ++i) Frames(1);
  ASSERT_FALSE(gamePlay->istimerRuning) << "the finish was not reached";
  gamePlay->timer = t;
  Run(2.05);
  ASSERT_TRUE(Shown("Panels/CompletePanel"));
}

}  // namespace skytest
