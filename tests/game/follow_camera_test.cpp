// SPDX-License-Identifier: GPL-3.0-or-later
// The driving camera shows the road ahead: on all thirty levels, driven by
// the autopilot, wherever the car is on the road with at least 15 m of road
// before it, the centre-line point 15 m ahead shows above the car's roof and
// inside the frame, and the car fills 15 to 25 % of the frame's height, at
// 1280x720 and 1024x768. Checked with the camera's own projection, nitro
// pull-back included. And no opaque widget of the HUD or the controls is
// drawn over the road from 15 to 40 m ahead, jumps and landings included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/session/GamePlay.h"
#include "game/startup/LoadingScript.h"
#include "game/tracks/Autopilot.h"
#include "game/tracks/DriverHook.h"
#include "game/tracks/TrackBuilder.h"
#include "platform/layout_check.h"
#include "platform/physics.h"
#include "platform/profile_store.h"
#include "platform/render_model.h"
#include "platform/scene.h"
#include "platform/ui_layout.h"
#include "platform/vehicle.h"
#include "tests/test_support.h"

namespace {

// One test case. `key` names the stored setting that picks the level in `scene`; `index` counts
// from 0 and also indexes GamePlay's levels.
struct Level {
  const char* scene;
  const char* key;
  int index;
};

std::vector<Level> AllLevels() {
  std::vector<Level> all;
  for (int i = 0; i < 15; ++i) all.push_back({"LevelsScene", "SelectedLevel", i});
  for (int i = 0; i < 15; ++i) all.push_back({"ImpossibleStunts", "SelectedLevel1", i});
  return all;
}

// Index 0 of LevelsScene gives "gt01", index 14 of the other scene "imp15". The label also serves
// as the gtest parameter name, so it must stay unique and hold only letters, digits or
// underscores.
std::string Label(const Level& l) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%02d", std::string(l.scene) == "LevelsScene" ? "gt" : "imp", l.index + 1);
  return name;
}

// The centre line at `d` metres from the start; false past its end or where
// any point from `from` to `d` is over a gap.
bool RoadAt(const std::vector<skyramp::CentrePoint>& line, size_t from, float d, glm::vec3& point) {
  // `d` is measured from the start of the line, not from `from`. Writing i + 1 < size() keeps an
  // empty line from underflowing.
  for (size_t i = from; i + 1 < line.size(); ++i) {
    // Checked before the distance, so a gap anywhere on the way, the last segment included, gives
    // false.
    if (!line[i].onRoad || !line[i + 1].onRoad) return false;
    if (line[i + 1].distance >= d) {
      // With points at 30 m and 34 m, d = 33 gives t = 0.75. The floor of 1e-3 avoids dividing by
      // zero where two points coincide.
      const float t = (d - line[i].distance) / std::max(line[i + 1].distance - line[i].distance, 1e-3f);
      point = glm::mix(line[i].position, line[i + 1].position, std::clamp(t, 0.0f, 1.0f));
      return true;
    }
  }
  return false;
}

// The centre line at `d` metres from the start where the road is (a gap
// before it does not matter: a landing counts); false over a gap or past the end.
bool RoadPointAt(const std::vector<skyramp::CentrePoint>& line, float d, glm::vec3& point) {
  for (size_t i = 0; i + 1 < line.size(); ++i)
    if (line[i].distance <= d && line[i + 1].distance >= d) {
      if (!line[i].onRoad || !line[i + 1].onRoad) return false;
      const float t = (d - line[i].distance) / std::max(line[i + 1].distance - line[i].distance, 1e-3f);
      point = glm::mix(line[i].position, line[i + 1].position, std::clamp(t, 0.0f, 1.0f));
      return true;
    }
  return false;
}

