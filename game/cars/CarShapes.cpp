// SPDX-License-Identifier: GPL-3.0-or-later
// The body shapes. Every shape is the same recipe with its own numbers: a
// lofted lower body (wheel arches cut round the wheels), a cabin of glass under
// a painted roof (or an open roll cage), lights, grille and bumpers on the
// ends, a driver at the wheel, and a few extras that make the shape read at a
// glance (bonnet scoop, bed, roof rack, exposed engine).
#include "game/cars/CarShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "game/cars/CarBody.h"
#include "game/tracks/LowPoly.h"
#include "platform/color_text.h"

namespace skyramp {

using sky::HexColor;

namespace {

enum class Lamps { Wide, Round, Slim };

struct Recipe {
  const char* name;
  // The top line of the lower body: (0 at the tail .. 1 at the nose, height
  // above the waist in body heights).
  std::vector<glm::vec2> top;
  float noseLift = 0, tailLift = 0;  // the underside raised at the ends, metres
  float taper = 0;                   // the top edges drawn in across the width, metres
  float rakeF = 0, rakeR = 0;        // windscreen and rear glass lean, in cabin lengths
  float roofInset = 0;               // the roof narrower than the cabin's base, metres
  Lamps lamps = Lamps::Wide;
  float grille = 0;      // grille width, 0..1 of the room between the lamps
  bool toTail = false;   // the cabin runs to the tail (hatch, estate)
  bool open = false;     // no glass or roof: a roll cage
  bool scoop = false;    // a bonnet scoop
  bool stripes = false;  // two stripes along the top, nose to tail
  bool bed = false;      // an open load bed, with a roll bar behind the cabin
  bool roofRack = false;
  bool spare = false;    // a spare wheel on the tail
  bool intakes = false;  // side air intakes
  bool engine = false;   // an engine open to view behind the cabin
  bool twinPipes = false;
};

// Each body shape by name; fields left out keep their defaults (no extras).
const std::vector<Recipe>& Recipes() {
  static const std::vector<Recipe> recipes = {
      {.name = "hatchback",
       .top = {{0, -0.12f}, {0.05f, 0}, {0.78f, 0}, {0.93f, -0.15f}, {1, -0.3f}},
       .noseLift = 0.1f,
       .tailLift = 0.1f,
       .taper = 0.1f,
       .rakeF = 0.3f,
       .rakeR = 0.1f,
       .roofInset = 0.14f,
       .lamps = Lamps::Wide,
       .grille = 0.7f,
       .toTail = true},
      {.name = "saloon",
       .top = {{0, -0.12f}, {0.04f, 0}, {0.8f, 0}, {0.95f, -0.15f}, {1, -0.28f}},
       .noseLift = 0.1f,
       .tailLift = 0.1f,
       .taper = 0.08f,
       .rakeF = 0.3f,
       .rakeR = 0.25f,
       .roofInset = 0.14f,
       .lamps = Lamps::Wide,
       .grille = 0.8f},
      {.name = "muscle",
       .top = {{0, 0.08f}, {0.04f, 0.12f}, {0.12f, 0.04f}, {0.8f, 0.04f}, {0.97f, 0}, {1, -0.1f}},
       .noseLift = 0.08f,
       .tailLift = 0.1f,
       .taper = 0.06f,
       .rakeF = 0.32f,
       .rakeR = 0.38f,
       .roofInset = 0.1f,
       .lamps = Lamps::Round,
       .grille = 1.0f,
       .scoop = true,
       .stripes = true,
       .twinPipes = true},
      {.name = "sports",
       .top = {{0, 0.06f}, {0.05f, 0.1f}, {0.35f, 0}, {0.7f, -0.15f}, {0.94f, -0.38f}, {1, -0.45f}},
       .noseLift = 0.06f,
       .tailLift = 0.08f,
       .taper = 0.12f,
       .rakeF = 0.42f,
       .rakeR = 0.36f,
       .roofInset = 0.18f,
       .lamps = Lamps::Slim,
       .grille = 0.6f,
       .intakes = true,
       .twinPipes = true},
      {.name = "pickup",
       .top = {{0, 0}, {0.88f, 0}, {0.97f, -0.12f}, {1, -0.22f}},
       .noseLift = 0.12f,
       .tailLift = 0.1f,
       .taper = 0.05f,
       .rakeF = 0.25f,
       .rakeR = 0.03f,
       .roofInset = 0.1f,
       .lamps = Lamps::Wide,
       .grille = 1.0f,
       .bed = true},
      {.name = "buggy",
       .top = {{0, -0.1f}, {0.12f, 0}, {0.62f, 0}, {0.88f, -0.3f}, {1, -0.5f}},
       .noseLift = 0.12f,
       .tailLift = 0.12f,
       .taper = 0.2f,
       .rakeF = 0.3f,
       .rakeR = 0.08f,
       .roofInset = 0.08f,
       .lamps = Lamps::Round,
       .grille = 0.0f,
       .open = true,
       .engine = true},
      {.name = "suv",
       .top = {{0, 0}, {0.9f, 0}, {0.97f, -0.1f}, {1, -0.2f}},
       .noseLift = 0.12f,
       .tailLift = 0.12f,
       .taper = 0.06f,
       .rakeF = 0.22f,
       .rakeR = 0.03f,
       .roofInset = 0.08f,
       .lamps = Lamps::Wide,
       .grille = 0.9f,
       .toTail = true,
       .roofRack = true,
       .spare = true},
  };
  return recipes;
}

const Recipe& RecipeOf(std::string_view name) {
  for (const Recipe& s : Recipes())
    if (name == s.name) return s;
  return Recipes()[1];
}

// Palette of the unpainted parts.
const glm::vec4 kPaint(1.0f);  // the paint material gives the colour
const glm::vec4 kDark = HexColor("#24272D"), kInterior = HexColor("#3A3F48"),
                kChrome = HexColor("#C9CED6");
const glm::vec4 kHead = HexColor("#FFF4C2"), kTail = HexColor("#E53935"),
                kGlass = HexColor("#6F9CC0");
const glm::vec4 kSuit = HexColor("#FF7A1A"), kHelmet = HexColor("#FFD23F"),
                kVisor = HexColor("#1B2430");

// A box from `a` to `b` with a square section of `t`.
void Beam(sky::Mesh& m, const glm::vec3& a, const glm::vec3& b, float t, const glm::vec4& color) {
  const glm::vec3 d = b - a;
  const float len = glm::length(d);
  if (len < 1e-4f) return;
  const glm::vec3 dir = d / len, z(0, 0, 1);
  glm::quat rot(1, 0, 0, 0);
  const float c = glm::dot(z, dir);
  if (c < -0.9999f) {
    rot = glm::angleAxis(3.1415927f, glm::vec3(0, 1, 0));
  } else if (c < 0.9999f) {
    rot = glm::angleAxis(std::acos(c), glm::normalize(glm::cross(z, dir)));
  }
  // Four sides and no ends: the ends meet other parts.
  const glm::vec3 u = rot * glm::vec3(t * 0.5f, 0, 0), v = rot * glm::vec3(0, t * 0.5f, 0);
  const glm::vec3 sides[4][2] = {{u, v}, {-u, v}, {v, u}, {-v, u}};  // (out, across)
  for (const auto& [out, across] : sides)
    lowpoly::Face(m, {a + out - across, b + out - across, b + out + across, a + out + across}, out,
                  color);
}

// A flat rectangle round `c` spanned by the half edges `u` and `v`, facing along u x v.
void Plate(sky::Mesh& m, const glm::vec3& c, const glm::vec3& u, const glm::vec3& v,
           const glm::vec4& color) {
  lowpoly::Face(m, {c - u - v, c + u - v, c + u + v, c - u + v}, glm::cross(u, v), color);
}

// A quad face with its outward normal worked out from where the shape's centre is.
void Quad(sky::Mesh& m, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
          const glm::vec3& d, const glm::vec3& inside, const glm::vec4& color) {
  lowpoly::Face(m, {a, b, c, d}, (a + b + c + d) * 0.25f - inside, color);
}

using Segment = std::pair<glm::vec3, glm::vec3>;

struct Section {
  float z, bottom, top;
};

class Builder {
 public:
  Builder(const CarBody& car, const Recipe& recipe, CarMeshes& out)
      : car_(car), s_(recipe), out_(out) {
    L_ = std::max(1.0f, car.bodyLength);
    hw_ = std::max(0.5f, car.bodyWidth) * 0.5f;
    zf_ = L_ * 0.5f;
    zr_ = -zf_;
    y0_ = car.clearance;
    y1_ = car.waist();
    bh_ = std::max(0.2f, car.bodyHeight);
  }

