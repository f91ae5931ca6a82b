// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and checking track files.
#include "game/tracks/TrackDescription.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/json_text.h"
#include "platform/scene.h"

namespace skyramp {

using nlohmann::json;

// Turns the JSON of a track file into a checked TrackDescription and back into JSON. LoadTrackFile
// reads the document and hands it to ParseTrack, which takes the top-level fields, then each piece
// through Reader, then the rules that need the whole track, such as totals and the neighbours of a
// gap. One Reader serves the whole parse and keeps the first fault and its place, and the caller's
// description is replaced only when everything passes. TrackJson goes the other way, using the
// same type names and leaving out fields that Piece would refuse.
const char* PieceTypeName(PieceType t) {
  switch (t) {
    case PieceType::Straight: return "straight";
    case PieceType::RampUp: return "ramp_up";
    case PieceType::RampDown: return "ramp_down";
    case PieceType::Gap: return "gap";
    case PieceType::TurnLeft: return "turn_left";
    case PieceType::TurnRight: return "turn_right";
    case PieceType::Beam: return "beam";
    case PieceType::Rise: return "rise";
    case PieceType::Fall: return "fall";
  }
  return "?";
}

namespace {

// Piece finds a type by comparing its text with the name of each entry here, so a type missing
// from this list would be refused as unknown even if PieceTypeName knows it.
constexpr PieceType kTypes[] = {PieceType::Straight, PieceType::RampUp,   PieceType::RampDown,
                                PieceType::Gap,      PieceType::TurnLeft, PieceType::TurnRight,
                                PieceType::Beam,     PieceType::Rise,     PieceType::Fall};

std::string Num(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Collects the first fault with where it is.
struct Reader {
  std::string file;
  std::string where;  // "piece 3 (turn_left)" or "" at the top level
  std::string error;

  // Returns false in every case so that a check can report and give up in one statement. A later
  // call leaves the stored error alone, so the message names the first fault met even where
  // reading goes on for a few more keys.
  bool Fail(const std::string& field, const std::string& what) {
    if (!error.empty()) return false;
    // A key can be any length; the message shows its start.
    const std::string shown = field.size() > sky::kMaxQuotedValue ? field.substr(0, sky::kMaxQuotedValue) + "..." : field;
    error = file + ": " + (where.empty() ? "" : where + ", ") + "field '" + shown + "': " + what;
    return false;
  }

  // Stores j in out when it lies from lo to hi; loOpen shuts out lo itself, so a length of 0 fails
  // while a width of 2 passes. On failure out keeps its old value.
  bool Number(const json& j, const std::string& field, float lo, float hi, float& out,
              bool loOpen = false) {
    if (!j.is_number()) return Fail(field, "expected a number, got " + sky::JsonForMessage(j));
    const double v = j.get<double>();
    // The range is tested on the double, before the narrowing to float, so a number too large for
    // a float is refused here rather than converted.
    if (!std::isfinite(v) || v > hi || (loOpen ? v <= lo : v < lo))
      return Fail(field, std::string("must be ") + (loOpen ? "more than " : "at least ") + Num(lo) +
                             " and at most " + Num(hi) + ", got " + sky::JsonForMessage(j));
    out = static_cast<float>(v);
    return true;
  }

  bool Fraction(const json& j, const std::string& field, float& out) {
    return Number(j, field, 0.0f, 1.0f, out);
  }

  // Takes either a single row or a list of rows; a row is a bare count or an object. An empty list
  // is accepted and adds nothing.
  bool Coins(const json& j, std::vector<CoinRow>& out) {
    auto one = [&](const json& c, const std::string& field) {
      CoinRow row;
      // Only a number written as a whole one counts: 5 is taken, while 5.0 parses as floating
      // point and is refused with the other non-objects below.
      if (c.is_number_integer()) {
        const int64_t n = c.get<int64_t>();
        if (n < 1 || n > 100) return Fail(field, "a coin count must be 1 to 100, got " + sky::JsonForMessage(c));
        row.count = static_cast<int>(n);
        out.push_back(row);
        return true;
      }
      if (!c.is_object()) return Fail(field, "expected a coin count or {\"count\": N, ...}");
      bool ok = true;
      for (const auto& [key, value] : c.items()) {
        const std::string f = field + "." + key;
        if (key == "count") {
          if (!value.is_number_integer() || value.get<int64_t>() < 1 || value.get<int64_t>() > 100)
            ok = Fail(f, "a coin count must be a whole number 1 to 100, got " + sky::JsonForMessage(value));
          else
            row.count = static_cast<int>(value.get<int64_t>());
        } else if (key == "from") {
          // The call stands before && ok so that it runs even after an earlier key failed, and the
          // && keeps that earlier failure: plain assignment would let a good key hide a bad one.
          ok = Fraction(value, f, row.from) && ok;
        } else if (key == "to") {
          ok = Fraction(value, f, row.to) && ok;
        } else if (key == "lane") {
          ok = Number(value, f, -1.0f, 1.0f, row.lane) && ok;
        } else {
          ok = Fail(f, "unknown key");
        }
      }
      // A count taken from the file is at least 1, so 0 here means the key was absent.
      if (ok && row.count == 0) return Fail(field + ".count", "missing");
      if (ok && row.from > row.to) return Fail(field + ".from", "comes after 'to'");
      if (ok) out.push_back(row);
      return ok;
    };
    if (j.is_array()) {
      if (j.size() > size_t(kMaxCoins)) return Fail("coins", "more than " + std::to_string(kMaxCoins) + " rows");
      for (size_t i = 0; i < j.size(); ++i)
        if (!one(j[i], "coins[" + std::to_string(i) + "]")) return false;
      return true;
    }
    return one(j, "coins");
  }

  // Fills p from one piece object. p must come in fresh, since absent keys leave its fields as
  // they are, and where must hold just the piece number, because the type is appended to it. Each
  // key is checked against the type as it is read, and the required ones are checked after the
  // loop. trackWidth is needed to judge a turn's radius.
  bool Piece(const json& j, TrackPiece& p, float trackWidth) {
    if (!j.is_object()) return Fail("type", "a piece is an object with a \"type\"");
    // The const operator[] may not be used on an absent key, so contains has to be tested first.
    if (!j.contains("type") || !j["type"].is_string()) return Fail("type", "missing");
    const std::string type = j["type"].get<std::string>();
    bool known = false;
    for (PieceType t : kTypes)
      if (type == PieceTypeName(t)) {
        p.type = t;
        known = true;
      }
    if (!known)
      return Fail("type", "unknown piece type " + sky::JsonForMessage(j["type"]) +
                              " (straight, ramp_up, ramp_down, gap, turn_left, turn_right, beam, rise, fall)");
    where += " (" + type + ")";  // a known type: short
    const bool turn = p.type == PieceType::TurnLeft || p.type == PieceType::TurnRight;
    const bool climbs = p.type == PieceType::RampUp || p.type == PieceType::RampDown ||
                        p.type == PieceType::Rise || p.type == PieceType::Fall;
    const bool gap = p.type == PieceType::Gap;
    bool hasLength = false, hasRadius = false, hasHeight = false;
    for (const auto& [key, value] : j.items()) {
      bool ok = true;
      if (key == "type" || key == "comment") continue;
      if (key == "length") {
        if (turn) return Fail(key, "a turn's length comes from its radius and angle");
        ok = Number(value, key, 0.0f, 1000.0f, p.length, true);
        hasLength = true;
      } else if (key == "radius") {
        if (!turn) return Fail(key, "only turns have a radius");
        ok = Number(value, key, 0.0f, 1000.0f, p.radius, true);
        hasRadius = true;
      } else if (key == "angle") {
        if (!turn) return Fail(key, "only turns have an angle");
        ok = Number(value, key, 0.0f, 360.0f, p.angle, true);
      } else if (key == "height") {
        if (!climbs) return Fail(key, "only ramps, rises and falls have a height");
        ok = Number(value, key, 0.0f, 100.0f, p.height, true);
        hasHeight = true;
      } else if (key == "drop") {
        if (!gap) return Fail(key, "only gaps have a drop");
        // A negative drop is allowed here, but ParseTrack then demands a ramp_up before the gap.
        ok = Number(value, key, -20.0f, 100.0f, p.drop);
      } else if (key == "width") {
        if (gap) return Fail(key, "a gap has no road");
        ok = Number(value, key, 2.0f, 60.0f, p.width);
      } else if (key == "barriers") {
        if (!value.is_boolean()) return Fail(key, "expected true or false");
        p.barriers = value.get<bool>();
      } else if (key == "speed") {
        ok = Number(value, key, 5.0f, 1000.0f, p.speed);
      } else if (key == "obstacles") {
        if (gap) return Fail(key, "a gap has no road to put it on");
        if (!value.is_array()) return Fail(key, "expected a list of {\"name\": ..., \"at\": ...}");
        if (value.size() > kMaxObstacles) return Fail(key, "more than " + std::to_string(kMaxObstacles) + " obstacles");
        for (size_t i = 0; i < value.size() && ok; ++i) {
          const std::string f = "obstacles[" + std::to_string(i) + "]";
          const json& o = value[i];
          if (!o.is_object() || !o.contains("name") || !o["name"].is_string() ||
              o["name"].get<std::string>().empty())
            return Fail(f, "an obstacle slot needs a \"name\"");
          ObstacleSlot s;
          s.name = o["name"].get<std::string>();
          for (const auto& [k, v] : o.items()) {
            if (k == "name") continue;
            if (k == "at") ok = Fraction(v, f + ".at", s.at) && ok;
            else if (k == "lane") ok = Number(v, f + ".lane", -1.0f, 1.0f, s.lane) && ok;
            else if (k == "speed") ok = Number(v, f + ".speed", -30.0f, 30.0f, s.speed) && ok;
            else if (k == "size") ok = Number(v, f + ".size", 0.5f, 30.0f, s.size) && ok;
            else if (k == "prop") {
              if (!v.is_string() || (v != "HurdleMover" && v != "Rotator"))
                return Fail(f + ".prop", "expected \"HurdleMover\" or \"Rotator\", got " + sky::JsonForMessage(v));
              s.prop = v.get<std::string>();
            } else return Fail(f + "." + k, "unknown key");
          }
          // Has to wait until the slot's keys are all read: the library visits them in sorted
          // order, so prop is seen before size.
          if (ok && s.prop == "Rotator" && s.size < 3.0f)
            return Fail(f + ".size", "a blade ring needs a radius of at least 3 m to leave its hub clear");
          p.obstacles.push_back(s);
        }
      } else if (key == "coins") {
        if (gap) return Fail(key, "a gap has no road to put it on");
        ok = Coins(value, p.coins);
      } else if (key == "nos") {
        if (gap) return Fail(key, "a gap has no road to put it on");
        if (value.is_array()) {
          if (value.size() > kMaxNos) return Fail(key, "more than " + std::to_string(kMaxNos) + " canisters");
          for (size_t i = 0; i < value.size() && ok; ++i) {
            float f = 0.0f;
            ok = Fraction(value[i], "nos[" + std::to_string(i) + "]", f);
            p.nos.push_back(f);
          }
        } else {
          float f = 0.0f;
          ok = Fraction(value, key, f);
          p.nos.push_back(f);
        }
      } else if (key == "checkpoint" || key == "finish" || key == "speedEnter" || key == "speedExit" ||
                 key == "enabler") {
        if (gap) return Fail(key, "a gap has no road to put it on");
        float f = 0.0f;
        ok = Fraction(value, key, f);
        std::optional<float>& slot = key == "checkpoint" ? p.checkpoint
                                     : key == "finish"   ? p.finish
                                     : key == "speedEnter" ? p.speedEnter
                                     : key == "speedExit"  ? p.speedExit
                                                           : p.enabler;
        slot = f;
      } else {
        return Fail(key, "unknown key");
      }
      if (!ok) return false;
    }
    if (turn && !hasRadius) return Fail("radius", "missing");
    if (!turn && !hasLength) return Fail("length", "missing");
    if (climbs && !hasHeight) return Fail("height", "missing");
    // The road width in force: the piece's own, else 3 m for a beam, else the track's. An explicit
    // width is at least 2, so 0 can stand for not given.
    const float width = p.width > 0.0f ? p.width : (p.type == PieceType::Beam ? 3.0f : trackWidth);
    // On a 12 m road the limit is 12 * 0.5 + 1 = 7, so a radius of 7 fails and 7.5 passes. The
    // inner edge thus stays more than 1 m from the turn's centre.
    if (turn && p.radius <= width * 0.5f + 1.0f)
      return Fail("radius", "must be more than half the road width plus 1 m (" + Num(width * 0.5f + 1.0f) +
                                "), got " + Num(p.radius));
    // Arc length from the angle in radians: radius 20 and angle 90 give 20 * 1.5708, about 31.4 m.
    // The coin and length rules in ParseTrack count on length being filled for turns too.
    if (turn) p.length = p.radius * glm::radians(p.angle);
    return true;
  }
};

}  // namespace

// Works on a local description and moves it to out at the end, so a refused file leaves out as it
// was. The name in file is used for messages and stored in the result; nothing is opened here.
bool ParseTrack(const json& doc, const std::string& file, TrackDescription& out, std::string& error,
                const TrackLimits& limits) {
  Reader r{file, "", ""};
  TrackDescription t;
  t.file = file;
  auto done = [&](bool ok) {
    if (!ok) {
      error = r.error.empty() ? file + ": not a track" : r.error;
      return false;
    }
    out = std::move(t);
    return true;
  };
  if (!doc.is_object()) return done(r.Fail("pieces", "a track file holds one JSON object"));
  for (const auto& [key, value] : doc.items()) {
    // Pieces wait until the loop is over: turns are checked against the track's width, and the
    // sorted key order would bring pieces before width.
    if (key == "pieces" || key == "comment") continue;
    bool ok = true;
    if (key == "name") {
      if (!value.is_string()) return done(r.Fail(key, "expected a text"));
      t.name = value.get<std::string>();
    } else if (key == "width") {
      ok = r.Number(value, key, 2.0f, 60.0f, t.width);
    } else if (key == "heading") {
      ok = r.Number(value, key, -360.0f, 360.0f, t.heading);
    } else if (key == "cruise") {
      ok = r.Number(value, key, 5.0f, 1000.0f, t.cruise);
    } else if (key == "start") {
      if (!value.is_array() || value.size() != 3)
        return done(r.Fail(key, "expected [x, y, z]"));
      // Stops at the first bad coordinate; all three report under the one field name, start.
      for (int i = 0; i < 3 && ok; ++i) ok = r.Number(value[size_t(i)], key, -4000.0f, 4000.0f, t.start[i]);
    } else {
      return done(r.Fail(key, "unknown key"));
    }
    if (!ok) return done(false);
  }
  if (!doc.contains("pieces") || !doc["pieces"].is_array() || doc["pieces"].empty())
    return done(r.Fail("pieces", "expected a list of one or more pieces"));
  const json& pieces = doc["pieces"];
  if (pieces.size() > limits.pieces)
    return done(r.Fail("pieces", "more than " + std::to_string(limits.pieces) + " pieces"));
  for (size_t i = 0; i < pieces.size(); ++i) {
    r.where = "piece " + std::to_string(i);
    TrackPiece p;
    if (!r.Piece(pieces[i], p, t.width)) return done(false);
    t.pieces.push_back(std::move(p));
  }
  // Whole-track rules. The sizes are bounded so that loading stays quick.
  float length = 0.0f;
  int coins = 0;
  size_t nos = 0, obstacles = 0;
  for (size_t i = 0; i < t.pieces.size(); ++i) {
    const TrackPiece& p = t.pieces[i];
    r.where = "piece " + std::to_string(i) + " (" + PieceTypeName(p.type) + ")";
    int here = 0;
    for (const CoinRow& row : p.coins) here += row.count;
    // Rounded down, but never below 1, so a piece too short for a whole coin at this density may
    // still hold one. Several rows on a piece share the one allowance.
    const int allowed = std::max(1, int(p.length * kMaxCoinsPerMetre));
    if (here > allowed)
      return done(r.Fail("coins", std::to_string(here) + " coins on " + Num(p.length) + " m of road (at most " +
                                      std::to_string(allowed) + ")"));
    length += p.length;
    coins += here;
    nos += p.nos.size();
    obstacles += p.obstacles.size();
  }
  r.where.clear();
  if (length > limits.length)
    return done(r.Fail("pieces", "the track is " + Num(length) + " m long (at most " + Num(limits.length) + ")"));
  if (coins > kMaxCoins)
    return done(r.Fail("pieces", std::to_string(coins) + " coins (at most " + std::to_string(kMaxCoins) + ")"));
  if (nos > kMaxNos)
    return done(r.Fail("pieces", std::to_string(nos) + " nitro canisters (at most " + std::to_string(kMaxNos) + ")"));
  if (obstacles > kMaxObstacles)
    return done(r.Fail("pieces", std::to_string(obstacles) + " obstacles (at most " +
                                     std::to_string(kMaxObstacles) + ")"));
  int finishes = 0;
  for (size_t i = 0; i < t.pieces.size(); ++i) {
    const TrackPiece& p = t.pieces[i];
    r.where = "piece " + std::to_string(i) + " (" + PieceTypeName(p.type) + ")";
    if (p.finish) ++finishes;
    if (p.type != PieceType::Gap) continue;
    // This test and the next must come first: they guarantee that i - 1 and i + 1 are valid
    // indices in the rules below them.
    if (i == 0) return done(r.Fail("type", "a track cannot start with a gap"));
    if (i + 1 == t.pieces.size()) return done(r.Fail("type", "a track cannot end with a gap"));
    if (t.pieces[i + 1].type == PieceType::Gap) return done(r.Fail("type", "two gaps in a row"));
    // After a ramp_up the drop may be zero or negative, so the landing can be level or higher;
    // after anything else it must be positive, and a drop of 0 is refused.
    if (t.pieces[i - 1].type != PieceType::RampUp && p.drop <= 0.0f)
      return done(r.Fail("drop", "a gap needs a ramp_up before it or a drop to jump down"));
  }
  r.where.clear();
  if (finishes > 1) return done(r.Fail("pieces", "more than one piece has a \"finish\""));
  // limits.needsFinish lets a caller accept a track with no finish, though two are refused either
  // way.
  if (finishes == 0 && limits.needsFinish) return done(r.Fail("pieces", "no piece has a \"finish\""));
  return done(true);
}

nlohmann::ordered_json ShortNumber(float v) {
  char b[32];
  const auto [end, ec] = std::to_chars(b, b + sizeof b, v);
  return ec == std::errc()
             ? nlohmann::ordered_json(std::strtod(std::string(b, end).c_str(), nullptr))
             : nlohmann::ordered_json(double(v));
}

// Writes the fields in a fixed order, which ordered_json keeps where plain json would sort them.
// Coins and canisters come out as lists even if the file read had a single value, and comments are
// lost because the parser does not store them.
nlohmann::ordered_json TrackJson(const TrackDescription& d) {
  using json = nlohmann::ordered_json;
  json doc = json::object();
  doc["name"] = d.name;
  doc["width"] = ShortNumber(d.width);
  doc["start"] = json::array({ShortNumber(d.start.x), ShortNumber(d.start.y), ShortNumber(d.start.z)});
  doc["heading"] = ShortNumber(d.heading);
  doc["cruise"] = ShortNumber(d.cruise);
  json pieces = json::array();
  for (const TrackPiece& p : d.pieces) {
    json j = json::object();
    j["type"] = PieceTypeName(p.type);
    const bool turn = p.type == PieceType::TurnLeft || p.type == PieceType::TurnRight;
    const bool climbs = p.type == PieceType::RampUp || p.type == PieceType::RampDown ||
                        p.type == PieceType::Rise || p.type == PieceType::Fall;
    // A turn's length is derived, and Piece refuses that key on a turn, so only radius and angle
    // are written.
    if (turn) {
      j["radius"] = ShortNumber(p.radius);
      j["angle"] = ShortNumber(p.angle);
    } else {
      j["length"] = ShortNumber(p.length);
    }
    if (climbs) j["height"] = ShortNumber(p.height);
    if (p.type == PieceType::Gap) j["drop"] = ShortNumber(p.drop);
    // A width or speed of 0 means not set and is left out; written, it would fall below the
    // reader's minimum of 2 or 5.
    if (p.width > 0.0f) j["width"] = ShortNumber(p.width);
    if (p.barriers) j["barriers"] = true;
    if (p.speed > 0.0f) j["speed"] = ShortNumber(p.speed);
    if (!p.coins.empty()) {
      json rows = json::array();
      for (const CoinRow& c : p.coins)
        rows.push_back({{"count", c.count}, {"from", ShortNumber(c.from)}, {"to", ShortNumber(c.to)}, {"lane", ShortNumber(c.lane)}});
      j["coins"] = std::move(rows);
    }
    if (!p.nos.empty()) {
      json list = json::array();
      for (float at : p.nos) list.push_back(ShortNumber(at));
      j["nos"] = std::move(list);
    }
    const std::pair<const char*, const std::optional<float>*> marks[] = {
        {"checkpoint", &p.checkpoint}, {"finish", &p.finish},   {"speedEnter", &p.speedEnter},
        {"speedExit", &p.speedExit},   {"enabler", &p.enabler}};
    // Tests whether the mark is present, not its value, so a finish at 0 is still written.
    for (const auto& [key, value] : marks)
      if (*value) j[key] = ShortNumber(**value);
    if (!p.obstacles.empty()) {
      json slots = json::array();
      for (const ObstacleSlot& o : p.obstacles) {
        json s = {{"name", o.name}, {"at", ShortNumber(o.at)}, {"lane", ShortNumber(o.lane)}};
        if (!o.prop.empty()) {
          s["prop"] = o.prop;
          s["speed"] = ShortNumber(o.speed);
          s["size"] = ShortNumber(o.size);
        }
        slots.push_back(std::move(s));
      }
      j["obstacles"] = std::move(slots);
    }
    pieces.push_back(std::move(j));
  }
  doc["pieces"] = std::move(pieces);
  return doc;
}

// No limits are passed, so the declared defaults apply; out changes only when the whole track
// passes.
bool LoadTrackFile(const std::string& path, const std::string& name, TrackDescription& out,
                   std::string& error) {
  // Messages use the asset's name, not its full path.
  std::optional<json> doc = sky::SceneLoader::ReadJson(path, error, name);
  if (!doc) return false;
  return ParseTrack(*doc, name, out, error);
}

}  // namespace skyramp