// Every mesh vertex of the car, where the renderer draws it this frame.
std::vector<glm::vec3> CarPoints(sky::World& world, sky::GameObject& car) {
  std::vector<glm::vec3> points;
  std::vector<sky::GameObject*> todo{&car};
  while (!todo.empty()) {
    sky::GameObject* o = todo.back();
    todo.pop_back();
    // Skipped before its children are pushed, so an inactive part hides its whole subtree.
    if (!o->activeInHierarchy()) continue;
    for (sky::Transform* c : o->transform().children()) todo.push_back(&c->gameObject());
    const auto* mr = o->GetComponent<sky::MeshRenderer>();
    const sky::Mesh* mesh = mr ? mr->ResolvedMesh() : nullptr;
    // Comes after the children are pushed: a node without a mesh may still have parts below it
    // that have one.
    if (!mesh) continue;
    glm::vec3 p;
    glm::quat q;
    glm::mat4 model = o->transform().LocalToWorld();
    // Physics moves in fixed steps and drawing falls between them. Where a blended pose exists it
    // replaces the transform's own position and rotation; scale is not part of the pose and is put
    // back from the transform.
    if (world.physics().InterpolatedPose(*o, world.time().fixedAlpha, p, q))
      model = glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(q) *
              glm::scale(glm::mat4(1.0f), o->transform().lossyScale());
    for (const glm::vec3& v : mesh->positions) points.push_back(glm::vec3(model * glm::vec4(v, 1.0f)));
  }
  return points;
}

// gtest finds this by argument lookup, so it must stay in Level's namespace; without it a failure
// would print the struct's raw bytes.
void PrintTo(const Level& level, std::ostream* os) { *os << Label(level); }

glm::vec2 Pixel(const glm::vec2& ndc, glm::ivec2 size) {
  return {(ndc.x + 1.0f) * 0.5f * float(size.x), (1.0f - ndc.y) * 0.5f * float(size.y)};
}

// What an opaque widget hides of what the player watches: its path, and which point.
struct Cover {
  std::string widget, what;
};

// The road from 15 to 40 m ahead of `from` metres, where it is in the frame,
// under opaque widgets of the laid-out screen.
std::vector<Cover> RoadUnderWidgets(const sky::UiLayout& layout, const glm::mat4& vp, glm::ivec2 size,
                                    const std::vector<skyramp::CentrePoint>& line, float from) {
  std::vector<Cover> out;
  for (float d = 15.0f; d <= 40.0f; d += 5.0f) {
    glm::vec3 road;
    if (!RoadPointAt(line, from + d, road)) continue;
    const glm::vec4 r = vp * glm::vec4(road, 1.0f);
    const glm::vec2 p = glm::vec2(r) / r.w;
    if (r.w <= 0.0f || std::abs(p.x) > 1.0f || std::abs(p.y) > 1.0f) continue;
    const glm::vec2 pixel = Pixel(p, size);
    const int widget = sky::OpaqueWidgetAt(layout, pixel);
    if (widget < 0) continue;
    const std::string path = layout.nodes()[size_t(widget)].object->Path();
    char text[120];
    std::snprintf(text, sizeof text, "the road %.0f m ahead at (%.0f, %.0f) under ", d, pixel.x, pixel.y);
    out.push_back({path, text + path});
  }
  return out;
}

class FollowCameraView : public testing::TestWithParam<Level> {};