  void Build() {
    LowerBody();
    Cabin();
    Ends();
    Extras();
  }

 private:
  // The top line at `z`, from the shape's points, bulged over the wheels.
  float TopAt(float z) const {
    const float u = (z - zr_) / L_;
    const auto& p = s_.top;
    float dy = p.back().y;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
      if (u <= p[i + 1].x) {
        const float t = std::clamp((u - p[i].x) / std::max(1e-4f, p[i + 1].x - p[i].x), 0.0f, 1.0f);
        dy = p[i].y + (p[i + 1].y - p[i].y) * t;
        break;
      }
    }
    if (u <= p.front().x) dy = p.front().y;
    float y = y1_ + dy * bh_;
    for (float wz : WheelZ()) {
      const float arch = ArchAt(z - wz);
      if (arch > 0.0f) y = std::max(y, arch + 0.05f);
    }
    return y;
  }
  // The arch over a wheel, `dz` along the car from its centre; 0 outside it.
  float ArchAt(float dz) const {
    const float r = car_.wheelRadius + kArchGap;
    if (std::abs(dz) >= r) return 0.0f;
    return car_.wheelRadius + kArchLift + std::sqrt(r * r - dz * dz);
  }
  float BottomAt(float z) const {
    float y = y0_;
    const float nose = std::clamp((z - (zf_ - 0.35f)) / 0.35f, 0.0f, 1.0f);
    const float tail = std::clamp(((zr_ + 0.35f) - z) / 0.35f, 0.0f, 1.0f);
    y += nose * s_.noseLift + tail * s_.tailLift;
    for (float wz : WheelZ()) y = std::max(y, ArchAt(z - wz));
    return y;
  }
  std::vector<float> WheelZ() const { return {car_.wheelBase * 0.5f, -car_.wheelBase * 0.5f}; }

