// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/editor/TrackEditor.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "game/tracks/TrackFile.h"
#include "game/tracks/TrackGeometry.h"
#include "platform/translate.h"

namespace skyramp {

namespace {

// The catalogue's sizes. Turns keep one radius the autopilot takes at speed
// on a 10 m road; the ramp's gaps are what car 0 clears off its kicker.
constexpr float kStraight[kPieceSizes] = {20.0f, 40.0f, 60.0f};
// Degrees. As with the other size tables, PiecesFor reads it by size and KindOf searches it
// backwards to find the size of an existing piece.
constexpr float kTurnAngle[kPieceSizes] = {30.0f, 60.0f, 90.0f};
constexpr float kTurnRadius = 40.0f;
// One length for every slope size, so a larger size is steeper: 3 m over 40 m is 7.5 %, 10 m over
// 40 m is 25 %.
constexpr float kSlopeLength = 40.0f;
constexpr float kSlopeHeight[kPieceSizes] = {3.0f, 6.0f, 10.0f};
constexpr float kKickerLength = 16.0f;
constexpr float kKickerHeight[kPieceSizes] = {2.0f, 3.0f, 4.0f};
constexpr float kGapLength[kPieceSizes] = {8.0f, 12.0f, 16.0f};
constexpr float kLandingLength = 30.0f;
constexpr float kBeam[kPieceSizes] = {30.0f, 50.0f, 80.0f};
constexpr float kFinishAt = 0.8f;
constexpr float kPickupAt = 0.5f;
constexpr float kPropSpeed = 2.0f;  // degrees a frame

// Brings any size into the range of the tables, so PiecesFor can index them with whatever it is
// given.
int Clamp(int size) {
  return std::clamp(size, 0, kPieceSizes - 1);
}

// The size whose value is nearest `v` in `table`.
int NearestSize(const float (&table)[kPieceSizes], float v) {
  // The comparison is strict, so a tie keeps the smaller size: 30 m against 20, 40 and 60 gives
  // size 0.
  int best = 0;
  for (int i = 1; i < kPieceSizes; ++i)
    if (std::fabs(table[i] - v) < std::fabs(table[best] - v)) best = i;
  return best;
}

// A width set on the piece wins. Otherwise a beam is 3 m wide and other pieces take the track's
// width.
float WidthOf(const TrackPiece& p, float trackWidth) {
  if (p.width > 0.0f) return p.width;
  return p.type == PieceType::Beam ? 3.0f : trackWidth;
}

}  // namespace

// Returns the untranslated text; SelectedLabel passes it through Tr.
const char* PieceKindLabel(PieceKind k) {
  switch (k) {
    case PieceKind::Straight:
      return "STRAIGHT";
    case PieceKind::TurnLeft:
      return "LEFT CURVE";
    case PieceKind::TurnRight:
      return "RIGHT CURVE";
    case PieceKind::SlopeUp:
      return "SLOPE UP";
    case PieceKind::SlopeDown:
      return "SLOPE DOWN";
    case PieceKind::Ramp:
      return "RAMP + GAP";
    case PieceKind::Beam:
      return "BEAM";
  }
  return "";
}

// The one place where a kind and size become pieces. The result is a single piece except for a
// ramp, which is three in a fixed order.
std::vector<TrackPiece> PiecesFor(PieceKind kind, int size) {
  size = Clamp(size);
  TrackPiece p;
  switch (kind) {
    case PieceKind::Straight:
      p.type = PieceType::Straight;
      p.length = kStraight[size];
      return {p};
    case PieceKind::TurnLeft:
    case PieceKind::TurnRight:
      p.type = kind == PieceKind::TurnLeft ? PieceType::TurnLeft : PieceType::TurnRight;
      p.radius = kTurnRadius;
      p.angle = kTurnAngle[size];
      // The length of the arc, radius times angle in radians: 40 m at 90 degrees is about 62.8 m.
      p.length = p.radius * glm::radians(p.angle);
      p.barriers = true;
      return {p};
    case PieceKind::SlopeUp:
    case PieceKind::SlopeDown:
      // The height is positive both ways; the type alone says whether the road goes up or down.
      p.type = kind == PieceKind::SlopeUp ? PieceType::Rise : PieceType::Fall;
      p.length = kSlopeLength;
      p.height = kSlopeHeight[size];
      return {p};
    // Span recognises a ramp by this pattern, a RampUp followed by a Gap and one more piece.
    // Change the layout here and Span must change with it.
    case PieceKind::Ramp: {
      TrackPiece kicker, gap, landing;
      kicker.type = PieceType::RampUp;
      kicker.length = kKickerLength;
      kicker.height = kKickerHeight[size];
      gap.type = PieceType::Gap;
      // The size sets kicker and gap together: size 1 is a 3 m high kicker before a 12 m gap. The
      // landing is the same for all sizes.
      gap.length = kGapLength[size];
      landing.type = PieceType::Straight;
      landing.length = kLandingLength;
      return {kicker, gap, landing};
    }
    case PieceKind::Beam:
      p.type = PieceType::Beam;
      p.length = kBeam[size];
      return {p};
  }
  return {p};
}

// A single 60 m straight, size 2, with barriers, one nitro canister and the finish.
TrackDescription StarterTrack(const std::string& name) {
  TrackDescription d;
  d.name = name;
  d.width = 10.0f;
  d.cruise = 150.0f;
  TrackPiece start = PiecesFor(PieceKind::Straight, 2).front();
  start.barriers = true;
  start.nos.push_back(kPickupAt);
  d.pieces.push_back(start);
  PlaceFinish(d);
  return d;
}

// Clears every finish before setting one, so a track never ends up with two. An empty track, or
// one made only of gaps, gets none.
void PlaceFinish(TrackDescription& d) {
  for (TrackPiece& p : d.pieces) p.finish.reset();
  // Walks backwards with an unsigned index: the test comes before the decrement, so the loop ends
  // after index 0 without wrapping.
  for (size_t i = d.pieces.size(); i-- > 0;) {
    if (d.pieces[i].type == PieceType::Gap) continue;
    d.pieces[i].finish = kFinishAt;
    return;
  }
}

// Returns the first fault found, in the player's words, or an empty string when the track can be
// kept. Commit relies on that empty string to accept an edit.
std::string TrackFault(const TrackDescription& d) {
  // Must come first, because back() further down needs at least one piece.
  if (d.pieces.empty()) return sky::Tr("A track needs at least one piece.");
  if (d.pieces.size() > kPlayerTrackLimits.pieces)
    return sky::Fill(sky::Tr("A track holds at most %1 pieces."),
                     {sky::FormatCount(static_cast<long long>(kPlayerTrackLimits.pieces))});
  float length = 0.0f;
  int coins = 0;
  size_t nos = 0, obstacles = 0;
  for (const TrackPiece& p : d.pieces) {
    length += p.length;
    // Coins are counted one by one, not by row, since a row carries its own count.
    for (const CoinRow& r : p.coins) coins += r.count;
    nos += p.nos.size();
    obstacles += p.obstacles.size();
  }
  // A total exactly at a limit is still allowed here; only going over is a fault.
  if (length > kPlayerTrackLimits.length) return sky::Tr("The track would be too long.");
  if (coins > kMaxCoins || nos > kMaxNos || obstacles > kMaxObstacles)
    return sky::Tr("The track holds too many pick-ups.");
  if (d.pieces.back().type == PieceType::Gap) return sky::Tr("The track cannot end in a gap.");
  // The index counts from 0 and the player's number from 1, so index 4 is reported as piece 5.
  if (const std::optional<size_t> piece = FirstCrossingPiece(d))
    return sky::Fill(sky::Tr("piece %1 would cross the track."), {std::to_string(*piece + 1)});
  if (const std::optional<ShapeFault> fault = CheckTrackShape(d)) {
    // The geometry's messages name the file and field; the player gets what it means.
    if (fault->error.find("cannot be jumped") != std::string::npos)
      return sky::Tr("That gap is too long to jump from here.");
    if (fault->error.find("from the origin") != std::string::npos)
      return sky::Tr("The track would run too far out.");
    // Faults other than the two above are passed on in the geometry's own words.
    return fault->error;
  }
  // What is kept must read back: the track file's reader is the last word.
  TrackFile probe;
  // The id and name only fill out the file for the round trip through text; the track is the part
  // being tested.
  probe.id = "U0000000000000000";
  probe.name = "Track";
  probe.track = d;
  if (const TrackFileRead back = ParseTrackFile(TrackFileText(probe), "track"); !back.file)
    return back.error;
  return {};
}

// An editor never starts empty: a track without pieces becomes the starter track under the same
// name. The last piece is selected.
TrackEditor::TrackEditor(TrackDescription track) : track_(std::move(track)) {
  if (track_.pieces.empty()) track_ = StarterTrack(track_.name);
  selected_ = int(track_.pieces.size()) - 1;
}

// Out-of-range numbers go to the nearest end. Choosing a ramp's gap or landing selects its kicker,
// so a ramp acts as one item.
void TrackEditor::Select(int piece) {
  if (track_.pieces.empty()) {
    selected_ = -1;
    return;
  }
  piece = std::clamp(piece, 0, int(track_.pieces.size()) - 1);
  int first = 0, count = 1;
  Span(piece, first, count);
  selected_ = first;
}

// Only the sign of the step counts. A ramp is passed whole: from a kicker at 3, forward goes to 6,
// and back from 6 asks for 5, which Select turns into 3.
void TrackEditor::SelectNext(int step) {
  if (selected_ < 0) return Select(0);
  int first = 0, count = 1;
  Span(selected_, first, count);
  Select(step > 0 ? first + count : first - 1);
}

// Finds the run of pieces that is edited as one: three for a ramp, otherwise just the given piece.
void TrackEditor::Span(int piece, int& first, int& count) const {
  const auto& p = track_.pieces;
  const int n = int(p.size());
  auto isRampAt = [&](int i) {
    return i >= 0 && i + 2 < n && p[size_t(i)].type == PieceType::RampUp &&
           p[size_t(i + 1)].type == PieceType::Gap;
  };
  // The piece may be the kicker, gap or landing, so the ramp may start up to two places earlier.
  // For a ramp at 4, asking about 6 tries 4 first and matches.
  for (int start = piece - 2; start <= piece; ++start)
    if (isRampAt(start)) {
      first = start;
      count = 3;
      return;
    }
  first = piece;
  count = 1;
}

// The reverse of PiecesFor, also for pieces whose measures are not in the tables: it picks the
// nearest size. A piece number outside the track returns false and leaves kind and size untouched.
bool TrackEditor::KindOf(const TrackDescription& d, int piece, PieceKind& kind, int& size) {
  if (piece < 0 || piece >= int(d.pieces.size())) return false;
  const TrackPiece& p = d.pieces[size_t(piece)];
  switch (p.type) {
    case PieceType::Straight:
    // RampDown has no kind of its own, so it is treated as a straight of its length.
    case PieceType::RampDown:
      kind = PieceKind::Straight;
      size = NearestSize(kStraight, p.length);
      return true;
    case PieceType::TurnLeft:
    case PieceType::TurnRight:
      kind = p.type == PieceType::TurnLeft ? PieceKind::TurnLeft : PieceKind::TurnRight;
      size = NearestSize(kTurnAngle, p.angle);
      return true;
    case PieceType::Rise:
    case PieceType::Fall:
      kind = p.type == PieceType::Rise ? PieceKind::SlopeUp : PieceKind::SlopeDown;
      size = NearestSize(kSlopeHeight, p.height);
      return true;
    case PieceType::RampUp:
      kind = PieceKind::Ramp;
      // The gap decides the size when one follows, so a 12 m gap reads as size 1 whatever the
      // kicker's height. A kicker without a gap is judged by its height.
      size = piece + 1 < int(d.pieces.size()) && d.pieces[size_t(piece + 1)].type == PieceType::Gap
                 ? NearestSize(kGapLength, d.pieces[size_t(piece + 1)].length)
                 : NearestSize(kKickerHeight, p.height);
      return true;
    case PieceType::Gap:
      kind = PieceKind::Ramp;
      size = NearestSize(kGapLength, p.length);
      return true;
    case PieceType::Beam:
      kind = PieceKind::Beam;
      size = NearestSize(kBeam, p.length);
      return true;
  }
  return false;
}

// Gives, for example, "3 / 8  RAMP + GAP 12 m". A ramp is measured by the piece after its kicker,
// which is the gap.
std::string TrackEditor::SelectedLabel() const {
  if (selected_ < 0) return {};
  PieceKind kind{};
  int size = 0;
  KindOf(track_, selected_, kind, size);
  const TrackPiece& p = track_.pieces[size_t(selected_)];
  std::ostringstream s;
  s << selected_ + 1 << " / " << track_.pieces.size() << "  " << sky::Tr(PieceKindLabel(kind))
    << " ";
  if (kind == PieceKind::TurnLeft || kind == PieceKind::TurnRight)
    s << std::lround(p.angle) << "°";
  else if (kind == PieceKind::SlopeUp || kind == PieceKind::SlopeDown)
    s << std::lround(p.height) << " m";
  else if (kind == PieceKind::Ramp && selected_ + 1 < int(track_.pieces.size()))
    s << std::lround(track_.pieces[size_t(selected_ + 1)].length) << " m";
  else
    s << std::lround(p.length) << " m";
  return s.str();
}

// Points into track_, which Commit replaces, so the pointer must not be kept across an edit. The
// toggles use it to check that something is selected and make their changes on a copy.
TrackPiece* TrackEditor::SelectedPiece() {
  if (selected_ < 0 || selected_ >= int(track_.pieces.size())) return nullptr;
  return &track_.pieces[size_t(selected_)];
}

// Every edit ends here with a changed copy of the track. If it is refused, the track, selection
// and history stay as they were and only the message changes.
bool TrackEditor::Commit(TrackDescription edited, int select, const char* what) {
  // Done before the check, so the finish follows the new last piece and TrackFault sees exactly
  // what would be kept.
  PlaceFinish(edited);
  const std::string fault = TrackFault(edited);
  if (!fault.empty()) {
    message_ = std::string(what) + ": " + fault;
    return false;
  }
  // The old track and its selection must be stored before track_ is overwritten below.
  undo_.push_back({std::move(track_), selected_});
  // Over the limit, the oldest step is forgotten.
  if (undo_.size() > kUndoSteps) undo_.pop_front();
  // The undone steps led on from the track being replaced, so they no longer apply after a new
  // edit.
  redo_.clear();
  track_ = std::move(edited);
  message_.clear();
  // Goes up with each accepted edit, undo and redo, so a changed number means a changed track.
  ++revision_;
  // Comes after the swap because Select clamps and spans against the new pieces.
  Select(select);
  return true;
}

bool TrackEditor::Append(PieceKind kind, int size) {
  TrackDescription d = track_;
  const std::vector<TrackPiece> add = PiecesFor(kind, size);
  // The old count is the index of the first added piece, so a new ramp ends up selected at its
  // kicker.
  const int at = int(d.pieces.size());
  d.pieces.insert(d.pieces.end(), add.begin(), add.end());
  return Commit(std::move(d), at, sky::Tr("Cannot add the piece"));
}

// Replaces the whole selected run, so a ramp can become one piece and one piece a ramp.
bool TrackEditor::Change(PieceKind kind, int size) {
  if (selected_ < 0) return false;
  int first = 0, count = 1;
  Span(selected_, first, count);
  TrackDescription d = track_;
  std::vector<TrackPiece> now = PiecesFor(kind, size);
  // What sits on the piece stays with it (on a ramp: on its kicker and landing).
  const TrackPiece& old = d.pieces[size_t(first)];
  if (now.front().type != PieceType::Gap) {
    now.front().coins = old.coins;
    now.front().nos = old.nos;
    now.front().checkpoint = old.checkpoint;
    now.front().obstacles = old.obstacles;
    // Barriers are only added: a new curve keeps its own even if the old piece had none.
    if (old.barriers) now.front().barriers = true;
  }
  // The copying above has to be finished by now, as old refers into d.pieces and erasing
  // invalidates it.
  d.pieces.erase(d.pieces.begin() + first, d.pieces.begin() + first + count);
  d.pieces.insert(d.pieces.begin() + first, now.begin(), now.end());
  return Commit(std::move(d), first, sky::Tr("Cannot change the piece"));
}

bool TrackEditor::Delete() {
  if (selected_ < 0) return false;
  int first = 0, count = 1;
  Span(selected_, first, count);
  // Compares the whole run, so a track made of a single ramp cannot be deleted either.
  if (count >= int(track_.pieces.size())) {
    message_ = sky::Tr("Cannot delete the piece: a track needs at least one piece.");
    return false;
  }
  TrackDescription d = track_;
  d.pieces.erase(d.pieces.begin() + first, d.pieces.begin() + first + count);
  // Selects the piece that moved into the freed place, or the new last one: deleting index 7 of 8
  // selects 6.
  const int select = std::min(first, int(d.pieces.size()) - 1);
  return Commit(std::move(d), select, sky::Tr("Cannot delete the piece"));
}

// Moves the selected run past one neighbour in the direction of the step's sign. The size of the
// step does not matter.
bool TrackEditor::Move(int step) {
  if (selected_ < 0 || step == 0) return false;
  int first = 0, count = 1;
  Span(selected_, first, count);
  int nFirst = 0, nCount = 1;
  const int neighbour = step < 0 ? first - 1 : first + count;
  if (neighbour < 0 || neighbour >= int(track_.pieces.size())) {
    message_ = sky::Tr("Cannot move the piece further.");
    return false;
  }
  // The neighbour may be a ramp, which has to be passed whole so that it is not split.
  Span(neighbour, nFirst, nCount);
  TrackDescription d = track_;
  auto& p = d.pieces;
  // Swap the two runs [a, a+na) and [b, b+nb) with a < b, adjacent.
  const int a = std::min(first, nFirst), b = std::max(first, nFirst);
  // Moves the second run in front of the first. For a ramp at 2 to 4 moving past a straight at 5,
  // the range 2 to 5 is rotated, leaving the straight at 2 and the ramp at 3 to 5.
  std::rotate(p.begin() + a, p.begin() + b, p.begin() + b + (b == first ? count : nCount));
  // Moving back, the run takes the neighbour's start; moving on, it shifts by the neighbour's
  // length, here 2 + 1 = 3.
  const int movedTo = step < 0 ? nFirst : first + nCount;
  return Commit(std::move(d), movedTo, sky::Tr("Cannot move the piece"));
}

bool TrackEditor::ToggleCoins() {
  TrackPiece* p = SelectedPiece();
  if (!p) return false;
  TrackDescription d = track_;
  TrackPiece& q = d.pieces[size_t(selected_)];
  if (!q.coins.empty()) {
    q.coins.clear();
  } else {
    CoinRow row;
    // One coin per 5 m, from 1 to 12: 40 m gets 8, and an 80 m beam is held at 12 instead of 16.
    row.count = std::clamp(int(q.length / 5.0f), 1, 12);
    q.coins.push_back(row);
  }
  return Commit(std::move(d), selected_, sky::Tr("Cannot place coins"));
}

bool TrackEditor::ToggleNitro() {
  if (!SelectedPiece()) return false;
  TrackDescription d = track_;
  TrackPiece& q = d.pieces[size_t(selected_)];
  // Switching off removes all the canisters on the piece, not only one placed here.
  if (!q.nos.empty())
    q.nos.clear();
  else
    q.nos.push_back(kPickupAt);
  return Commit(std::move(d), selected_, sky::Tr("Cannot place a nitro canister"));
}

bool TrackEditor::ToggleCheckpoint() {
  if (!SelectedPiece()) return false;
  TrackDescription d = track_;
  TrackPiece& q = d.pieces[size_t(selected_)];
  if (q.checkpoint)
    q.checkpoint.reset();
  else
    q.checkpoint = kPickupAt;
  return Commit(std::move(d), selected_, sky::Tr("Cannot place a checkpoint"));
}

// Steps through no prop, hurdle, blade ring and back to none, working out the current state from
// the piece itself.
bool TrackEditor::CycleProp() {
  if (!SelectedPiece()) return false;
  TrackDescription d = track_;
  TrackPiece& q = d.pieces[size_t(selected_)];
  const float width = WidthOf(q, d.width);
  PropKind now = PropKind::None;
  // Only the first obstacle is looked at, and one that is not a "Rotator" counts as a hurdle, so
  // the ring comes next.
  if (!q.obstacles.empty())
    now = q.obstacles.front().prop == "Rotator" ? PropKind::BladeRing : PropKind::Hurdle;
  q.obstacles.clear();
  // A hurdle sweeps the outer part of the road and leaves the middle clear, so
  // it needs a road 5 m wider than its bar; a narrower one goes straight to the ring.
  const float bar = std::min(4.0f, width - 5.0f);
  PropKind next = now == PropKind::None     ? PropKind::Hurdle
                  : now == PropKind::Hurdle ? PropKind::BladeRing
                                            : PropKind::None;
  // A 10 m road gives a 4 m bar and an 8 m road a 3 m one. Below 6 m the bar would be under 1 m,
  // so a 3 m beam gets the ring.
  if (next == PropKind::Hurdle && bar < 1.0f) next = PropKind::BladeRing;
  if (next != PropKind::None) {
    ObstacleSlot s;
    s.name = (next == PropKind::Hurdle ? "Hurdle" : "BladeRing") + std::to_string(selected_ + 1);
    s.at = kPickupAt;
    s.speed = kPropSpeed;
    if (next == PropKind::Hurdle) {
      s.prop = "HurdleMover";
      s.lane = 1.0f;
      s.size = bar;
    } else {
      s.prop = "Rotator";
      // Half the road plus 1 m, at least 3 m: a 10 m road gives 6, a 3 m beam gives 3.
      s.size = std::max(3.0f, width * 0.5f + 1.0f);
    }
    q.obstacles.push_back(s);
  }
  return Commit(std::move(d), selected_, sky::Tr("Cannot place a prop"));
}

// Swaps the current track with the last stored one. Stored tracks were held by this editor before,
// so they go back in without Commit or another check.
bool TrackEditor::Undo() {
  if (undo_.empty()) return false;
  redo_.push_back({std::move(track_), selected_});
  track_ = std::move(undo_.back().track);
  // Set directly, not through Select, because this selection was stored together with this track.
  selected_ = undo_.back().selected;
  undo_.pop_back();
  message_.clear();
  ++revision_;
  return true;
}

// The mirror of Undo. It needs no trimming of undo_, since each step put back here was taken from
// there by an earlier undo.
bool TrackEditor::Redo() {
  if (redo_.empty()) return false;
  undo_.push_back({std::move(track_), selected_});
  track_ = std::move(redo_.back().track);
  selected_ = redo_.back().selected;
  redo_.pop_back();
  message_.clear();
  ++revision_;
  return true;
}

}  // namespace skyramp