TEST_P(FollowCameraView, ShowsTheRoadFifteenMetresAheadAboveTheCarAtEverySample) {
  const Level level = GetParam();
  auto world = skytest::MakeWorld();
  sky::ProfileStore& prefs = world->store();
  prefs.SetInt("vehical", 0);
  prefs.SetInt("TutStates", 16);
  prefs.SetInt(level.key, level.index);
  ASSERT_TRUE(world->scenes().LoadNow(level.scene));
  skytest::RunFrames(*world, 2);
  auto* gp = skyramp::GamePlay::instance.get();
  ASSERT_NE(gp, nullptr);
  auto* track = gp->levels[size_t(level.index)]->GetComponent<skyramp::TrackBuilder>();
  const auto& line = track->centreLine();
  for (int i = 0; i < 600 && !world->Find("Controls"); ++i) skytest::RunFrames(*world, 1);
  sky::DriverHook hook = skyramp::MakeDriverHook(*world);
  ASSERT_EQ(hook.autopilot(true), "");
  sky::GameObject* car = gp->car.get();
  ASSERT_NE(car, nullptr);
  const auto* vc = car->GetComponent<sky::VehicleController>();
  const auto* pilot = car->GetComponent<skyramp::Autopilot>();
  const sky::GameObject* camObject = gp->drivingCamera.get();
  ASSERT_NE(camObject, nullptr);
  const auto* cam = camObject->GetComponent<sky::Camera>();
  ASSERT_NE(cam, nullptr);

  const glm::ivec2 sizes[] = {{1280, 720}, {1024, 768}, {720, 1280}};
  int samples = 0, hidden = 0, covered = 0;
  float smallest = 1.0f, largest = 0.0f;
  std::string firstHidden, firstSize, firstCovered;
  std::map<std::string, int> coveredBy;
  sky::UiLayout layout;
  while (gp->istimerRuning && gp->timer < 60.0f && skyramp::LoadingScript::Loading_Index != 3) {
    skytest::RunFrames(*world, 1);
    if (!camObject->activeInHierarchy() || vc->wheelsOnGround() < 4 || pilot->progress() < 0) continue;
    const size_t at = size_t(pilot->progress());
    glm::vec3 ahead;
    if (!RoadAt(line, at, line[at].distance + 15.0f, ahead)) continue;
    const std::vector<glm::vec3> body = CarPoints(*world, *car);
    for (const glm::ivec2& size : sizes) {
      const glm::mat4 vp = cam->Projection(float(size.x) / float(size.y)) *
                           sky::Camera::View(camObject->transform().LocalToWorld());
      float top = -1e9f, bottom = 1e9f;
      for (const glm::vec3& v : body) {
        const glm::vec4 c = vp * glm::vec4(v, 1.0f);
        top = std::max(top, c.y / c.w);
        bottom = std::min(bottom, c.y / c.w);
      }
      const glm::vec4 c = vp * glm::vec4(ahead, 1.0f);
      const glm::vec2 ndc = glm::vec2(c) / c.w;
      // Of the frame's height; a window narrower than 4:3 shows more above and
      // below, so there of the height of a 4:3 frame as wide.
      const float height =
          (top - bottom) * 0.5f * float(size.y) / std::min(float(size.y), float(size.x) * 0.75f);
      ++samples;
      smallest = std::min(smallest, height);
      largest = std::max(largest, height);
      const bool shown = c.w > 0.0f && ndc.y > top && ndc.y <= 1.0f && std::abs(ndc.x) <= 1.0f;
      if (!shown && ++hidden == 1) {
        char text[200];
        std::snprintf(text, sizeof text, "first at %.0f m along (piece %d), %dx%d: point at y %.2f, roof at %.2f",
                      line[at].distance, line[at].piece, size.x, size.y, ndc.y, top);
        firstHidden = text;
      }
      // The road further ahead, where it is in the frame: no opaque widget over it.
      layout.Build(*world, glm::vec2(size));
      for (const Cover& under : RoadUnderWidgets(layout, vp, size, line, line[at].distance)) {
        ++coveredBy[under.widget];
        if (++covered == 1) {
          char text[160];
          std::snprintf(text, sizeof text, "first at %.0f m along (piece %d), %dx%d: ", line[at].distance,
                        line[at].piece, size.x, size.y);
          firstCovered = text + under.what;
        }
      }
      if ((height < 0.15f || height > 0.25f) && firstSize.empty()) {
        char text[200];
        std::snprintf(text, sizeof text, "first at %.0f m along (piece %d), %dx%d: %.1f %%", line[at].distance,
                      line[at].piece, size.x, size.y, height * 100.0f);
        firstSize = text;
      }
    }
  }
  ASSERT_TRUE(gp->isWin) << Label(level) << ": the autopilot did not finish";
  ASSERT_GT(samples, 500);
  EXPECT_EQ(hidden, 0) << Label(level) << ": the road ahead hidden by the car in " << hidden << " of "
                       << samples << " samples; " << firstHidden;
  std::string under;
  for (const auto& [path, n] : coveredBy) under += " " + path + " " + std::to_string(n);
  EXPECT_EQ(covered, 0) << Label(level) << ": the road 15 to 40 m ahead under the HUD " << covered
                        << " times (" << under << " ); " << firstCovered;
  EXPECT_GE(smallest, 0.15f) << Label(level) << ": " << firstSize;
  EXPECT_LE(largest, 0.25f) << Label(level) << ": " << firstSize;
  std::printf("[ camera   ] %s: %d samples, car %.1f to %.1f %% of the frame's height\n", Label(level).c_str(),
              samples, smallest * 100.0f, largest * 100.0f);
}

