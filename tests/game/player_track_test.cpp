// SPDX-License-Identifier: GPL-3.0-or-later
// A player's track in the real level session: it builds and plays, keeps its
// best under its own id (cleared once the track is edited), pays nothing,
// restarts as itself, leaves to the scene it came from, and starts from a
// checkpoint when asked.
#include <gtest/gtest.h>

#include "game/presentation/SceneCameraRotator.h"
#include "game/session/BestRun.h"
#include "game/session/PlayerTrackPlay.h"
#include "game/session/best_times.h"
#include "game/tracks/MyTracks.h"
#include "game/tracks/TrackBuilder.h"
#include "platform/physics.h"
#include "platform/profile_store.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "tests/game/level_fixture.h"
#include "tests/test_support.h"

namespace {

namespace best = skyramp::best;
using skyramp::PlayerTrackRun;
using skyramp::TrackFile;

class PlayerTrack : public skytest::LevelTest {
 protected:
  void SetUp() override {
    skytest::LevelTest::SetUp();
    prefs().SetInt("TutStates", 16);
    std::string error;
    skyramp::TrackDescription d;
    ASSERT_TRUE(skyramp::LoadTrackFile(std::string(SKYRAMP_ASSET_DIR) + "/" + skytest::ShortTrack(),
                                       "short", d, error))
        << error;
    file = skyramp::MyTracks(skytest::TempDir()).CopyOf(d, "Test Loop");
    file.verifiedTime = 20.0f;
  }

  // Starts `run` as the editor would and waits for the car, with the intro cut short.
  void Play(PlayerTrackRun run) {
    std::string error;
    ASSERT_TRUE(skyramp::PlayPlayerTrack(*world, std::move(run), &error)) << error;
    Frames(1);
    ASSERT_EQ(world->scenes().activeName(), "LevelsScene");
    gamePlay = skytest::FindAny(*world, "GamePlay")->GetComponent<skyramp::GamePlay>();
    skytest::FindAny(*world, "IntroRig")->GetComponent<skyramp::SceneCameraRotator>()->timer = 0.0f;
    Frames(2);
    ASSERT_NE(car(), nullptr);
  }
  PlayerTrackRun MakeRun(int checkpoint = 0) {
    return PlayerTrackRun{file, checkpoint, "ModeSelection"};
  }
  std::string BestText() { return skyramp::BestRun::instance->bestText->text; }

