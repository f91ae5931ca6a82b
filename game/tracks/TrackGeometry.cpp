// SPDX-License-Identifier: GPL-3.0-or-later
// Track geometry: piece shapes, road meshes, pick-up places and the centre
// line with target speeds.
#include "game/tracks/TrackGeometry.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <unordered_map>

#include "game/tracks/LowPoly.h"
#include "platform/color_text.h"

namespace skyramp {

using lowpoly::Face;
using lowpoly::Shade;
using lowpoly::SolidFace;
using sky::HexColor;

// A unit vector: heading 0 gives +Z and 90 degrees gives +X, while a positive slope lifts it
// without changing its length.
glm::vec3 TrackFrame::forward() const {
  return {std::sin(heading) * std::cos(slope), std::sin(slope), std::cos(heading) * std::cos(slope)};
}

// Ignores the slope, so the road's cross-section stays level on ramps and never banks. It points
// the way a growing heading turns.
glm::vec3 TrackFrame::right() const { return {std::cos(heading), 0.0f, -std::sin(heading)}; }

// The pitch is applied first and the yaw second; swapped, a sloped frame would tip about the world
// X axis whatever its heading. The slope is negated because a positive turn about +X would push +Z
// downwards. The result carries +Z onto forward().
glm::quat TrackFrame::rotation() const {
  return glm::angleAxis(heading, glm::vec3(0, 1, 0)) * glm::angleAxis(-slope, glm::vec3(1, 0, 0));
}

// Solves the flight path -drop = x*tan(slope) - g*x^2 / (2*v^2*cos^2(slope)) for v, in m/s. A flat
// take-off over a 17 m gap with a 2 m drop has x = 20 and denom = 4, so v = sqrt(981), about 31.3.
float JumpSpeed(float slope, float gap, float drop) {
  constexpr float kGravity = 9.81f;
  const float x = gap + 3.0f;  // the whole car clears the far edge
  const float c = std::cos(slope);
  const float denom = 2.0f * c * c * (x * std::tan(slope) + drop);
  // With no upward slope and no drop the car can't reach the far side at any speed. The negated
  // test catches NaN as well; callers read 0 as impossible.
  if (!(denom > 0.0f)) return 0.0f;
  return std::sqrt(kGravity * x * x / denom);
}

namespace {

constexpr float kStripe = 0.45f;      // coloured edge of the road
constexpr float kThickness = 0.6f;    // of the road slab
constexpr float kRailHeight = 0.9f;
constexpr float kRailWidth = 0.3f;
// The turn speed is sqrt(grip * radius): a 40 m radius gives sqrt(260) = 16.1 m/s, about 58 km/h.
constexpr float kTurnGrip = 6.5f;     // m/s^2 of cornering the autopilot plans for
constexpr float kPlanBrake = 4.5f;    // m/s^2 of braking it plans for
constexpr float kJumpMargin = 1.25f;  // over the least speed that clears a gap
constexpr float kBeamSpeed = 70.0f;   // km/h on narrow beams
constexpr float kCentreStep = 2.0f;   // metres between centre points

const glm::vec3 kUp(0, 1, 0);

bool IsTurn(PieceType t) { return t == PieceType::TurnLeft || t == PieceType::TurnRight; }

// An explicit width wins even on a beam; otherwise a beam is 3 m wide and the other types take the
// track's width.
float PieceWidth(const TrackPiece& p, float trackWidth) {
  if (p.width > 0.0f) return p.width;
  return p.type == PieceType::Beam ? 3.0f : trackWidth;
}

// One piece laid from its start frame; At(s) for s metres along it.
struct Laid {
  // Borrowed from the description's piece list, which must neither go away nor be resized while
  // this is in use.
  const TrackPiece* p;
  TrackFrame start;
  float width;