  void LowerBody() {
    std::vector<float> zs = {zr_, zf_, zr_ + 0.35f, zf_ - 0.35f};
    for (const glm::vec2& p : s_.top) zs.push_back(zr_ + p.x * L_);
    const float r = car_.wheelRadius + kArchGap;
    for (float wz : WheelZ())
      for (int k = 0; k <= 5; ++k)
        zs.push_back(wz + r * std::cos(3.1415927f * float(k) / 5.0f) * 0.999f);
    std::sort(zs.begin(), zs.end());
    for (float z : zs) {
      if (z < zr_ - 1e-4f || z > zf_ + 1e-4f) continue;
      if (!sections_.empty() && z - sections_.back().z < 0.01f) continue;
      const float top = TopAt(z);
      sections_.push_back({z, std::min(BottomAt(z), top - 0.06f), top});
    }
    // Each section: bottom, shoulder and top corners on each side.
    const float t = s_.taper;
    auto corners = [&](const Section& q, float side) {
      const float shoulder = q.top - std::min(0.12f, 0.4f * (q.top - q.bottom));
      return std::array<glm::vec3, 3>{glm::vec3(side * hw_, q.bottom, q.z),
                                      glm::vec3(side * hw_, shoulder, q.z),
                                      glm::vec3(side * (hw_ - t), q.top, q.z)};
    };
    sky::Mesh& m = out_.shell;
    size_t flatFrom = 0;  // where the flat stretch of underside being drawn began
    for (size_t i = 0; i + 1 < sections_.size(); ++i) {
      const Section &a = sections_[i], &b = sections_[i + 1];
      const glm::vec3 mid(0.0f, (a.bottom + a.top + b.bottom + b.top) * 0.25f, (a.z + b.z) * 0.5f);
      for (float side : {-1.0f, 1.0f}) {
        const auto ca = corners(a, side), cb = corners(b, side);
        Quad(m, ca[0], ca[1], cb[1], cb[0], mid, kPaint);
        Quad(m, ca[1], ca[2], cb[2], cb[1], mid, kPaint);
      }
      const auto la = corners(a, -1), ra = corners(a, 1), lb = corners(b, -1), rb = corners(b, 1);
      Quad(m, la[2], ra[2], rb[2], lb[2], mid, kPaint);
      // The underside is dark: it reads as shadow under the car and inside the arches.
      // A flat stretch is one face.
      const bool flat = a.bottom <= y0_ + 1e-3f && b.bottom <= y0_ + 1e-3f;
      const bool flatNext = i + 2 < sections_.size() && sections_[i + 2].bottom <= y0_ + 1e-3f;
      if (flat && flatNext) continue;
      const auto ls = flat ? corners(sections_[flatFrom], -1) : la,
                 rs = flat ? corners(sections_[flatFrom], 1) : ra;
      Quad(out_.trim, ls[0], rs[0], rb[0], lb[0], mid, kDark);
      flatFrom = i + 1;
    }
    for (const Section* q : {&sections_.front(), &sections_.back()}) {
      const auto cl = corners(*q, -1), cr = corners(*q, 1);
      const glm::vec3 cap[6] = {cl[0], cr[0], cr[1], cr[2], cl[2], cl[1]};
      lowpoly::Polygon(m, cap, 6, {0, 0, q->z > 0 ? 1.0f : -1.0f}, kPaint);
    }
  }

