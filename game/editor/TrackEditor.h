// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's model of a player's track: pieces added at the open end from a
// small catalogue, the pick-ups, gates and props on a piece, select, change,
// delete and move, and undo / redo. Every edit is tried on a copy and built
// with the same geometry code the levels use; one the road cannot take (a
// piece that would cross the track, a gap nothing can jump) is refused with a
// message and changes nothing. No world: the Editor behaviour draws it.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "game/tracks/TrackDescription.h"

namespace skyramp {

// What the player picks from; each comes in three sizes (0 short or gentle .. 2 long or sharp).
enum class PieceKind { Straight, TurnLeft, TurnRight, SlopeUp, SlopeDown, Ramp, Beam };
constexpr int kPieceKinds = 7;
constexpr int kPieceSizes = 3;

const char* PieceKindLabel(PieceKind k);  // "STRAIGHT", "LEFT CURVE", ...
// The description pieces a choice adds: one, or for a ramp the kicker, the gap and a landing.
std::vector<TrackPiece> PiecesFor(PieceKind kind, int size);

// The obstacles a piece can carry, in the order a press cycles through them.
enum class PropKind { None, Hurdle, BladeRing };

// A fresh track: a start straight with a canister, ending at the finish.
TrackDescription StarterTrack(const std::string& name);

// Where the finish goes: near the end of the last piece with road on it. The
// editor keeps it there, so a track always ends at its finish.
void PlaceFinish(TrackDescription& d);

// Empty when the road can be built; else what is wrong, in the player's words.
std::string TrackFault(const TrackDescription& d);

class TrackEditor {
 public:
  // At least this many steps can be undone.
  static constexpr size_t kUndoSteps = 200;

  explicit TrackEditor(TrackDescription track);

  const TrackDescription& track() const { return track_; }
  int selected() const { return selected_; }  // a piece index; -1: none
  // What the last refused edit said (empty after one that was made).
  const std::string& message() const { return message_; }
  // Bumped by every change to the track, undo and redo included.
  unsigned revision() const { return revision_; }

  // Selection is not a step of its own: it is not undone.
  void Select(int piece);
  void SelectNext(int step);

  bool Append(PieceKind kind, int size);
  // The selected piece becomes another kind or size (a ramp's kicker, gap and
  // landing change together).
  bool Change(PieceKind kind, int size);
  bool Delete();
  // The selected piece swaps places with its neighbour (-1 earlier, +1 later).
  bool Move(int step);

  bool ToggleCoins();
  bool ToggleNitro();
  bool ToggleCheckpoint();
  bool CycleProp();

  bool Undo();
  bool Redo();
  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }

  // What the selected piece is, for the editor's panel: "3 / 12  LEFT CURVE 90°".
  std::string SelectedLabel() const;
  // The kind and size of a piece of this track (a ramp's gap and landing count as its kicker).
  static bool KindOf(const TrackDescription& d, int piece, PieceKind& kind, int& size);

 private:
  struct Step {
    TrackDescription track;
    int selected;
  };
  // Tries `edited` as the new track; false with the message when the road cannot take it.
  bool Commit(TrackDescription edited, int select, const char* what);  // `what`: translated
  // The range of description pieces the editor treats as one (a ramp's three).
  void Span(int piece, int& first, int& count) const;
  TrackPiece* SelectedPiece();

  TrackDescription track_;
  int selected_ = -1;
  std::string message_;
  unsigned revision_ = 0;
  std::deque<Step> undo_, redo_;
};

}  // namespace skyramp
