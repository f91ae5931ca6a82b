// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's model of a track: every piece kind and size snaps on and
// builds, refused edits change nothing, undo and redo over a long history,
// ramps kept whole, moving and deleting, and the star times shown for a verified run.
#include <gtest/gtest.h>

#include "game/editor/StarTimes.h"
#include "game/editor/TrackEditor.h"
#include "game/tracks/TrackFile.h"
#include "game/tracks/TrackGeometry.h"

namespace {

using skyramp::PieceKind;
using skyramp::PieceType;
using skyramp::TrackEditor;

TrackEditor Fresh() {
  return TrackEditor(skyramp::StarterTrack("Test"));
}

bool Builds(const skyramp::TrackDescription& d) {
  return skyramp::TrackFault(d).empty();
}

int Finishes(const skyramp::TrackDescription& d) {
  int n = 0;
  for (const auto& p : d.pieces) n += p.finish ? 1 : 0;
  return n;
}

TEST(TrackEditor, EveryPieceKindAndSizeSnapsOnAtTheOpenEnd) {
  for (int k = 0; k < skyramp::kPieceKinds; ++k)
    for (int size = 0; size < skyramp::kPieceSizes; ++size) {
      const PieceKind kind = PieceKind(k);
      SCOPED_TRACE(std::string(skyramp::PieceKindLabel(kind)) + " size " + std::to_string(size));
      TrackEditor e = Fresh();
      // A straight before and after: the piece must join the road at both ends.
      ASSERT_TRUE(e.Append(kind, size)) << e.message();
      ASSERT_TRUE(e.Append(PieceKind::Straight, 1)) << e.message();
      const auto& d = e.track();
      EXPECT_TRUE(Builds(d));
      EXPECT_EQ(Finishes(d), 1);
      EXPECT_TRUE(d.pieces.back().finish);
      // The added piece reads back as what was picked.
      PieceKind read{};
      int readSize = -1;
      ASSERT_TRUE(TrackEditor::KindOf(d, 1, read, readSize));
      EXPECT_EQ(read, kind);
      EXPECT_EQ(readSize, size);
      // The road is continuous: each piece's geometry starts where the last one stopped.
      skyramp::TrackGeometry g;
      std::string error;
      ASSERT_TRUE(skyramp::BuildTrackGeometry(d, g, error)) << error;
      for (size_t i = 1; i < g.centreLine.size(); ++i) {
        if (!g.centreLine[i].onRoad || !g.centreLine[i - 1].onRoad) continue;
        EXPECT_LT(glm::length(g.centreLine[i].position - g.centreLine[i - 1].position), 3.0f)
            << "at " << i;
      }
    }
}

TEST(TrackEditor, APieceThatWouldCrossTheTrackIsRefusedAndChangesNothing) {
  TrackEditor e = Fresh();
  // A square of right-handers comes back round onto the start straight.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(e.Append(PieceKind::TurnRight, 2)) << e.message();
    ASSERT_TRUE(e.Append(PieceKind::Straight, 0)) << e.message();
  }
  const skyramp::TrackDescription before = e.track();
  bool refused = false;
  for (int i = 0; i < 4 && !refused; ++i)
    refused = !e.Append(PieceKind::TurnRight, 2) || !e.Append(PieceKind::Straight, 2);
  ASSERT_TRUE(refused);
  EXPECT_NE(e.message().find("cross the track"), std::string::npos) << e.message();
  // Refused: the track, with what was added before it, still builds.
  EXPECT_TRUE(Builds(e.track()));
  EXPECT_GE(e.track().pieces.size(), before.pieces.size());
}

TEST(TrackEditor, ARefusedEditLeavesTrackRevisionAndHistoryAlone) {
  TrackEditor e = Fresh();
  ASSERT_TRUE(e.Append(PieceKind::Straight, 0));
  const auto pieces = e.track().pieces.size();
  const unsigned revision = e.revision();
  // The last piece alone cannot be deleted, and nothing moves past the end.
  e.Select(0);
  ASSERT_TRUE(e.Delete());
  EXPECT_FALSE(e.Delete());
  EXPECT_FALSE(e.message().empty());
  EXPECT_FALSE(e.Move(1));
  EXPECT_EQ(e.track().pieces.size(), pieces - 1);
  EXPECT_EQ(e.revision(), revision + 1);
  ASSERT_TRUE(e.Undo());
  EXPECT_EQ(e.track().pieces.size(), pieces);
}