  const Section& SectionAt(float z) const {
    for (const Section& q : sections_)
      if (q.z >= z - 1e-4f) return q;
    return sections_.back();
  }

  void Cabin() {
    const float cl = std::max(0.4f, car_.cabinLength) * 0.5f,
                ch = std::max(0.25f, car_.cabinHeight);
    zc1_ = std::min(zf_ - 0.4f, car_.cabinOffset + cl);
    zc0_ = s_.toTail ? zr_ + 0.12f : std::max(zr_ + 0.3f, car_.cabinOffset - cl);
    const float len = zc1_ - zc0_;
    const float ybf = TopAt(zc1_) - 0.02f, ybr = TopAt(zc0_) - 0.02f;
    yt_ = y1_ + ch - 0.05f;  // the glass; the roof on it tops out at the cabin height
    const float rakeF = s_.rakeF * len, rakeR = s_.rakeR * len;
    const float xb = hw_ - s_.taper - 0.04f, xt = xb - s_.roofInset;
    rf_ = zc1_ - std::min(rakeF, 0.6f * len);
    rr_ = zc0_ + std::min(rakeR, 0.3f * len);
    const glm::vec3 bfl(-xb, ybf, zc1_), bfr(xb, ybf, zc1_), brl(-xb, ybr, zc0_),
        brr(xb, ybr, zc0_);
    const glm::vec3 tfl(-xt, yt_, rf_), tfr(xt, yt_, rf_), trl(-xt, yt_, rr_), trr(xt, yt_, rr_);
    const glm::vec3 in(0.0f, (ybf + yt_) * 0.5f, (zc0_ + zc1_) * 0.5f);
    const float ws = (yt_ - ybf);

    // The driver sits on the left, behind the wheel.
    const float dx = -std::min(hw_ - 0.5f, xt - 0.18f);
    const float wheelY = ybf + std::min(0.3f, 0.5f * ws);
    const float screenZ = zc1_ + (rf_ - zc1_) * std::clamp((wheelY + 0.08f - ybf) / ws, 0.0f, 1.0f);
    out_.steeringWheel = {dx, wheelY, screenZ - 0.16f};
    Driver(dx, ybf, out_.steeringWheel);
    lowpoly::Box(out_.trim, {0, ybf + 0.08f, zc1_ - 0.12f}, {2.0f * xb - 0.1f, 0.16f, 0.2f},
                 kInterior);

    if (s_.open) {
      const float t = 0.07f;
      const Segment cage[] = {{bfl, tfl}, {bfr, tfr}, {brl, trl}, {brr, trr}, {tfl, tfr},
                              {trl, trr}, {tfl, trl}, {tfr, trr}, {trl, tfr}};
      for (const auto& [a, b] : cage) Beam(out_.trim, a, b, t, kDark);
      // A light bar across the front of the cage.
      lowpoly::Box(out_.trim, {0, yt_ + 0.07f, rf_}, {2.0f * xt - 0.2f, 0.1f, 0.1f}, kDark);
      for (int i = 0; i < 4; ++i)
        Plate(out_.trim, {(float(i) - 1.5f) * (xt - 0.15f) * 0.6f, yt_ + 0.07f, rf_ + 0.051f},
              {0.045f, 0, 0}, {0, 0.04f, 0}, kHead);
      return;
    }
    sky::Mesh& g = out_.glassInTrim ? out_.trim : out_.glass;
    Quad(g, bfl, bfr, tfr, tfl, in, kGlass);
    Quad(g, brl, brr, trr, trl, in, kGlass);
    Quad(g, bfl, brl, trl, tfl, in, kGlass);
    Quad(g, bfr, brr, trr, tfr, in, kGlass);
    // The roof: a slab over the glass; pillars on its corners and between the doors.
    const float rt = 0.05f;
    const glm::vec3 up(0, rt, 0), roofIn(0, yt_ + rt * 0.5f, (rf_ + rr_) * 0.5f);
    Quad(out_.shell, tfl + up, tfr + up, trr + up, trl + up, roofIn - glm::vec3(0, 1, 0), kPaint);
    Quad(out_.shell, tfl, tfr, tfr + up, tfl + up, roofIn, kPaint);
    Quad(out_.shell, trl, trr, trr + up, trl + up, roofIn, kPaint);
    Quad(out_.shell, tfl, trl, trl + up, tfl + up, roofIn, kPaint);
    Quad(out_.shell, tfr, trr, trr + up, tfr + up, roofIn, kPaint);
    const float pt = 0.07f;
    const Segment pillars[] = {{bfl, tfl}, {bfr, tfr}, {brl, trl}, {brr, trr}};
    for (const auto& [a, b] : pillars) Beam(out_.shell, a, b, pt, kPaint);
    if (len > 1.5f) {
      // Upright, or as near as the roof allows.
      const float bz = zc0_ + len * 0.45f, tz = std::clamp(bz, rr_ + 0.1f, rf_ - 0.1f);
      for (float side : {-1.0f, 1.0f})
        Beam(out_.shell, {side * xb, TopAt(bz), bz}, {side * xt, yt_, tz}, pt, kPaint);
    }
    // Mirrors at the foot of the windscreen.
    for (float side : {-1.0f, 1.0f}) {
      lowpoly::Box(out_.shell, {side * (xb + 0.1f), ybf + 0.14f, zc1_ - 0.12f},
                   {0.16f, 0.1f, 0.07f}, kPaint);
      Plate(out_.trim, {side * (xb + 0.1f), ybf + 0.14f, zc1_ - 0.16f}, {0.06f, 0, 0},
            {0, 0.035f, 0}, kChrome);
    }
  }

