// SPDX-License-Identifier: GPL-3.0-or-later
// The editor and MY TRACKS through the real scenes: CREATE to a new track,
// building one of every piece kind by button and by key, undo and redo, a
// crossing refused on screen, every change saved and reopened as it was, the
// delete confirmation, the test drive and back, and VERIFY on a track the
// autopilot can finish and on one it cannot.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/editor/Editor.h"
#include "platform/key_names.h"
#include "game/editor/EditorDrive.h"
#include "game/session/GamePlay.h"
#include "game/session/PlayerTrackPlay.h"
#include "game/session/best_times.h"
#include "game/tracks/MyTracks.h"
#include "platform/input_events.h"
#include "platform/input_router.h"
#include "platform/notices.h"
#include "platform/render_model.h"
#include "tests/game/menu_helpers.h"

namespace {

using menutest::Press;
using menutest::Shown;
using menutest::TextOf;
using skyramp::Editor;

class EditorScreens : public testing::Test {
 protected:
  void SetUp() override {
    sky::Log::ClearRecent();
    folder = skytest::TempDir() + "/tracks";
    std::filesystem::remove_all(folder);
    skyramp::MyTracks::SetRunFolder(folder);
    Editor::Close();
    skyramp::player_track::Reset();
  }
  void TearDown() override {
    Editor::Close();
    skyramp::player_track::Reset();
  }

  std::vector<skyramp::TrackFile> Saved() { return skyramp::MyTracks(folder).Load(nullptr); }

  // From the mode selection: CREATE, then NEW; returns in the editor.
  std::unique_ptr<sky::World> NewTrackInEditor() {
    auto w = menutest::Open("ModeSelection");
    EXPECT_TRUE(Press(*w, "Create"));
    skytest::RunFor(*w, 0.3);
    EXPECT_EQ(w->scenes().activeName(), "MyTracks");
    EXPECT_TRUE(Press(*w, "New"));
    skytest::RunFor(*w, 0.3);
    EXPECT_EQ(w->scenes().activeName(), "Editor");
    return w;
  }

  // A physical key pressed and let go, as the keyboard would.
  static void Key(sky::World& w, int scancode) {
    w.inputRouter().Queue(sky::InputEvent::KeyPress(sky::Scancode(scancode), true));
    w.inputRouter().Queue(sky::InputEvent::KeyPress(sky::Scancode(scancode), false));
    skytest::RunFrames(w, 2);
  }

  static int BuiltPieces(sky::World& w) {
    sky::GameObject* road = skytest::FindAny(w, "View/Built/Road");
    return road ? int(road->transform().childCount()) : 0;
  }