  TrackFile file;
};

TEST_F(PlayerTrack, PlaysInTheLevelSessionKeepsItsBestUnderItsIdAndPaysNothing) {
  prefs().SetInt("earn", 100);
  const int unlock = prefs().GetInt("Unlock");
  Play(MakeRun());
  EXPECT_EQ(gp().levelNumber->text, "Test Loop");
  EXPECT_NE(world->Find("Finish"), nullptr);
  EXPECT_EQ(skyramp::BestRun::instance->tag(), file.id);
  FinishAt(25.0f);
  const std::string hash = skyramp::ContentHash(file.track);
  EXPECT_FLOAT_EQ(best::StoredTrackTime(prefs(), file.id, hash), 25.0f);
  EXPECT_FALSE(prefs().HasKey(best::TimeKey("GT1")));
  ASSERT_TRUE(skyramp::LastFinish());
  EXPECT_EQ(skyramp::LastFinish()->id, file.id);
  EXPECT_EQ(skyramp::LastFinish()->contentHash, hash);
  EXPECT_FLOAT_EQ(skyramp::LastFinish()->seconds, 25.0f);
  EXPECT_TRUE(skytest::FindAny(*world, "Claim")->activeInHierarchy());
  EXPECT_FALSE(skytest::FindAny(*world, "Claim*2")->activeInHierarchy()) << "a video that doubles nothing";
  Press("Claim");
  Run(1.5);
  // Stars by the verified 20 s: 25 s is under 1.5 times it.
  EXPECT_EQ(gp().levelStar, 3);
  EXPECT_EQ(prefs().GetInt("earn"), 100);
  EXPECT_EQ(prefs().GetInt("Unlock"), unlock);
  EXPECT_EQ(prefs().GetInt("TotalStars"), 0);
  EXPECT_EQ(prefs().GetInt("LevelStar1"), 0);
  // "Next" goes back where the track was started from.
  Press("Next");
  Frames(1);
  EXPECT_EQ(world->scenes().activeName(), "ModeSelection");
}

TEST_F(PlayerTrack, AnEditedTrackHasItsTimesClearedAndAnUneditedOneKeepsThem) {
  Play(MakeRun());
  FinishAt(25.0f);
  ASSERT_NE(prefs().GetRecording(file.id), nullptr);
  // The same track again: the best is there.
  Play(MakeRun());
  EXPECT_EQ(BestText(), "BEST " + best::TimeText(25.0f));
  // One piece a metre longer: a new track, with no best, splits or ghost.
  file.track.pieces[0].length += 1.0f;
  EXPECT_EQ(best::StoredTrackTime(prefs(), file.id, skyramp::ContentHash(file.track)), 0.0f);
  Play(MakeRun());
  EXPECT_EQ(BestText(), "BEST --");
  EXPECT_EQ(best::StoredTime(prefs(), file.id), 0.0f);
  EXPECT_EQ(prefs().GetRecording(file.id), nullptr);
  EXPECT_EQ(skyramp::BestRun::instance->ghost(), nullptr);
}

TEST_F(PlayerTrack, RestartPlaysTheSameTrackAndHomeLeavesToTheSceneItCameFrom) {
  Play(MakeRun());
  Press("Paus");
  Run(3.5);
  Press("Restart");
  Frames(1);
  gamePlay = skytest::FindAny(*world, "GamePlay")->GetComponent<skyramp::GamePlay>();
  Frames(2);
  EXPECT_EQ(gp().levelNumber->text, "Test Loop");
  EXPECT_EQ(skyramp::BestRun::instance->tag(), file.id);
  Press("Paus");
  Run(3.5);
  Press("Home");
  Frames(1);
  EXPECT_EQ(world->scenes().activeName(), "ModeSelection");
  // A built-in level chosen next is itself again.
  Open();
  EXPECT_EQ(skyramp::PlayingPlayerTrack(), nullptr);
  EXPECT_EQ(skyramp::BestRun::instance->tag(), "GT1");
}

TEST_F(PlayerTrack, FromACheckpointTheCarStartsInItsGateAndTheRunSetsNoBest) {
  Play(MakeRun(2));
  // It drives out of the gate at once: passed, and where a fall puts it back.
  const glm::vec3 gate = skytest::FindAny(*world, "Checkpoint2")->transform().position();
  EXPECT_TRUE(carController()->passedCheckpoint());
  EXPECT_LT(glm::length(car()->transform().position() - gate), 2.0f);
  FinishAt(5.0f);
  EXPECT_EQ(best::StoredTime(prefs(), file.id), 0.0f);
  EXPECT_FALSE(skyramp::LastFinish());
}

TEST_F(PlayerTrack, ATrackThatCannotBePlayedIsRefusedAndNothingLoads) {
  world->scenes().LoadNow("Main");
  struct Case {
    const char* what;
    void (*edit)(PlayerTrackRun&);
    const char* expected;
  };
  const Case cases[] = {
      {"no pieces", [](PlayerTrackRun& r) { r.file.track.pieces.clear(); },
       "the track has no pieces"},
      {"a checkpoint it does not have", [](PlayerTrackRun& r) { r.checkpoint = 3; },
       "no checkpoint 3 (the track has 2)"},
      {"a road into itself",
       [](PlayerTrackRun& r) {
         skyramp::TrackPiece turn;
         turn.type = skyramp::PieceType::TurnRight;
         turn.radius = 20.0f;
         turn.angle = 360.0f;
         turn.length = turn.radius * glm::radians(turn.angle);
         r.file.track.pieces.push_back(turn);
       },
       "the road runs into piece"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerTrackRun run = MakeRun();
    c.edit(run);
    std::string error;
    EXPECT_FALSE(skyramp::PlayPlayerTrack(*world, run, &error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    Frames(1);
    EXPECT_EQ(world->scenes().activeName(), "Main");
  }
}

}  // namespace