  // A suited driver in a helmet, hands on the wheel; the lower half sits in the body.
  void Driver(float x, float floor, const glm::vec3& wheel) {
    const float head = std::clamp((yt_ - floor) * 0.42f, 0.16f, 0.25f);
    const float headY = yt_ - 0.05f - head * 0.5f;
    const float z = wheel.z - 0.5f;
    const float shoulders = headY - head * 0.5f - 0.06f;
    const float torsoBottom = floor - 0.25f;
    lowpoly::Box(out_.trim, {x, (shoulders + torsoBottom) * 0.5f, z - 0.05f},
                 {0.4f, shoulders - torsoBottom, 0.24f}, kSuit);
    lowpoly::Cylinder(out_.trim, {x, headY, z}, 1, head * 0.5f, head, 8, kHelmet, kHelmet);
    Plate(out_.trim, {x, headY + head * 0.05f, z + head * 0.47f}, {head * 0.3f, 0, 0},
          {0, head * 0.17f, 0}, kVisor);
    for (float side : {-1.0f, 1.0f})
      Beam(out_.trim, {x + side * 0.17f, shoulders - 0.04f, z},
           {x + side * 0.13f, wheel.y, wheel.z - 0.04f}, 0.08f, kSuit);
    // The seat back behind the driver.
    lowpoly::Box(out_.trim, {x, (floor + shoulders) * 0.5f + 0.04f, z - 0.24f},
                 {0.46f, shoulders - floor + 0.1f, 0.08f}, kInterior);
  }