TEST(TrackEditor, UndoAndRedoWalkAHundredAndFiftyStepsBothWays) {
  TrackEditor e = Fresh();
  std::vector<size_t> sizes{e.track().pieces.size()};
  std::vector<bool> coins;
  for (int i = 0; i < 150; ++i) {
    // Alternate adding and changing what is on a piece, so both kinds of step are undone.
    if (i % 3 == 2)
      ASSERT_TRUE(e.ToggleCoins()) << i << " " << e.message();
    else
      ASSERT_TRUE(e.Append(i % 2 ? PieceKind::TurnLeft : PieceKind::TurnRight, 0))
          << i << " " << e.message();
    sizes.push_back(e.track().pieces.size());
  }
  const skyramp::TrackDescription last = e.track();
  for (int i = 150; i-- > 0;) {
    ASSERT_TRUE(e.Undo()) << i;
    EXPECT_EQ(e.track().pieces.size(), sizes[size_t(i)]) << i;
  }
  EXPECT_FALSE(e.canUndo());
  for (int i = 0; i < 150; ++i) ASSERT_TRUE(e.Redo()) << i;
  EXPECT_FALSE(e.canRedo());
  EXPECT_EQ(e.track().pieces.size(), last.pieces.size());
  EXPECT_EQ(e.track().pieces.back().coins.size(), last.pieces.back().coins.size());
  // A new edit after an undo drops what could be redone.
  ASSERT_TRUE(e.Undo());
  ASSERT_TRUE(e.Append(PieceKind::Straight, 0));
  EXPECT_FALSE(e.canRedo());
}

TEST(TrackEditor, ARampIsSelectedChangedMovedAndDeletedWhole) {
  TrackEditor e = Fresh();
  ASSERT_TRUE(e.Append(PieceKind::Ramp, 0));
  ASSERT_TRUE(e.Append(PieceKind::Straight, 0));
  ASSERT_EQ(e.track().pieces.size(), 5u);
  // Selecting the gap or the landing selects the kicker.
  for (int piece : {1, 2, 3}) {
    e.Select(piece);
    EXPECT_EQ(e.selected(), 1) << piece;
  }
  ASSERT_TRUE(e.Change(PieceKind::Ramp, 2)) << e.message();
  EXPECT_EQ(e.track().pieces[2].type, PieceType::Gap);
  EXPECT_FLOAT_EQ(e.track().pieces[2].length, 16.0f);
  // Moved after the last straight: the ramp's three pieces go together.
  ASSERT_TRUE(e.Move(1)) << e.message();
  EXPECT_EQ(e.selected(), 2);
  EXPECT_EQ(e.track().pieces[1].type, PieceType::Straight);
  EXPECT_EQ(e.track().pieces[2].type, PieceType::RampUp);
  EXPECT_EQ(e.track().pieces[3].type, PieceType::Gap);
  EXPECT_EQ(Finishes(e.track()), 1);
  EXPECT_TRUE(e.track().pieces[4].finish);
  ASSERT_TRUE(e.Delete());
  EXPECT_EQ(e.track().pieces.size(), 2u);
  EXPECT_TRUE(e.track().pieces[1].finish);
}

TEST(TrackEditor, PickupsGatesAndPropsGoOnTheSelectedPieceAndComeOffAgain) {
  TrackEditor e = Fresh();
  ASSERT_TRUE(e.Append(PieceKind::Straight, 2));
  ASSERT_TRUE(e.Append(PieceKind::Beam, 1));
  ASSERT_TRUE(e.Append(PieceKind::Straight, 1));
  e.Select(1);
  ASSERT_TRUE(e.ToggleCoins());
  ASSERT_TRUE(e.ToggleNitro());
  ASSERT_TRUE(e.ToggleCheckpoint());
  ASSERT_TRUE(e.CycleProp());
  const auto& wide = e.track().pieces[1];
  EXPECT_EQ(wide.coins.size(), 1u);
  EXPECT_EQ(wide.nos.size(), 1u);
  EXPECT_TRUE(wide.checkpoint);
  ASSERT_EQ(wide.obstacles.size(), 1u);
  EXPECT_EQ(wide.obstacles[0].prop, "HurdleMover");
  ASSERT_TRUE(e.CycleProp());
  EXPECT_EQ(e.track().pieces[1].obstacles.at(0).prop, "Rotator");
  ASSERT_TRUE(e.CycleProp());
  EXPECT_TRUE(e.track().pieces[1].obstacles.empty());
  // A 3 m beam has no room for a hurdle's sweep: it gets the blade ring.
  e.Select(2);
  ASSERT_TRUE(e.CycleProp());
  EXPECT_EQ(e.track().pieces[2].obstacles.at(0).prop, "Rotator");
  // Every prop, gate and pick-up leaves the road buildable.
  skyramp::TrackGeometry g;
  std::string error;
  ASSERT_TRUE(skyramp::BuildTrackGeometry(e.track(), g, error)) << error;
  int props = 0, gates = 0;
  for (const auto& p : g.pickups) {
    props += p.kind == skyramp::PickupKind::Obstacle;
    gates += p.kind == skyramp::PickupKind::Checkpoint;
  }
  EXPECT_EQ(props, 1);
  EXPECT_EQ(gates, 1);
}

TEST(StarTimes, TheTimesShownAreWhereTheSessionsStarsChange) {
  skyramp::TrackFile file;
  file.verifiedTime = 17.0f;
  const skyramp::StarTimes shown = skyramp::StarTimesFor(*file.verifiedTime);
  struct Case {
    float time;
    int stars;
  } cases[] = {{17.0f, 3},
               {shown.threeUnder - 0.01f, 3},
               {shown.threeUnder + 0.01f, 2},
               {shown.twoUnder - 0.01f, 2},
               {shown.twoUnder + 0.01f, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(skyramp::StarsForPlayerTrack(file, c.time), c.stars) << c.time;
}

}  // namespace