  // s is ground distance, not distance along the slope, and is clamped to the piece. Each piece
  // starts where the last one's At(length) ended, so a shape must be zero in height at t = 0 and
  // reach its full height at t = 1.
  TrackFrame At(float s) const {
    // Returns the start frame untouched, including the slope the previous piece ended with, so a
    // straight after a ramp still reports the ramp's slope at s = 0. It also keeps a zero length
    // out of the division below.
    if (s <= 0.0f) return start;
    const float L = p->length, H = p->height;
    s = std::min(s, L);
    const float t = s / L;
    const float h0 = start.heading;
    const glm::vec3 dir(std::sin(h0), 0.0f, std::cos(h0));
    TrackFrame f = start;
    f.slope = 0.0f;
    float y = 0.0f, dy = 0.0f;
    switch (p->type) {
      case PieceType::Straight:
      case PieceType::Beam: break;
      // A straight line from lip to far edge, not the car's flight path. It places the next
      // piece's start and gives the centre line points across the gap.
      case PieceType::Gap:
        y = -p->drop * t;
        dy = -p->drop / L;
        break;
      // A parabola that starts flat and is steepest at the lip, where the slope is 2H/L. With H =
      // 3 and L = 30 the car leaves at atan(0.2), about 0.197 rad, and JumpSpeed works from that
      // angle.
      case PieceType::RampUp:
        y = H * t * t;
        dy = 2.0f * H * t / L;
        break;
      // The ramp up run backwards: steepest at the top, with slope -2H/L, and level at the bottom,
      // so it joins flat road smoothly.
      case PieceType::RampDown:
        y = -H + H * (1.0f - t) * (1.0f - t);
        dy = -2.0f * H * (1.0f - t) / L;
        break;
      // A smoothstep curve, level at both ends and steepest halfway at 1.5*H/L, so it meets flat
      // pieces without a kink.
      case PieceType::Rise:
      case PieceType::Fall: {
        const float sign = p->type == PieceType::Rise ? 1.0f : -1.0f;
        y = sign * H * (3.0f * t * t - 2.0f * t * t * t);
        dy = sign * 6.0f * H * t * (1.0f - t) / L;
        break;
      }
      case PieceType::TurnLeft:
      case PieceType::TurnRight: {
        // Arc length over radius gives the angle turned in radians, so the piece's length must
        // equal radius times angle for the turn to end at its stated angle.
        const float phi = s / p->radius;
        const float side = p->type == PieceType::TurnLeft ? -1.0f : 1.0f;
        // The centre of the turn lies one radius to the side. From the origin at heading 0, a
        // right turn of radius 20 has its centre at (20, 0, 0), and after 90 degrees the road is
        // at (20, 0, 20). Both offsets use the level right(), so the height stays constant.
        const glm::vec3 center = start.position + start.right() * (side * p->radius);
        f.heading = h0 + side * phi;
        f.position = center - f.right() * (side * p->radius);
        return f;
      }
    }
    f.position = start.position + dir * s + kUp * y;
    f.slope = std::atan(dy);
    return f;
  }
};

int Segments(const TrackPiece& p) {
  switch (p.type) {
    case PieceType::Straight:
    case PieceType::Beam: return std::max(1, int(std::ceil(p.length / 25.0f)));
    case PieceType::RampUp:
    case PieceType::RampDown: return std::max(6, int(std::ceil(p.length / 3.0f)));
    case PieceType::Rise:
    case PieceType::Fall: return std::max(8, int(std::ceil(p.length / 4.0f)));
    case PieceType::TurnLeft:
    case PieceType::TurnRight: return std::max(2, int(std::ceil(p.angle / 7.5f)));
    case PieceType::Gap: return 0;
  }
  return 1;
}

// Painted on the visual road only (the solid mesh is the slab alone): kerbs
// of two colours along both edges, a dashed centre line on roads wide enough
// for lanes, chevrons up ramps pointing the way to go.
enum class Marking { Dashes, Chevrons, None };

struct Palette {
  glm::vec4 top, edge, side;
  glm::vec4 kerb;      // every other block of the edge
  float block = 2.0f;  // kerb block length, metres
  Marking marking = Marking::None;
  glm::vec4 paint{1.0f};  // dashes and chevrons
};

constexpr float kPaintLift = 0.02f;  // paint above the road top: clear of depth fighting near by
constexpr float kDash = 3.0f, kDashGap = 3.0f, kDashWidth = 0.24f;
constexpr float kMinLaneWidth = 7.0f;  // narrower roads carry no centre line

Palette PaletteFor(PieceType t, int ordinal, float width) {
  static const char* const kAccents[] = {"#FF5A5F", "#2EC4F1"};
  const glm::vec4 white = HexColor("#F4F6F8");
  if (t == PieceType::RampUp || t == PieceType::RampDown) {
    const glm::vec4 orange = HexColor("#FF9F1C");
    return {orange,
            HexColor("#FFFFFF"),
            Shade(orange, 0.72f),
            HexColor("#E63946"),
            1.5f,
            Marking::Chevrons,
            white};
  }
  if (t == PieceType::Beam) {
    const glm::vec4 yellow = HexColor("#FFD23F");
    return {HexColor("#9AA1AA"), yellow, Shade(yellow, 0.7f), HexColor("#26282C"), 1.5f,
            Marking::None,       white};
  }
  const glm::vec4 accent = HexColor(kAccents[ordinal % 2]);
  return {HexColor("#8C929B"),
          accent,
          Shade(accent, 0.7f),
          white,
          2.0f,
          width >= kMinLaneWidth ? Marking::Dashes : Marking::None,
          white};
}

// The cross-section of the road at a frame.
struct Ring {
  glm::vec3 l0, l1, r1, r0, lb, rb, right;
  // l0 and r0 are the outer edges, l1 and r1 the inner sides of the kerbs, lb and rb the slab's
  // bottom corners straight below the edges. Half must be larger than kStripe, or l1 and r1 change
  // sides.
  Ring(const TrackFrame& f, float half) {
    right = f.right();
    const glm::vec3& p = f.position;
    l0 = p - right * half;
    l1 = p - right * (half - kStripe);
    r1 = p + right * (half - kStripe);
    r0 = p + right * half;
    lb = l0 - kUp * kThickness;
    rb = r0 - kUp * kThickness;
  }
};

// One edge strip from s0 to s1 metres along the piece, cut into kerb blocks
// where the block boundaries fall (the pattern runs on across segments).
void Kerb(sky::Mesh& vis, const glm::vec3& oa, const glm::vec3& ia, const glm::vec3& ob,
          const glm::vec3& ib, float s0, float s1, const Palette& c) {
  // The floor keeps the divisions below finite when the strip has no length.
  const float span = std::max(s1 - s0, 1e-4f);
  float from = s0;
  while (from < s1 - 1e-4f) {
    // The small addition moves a position that rounding left just short of a boundary into the
    // next block; without it the step could be almost nothing and the loop might stall. With 2 m
    // blocks, a strip from 3 to 7 is cut at 4 and 6, into blocks 1, 2 and 3.
    const float block = std::floor(from / c.block + 1e-4f);
    const float to = std::min(s1, (block + 1.0f) * c.block);
    const float t0 = (from - s0) / span, t1 = (to - s0) / span;
    Face(vis,
         {glm::mix(oa, ob, t0), glm::mix(oa, ob, t1), glm::mix(ia, ib, t1), glm::mix(ia, ib, t0)},
         kUp, int(block) % 2 ? c.kerb : c.edge);
    from = to;
  }
}

// Dashes or chevrons on the top between the kerbs, from s0 to s1 metres along.
void Paint(sky::Mesh& vis, const Ring& a, const Ring& b, float s0, float s1, const Palette& c) {
  if (c.marking == Marking::None) return;
  const float span = std::max(s1 - s0, 1e-4f);
  // u across (-1 left kerb, 1 right kerb), s along the piece.
  auto at = [&](float u, float s) {
    // Blends across each ring first and then between the two, so paint follows the slice even
    // where its ends differ in heading or height. The clamp keeps paint from running past the
    // slice.
    const float t = std::clamp((s - s0) / span, 0.0f, 1.0f), w = (u + 1.0f) * 0.5f;
    return glm::mix(glm::mix(a.l1, a.r1, w), glm::mix(b.l1, b.r1, w), t) + kUp * kPaintLift;
  };
  const float halfInner = glm::length(a.r1 - a.l1) * 0.5f;
  if (c.marking == Marking::Dashes) {
    // Half the dash width turned into u units, so dashes keep their width in metres on any road.
    // On a 10 m road halfInner is 4.55 and du about 0.026.
    const float du = kDashWidth * 0.5f / std::max(halfInner, 0.5f);
    const float period = kDash + kDashGap;
    // Starts from the last multiple of the period at or before s0, so a dash cut by a slice
    // boundary carries on in the next slice. For 20 to 40 m it starts at 18: the first dash is
    // clipped to 20-21, then come 24-27, 30-33 and 36-39.
    for (float d = std::floor(s0 / period) * period; d < s1; d += period) {
      const float d0 = std::max(d, s0), d1 = std::min(d + kDash, s1);
      // Drops slivers, and also dashes that ended before s0, whose clipped length is negative.
      if (d1 - d0 < 0.05f) continue;
      Face(vis, {at(-du, d0), at(-du, d1), at(du, d1), at(du, d0)}, kUp, c.paint);
    }
    return;
  }
  // One chevron per segment (ramp segments are about 3 m), pointing along the road.
  const float len = std::min(span, 3.0f);
  // The chevron fills 15% to 85% of len, centred in the slice. In a 3 m slice the arms start at
  // 0.45 m, the tip at 1.8 m, and it ends at 2.55 m; the tip lies further along, which gives the
  // direction.
  const float back = s0 + (span - len) * 0.5f + len * 0.15f, tip = back + len * 0.45f,
              thick = len * 0.25f;
  // Each arm reaches 2.2 m sideways, but no more than 70% of the way to the kerb on narrow roads.
  const float arm = std::min(0.7f, 2.2f / std::max(halfInner, 0.5f));
  for (float side : {-1.0f, 1.0f})
    Face(vis,
         {at(side * arm, back), at(0.0f, tip), at(0.0f, tip + thick), at(side * arm, back + thick)},
         kUp, c.paint);
}

void Segment(sky::Mesh& vis, sky::Mesh& solid, const Ring& a, const Ring& b, const Palette& c,
             bool barriers, float s0, float s1) {
  const glm::vec4 bottom = HexColor("#4B5059");
  const glm::vec3 out = (a.right + b.right) * 0.5f;
  Kerb(vis, a.l0, a.l1, b.l0, b.l1, s0, s1, c);
  Face(vis, {a.l1, b.l1, b.r1, a.r1}, kUp, c.top);
  Kerb(vis, a.r0, a.r1, b.r0, b.r1, s0, s1, c);
  Paint(vis, a, b, s0, s1, c);
  Face(vis, {a.lb, b.lb, b.rb, a.rb}, -kUp, bottom);
  SolidFace(solid, {a.l0, b.l0, b.r0, a.r0}, kUp);
  SolidFace(solid, {a.l0, b.l0, b.lb, a.lb}, -out);
  SolidFace(solid, {a.r0, b.r0, b.rb, a.rb}, out);
  if (!barriers) {
    Face(vis, {a.l0, b.l0, b.lb, a.lb}, -out, c.side);
    Face(vis, {a.r0, b.r0, b.rb, a.rb}, out, c.side);
    return;
  }
  const glm::vec3 h = kUp * kRailHeight;
  const glm::vec4 rail = c.edge, railTop = Shade(c.edge, 1.0f), railOut = c.side;
  for (int s = -1; s <= 1; s += 2) {
    const glm::vec3 ea = s < 0 ? a.l0 : a.r0, eb = s < 0 ? b.l0 : b.r0;
    const glm::vec3 ba = s < 0 ? a.lb : a.rb, bb = s < 0 ? b.lb : b.rb;
    const glm::vec3 oa = (s < 0 ? -a.right : a.right) * kRailWidth;
    const glm::vec3 ob = (s < 0 ? -b.right : b.right) * kRailWidth;
    const glm::vec3 side = out * float(s);
    Face(vis, {ea, eb, eb + h, ea + h}, -side, rail);
    Face(vis, {ea + h, eb + h, eb + ob + h, ea + oa + h}, kUp, railTop);
    Face(vis, {ea + oa + h, eb + ob + h, bb + ob, ba + oa}, side, railOut);
    Face(vis, {ba, bb, bb + ob, ba + oa}, -kUp, bottom);
    SolidFace(solid, {ea, eb, eb + h, ea + h}, -side);
    SolidFace(solid, {ea + h, eb + h, eb + ob + h, ea + oa + h}, kUp);
  }
}

// Closes the slab's cross-section where the road has no neighbour.
void Cap(sky::Mesh& vis, sky::Mesh& solid, const Ring& r, const glm::vec3& outward, const Palette& c) {
  Face(vis, {r.l0, r.r0, r.rb, r.lb}, outward, c.side);
  SolidFace(solid, {r.l0, r.r0, r.rb, r.lb}, outward);
}

std::string Where(const TrackDescription& d, size_t i) {
  return d.file + ": piece " + std::to_string(i) + " (" + PieceTypeName(d.pieces[i].type) + ")";
}

// The level generator's rule (tools/make_levels.py, check_layout): two
// stretches of road more than 40 m apart along the line must be 14 m apart in
// height, or further apart across than their half widths and 4 m. Every
// second centre point is compared, as the generator does; a grid of cells as
// wide as the largest reach keeps it linear in the length of the track.
constexpr float kCrossingAlong = 40.0f, kCrossingHeight = 14.0f, kCrossingSpare = 4.0f;

// Finds the earliest point that has a conflict and, for it, the earliest later point it conflicts
// with. Gap points count like road points. The outputs are written only when it returns true.
bool FindCrossing(const std::vector<CentrePoint>& line, size_t& first, size_t& second) {
  float widest = 0.0f;
  for (const CentrePoint& c : line) widest = std::max(widest, c.halfWidth);
  // No pair can conflict at a greater distance across than this, so a point's conflicts lie in its
  // own cell or the eight around it. Two 10 m wide stretches give 14 m cells.
  const float cell = 2.0f * widest + kCrossingSpare;
  auto key = [&](const glm::vec3& p) {
    // Packs the x cell into the high half and the z cell into the low half. The mask stops a
    // negative z from spreading its sign bits over x. The lookup below must build its keys in the
    // same way.
    return (int64_t(std::floor(p.x / cell)) << 32) ^ (int64_t(std::floor(p.z / cell)) & 0xffffffff);
  };
  std::unordered_map<int64_t, std::vector<size_t>> cells;
  for (size_t i = 0; i < line.size(); i += 2) cells[key(line[i].position)].push_back(i);
  bool found = false;
  for (size_t a = 0; a < line.size() && !found; a += 2) {
    const CentrePoint& pa = line[a];
    const int64_t cx = int64_t(std::floor(pa.position.x / cell)), cz = int64_t(std::floor(pa.position.z / cell));
    size_t best = line.size();
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dz = -1; dz <= 1; ++dz) {
        const auto it = cells.find(((cx + dx) << 32) ^ ((cz + dz) & 0xffffffff));
        if (it == cells.end()) continue;
        for (size_t b : it->second) {
          const CentrePoint& pb = line[b];
          // Looks at each pair once, from its earlier point, and passes over anything less than 40
          // m further along, since neighbouring points are always close together.
          if (b <= a || b >= best || pb.distance - pa.distance < kCrossingAlong) continue;
          const glm::vec2 across(pa.position.x - pb.position.x, pa.position.z - pb.position.z);
          if (std::fabs(pa.position.y - pb.position.y) < kCrossingHeight &&
              glm::length(across) < pa.halfWidth + pb.halfWidth + kCrossingSpare)
            best = b;
        }
      }
    if (best < line.size()) {
      first = a;
      second = best;
      found = true;
    }
  }
  return found;
}

// Every piece laid end to end from the start; `end` is where the last one stops.
std::vector<Laid> LayPieces(const TrackDescription& d, TrackFrame& end) {
  std::vector<Laid> laid;
  laid.reserve(d.pieces.size());
  end.position = d.start;
  end.heading = glm::radians(d.heading);
  for (const TrackPiece& p : d.pieces) {
    laid.push_back({&p, end, PieceWidth(p, d.width)});
    end = laid.back().At(p.length);
  }
  return laid;
}

// The speed (m/s) to take each gap at, 0 for other pieces; false with the
// error when a gap cannot be jumped from its ramp.
bool JumpSpeeds(const TrackDescription& d, const std::vector<Laid>& laid, std::vector<float>& jump,
                std::string& error, size_t* faultPiece = nullptr) {
  const size_t n = d.pieces.size();
  jump.assign(n, 0.0f);
  for (size_t i = 1; i + 1 < n; ++i) {
    if (d.pieces[i].type != PieceType::Gap) continue;
    const float takeoff = laid[i - 1].At(d.pieces[i - 1].length).slope;
    const float v = JumpSpeed(takeoff, d.pieces[i].length, d.pieces[i].drop);
    if (v <= 0.0f || v * kJumpMargin * 3.6f > 250.0f) {
      std::ostringstream s;
      s << Where(d, i) << ", field 'length': a " << d.pieces[i].length
        << " m gap cannot be jumped from this ramp (it would need more than 250 km/h)";
      error = s.str();
      if (faultPiece) *faultPiece = i;
      return false;
    }
    jump[i] = v * kJumpMargin;
  }
  return true;
}

// The visual and solid mesh of every piece that is not a gap, capped where the road is open.
void BuildRoads(const TrackDescription& d, const std::vector<Laid>& laid, TrackGeometry& g) {
  const size_t n = d.pieces.size();
  int ordinal = 0;
  for (size_t i = 0; i < n; ++i) {
    const TrackPiece& p = d.pieces[i];
    if (p.type == PieceType::Gap) continue;
    const Laid& l = laid[i];
    RoadPiece road;
    road.piece = int(i);
    road.type = p.type;
    road.visual = std::make_shared<sky::Mesh>();
    // Every face is laid outward (lowpoly::Face) and the deck, rails and caps
    // are never seen from behind: the renderer skips the faces turned away,
    // about a third of the road's pixels under the chase camera.
    road.visual->seenFromOutside = true;
    road.solid = std::make_shared<sky::Mesh>();
    const Palette colors = PaletteFor(p.type, ordinal++, l.width);
    const int segs = Segments(p);
    const float half = l.width * 0.5f;
    Ring prev(l.start, half);
    const bool openStart = i == 0 || d.pieces[i - 1].type == PieceType::Gap;
    const bool openEnd = i + 1 == n || d.pieces[i + 1].type == PieceType::Gap;
    if (openStart) Cap(*road.visual, *road.solid, prev, -l.start.forward(), colors);
    for (int k = 1; k <= segs; ++k) {
      const TrackFrame f = l.At(p.length * float(k) / float(segs));
      Ring next(f, half);
      Segment(*road.visual, *road.solid, prev, next, colors, p.barriers, p.length * float(k - 1) / float(segs),
              p.length * float(k) / float(segs));
      prev = next;
      if (k == segs && openEnd) Cap(*road.visual, *road.solid, next, f.forward(), colors);
    }
    g.roads.push_back(std::move(road));
  }
}

// Coins, nitro, checkpoints, the finish, the speed and stunt volumes and the
// obstacles, each at its place along its piece.
void PlacePickups(const TrackDescription& d, const std::vector<Laid>& laid, TrackGeometry& g) {
  for (size_t i = 0; i < d.pieces.size(); ++i) {
    const TrackPiece& p = d.pieces[i];
    const Laid& l = laid[i];
    const float half = l.width * 0.5f;
    auto place = [&](PickupKind kind, float at, float lane, std::string name = {}) {
      Pickup k;
      k.kind = kind;
      k.piece = int(i);
      k.frame = l.At(at * p.length);
      k.frame.position += k.frame.right() * (lane * std::max(0.0f, half - 1.0f));
      k.width = l.width;
      k.name = std::move(name);
      g.pickups.push_back(std::move(k));
    };
    for (const CoinRow& row : p.coins) {
      for (int c = 0; c < row.count; ++c) {
        const float t = row.count == 1 ? (row.from + row.to) * 0.5f
                                       : row.from + (row.to - row.from) * float(c) / float(row.count - 1);
        place(PickupKind::Coin, t, row.lane);
      }
    }
    for (float at : p.nos) place(PickupKind::Nos, at, 0.0f);
    if (p.checkpoint) place(PickupKind::Checkpoint, *p.checkpoint, 0.0f);
    if (p.finish) place(PickupKind::Finish, *p.finish, 0.0f);
    if (p.speedEnter) place(PickupKind::SpeedEnter, *p.speedEnter, 0.0f);
    if (p.speedExit) place(PickupKind::SpeedExit, *p.speedExit, 0.0f);
    if (p.enabler) place(PickupKind::Enabler, *p.enabler, 0.0f);
    for (const ObstacleSlot& o : p.obstacles) {
      place(PickupKind::Obstacle, o.at, o.lane, o.name);
      g.pickups.back().slot = o;
    }
  }
}

// The speed a car may hold on a piece before what comes next is planned in.
float CruiseSpeed(const TrackDescription& d, const TrackPiece& p) {
  float base = d.cruise;
  if (IsTurn(p.type)) base = std::min(base, std::sqrt(kTurnGrip * p.radius) * 3.6f);
  if (p.type == PieceType::Beam) base = std::min(base, kBeamSpeed);
  if (p.type == PieceType::Rise || p.type == PieceType::Fall) {
    // Over the crest the road falls away faster than gravity pulls a fast car down.
    const float curvature = 6.0f * p.height / (p.length * p.length);
    base = std::min(base, 0.9f * std::sqrt(9.81f / curvature) * 3.6f);
  }
  if (p.speed > 0.0f) base = std::min(base, p.speed);
  return base;
}

// The centre line the autopilot and the fall checks follow, with a target
// speed at each point that brakes in time for whatever comes after it.
void BuildCentreLine(const TrackDescription& d, const std::vector<Laid>& laid, const std::vector<float>& jump,
                     const TrackFrame& end, TrackGeometry& g) {
  const size_t n = d.pieces.size();
  float distance = 0.0f;
  glm::vec3 last = laid[0].start.position;
  auto addPoint = [&](const TrackFrame& f, size_t piece, float target) {
    distance += glm::length(f.position - last);
    last = f.position;
    CentrePoint c;
    c.position = f.position;
    c.forward = f.forward();
    c.distance = distance;
    c.targetSpeed = target;
    c.halfWidth = laid[piece].width * 0.5f;
    c.piece = int(piece);
    c.onRoad = d.pieces[piece].type != PieceType::Gap;
    g.centreLine.push_back(c);
  };
  for (size_t i = 0; i < n; ++i) {
    const TrackPiece& p = d.pieces[i];
    const float base = CruiseSpeed(d, p);
    const bool kicker = i + 1 < n && jump[i + 1] > 0.0f;
    const bool landing = i > 0 && jump[i - 1] > 0.0f;
    const int steps = std::max(1, int(std::ceil(p.length / kCentreStep)));
    for (int k = 0; k < steps; ++k) {
      const float t = float(k) / float(steps);
      float target = base;
      if (kicker) target = jump[i + 1] * 3.6f;
      if (p.type == PieceType::Gap) target = jump[i] * 3.6f;
      if (landing && t < 0.4f) target = std::min(base, jump[i - 1] * 3.6f);
      addPoint(laid[i].At(t * p.length), i, target);
    }
  }
  addPoint(end, n - 1, 0.0f);  // the road ends: come to a stop
  g.length = distance;
  // Slow down in time for what comes: v^2 = v_next^2 + 2 a d.
  for (size_t k = g.centreLine.size() - 1; k-- > 0;) {
    CentrePoint& c = g.centreLine[k];
    const CentrePoint& next = g.centreLine[k + 1];
    const float vn = next.targetSpeed / 3.6f;
    const float reach = std::sqrt(vn * vn + 2.0f * kPlanBrake * (next.distance - c.distance)) * 3.6f;
    c.targetSpeed = std::min(c.targetSpeed, reach);
  }
}

// False with the error when the road runs too far from the origin or into itself.
bool CheckRoadFits(const TrackDescription& d, const TrackGeometry& g, std::string& error,
                   size_t* faultPiece = nullptr) {
  for (const CentrePoint& c : g.centreLine) {
    const glm::vec3 at = c.position;
    if (std::fabs(at.x) > kMaxReach || std::fabs(at.y) > kMaxReach || std::fabs(at.z) > kMaxReach) {
      std::ostringstream s;
      s << Where(d, size_t(c.piece)) << ", field 'type': the road reaches (" << std::lround(at.x) << ", "
        << std::lround(at.y) << ", " << std::lround(at.z) << "), more than " << kMaxReach << " m from the origin";
      error = s.str();
      if (faultPiece) *faultPiece = size_t(c.piece);
      return false;
    }
  }
  if (size_t a = 0, b = 0; FindCrossing(g.centreLine, a, b)) {
    const glm::vec3 at = g.centreLine[b].position;
    std::ostringstream s;
    s << Where(d, size_t(g.centreLine[b].piece)) << ", field 'type': the road runs into piece "
      << g.centreLine[a].piece << " near (" << std::lround(at.x) << ", " << std::lround(at.y) << ", "
      << std::lround(at.z) << ")";
    error = s.str();
    if (faultPiece) *faultPiece = size_t(g.centreLine[b].piece);
    return false;
  }
  return true;
}

}  // namespace