  void Ends() {
    const Section &f = sections_.back(), &r = sections_.front();
    const float fh = f.top - f.bottom, rh = r.top - r.bottom;
    const float lampIn = std::max(0.3f, hw_ - 0.5f), lampOut = hw_ - 0.12f;
    const float zF = zf_ + 0.01f, zR = zr_ - 0.01f;
    // Headlamps in the upper half of the nose.
    for (float side : {-1.0f, 1.0f}) {
      const float x0 = side * lampIn, x1 = side * lampOut;
      switch (s_.lamps) {
        case Lamps::Wide: {
          const float ya = f.bottom + fh * 0.52f, yb = f.bottom + fh * 0.85f;
          Quad(out_.trim, {x0, ya, zF}, {x1, ya, zF}, {x1, yb, zF}, {x0, yb, zF}, {0, ya, 0},
               kHead);
          break;
        }
        case Lamps::Round: {
          const float rad = std::min(0.11f, fh * 0.2f), y = f.bottom + fh * 0.65f;
          lowpoly::Cylinder(out_.trim, {(x0 + x1) * 0.5f, y, zf_}, 2, rad, 0.06f, 8, kChrome,
                            kHead);
          break;
        }
        case Lamps::Slim: {
          const float ya = f.bottom + fh * 0.62f, yb = ya + std::min(0.07f, fh * 0.25f);
          Quad(out_.trim, {x0, ya, zF}, {x1, ya, zF}, {x1, yb, zF}, {x0, yb, zF}, {0, ya, 0},
               kHead);
          break;
        }
      }
      // Tail lamps high on the tail.
      const float ta = r.bottom + rh * 0.55f, tb = r.bottom + rh * 0.85f;
      Quad(out_.trim, {x0, ta, zR}, {x1, ta, zR}, {x1, tb, zR}, {x0, tb, zR}, {0, ta, 0}, kTail);
    }
    // The grille between the lamps, with two bright bars.
    if (s_.grille > 0.0f) {
      const float gx = (lampIn - 0.04f) * s_.grille;
      const float ga = f.bottom + fh * 0.22f,
                  gb = f.bottom + fh * (s_.lamps == Lamps::Slim ? 0.55f : 0.78f);
      Quad(out_.trim, {-gx, ga, zF}, {gx, ga, zF}, {gx, gb, zF}, {-gx, gb, zF}, {0, ga, 0}, kDark);
      for (int k = 1; k <= 2; ++k)
        Plate(out_.trim, {0, ga + (gb - ga) * float(k) / 3.0f, zf_ + 0.015f}, {gx, 0, 0},
              {0, 0.0125f, 0}, kChrome);
    }
    // Bumpers, a number plate and the exhaust.
    const float bh = std::min(0.14f, fh * 0.3f);
    lowpoly::Box(out_.trim, {0, f.bottom + bh * 0.5f, zf_ + 0.02f}, {2.0f * hw_ - 0.06f, bh, 0.08f},
                 kDark);
    lowpoly::Box(out_.trim, {0, r.bottom + bh * 0.5f, zr_ - 0.01f}, {2.0f * hw_ - 0.06f, bh, 0.08f},
                 kDark);
    const float py = r.bottom + rh * 0.35f;
    Quad(out_.trim, {-0.22f, py, zR - 0.001f}, {0.22f, py, zR - 0.001f},
         {0.22f, py + 0.1f, zR - 0.001f}, {-0.22f, py + 0.1f, zR - 0.001f}, {0, py, 0},
         HexColor("#F4F6F8"));
    const std::vector<float> pipes =
        s_.twinPipes ? std::vector<float>{-0.45f, 0.45f} : std::vector<float>{hw_ * 0.55f};
    for (float x : pipes)
      lowpoly::Cylinder(out_.trim, {x, r.bottom + 0.06f, zr_ - 0.02f}, 2, 0.045f, 0.1f, 6, kChrome,
                        kDark);
  }