  std::string folder;
};

TEST_F(EditorScreens, CreateNewOpensAFreshTrackThatIsSavedAndListed) {
  auto w = NewTrackInEditor();
  ASSERT_EQ(Saved().size(), 1u);
  EXPECT_EQ(BuiltPieces(*w), 1);
  EXPECT_NE(TextOf(*w, "Canvas/Stars").find("Not yet finished"), std::string::npos);
  ASSERT_TRUE(Press(*w, "Back"));
  skytest::RunFor(*w, 0.3);
  EXPECT_EQ(w->scenes().activeName(), "MyTracks");
  EXPECT_TRUE(Shown(*w, "Canvas/Card1"));
  EXPECT_FALSE(Shown(*w, "Canvas/Card2"));
  EXPECT_EQ(TextOf(*w, "Canvas/Card1/Name"), Saved()[0].name);
  EXPECT_EQ(TextOf(*w, "Canvas/Card1/Best"), "not finished yet");
  menutest::ExpectReachable(*w, {"New", "Edit", "Copy", "Delete", "Play", "Back", "CopyLevel"},
                            60.0f);
}

TEST_F(EditorScreens, EveryPieceKindByButtonIsBuiltSavedAndReopenedAsItWas) {
  auto w = NewTrackInEditor();
  for (int k = 1; k <= skyramp::kPieceKinds; ++k) ASSERT_TRUE(Press(*w, "Add" + std::to_string(k)));
  skytest::RunFrames(*w, 2);
  const skyramp::TrackDescription& built = Editor::session()->editor->track();
  // The start, six one-piece kinds and the ramp's kicker, gap and landing.
  ASSERT_EQ(built.pieces.size(), 1u + 6u + 3u);
  // Every piece but the gap has road in the view, from the level's own builder.
  EXPECT_EQ(BuiltPieces(*w), 9);
  // Pick-ups, a gate and a prop on the last straight.
  for (const char* b : {"Coins", "Nitro", "Checkpoint", "Prop"}) ASSERT_TRUE(Press(*w, b));
  skytest::RunFrames(*w, 2);
  // What is saved is what is on screen, and comes back the same.
  const skyramp::TrackDescription now = Editor::session()->editor->track();
  std::vector<skyramp::TrackFile> saved = Saved();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(skyramp::ContentHash(saved[0].track), skyramp::ContentHash(now));
  ASSERT_TRUE(Press(*w, "Back"));
  skytest::RunFor(*w, 0.3);
  // Back from the editor its track is the one picked.
  EXPECT_TRUE(Shown(*w, "Canvas/Card1/Picked"));
  ASSERT_TRUE(Press(*w, "Edit"));
  skytest::RunFor(*w, 0.3);
  ASSERT_EQ(w->scenes().activeName(), "Editor");
  EXPECT_EQ(skyramp::ContentHash(Editor::session()->editor->track()), skyramp::ContentHash(now));
  EXPECT_EQ(BuiltPieces(*w), 9);
}

// A layout where the keys at Z's and Y's places carry each other's letters
// (as a German keyboard does): the badges name what the player's keys say.
class SwappedZY final : public sky::KeyLayout {
 public:
  std::string Label(sky::Scancode key) const override {
    if (key == sky::Scancode(29)) return "Y";
    if (key == sky::Scancode(28)) return "Z";
    return {};
  }
};
class LayoutSource final : public sky::InputSource {
 public:
  void Poll(sky::World&) override {}
  const sky::KeyLayout* keyLayout() const override { return &layout; }
  SwappedZY layout;
};

TEST_F(EditorScreens, TheKeyBadgesNameTheKeysAsThePlayersKeyboardLabelsThem) {
  LayoutSource source;
  auto w = menutest::Open("ModeSelection");
  w->SetInputSource(&source);
  ASSERT_TRUE(Press(*w, "Create"));
  skytest::RunFor(*w, 0.3);
  ASSERT_TRUE(Press(*w, "New"));
  skytest::RunFor(*w, 0.3);
  auto badge = [&](const char* button) {
    sky::GameObject* t = skytest::FindAny(*w, std::string("Canvas/") + button + "/Key/Text");
    return t ? t->GetComponent<sky::Text>()->text : std::string("(none)");
  };
  EXPECT_EQ(badge("Undo"), "Y");  // the key at Z's place, which undoes
  EXPECT_EQ(badge("Redo"), "Z");
  EXPECT_EQ(badge("Coins"), "G");
  w->SetInputSource(nullptr);
}

TEST_F(EditorScreens, KeysAddUndoAndRedoAndACrossingIsRefusedOnScreen) {
  auto w = NewTrackInEditor();
  constexpr int k1 = 30, k3 = 32, kZ = 29, kY = 28;
  Key(*w, k1);
  Key(*w, k3);
  EXPECT_EQ(Editor::session()->editor->track().pieces.size(), 3u);
  Key(*w, kZ);
  Key(*w, kZ);
  EXPECT_EQ(Editor::session()->editor->track().pieces.size(), 1u);
  EXPECT_EQ(Saved().at(0).track.pieces.size(), 1u);  // undo is saved too
  Key(*w, kY);
  EXPECT_EQ(Editor::session()->editor->track().pieces.size(), 2u);
  EXPECT_EQ(BuiltPieces(*w), 2);
  // Right-handers at full size curl back into the start.
  ASSERT_TRUE(Press(*w, "Size"));  // medium -> long
  bool refused = false;
  for (int i = 0; i < 8 && !refused; ++i) {
    const size_t before = Editor::session()->editor->track().pieces.size();
    Key(*w, k3);
    refused = Editor::session()->editor->track().pieces.size() == before;
  }
  ASSERT_TRUE(refused);
  EXPECT_NE(TextOf(*w, "Canvas/Message").find("would cross the track"), std::string::npos);
  EXPECT_EQ(skyramp::ContentHash(Saved().at(0).track),
            skyramp::ContentHash(Editor::session()->editor->track()));
}

TEST_F(EditorScreens, AClickOnAPieceInTheViewSelectsItAndADragTurnsTheCamera) {
  auto w = NewTrackInEditor();
  ASSERT_TRUE(Press(*w, "Add1"));
  ASSERT_TRUE(Press(*w, "Add3"));
  skytest::RunFor(*w, 1.0);  // the camera settles on the selected curve
  ASSERT_EQ(Editor::session()->editor->selected(), 2);
  // Where the middle of the first piece shows on screen.
  sky::GameObject* cam = skytest::FindAny(*w, "EditorCamera");
  ASSERT_NE(cam, nullptr);
  const glm::vec2 screen = w->input().screenSize;
  const glm::mat4 m = cam->GetComponent<sky::Camera>()->Projection(screen.x / screen.y) *
                      sky::Camera::View(cam->transform().LocalToWorld());
  const glm::vec3 onFirst = Editor::session()->editor->track().start + glm::vec3(0, 0, 30);
  const glm::vec4 clip = m * glm::vec4(onFirst, 1.0f);
  ASSERT_GT(clip.w, 0.0f);
  const glm::vec2 at = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * screen;
  auto click = [&](glm::vec2 p, glm::vec2 drag) {
    w->input().mousePosition = p;
    w->input().mouseDown = true;
    skytest::RunFrames(*w, 1);
    w->input().mousePosition = p + drag;
    skytest::RunFrames(*w, 1);
    w->input().mouseDown = false;
    skytest::RunFrames(*w, 1);
  };
  const float yaw = Editor::session()->yaw;
  click(at, glm::vec2(0.0f));
  EXPECT_EQ(Editor::session()->editor->selected(), 0);
  EXPECT_EQ(Editor::session()->yaw, yaw);
  // A drag turns the view and picks nothing.
  Editor::session()->editor->Select(2);
  click(at, glm::vec2(40.0f, 0.0f));
  EXPECT_EQ(Editor::session()->editor->selected(), 2);
  EXPECT_NE(Editor::session()->yaw, yaw);
}

TEST_F(EditorScreens, DeleteAsksFirstAndKeepKeepsTheTrack) {
  auto w = NewTrackInEditor();
  ASSERT_TRUE(Press(*w, "Back"));
  skytest::RunFor(*w, 0.3);
  ASSERT_TRUE(Shown(*w, "Canvas/Card1/Picked"));
  ASSERT_TRUE(Press(*w, "Delete"));
  skytest::RunFrames(*w, 2);
  EXPECT_TRUE(Shown(*w, "Canvas/Confirm"));
  ASSERT_TRUE(Press(*w, "No"));
  skytest::RunFrames(*w, 2);
  EXPECT_FALSE(Shown(*w, "Canvas/Confirm"));
  EXPECT_EQ(Saved().size(), 1u);
  ASSERT_TRUE(Press(*w, "Delete"));
  ASSERT_TRUE(Press(*w, "Yes"));
  skytest::RunFrames(*w, 2);
  EXPECT_TRUE(Saved().empty());
  EXPECT_FALSE(Shown(*w, "Canvas/Card1"));
}

TEST_F(EditorScreens, AProfileInMemoryKeepsNoTracksAndWritesNothingWhereTheGameRuns) {
  skyramp::MyTracks::SetRunFolder("");
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(skytest::TempDir());
  auto w = menutest::Open("MyTracks");
  Press(*w, "New");
  skytest::RunFor(*w, 0.3);
  int written = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::current_path()))
    written += e.path().extension() == ".json";
  std::filesystem::current_path(cwd);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(w->scenes().activeName(), "MyTracks");
}