bool BuildTrackGeometry(const TrackDescription& d, TrackGeometry& out, std::string& error) {
  TrackGeometry g;
  TrackFrame end;
  const std::vector<Laid> laid = LayPieces(d, end);
  std::vector<float> jump;
  if (!JumpSpeeds(d, laid, jump, error)) return false;
  BuildRoads(d, laid, g);
  PlacePickups(d, laid, g);
  // The spawn point, a few metres into the first piece.
  g.spawn = laid[0].At(std::min(5.0f, d.pieces[0].length * 0.3f));
  g.spawn.position.y += 0.4f;
  BuildCentreLine(d, laid, jump, end, g);
  if (!CheckRoadFits(d, g, error)) return false;
  g.boundsMin = g.boundsMax = g.centreLine.front().position;
  for (const CentrePoint& c : g.centreLine) {
    g.boundsMin = glm::min(g.boundsMin, c.position - glm::vec3(c.halfWidth + 1.0f, 0, c.halfWidth + 1.0f));
    g.boundsMax = glm::max(g.boundsMax, c.position + glm::vec3(c.halfWidth + 1.0f, 0, c.halfWidth + 1.0f));
  }
  out = std::move(g);
  return true;
}

std::optional<ShapeFault> CheckTrackShape(const TrackDescription& d) {
  if (d.pieces.empty()) return std::nullopt;
  TrackFrame end;
  const std::vector<Laid> laid = LayPieces(d, end);
  std::vector<float> jump;
  ShapeFault fault;
  if (!JumpSpeeds(d, laid, jump, fault.error, &fault.piece)) return fault;
  TrackGeometry g;
  BuildCentreLine(d, laid, jump, end, g);
  if (!CheckRoadFits(d, g, fault.error, &fault.piece)) return fault;
  return std::nullopt;
}