INSTANTIATE_TEST_SUITE_P(Levels, FollowCameraView, testing::ValuesIn(AllLevels()),
                         [](const testing::TestParamInfo<Level>& p) { return Label(p.param); });

// The first-run hints on the first level, the driving hint at the start and
// the nitro hint at the first canister, leave the car and the road ahead in
// sight: no opaque widget over any point of the car or the road 15 to 40 m ahead.
TEST(FollowCameraHints, TheFirstDrivingHintsLeaveTheCarAndTheRoadAheadInSight) {
  for (const Level level : {Level{"LevelsScene", "SelectedLevel", 0}, Level{"ImpossibleStunts", "SelectedLevel1", 0}})
    for (const auto& [state, hint] : {std::pair{6, "Panels/TutPanel0"}, std::pair{7, "Panels/TutPanel1"}}) {
      SCOPED_TRACE(Label(level) + " " + hint);
      auto world = skytest::MakeWorld();
      world->store().SetInt("vehical", 0);
      world->store().SetInt("TutStates", state);
      world->store().SetInt(level.key, level.index);
      ASSERT_TRUE(world->scenes().LoadNow(level.scene));
      skytest::RunFrames(*world, 2);
      auto* gp = skyramp::GamePlay::instance.get();
      ASSERT_NE(gp, nullptr);
      for (int i = 0; i < 600 && !world->Find("Controls"); ++i) skytest::RunFrames(*world, 1);
      sky::DriverHook hook = skyramp::MakeDriverHook(*world);
      if (state == 7) {
        ASSERT_EQ(hook.autopilot(true), "");
      }
      sky::GameObject* shown = nullptr;
      for (int i = 0; i < 60 * 60 && !(shown = world->Find(hint)); ++i) skytest::RunFrames(*world, 1);
      ASSERT_NE(shown, nullptr) << "the hint never showed";
      const auto& line = gp->levels[0]->GetComponent<skyramp::TrackBuilder>()->centreLine();
      const auto* pilot = gp->car->GetComponent<skyramp::Autopilot>();
      const float along = pilot && pilot->progress() >= 0 ? line[size_t(pilot->progress())].distance : 0.0f;
      const sky::GameObject* camObject = gp->drivingCamera.get();
      const auto* cam = camObject->GetComponent<sky::Camera>();
      const std::vector<glm::vec3> body = CarPoints(*world, *gp->car);
      for (const glm::ivec2 size :
           {glm::ivec2(1280, 720), glm::ivec2(1024, 768), glm::ivec2(720, 1280)}) {
        const glm::mat4 vp = cam->Projection(float(size.x) / float(size.y)) *
                             sky::Camera::View(camObject->transform().LocalToWorld());
        sky::UiLayout layout;
        layout.Build(*world, glm::vec2(size));
        std::vector<std::string> faults;
        for (const Cover& c : RoadUnderWidgets(layout, vp, size, line, along)) faults.push_back(c.what);
        for (const glm::vec3& v : body) {
          const glm::vec4 c = vp * glm::vec4(v, 1.0f);
          const int widget = sky::OpaqueWidgetAt(layout, Pixel(glm::vec2(c) / c.w, size));
          if (widget >= 0) {
            faults.push_back("the car under " + layout.nodes()[size_t(widget)].object->Path());
            break;
          }
        }
        EXPECT_TRUE(faults.empty()) << size.x << "x" << size.y << ": " << faults.front();
      }
    }
}

}  // namespace