TEST_F(EditorScreens, ALevelCopiedAsAStartKeepsItsRoad) {
  auto w = menutest::Open("MyTracks");
  ASSERT_TRUE(Press(*w, "CopyLevel"));  // GT1
  skytest::RunFor(*w, 0.3);
  ASSERT_EQ(w->scenes().activeName(), "Editor");
  ASSERT_EQ(Saved().size(), 1u);
  EXPECT_EQ(Saved()[0].track.pieces.size(), 8u);
  EXPECT_FALSE(Saved()[0].verifiedTime);
}

TEST_F(EditorScreens, TestDriveRunsTheLevelSessionAndComesBackWhereItWas) {
  auto w = NewTrackInEditor();
  ASSERT_TRUE(Press(*w, "Add1"));
  ASSERT_TRUE(Press(*w, "Add2"));
  ASSERT_TRUE(Press(*w, "Previous"));
  skytest::RunFrames(*w, 2);
  const int selected = Editor::session()->editor->selected();
  const float yaw = Editor::session()->yaw;
  constexpr int kT = 23;
  Key(*w, kT);
  skytest::RunFor(*w, 1.0);
  ASSERT_EQ(w->scenes().activeName(), "LevelsScene");
  ASSERT_NE(skyramp::PlayingPlayerTrack(), nullptr);
  EXPECT_NE(w->FindWithTag("Player"), nullptr);
  // The back key comes straight back.
  w->inputRouter().Queue(sky::InputEvent::KeyPress(sky::Scancode::Escape, true));
  w->inputRouter().Queue(sky::InputEvent::KeyPress(sky::Scancode::Escape, false));
  skytest::RunFor(*w, 0.5);
  ASSERT_EQ(w->scenes().activeName(), "Editor");
  EXPECT_EQ(Editor::session()->editor->selected(), selected);
  EXPECT_EQ(Editor::session()->yaw, yaw);
  EXPECT_TRUE(Editor::session()->editor->canUndo());
  EXPECT_EQ(BuiltPieces(*w), 3);
}