  void Extras() {
    if (s_.scoop) {
      const float z0 = zc1_ + 0.25f, z1 = std::max(z0 + 0.3f, zf_ - 0.55f);
      const float y = std::max(TopAt(z0), TopAt(z1));
      lowpoly::Box(out_.shell, {0, y + 0.04f, (z0 + z1) * 0.5f}, {0.55f, 0.1f, z1 - z0}, kPaint);
      Plate(out_.trim, {0, y + 0.05f, z1 + 0.005f}, {0.225f, 0, 0}, {0, 0.03f, 0}, kDark);
    }
    if (s_.stripes) {
      for (size_t i = 0; i + 1 < sections_.size(); ++i) {
        const Section &a = sections_[i], &b = sections_[i + 1];
        if (a.z < zc1_ - 0.02f && b.z > zc0_ + 0.02f) continue;  // under the cabin
        for (float side : {-1.0f, 1.0f}) {
          const float x0 = side * 0.1f, x1 = side * 0.26f;
          Quad(out_.trim, {x0, a.top + 0.004f, a.z}, {x1, a.top + 0.004f, a.z},
               {x1, b.top + 0.004f, b.z}, {x0, b.top + 0.004f, b.z}, {0, -10, 0},
               HexColor("#F4F6F8"));
        }
      }
    }
    if (s_.intakes) {
      for (float side : {-1.0f, 1.0f}) {
        const float z1 = zc0_ + 0.05f, z0 = z1 - 0.45f;
        const Section& q = SectionAt(z0);
        const float ya = q.bottom + (q.top - q.bottom) * 0.25f,
                    yb = q.bottom + (q.top - q.bottom) * 0.7f;
        const float x = side * (hw_ + 0.004f);
        Quad(out_.trim, {x, ya, z0}, {x, ya, z1}, {x, yb + 0.05f, z1}, {x, yb, z0},
             {0, ya, (z0 + z1) * 0.5f}, kDark);
      }
    }
    if (s_.bed) {
      const float z0 = zr_ + 0.02f, z1 = zc0_ - 0.02f, wall = 0.3f, t = 0.08f;
      const float y = TopAt((z0 + z1) * 0.5f);
      for (float side : {-1.0f, 1.0f})
        lowpoly::Box(out_.shell,
                     {side * (hw_ - s_.taper - t * 0.5f), y + wall * 0.5f, (z0 + z1) * 0.5f},
                     {t, wall, z1 - z0}, kPaint);
      lowpoly::Box(out_.shell, {0, y + wall * 0.5f, z0 + t * 0.5f},
                   {2.0f * (hw_ - s_.taper), wall, t}, kPaint);
      Quad(out_.trim, {-(hw_ - s_.taper - t), y + 0.01f, z0 + t},
           {hw_ - s_.taper - t, y + 0.01f, z0 + t}, {hw_ - s_.taper - t, y + 0.01f, z1},
           {-(hw_ - s_.taper - t), y + 0.01f, z1}, {0, -10, 0}, kInterior);
      // A roll bar behind the cabin.
      const float bz = z1 - 0.2f, bx = hw_ - s_.taper - t - 0.05f, by = yt_ - 0.1f;
      Beam(out_.trim, {-bx, y, bz}, {-bx, by, bz}, 0.07f, kChrome);
      Beam(out_.trim, {bx, y, bz}, {bx, by, bz}, 0.07f, kChrome);
      Beam(out_.trim, {-bx, by, bz}, {bx, by, bz}, 0.07f, kChrome);
    }
    if (s_.roofRack) {
      const float x = hw_ - s_.taper - s_.roofInset - 0.14f, y = yt_ + 0.12f;
      for (float side : {-1.0f, 1.0f})
        Beam(out_.trim, {side * x, y, rr_ + 0.1f}, {side * x, y, rf_ - 0.1f}, 0.05f, kDark);
      for (int k = 0; k < 3; ++k) {
        const float z = rr_ + 0.2f + (rf_ - rr_ - 0.4f) * float(k) / 2.0f;
        Beam(out_.trim, {-x, y, z}, {x, y, z}, 0.04f, kDark);
      }
    }
    if (s_.spare) {
      const Section& r = sections_.front();
      const float rad = std::min(car_.wheelRadius * 0.9f, (r.top - r.bottom) * 0.5f + 0.15f);
      const glm::vec3 at(0, r.bottom + (r.top - r.bottom) * 0.6f, zr_ - 0.14f);
      lowpoly::Cylinder(out_.trim, at, 2, rad, 0.22f, 8, HexColor("#1E1F22"), HexColor("#2A2B2F"));
      lowpoly::Cylinder(out_.trim, at, 2, rad * 0.5f, 0.24f, 8, kChrome, kChrome);
    }
    if (s_.engine) {
      const float z0 = zr_ + 0.25f, z1 = zc0_ - 0.05f;
      if (z1 > z0 + 0.2f) {
        const float y = TopAt((z0 + z1) * 0.5f);
        lowpoly::Box(out_.trim, {0, y + 0.13f, (z0 + z1) * 0.5f}, {0.7f, 0.26f, z1 - z0},
                     HexColor("#5A6069"));
        lowpoly::Box(out_.trim, {0, y + 0.3f, (z0 + z1) * 0.5f}, {0.36f, 0.08f, (z1 - z0) * 0.6f},
                     kChrome);
        for (float side : {-1.0f, 1.0f})
          Beam(out_.trim, {side * 0.3f, y + 0.2f, z0 + 0.05f},
               {side * 0.35f, y + 0.45f, z0 - 0.15f}, 0.06f, kChrome);
      }
    }
    if (car_.spoiler) {
      const float w = 2.0f * (hw_ - s_.taper) - 0.1f;
      if (s_.toTail) {
        // A lip over the hatch, off the back of the roof.
        lowpoly::Box(out_.shell, {0, yt_ + 0.03f, rr_ - 0.12f},
                     {w - 2.0f * s_.roofInset, 0.05f, 0.32f}, kPaint,
                     glm::angleAxis(-0.2f, glm::vec3(1, 0, 0)));
      } else {
        const float sz = zr_ + 0.3f, base = TopAt(sz), h = car_.spoilerHeight;
        lowpoly::Box(out_.shell, {0, base + h, sz}, {w, 0.06f, 0.38f}, kPaint);
        for (float side : {-1.0f, 1.0f}) {
          lowpoly::Box(out_.trim, {side * (hw_ - 0.35f), base + h * 0.5f, sz}, {0.06f, h, 0.12f},
                       kDark);
          lowpoly::Box(out_.trim, {side * (w * 0.5f), base + h + 0.04f, sz}, {0.03f, 0.16f, 0.42f},
                       kDark);
        }
      }
    }
  }

  static constexpr float kArchGap = 0.07f;  // between the tyre and the arch
  static constexpr float kArchLift =
      0.08f;  // the arch centred above the wheel, for the sag at rest

  const CarBody& car_;
  const Recipe& s_;
  CarMeshes& out_;
  std::vector<Section> sections_;
  float L_ = 0, hw_ = 0, zf_ = 0, zr_ = 0, y0_ = 0, y1_ = 0, bh_ = 0;
  float zc0_ = 0, zc1_ = 0, yt_ = 0, rf_ = 0, rr_ = 0;
};

}  // namespace

bool IsCarShape(std::string_view name) {
  for (const Recipe& s : Recipes())
    if (name == s.name) return true;
  return false;
}

void BuildCarShape(const CarBody& car, CarMeshes& out) {
  Builder(car, RecipeOf(car.shape), out).Build();
}

}  // namespace skyramp