std::optional<size_t> FirstCrossingPiece(const TrackDescription& d) {
  if (d.pieces.empty()) return std::nullopt;
  TrackFrame end;
  const std::vector<Laid> laid = LayPieces(d, end);
  // Only the line matters here: a gap not yet jumpable still has its place.
  const std::vector<float> jump(d.pieces.size(), 0.0f);
  TrackGeometry g;
  BuildCentreLine(d, laid, jump, end, g);
  size_t a = 0, b = 0;
  if (!FindCrossing(g.centreLine, a, b)) return std::nullopt;
  return size_t(g.centreLine[b].piece);
}

// Returns the index of the closest point, or -1 for an empty line; on a tie the lower index wins.
// A negative hint searches the whole line, and any other hint must be an index into this same
// line, normally the previous result.
int NearestCentrePoint(const std::vector<CentrePoint>& line, const glm::vec3& position, int hint) {
  if (line.empty()) return -1;
  int lo = 0, hi = int(line.size()) - 1;
  if (hint >= 0) {
    // Looks further ahead than back, since cars mostly move forward: with points at most about 2 m
    // apart, up to some 16 m behind and 80 m ahead. A car moved further than that needs a negative
    // hint to be found again.
    lo = std::max(0, hint - 8);
    hi = std::min(hi, hint + 40);
  }
  int best = lo;
  float bestD = 1e30f;
  for (int i = lo; i <= hi; ++i) {
    const glm::vec3 d = line[size_t(i)].position - position;
    const float d2 = glm::dot(d, d);
    if (d2 < bestD) {
      bestD = d2;
      best = i;
    }
  }
  return best;
}

}  // namespace skyramp