TEST_F(EditorScreens, VerifyProvesAReachableFinishAndShowsTheStarTimes) {
  auto w = NewTrackInEditor();
  ASSERT_TRUE(Press(*w, "Add1"));
  ASSERT_TRUE(Press(*w, "Add3"));
  ASSERT_TRUE(Press(*w, "Add1"));
  ASSERT_TRUE(Press(*w, "Verify"));
  skytest::RunFor(*w, 0.5);
  ASSERT_EQ(w->scenes().activeName(), "LevelsScene");
  for (int i = 0; i < 240 && w->scenes().activeName() != "Editor"; ++i) skytest::RunFor(*w, 0.5);
  ASSERT_EQ(w->scenes().activeName(), "Editor");
  ASSERT_TRUE(Editor::session()->proved());
  EXPECT_NE(TextOf(*w, "Canvas/Stars").find("3 stars under"), std::string::npos)
      << TextOf(*w, "Canvas/Stars");
  ASSERT_TRUE(Saved().at(0).verifiedTime);
  EXPECT_FLOAT_EQ(*Saved()[0].verifiedTime, *Editor::session()->proved());
  // The autopilot's run is no best of the player's.
  EXPECT_EQ(skyramp::best::StoredTrackTime(w->store(), Saved()[0].id,
                                           skyramp::ContentHash(Saved()[0].track)),
            0.0f);
  // An edit makes it a new track: not proved until it is finished again.
  ASSERT_TRUE(Press(*w, "Add1"));
  EXPECT_FALSE(Editor::session()->proved());
  EXPECT_FALSE(Saved().at(0).verifiedTime);
  ASSERT_TRUE(Press(*w, "Undo"));
  EXPECT_TRUE(Editor::session()->proved());
}

TEST_F(EditorScreens, VerifyFailsOnATrackWhoseFinishCannotBeReached) {
  // A wall of a climb no car gets up, before the finish.
  skyramp::MyTracks tracks(folder);
  skyramp::TrackFile file = tracks.NewTrack("Wall");
  skyramp::TrackDescription d = skyramp::StarterTrack("Wall");
  skyramp::TrackPiece wall;
  wall.type = skyramp::PieceType::Rise;
  wall.length = 12.0f;
  wall.height = 40.0f;
  d.pieces.push_back(wall);
  d.pieces.push_back(skyramp::PiecesFor(skyramp::PieceKind::Straight, 1).front());
  skyramp::PlaceFinish(d);
  file.track = d;
  std::string error;
  ASSERT_TRUE(tracks.Save(file, &error)) << error;
  Editor::Open(file, folder);
  auto w = menutest::Open("Editor");
  ASSERT_TRUE(Press(*w, "Verify"));
  skytest::RunFor(*w, 0.5);
  ASSERT_EQ(w->scenes().activeName(), "LevelsScene");
  for (int i = 0; i < 240 && w->scenes().activeName() != "Editor"; ++i) skytest::RunFor(*w, 0.5);
  ASSERT_EQ(w->scenes().activeName(), "Editor");
  EXPECT_FALSE(Editor::session()->proved());
  EXPECT_NE(TextOf(*w, "Canvas/Message").find("cannot be reached"), std::string::npos)
      << TextOf(*w, "Canvas/Message");
  EXPECT_FALSE(Saved().at(0).verifiedTime);
}

}  // namespace
