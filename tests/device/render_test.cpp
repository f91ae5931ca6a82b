// SPDX-License-Identifier: GPL-3.0-or-later
// Render checks: real and fixture scenes drawn offscreen into an FBO, read
// back and checked for what a player would see there — colours in regions,
// text drawn, the sky, fog, light, shadows, cameras, UI shapes and order.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device/gl_renderer.h"
#include "device/gl_surface.h"
#include "device/image_io.h"
#include "game/session/GamePlay.h"
#include "game/session/PlayerTrackPlay.h"
#include "game/tracks/MyTracks.h"
#include "platform/input.h"
#include "platform/notices.h"
#include "platform/render_model.h"
#include "platform/render_settings.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "platform/world.h"
#include "tests/test_support.h"

namespace {

using sky::device::GlRenderer;
using sky::device::GlSurface;

glm::ivec3 Hex(unsigned rgb) {
  return {int(rgb >> 16) & 255, int(rgb >> 8) & 255, int(rgb) & 255};
}

// A frame read back, with the few questions the checks ask of it.
struct Frame {
  glm::ivec2 size{0};
  std::vector<uint8_t> rgba;
  glm::ivec3 At(int x, int y) const {
    const uint8_t* p = &rgba[(size_t(y) * size_t(size.x) + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  int Count(glm::ivec2 lo, glm::ivec2 hi, const std::function<bool(glm::ivec3)>& match) const {
    int n = 0;
    for (int y = std::max(lo.y, 0); y < std::min(hi.y, size.y); ++y)
      for (int x = std::max(lo.x, 0); x < std::min(hi.x, size.x); ++x) n += match(At(x, y));
    return n;
  }
  // Distinct colours, rounded to 16 levels a channel.
  size_t Colours() const {
    std::set<int> seen;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
      seen.insert((rgba[i] >> 4) << 8 | (rgba[i + 1] >> 4) << 4 | (rgba[i + 2] >> 4));
    return seen.size();
  }
  // Share of pixels that differ by more than a little from `other`.
  double DifferentFrom(const Frame& other) const {
    size_t n = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(rgba[i + size_t(c)]) - int(other.rgba[i + size_t(c)])) > 24) {
          ++n;
          break;
        }
    return double(n) / double(rgba.size() / 4);
  }
  // The largest difference of one channel from `other`, and where it is.
  int WorstDifference(const Frame& other, glm::ivec2& at) const {
    int worst = 0;
    at = {0, 0};
    for (size_t i = 0; i < rgba.size(); ++i)
      if (std::abs(int(rgba[i]) - int(other.rgba[i])) > worst) {
        worst = std::abs(int(rgba[i]) - int(other.rgba[i]));
        at = {int(i / 4 % size_t(size.x)), int(i / 4 / size_t(size.x))};
      }
    return worst;
  }
  // The box around every pixel that matches, inside lo..hi.
  bool Ink(glm::ivec2 lo, glm::ivec2 hi, const std::function<bool(glm::ivec3)>& match,
           glm::ivec2& inkLo, glm::ivec2& inkHi) const {
    inkLo = hi;
    inkHi = lo - 1;
    for (int y = lo.y; y < hi.y; ++y)
      for (int x = lo.x; x < hi.x; ++x)
        if (match(At(x, y))) {
          inkLo = glm::min(inkLo, glm::ivec2(x, y));
          inkHi = glm::max(inkHi, glm::ivec2(x, y));
        }
    return inkHi.x >= inkLo.x;
  }
};

std::function<bool(glm::ivec3)> Near(glm::ivec3 want, int tolerance = 24) {
  return [=](glm::ivec3 c) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
  };
}

testing::AssertionResult IsNear(glm::ivec3 got, glm::ivec3 want, int tolerance = 24) {
  if (Near(want, tolerance)(got)) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "colour (" << got.r << "," << got.g << "," << got.b << ") is not near (" << want.r
         << "," << want.g << "," << want.b << ")";
}

// Objects of the fixture worlds, from the scene JSON's point of view.
std::string Object(const std::string& name, const std::string& transform,
                   const std::string& components) {
  return R"({"name": ")" + name + R"(", "transform": {)" + transform + R"(}, "components": [)" +
         components + "]}";
}
std::string Shape(const std::string& shape, const std::string& color) {
  return R"({"type": "MeshRenderer", "shape": ")" + shape + R"(", "color": ")" + color + R"("})";
}

// A world a player might look at: ground, a red box ahead, a yellow one to
// the right, a white post near and a navy block far off in the fog.
const std::string kWorld =
    Object("Camera", R"("position": [0, 4, -2], "rotation": [15, 0, 0])",
           R"({"type": "Camera", "fieldOfView": 60, "farClip": 1000})") +
    "," + Object("Sun", R"("rotation": [50, -30, 0])", R"({"type": "Light"})") + "," +
    Object("Ground", R"("position": [0, 0, 500], "scale": [400, 1, 1200])",
           Shape("plane", "#5BC85B")) +
    "," + Object("Red", R"("position": [0, 1, 10], "scale": [2, 2, 2])", Shape("box", "#E84A3C")) +
    "," +
    Object("Yellow", R"("position": [6, 1, 12], "scale": [2, 2, 2])", Shape("box", "#FFC83D")) +
    "," +
    Object("Post", R"("position": [-5, 1.5, 14], "scale": [1, 3, 1])", Shape("box", "#FFFFFF")) +
    "," +
    Object("Far", R"("position": [-60, 20, 560], "scale": [40, 40, 40])", Shape("box", "#1B3A6B"));

// Moves the objects named "Car" (and what hangs under them) as if physics drove them.
class StillPoses : public sky::PoseInterpolator {
 public:
  bool InterpolatedPose(const sky::GameObject& o, float, glm::vec3& p,
                        glm::quat& q) const override {
    for (const sky::Transform* t = &o.transform(); t; t = t->parent())
      if (t->gameObject().name == "Car") {
        p = o.transform().position();
        q = o.transform().rotation();
        return true;
      }
    return false;
  }
};

class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { surface_ = sky::device::OpenOffscreenSurface(why_); }
  static void TearDownTestSuite() { surface_.reset(); }

  void SetUp() override {
    if (!surface_) GTEST_SKIP() << "no GL context can be made here: " << why_;
    surface_->MakeCurrent();
    world = skytest::MakeWorld();
    renderer = std::make_unique<GlRenderer>(*surface_, world->assets().dir());
    ASSERT_TRUE(renderer->ok());
  }
  void TearDown() override {
    renderer.reset();
    world.reset();
  }

  void LoadObjects(const std::string& objects) {
    ASSERT_TRUE(skytest::LoadScene(*world, R"({"name": "Fixture", "objects": [)" + objects + "]}"));
  }
  // Draws the world as it is now; the frame is also saved under the test's
  // temp folder to look at when a check fails.
  Frame Draw(const std::string& name, glm::ivec2 size = {1280, 720}) {
    Frame f;
    renderer->DrawFrame(*world, size);
    renderer->ReadPixels(f.rgba, f.size);
    EXPECT_EQ(f.size, size);
    EXPECT_TRUE(sky::device::CheckGl(name.c_str()));
    std::string why;
    const std::string path = skytest::TempDir() + "/" + name + ".png";
    sky::device::WritePng(path, f.rgba, f.size, why);
    RecordProperty(name, path);
    return f;
  }
  void SetAllTexts(const std::string& text) {
    for (sky::GameObject* o : world->objects())
      if (auto* t = o->GetComponent<sky::Text>()) t->text = text;
  }

  static inline std::unique_ptr<GlSurface> surface_;
  static inline std::string why_;
  std::unique_ptr<sky::World> world;
  std::unique_ptr<GlRenderer> renderer;
};

TEST_F(RenderTest, SplashShowsBackgroundTitleTaglineAndProgress) {
  ASSERT_TRUE(world->scenes().LoadNow("Splash"));
  skytest::RunFor(*world, 1.0);
  const Frame f = Draw("splash");
  const glm::ivec3 blue = Hex(0x2E8BDA), navy = Hex(0x1B3A6B), gold = Hex(0xFFC83D);
  for (glm::ivec2 p : {glm::ivec2(5, 5), {1274, 5}, {5, 714}, {1274, 714}})
    EXPECT_TRUE(IsNear(f.At(p.x, p.y), blue, 4)) << p.x << "," << p.y;
  // The title: big white letters with a navy outline, in the band at 62 % height.
  const auto white = Near(Hex(0xFFFFFF), 16);
  EXPECT_GT(f.Count({190, 194}, {1090, 354}, white), 15000);
  EXPECT_GT(f.Count({190, 194}, {1090, 354}, Near(navy, 30)), 2000);
  EXPECT_EQ(f.Count({0, 0}, {1280, 150}, white), 0);
  EXPECT_GT(f.Count({190, 355}, {1090, 410}, Near(Hex(0xFFE27A), 30)), 1500);
  // The progress bar: a navy track with the gold fill growing from the left.
  EXPECT_TRUE(IsNear(f.At(940, 540), navy, 8));
  EXPECT_TRUE(IsNear(f.At(335, 540), gold, 8));
  EXPECT_GT(f.Count({560, 570}, {720, 610}, white), 200);  // "10%"
}

TEST_F(RenderTest, MainMenuDrawsItsGarageAndItsTexts) {
  ASSERT_TRUE(world->scenes().LoadNow("Main"));
  skytest::RunFor(*world, 1.0);
  const Frame withText = Draw("main");
  EXPECT_GT(withText.Colours(), 40u);
  SetAllTexts("");
  const Frame noText = Draw("main_no_text");
  EXPECT_GT(withText.DifferentFrom(noText), 0.02) << "the menu's texts draw nothing";
  for (sky::GameObject* o : world->objects())
    if (o->GetComponent<sky::Canvas>()) o->SetActive(false);
  const Frame noUi = Draw("main_no_ui");
  EXPECT_GT(noUi.Colours(), 10u) << "the 3D garage draws nothing";
}

TEST_F(RenderTest, DrivingLevelShowsTheTrackUnderTheSkyAndTheCarsShadow) {
  ASSERT_TRUE(world->scenes().LoadNow("TestTrack"));
  for (int i = 0; i < 180; ++i) {  // three seconds on the throttle
    world->input().SetKey(sky::Key::Up, true);
    world->Frame(1.0f / 60.0f);
  }
  world->render().SetQualityLevel(3);
  const Frame f = Draw("driving");
  EXPECT_GT(f.Colours(), 30u);
  EXPECT_GT(renderer->stats().drawCalls, 20);
  EXPECT_GT(renderer->stats().triangles, 1000);
  const glm::ivec3 top = f.At(640, 4);
  EXPECT_GT(top.b, top.r + 40) << "no sky above the track";
  // The car's blob shadow darkens the road round it; level 1 draws none.
  world->render().SetQualityLevel(1);
  const Frame flat = Draw("driving_no_shadow");
  int darker = 0;
  for (int y = 360; y < 720; y += 2)
    for (int x = 320; x < 960; x += 2) {
      const glm::ivec3 a = f.At(x, y), b = flat.At(x, y);
      darker += a.r + a.g + a.b < b.r + b.g + b.b - 30;
    }
  EXPECT_GT(darker, 200);
}

// Each level set under its own sky, over clouds: below the road, Medium shows
// banks of cloud over the plain colour the sky leaves under the horizon, High
// a sea that covers it; and the sky over the stunts is not the racing set's.
TEST_F(RenderTest, LevelScenesDrawTheirCloudsHorizonAndOwnSky) {
  glm::ivec3 sky[2];
  int n = 0;
  for (const char* scene : {"LevelsScene", "ImpossibleStunts"}) {
    SCOPED_TRACE(scene);
    world = skytest::MakeWorld();
    world->store().SetInt("TutStates", 16);
    ASSERT_TRUE(world->scenes().LoadNow(scene));
    skytest::RunFor(*world, 0.5);  // the intro camera over the start
    ASSERT_NE(world->render().skybox, nullptr);
    const glm::ivec3 ground =
        glm::ivec3(glm::vec3(world->render().skybox->horizonColor) * 0.82f * 255.0f);
    const auto brighter = [&](glm::ivec3 c) {
      return c.r + c.g + c.b > ground.r + ground.g + ground.b + 60;
    };
    constexpr int kBand = 1280 * 320;
    world->render().SetQualityLevel(3);
    skytest::RunFrames(*world, 1);
    const Frame banks = Draw(std::string("world_banks_") + scene);
    EXPECT_GT(banks.Count({0, 400}, {1280, 720}, brighter), kBand / 10)
        << "no clouds below the road";
    EXPECT_GT(banks.Count({0, 400}, {1280, 720}, Near(ground, 6)), kBand / 20)
        << "no open sky between the banks";
    world->render().SetQualityLevel(5);
    skytest::RunFrames(*world, 1);
    const Frame sea = Draw(std::string("world_sea_") + scene);
    EXPECT_LT(sea.Count({0, 400}, {1280, 720}, Near(ground, 6)), kBand / 20)
        << "the sea leaves the sky open";
    sky[n++] = sea.At(640, 140);
  }
  EXPECT_GT(
      std::abs(sky[0].r - sky[1].r) + std::abs(sky[0].g - sky[1].g) + std::abs(sky[0].b - sky[1].b),
      60);
}

// A player's track is drawn in the level scene as a level is: its road under
// the car, its name in the HUD's level box.
TEST_F(RenderTest, APlayersTrackDrawsInTheLevelScene) {
  world->store().SetInt("TutStates", 16);
  ASSERT_TRUE(world->scenes().LoadNow("Main"));
  skyramp::TrackDescription d;
  std::string error;
  ASSERT_TRUE(skyramp::LoadTrackFile(std::string(SKYRAMP_ASSET_DIR) + "/tracks/gt02.json", "gt02", d, error)) << error;
  skyramp::TrackFile file = skyramp::MyTracks(skytest::TempDir()).CopyOf(d, "My Harbour");
  ASSERT_TRUE(skyramp::PlayPlayerTrack(*world, {file, 0, "Main"}, &error)) << error;
  skytest::RunFor(*world, 5.0);  // the intro, then the car on the line
  auto* gp = skyramp::GamePlay::instance.get();
  ASSERT_NE(gp, nullptr);
  EXPECT_EQ(gp->levelNumber->text, "My Harbour");
  const Frame f = Draw("player_track");
  // The road's grey top (a cool grey in the day light) fills the middle of
  // the lower half round the car.
  const auto grey = [](glm::ivec3 c) {
    return c.r > 100 && c.r < 180 && c.g >= c.r && c.b >= c.g && c.b - c.r < 50;
  };
  EXPECT_GT(f.Count({440, 380}, {840, 560}, grey), 400 * 180 / 4);
}

// Coins on the road read as the HUD's gold whichever way they are turned to
// the sun and the chase camera, in both sets: the centre of the nearest coin
// ahead is drawn gold at each quarter turn of its spin.
TEST_F(RenderTest, CoinsOnTheRoadReadAsGoldFromEveryAngle) {
  const glm::ivec3 gold = Hex(0xFFC83D);
  for (const char* scene : {"LevelsScene", "ImpossibleStunts"}) {
    SCOPED_TRACE(scene);
    world = skytest::MakeWorld();
    world->store().SetInt("TutStates", 16);
    ASSERT_TRUE(world->scenes().LoadNow(scene));
    skytest::RunFrames(*world, 2);
    ASSERT_NE(skyramp::GamePlay::instance.get(), nullptr);
    const sky::GameObject* camObject = skyramp::GamePlay::instance->drivingCamera.get();
    ASSERT_NE(camObject, nullptr);
    // Until the intro hands over to the driving camera.
    for (int i = 0; i < 600 && !world->Find("Controls"); ++i) skytest::RunFrames(*world, 1);
    const auto* cam = camObject->GetComponent<sky::Camera>();
    const glm::mat4 vp = cam->Projection(1280.0f / 720.0f) *
                         sky::Camera::View(camObject->transform().LocalToWorld());
    // The nearest coin ahead, well inside the frame.
    sky::GameObject* coin = nullptr;
    glm::vec2 at{0.0f};
    float nearest = 1e9f;
    for (sky::GameObject* o : world->objects()) {
      if (o->name != "CoinMesh" || !o->activeInHierarchy()) continue;
      const glm::vec4 c = vp * glm::vec4(o->transform().position(), 1.0f);
      const glm::vec2 ndc = glm::vec2(c) / c.w;
      if (c.w <= 0.0f || glm::any(glm::greaterThan(glm::abs(ndc), glm::vec2(0.9f))) || c.w >= nearest)
        continue;
      nearest = c.w;
      coin = o;
      at = {(ndc.x + 1.0f) * 640.0f, (1.0f - ndc.y) * 360.0f};
    }
    ASSERT_NE(coin, nullptr) << "no coin in view at the start";
    for (int quarter = 0; quarter < 4; ++quarter) {
      coin->transform().localRotation = glm::angleAxis(glm::radians(90.0f * float(quarter)), glm::vec3(0, 1, 0));
      const Frame f = Draw(std::string("coin_") + scene + "_" + std::to_string(quarter));
      EXPECT_TRUE(IsNear(f.At(int(at.x), int(at.y)), gold, 30)) << "turned " << 90 * quarter << " degrees";
    }
  }
}

// Free roam opens on the park ahead: the frame's top edge looks past the
// hub's roads (aimed lower, it ended on the cross road a few car lengths
// ahead, a grey band along the whole top edge), at both screen shapes.
TEST_F(RenderTest, FreeRoamOpensOnTheParkAheadWithNoRoadBandAlongTheTop) {
  world->store().SetInt("TutStates", 16);
  ASSERT_TRUE(world->scenes().LoadNow("FreeMode"));
  skytest::RunFor(*world, 2.0);
  const glm::ivec3 asphalt = Hex(0x4A4F5C);
  for (const glm::ivec2 size : {glm::ivec2(1280, 720), glm::ivec2(1024, 768)}) {
    const Frame f = Draw("free_roam_" + std::to_string(size.x), size);
    const int band = size.x * 8;
    EXPECT_LT(f.Count({0, 0}, {size.x, 8}, Near(asphalt, 40)), band / 2) << size.x << "x" << size.y;
  }
}

TEST_F(RenderTest, WorldIsLitFoggedAndUnderAGradientSky) {
  LoadObjects(kWorld);
  const Frame f = Draw("world");
  // Sky: deeper blue at the top than at the horizon, which meets the fog colour.
  const glm::ivec3 top = f.At(640, 2), low = f.At(640, 180);
  EXPECT_LT(top.r, low.r - 40);
  EXPECT_GT(top.b, top.r + 60);
  // The red box sits in the middle; +X (the yellow box) is on the right.
  EXPECT_GT(f.Count({600, 300}, {680, 360}, [](glm::ivec3 c) { return c.r > 150 && c.g < 110; }),
            3000);
  const auto yellow = [](glm::ivec3 c) { return c.r > 150 && c.g > 120 && c.b < 90; };
  EXPECT_GT(f.Count({640, 200}, {1280, 500}, yellow), 1000);
  EXPECT_EQ(f.Count({0, 200}, {640, 500}, yellow), 0);
  // Faces turned to the sun are brighter than faces turned away.
  glm::ivec2 lo, hi;
  ASSERT_TRUE(f.Ink(
      {560, 200}, {720, 420}, [](glm::ivec3 c) { return c.r > 150 && c.g < 110; }, lo, hi));
  const glm::ivec3 topFace = f.At((lo.x + hi.x) / 2, lo.y + 3);
  const glm::ivec3 frontFace = f.At((lo.x + hi.x) / 2, hi.y - 3);
  EXPECT_NE(topFace, frontFace);
  // The far navy block has all but faded into the fog; the near white post has not.
  const glm::vec3 fog = glm::vec3(world->render().fogColor) * 255.0f;
  const glm::ivec2 far{568, 175};
  EXPECT_LT(glm::length(glm::vec3(f.At(far.x, far.y)) - fog), 40.0f);
  EXPECT_GT(f.Count({300, 250}, {560, 420}, Near(Hex(0xFFFFFF), 60)), 300);
  world->render().fog = false;
  const Frame clear = Draw("world_no_fog");
  EXPECT_GT(glm::length(glm::vec3(clear.At(far.x, far.y)) - fog), 100.0f);
  EXPECT_EQ(clear.At(640, 330), f.At(640, 330)) << "fog reached the near box";
}

TEST_F(RenderTest, EveryEnabledCameraDrawsIntoItsViewport) {
  LoadObjects(kWorld + "," +
              Object("Mirror", R"("position": [0, 25, 10], "rotation": [90, 0, 0])",
                     R"({"type": "Camera", "viewport": [0.75, 0.75, 0.25, 0.25], "depth": 1})") +
              "," +
              Object("Off", R"("position": [0, 3, 40], "rotation": [0, 180, 0])",
                     R"({"type": "Camera", "viewport": [0, 0, 0.25, 0.25], "depth": 2})"));
  skytest::FindAny(*world, "Off")->GetComponent<sky::Camera>()->enabled = false;
  const Frame f = Draw("cameras");
  // The overhead camera fills the top-right quarter with ground seen from above.
  const auto green = [](glm::ivec3 c) { return c.g > c.r + 40 && c.g > c.b + 20; };
  EXPECT_GT(f.Count({970, 10}, {1270, 170}, green), 40000);
  EXPECT_GT(f.Count({970, 10}, {1270, 170}, [](glm::ivec3 c) { return c.r > 150 && c.g < 110; }),
            50);
  // The disabled camera's corner (bottom left) shows the main view, as does the
  // overhead one's once it is disabled too.
  skytest::FindAny(*world, "Mirror")->GetComponent<sky::Camera>()->enabled = false;
  const Frame without = Draw("cameras_one");
  EXPECT_LT(without.Count({970, 10}, {1270, 170}, green), 1000);
  EXPECT_LT(f.DifferentFrom(without), 0.1);
}

TEST_F(RenderTest, QualityLevelsChooseShadowsAndSamples) {
  LoadObjects(
      kWorld + "," +
      Object("Car", R"("position": [-3, 0.6, 6], "scale": [1.6, 1, 3])", Shape("box", "#2E8BDA")));
  StillPoses poses;
  renderer->SetPoseInterpolator(&poses);
  // A sun from the right, so the car's shadow falls beside it in view.
  skytest::FindAny(*world, "Sun")->transform().SetEulerAngles({50, -90, 0});
  struct Look {
    Frame frame;
    long long triangles;
    int drawCalls;
  };
  std::vector<Look> looks;
  for (int level : {1, 3, 5}) {
    world->render().SetQualityLevel(level);
    Look l{Draw("quality" + std::to_string(level)), renderer->stats().triangles,
           renderer->stats().drawCalls};
    // The red box, its front in its own shade under this sun.
    EXPECT_GT(l.frame.Count({600, 300}, {680, 360}, [](glm::ivec3 c) { return c.r > 80 && c.r > 2 * c.g; }),
              2500)
        << "level " << level;
    looks.push_back(std::move(l));
  }
  // Ground in the open, and ground right next to the car on the side away from the sun.
  auto brightness = [](glm::ivec3 c) { return c.r + c.g + c.b; };
  const glm::ivec2 open{640, 650};
  const Frame& low = looks[0].frame;
  const Frame& blob = looks[1].frame;
  const Frame& mapped = looks[2].frame;
  // A blob darkens the ground round the moving car; level 1 has none.
  int darker = 0;
  for (int y = 300; y < 720; y += 2)
    for (int x = 0; x < 640; x += 2)
      darker += brightness(blob.At(x, y)) < brightness(low.At(x, y)) - 30;
  EXPECT_GT(darker, 300);
  // On the software rasteriser the shadow map is laid under the moving car:
  // it darkens the ground there in the car's own shape (not the blob), and it
  // is filtered, so its edge is a ramp of many tones rather than one step.
  int mappedDarker = 0, differs = 0;
  std::set<int> tones;
  for (int y = 300; y < 720; y += 2)
    for (int x = 0; x < 640; x += 2) {
      const int drop = brightness(low.At(x, y)) - brightness(mapped.At(x, y));
      if (drop > 30) ++mappedDarker;
      if (drop > 6) tones.insert(drop / 4);
      differs += std::abs(brightness(mapped.At(x, y)) - brightness(blob.At(x, y))) > 30;
    }
  EXPECT_GT(mappedDarker, 300);
  EXPECT_GT(tones.size(), 12u) << "a hard-edged shadow";
  EXPECT_GT(differs, 100) << "the map's shadow is the blob";
  EXPECT_LT(std::abs(brightness(mapped.At(open.x, open.y)) - brightness(low.At(open.x, open.y))),
            30);
  // The shadow pass draws the casters a second time.
  EXPECT_GT(looks[2].triangles, looks[0].triangles);
  EXPECT_GT(looks[2].drawCalls, looks[0].drawCalls);
}

const std::string kCanvas = R"({"name": "Ui", "components": [{"type": "Canvas"}], "children": [)";

std::string Widget(const std::string& name, glm::vec2 size, glm::vec2 at,
                   const std::string& components) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "Rect", "sizeDelta": [)" +
         std::to_string(size.x) + "," + std::to_string(size.y) + R"(], "anchoredPosition": [)" +
         std::to_string(at.x) + "," + std::to_string(at.y) + "]}," + components + "]}";
}

TEST_F(RenderTest, ImagesHaveCornersFillsSpritesAndButtonLooks) {
  // Canvas units are pixels here (1280 x 720); positions are from the centre, y up.
  LoadObjects(
      kCanvas + Widget("Back", {1280, 720}, {0, 0}, R"({"type": "Image", "color": "#FFFFFF"})") +
      "," +
      Widget("Round", {200, 200}, {-450, 200},
             R"({"type": "Image", "color": "#E84A3C", "cornerRadius": 60})") +
      "," +
      Widget(
          "Bar", {200, 100}, {-150, 200},
          R"({"type": "Image", "color": "#1B3A6B", "fillMethod": "horizontal", "fillAmount": 0.5})") +
      "," +
      Widget(
          "Column", {100, 200}, {100, 200},
          R"({"type": "Image", "color": "#1B3A6B", "fillMethod": "vertical", "fillAmount": 0.25})") +
      "," +
      Widget(
          "Dial", {200, 200}, {400, 200},
          R"({"type": "Image", "color": "#1B3A6B", "fillMethod": "radial", "fillAmount": 0.25})") +
      "," +
      Widget("Checks", {128, 128}, {-450, -150}, R"({"type": "Image", "sprite": "checker"})") +
      "," +
      Widget("Press", {200, 100}, {-150, -150},
             R"({"type": "Image", "color": "#FFC83D"}, {"type": "Button"})") +
      "," +
      Widget(
          "Off", {200, 100}, {150, -150},
          R"({"type": "Image", "color": "#FFC83D"}, {"type": "Button", "interactable": false})") +
      "," + Widget("Knob", {300, 40}, {400, -150}, R"({"type": "Slider", "value": 0.5})") + "]}");
  sky::UiPointerRouter router;
  renderer->SetPointerRouter(&router);
  sky::UiLayout layout;
  layout.Build(*world, {1280, 720});
  router.Down(layout, 0, {640 - 150, 360 + 150});  // hold the "Press" button
  const Frame f = Draw("images");
  const glm::ivec3 red = Hex(0xE84A3C), navy = Hex(0x1B3A6B), white{255, 255, 255};
  // Round: centre red, the very corner shows the page.
  EXPECT_TRUE(IsNear(f.At(190, 160), red, 6));
  EXPECT_TRUE(IsNear(f.At(92, 62), white, 6));
  EXPECT_TRUE(IsNear(f.At(100, 100), red, 6)) << "the straight edge is not cut";
  // Bar filled halfway from the left; column a quarter from the bottom.
  EXPECT_TRUE(IsNear(f.At(400, 160), navy, 6));
  EXPECT_TRUE(IsNear(f.At(580, 160), white, 6));
  EXPECT_TRUE(IsNear(f.At(740, 240), navy, 6));
  EXPECT_TRUE(IsNear(f.At(740, 120), white, 6));
  // Dial: a quarter clockwise from the top is the top-right quadrant.
  EXPECT_TRUE(IsNear(f.At(1040 + 40, 160 - 40), navy, 6));
  EXPECT_TRUE(IsNear(f.At(1040 - 40, 160 - 40), white, 6));
  EXPECT_TRUE(IsNear(f.At(1040 + 40, 160 + 40), white, 6));
  // The checker sprite has both of its colours.
  EXPECT_GT(f.Count({126, 446}, {254, 574}, Near({40, 40, 40}, 20)), 3000);
  EXPECT_GT(f.Count({126, 446}, {254, 574}, Near(white, 20)), 3000);
  // Held: the pressed tint; not interactable: the disabled tint; neither is the plain colour.
  const glm::ivec3 pressed = f.At(490, 510), disabled = f.At(790, 510);
  EXPECT_TRUE(IsNear(pressed, glm::ivec3(glm::vec3(Hex(0xFFC83D)) * 0.8f), 8));
  EXPECT_FALSE(IsNear(disabled, Hex(0xFFC83D), 20));
  EXPECT_FALSE(IsNear(disabled, pressed, 20));
  // The slider draws its track and a white knob at its value.
  EXPECT_TRUE(IsNear(f.At(1040, 510), white, 10));
  EXPECT_TRUE(IsNear(f.At(910, 510), Hex(0xFFC83D), 10));
  EXPECT_TRUE(IsNear(f.At(1170, 510), navy, 10));
}

TEST_F(RenderTest, ALargeRoundedPanelIsOneEvenShapeWithRoundCorners) {
  // Large panels are drawn as a plain inside and a worked-out edge; a seam
  // where the pieces meet (a gap, or a strip blended twice) must not show.
  // Translucent and opaque, over a white page; 800 x 400 at the centre.
  for (const char* alpha : {"CC", "FF"}) {
    SCOPED_TRACE(alpha);
    LoadObjects(kCanvas +
                Widget("Back", {1280, 720}, {0, 0}, R"({"type": "Image", "color": "#FFFFFF"})") +
                "," +
                Widget("Panel", {800, 400}, {0, 0},
                       std::string(R"({"type": "Image", "color": "#1B3A6B)") + alpha +
                           R"(", "cornerRadius": 40})") +
                "]}");
    const Frame f = Draw(std::string("large_panel_") + alpha);
    const glm::ivec3 inside = f.At(640, 360);
    const glm::ivec3 want = alpha[0] == 'F'
                                ? Hex(0x1B3A6B)
                                : glm::ivec3(glm::round(glm::vec3(Hex(0x1B3A6B)) * 0.8f + 51.0f));
    EXPECT_TRUE(IsNear(inside, want, 4));
    // Everywhere clear of the corners' arcs (the straight edges' one-pixel
    // ramp left out) the panel is one colour.
    const auto same = Near(inside, 2);
    EXPECT_EQ(f.Count({241, 201}, {1039, 519}, same), 798 * 318);
    EXPECT_EQ(f.Count({281, 161}, {999, 559}, same), 718 * 398);
    // The corners are round: the page shows at the very corner, the panel a little in.
    EXPECT_TRUE(IsNear(f.At(242, 162), {255, 255, 255}, 6));
    EXPECT_TRUE(IsNear(f.At(1037, 557), {255, 255, 255}, 6));
    EXPECT_TRUE(IsNear(f.At(256, 176), inside, 6));
  }
}

TEST_F(RenderTest, TextsAlignWrapShrinkAndOutline) {
  auto text = [](const std::string& name, glm::vec2 at, glm::vec2 size, const std::string& fields) {
    return Widget(name, size, at,
                  R"({"type": "Text", "color": "#1B3A6B", "fontSize": 40, )" + fields + "}");
  };
  LoadObjects(
      kCanvas + Widget("Back", {1280, 720}, {0, 0}, R"({"type": "Image", "color": "#FFFFFF"})") +
      "," + text("Left", {-300, 250}, {500, 80}, R"("text": "Left", "alignment": "left")") + "," +
      text("Right", {300, 250}, {500, 80}, R"("text": "Right", "alignment": "right")") + "," +
      text("Wrapped", {-300, 0}, {300, 300},
           R"("text": "a few words that cannot fit on one line")") +
      "," + text("Shrunk", {300, 50}, {200, 60}, R"("text": "LEADERBOARD", "wrap": false)") + "," +
      text("Outlined", {0, -250}, {600, 100},
           R"("text": "OUTLINE", "color": "#FFFFFF", "outline": 4, "outlineColor": "#E84A3C")") +
      "]}");
  const Frame f = Draw("texts");
  const auto ink = [](glm::ivec3 c) { return c.r < 120; };
  glm::ivec2 lo, hi;
  // Rects: Left spans x 90..590, Right spans 690..1190, both y 70..150.
  ASSERT_TRUE(f.Ink({60, 60}, {640, 160}, ink, lo, hi));
  EXPECT_LT(lo.x, 100);
  ASSERT_TRUE(f.Ink({640, 60}, {1280, 160}, ink, lo, hi));
  EXPECT_GT(hi.x, 1178);
  EXPECT_LE(hi.x, 1192);
  // Wrapped: several lines inside its 300-wide box (x 190..490).
  ASSERT_TRUE(f.Ink({100, 200}, {600, 520}, ink, lo, hi));
  EXPECT_GT(hi.y - lo.y, 3 * 40);
  EXPECT_GE(lo.x, 188);
  EXPECT_LE(hi.x, 492);
  // Shrunk: one line, set smaller so it stays inside x 840..1040.
  ASSERT_TRUE(f.Ink({700, 250}, {1200, 370}, ink, lo, hi));
  EXPECT_GE(lo.x, 838);
  EXPECT_LE(hi.x, 1042);
  EXPECT_LT(hi.y - lo.y, 45);
  // Outlined: white letters edged in red.
  EXPECT_GT(f.Count({340, 560}, {940, 660}, Near(Hex(0xE84A3C), 30)), 1500);
  ASSERT_TRUE(f.Ink({340, 560}, {940, 660}, Near(Hex(0xE84A3C), 30), lo, hi));
  EXPECT_GT(f.Count(lo, hi, Near(Hex(0xFFFFFF), 10)), 1500)
      << "no white letters inside the outline";
}

TEST_F(RenderTest, HigherSortOrderCanvasDrawsOnTop) {
  LoadObjects(
      R"({"name": "Modal", "components": [{"type": "Canvas", "sortOrder": 5}], "children": [)" +
      Widget("Panel", {400, 400}, {0, 0}, R"({"type": "Image", "color": "#2FBF71"})") + "]}," +
      kCanvas + Widget("Back", {1280, 720}, {0, 0}, R"({"type": "Image", "color": "#E84A3C"})") +
      "]}");
  const Frame f = Draw("modal");
  EXPECT_TRUE(IsNear(f.At(640, 360), Hex(0x2FBF71), 4));
  EXPECT_TRUE(IsNear(f.At(100, 100), Hex(0xE84A3C), 4));
}

// A modal dim is folded into the draws under it (the 3D, the sky, shadows,
// sprites, texts); the frame must look as with the dim blended over them.
TEST_F(RenderTest, AFoldedDimLooksAsTheDimBlendedOver) {
  auto compare = [&](const std::string& name) {
    renderer->FoldCovers(false);
    const Frame blended = Draw(name + "_blended");
    const long long blendedDraws = renderer->stats().drawCalls;
    renderer->FoldCovers(true);
    const Frame folded = Draw(name + "_folded");
    EXPECT_LT(renderer->stats().drawCalls, blendedDraws) << name << ": nothing was folded";
    glm::ivec2 at;
    const int worst = folded.WorstDifference(blended, at);
    const int x = at.x, y = at.y;
    EXPECT_LE(worst, 3) << name << ": at (" << x << ", " << y << ") " << folded.At(x, y).r << ","
                        << folded.At(x, y).g << "," << folded.At(x, y).b << " against "
                        << blended.At(x, y).r << "," << blended.At(x, y).g << ","
                        << blended.At(x, y).b;
  };
  // A new player's menu: the welcome panel over the garage, the buttons and the promotion tiles.
  ASSERT_TRUE(world->scenes().LoadNow("Main"));
  skytest::RunFor(*world, 1.0);
  compare("welcome");
  // A fogged world under a half-faded navy dim.
  LoadObjects(kWorld + "," + kCanvas +
              Widget("Dim", {1280, 720}, {0, 0}, R"({"type": "Image", "color": "#0B1B3380"})") +
              "]}");
  world->render().fogStart = 20.0f;
  world->render().fogEnd = 400.0f;
  compare("fogged");
}

// What an opaque panel hides is left undrawn: the 3D round it is drawn in
// bands, and the UI under it only where it shows. The frame must look the same.
TEST_F(RenderTest, AnOpaquePanelLeavesWhatItHidesUndrawnAndTheFrameLooksTheSame) {
  renderer->CountPixels(true);
  auto compare = [&](const std::string& name, bool hides) {
    renderer->LeaveHiddenOut(false);
    const Frame whole = Draw(name + "_whole");
    const sky::device::RenderStats all = renderer->stats();
    renderer->LeaveHiddenOut(true);
    const Frame left = Draw(name + "_left_out");
    const sky::device::RenderStats some = renderer->stats();
    glm::ivec2 at;
    EXPECT_LE(left.WorstDifference(whole, at), 2) << name << ": at (" << at.x << ", " << at.y << ")";
    const double drawn = some.pixels[sky::device::kOpaquePass] + some.pixels[sky::device::kUiPass];
    const double before = all.pixels[sky::device::kOpaquePass] + all.pixels[sky::device::kUiPass];
    if (hides)
      EXPECT_LT(drawn, before * 0.9) << name << ": nothing was left out";
    else
      EXPECT_EQ(drawn, before) << name << ": a panel that lets the 3D show through hid it";
  };
  // A new player's menu: the welcome panel over the garage and the buttons.
  ASSERT_TRUE(world->scenes().LoadNow("Main"));
  skytest::RunFor(*world, 1.0);
  compare("welcome", true);
  // A rounded opaque panel over a world, with a button under its edge; at
  // full size and with the 3D smaller (doubled, or filtered up round the panel).
  const std::string panel =
      Widget("Under", {300, 120}, {-300, 0}, R"({"type": "Image", "color": "#FFC83D", "cornerRadius": 20})") +
      "," + Widget("Panel", {700, 420}, {0, 0}, R"({"type": "Image", "color": "#1B3A6B", "cornerRadius": 40})");
  LoadObjects(kWorld + "," + kCanvas + panel + "]}");
  compare("rounded", true);
  for (float scale : {0.5f, 0.75f}) {
    world->render().SetPlayerRenderScale(scale);
    compare("rounded_at_" + std::to_string(int(scale * 100)), true);
  }
  world->render().SetPlayerRenderScale(1.0f);
  // A panel that lets a little through hides nothing.
  LoadObjects(kWorld + "," + kCanvas +
              Widget("Glass", {700, 420}, {0, 0}, R"({"type": "Image", "color": "#1B3A6BF2"})") + "]}");
  compare("translucent", false);
}

TEST_F(RenderTest, NoticesDrawOverEveryCanvas) {
  LoadObjects(
      R"({"name": "Modal", "components": [{"type": "Canvas", "sortOrder": 50}], "children": [)" +
      Widget("Panel", {1280, 720}, {0, 0}, R"({"type": "Image", "color": "#2FBF71"})") + "]}");
  world->notices().Show("The screen could not be opened");
  world->Frame(0.5f);  // faded in
  Frame f = Draw("notice_timed");
  // A navy pill with white letters low on the screen; the panel shows round it.
  EXPECT_GT(f.Count({340, 520}, {940, 620}, Near(Hex(0xFFFFFF), 40)), 300);
  const glm::ivec3 pill(glm::vec3(Hex(0x1B3A6B)) * 0.8f);
  EXPECT_GT(f.Count({340, 520}, {940, 620}, Near(pill, 30)), 3000);
  EXPECT_TRUE(IsNear(f.At(640, 200), Hex(0x2FBF71), 4));
  // A notice to dismiss dims the screen under a panel with its OK.
  world->notices().ShowDismissable("Your profile was damaged and a fresh one was started");
  f = Draw("notice_dismissable");
  EXPECT_TRUE(IsNear(f.At(60, 60), glm::ivec3(glm::vec3(Hex(0x2FBF71)) * 0.45f), 8));
  EXPECT_GT(f.Count({300, 200}, {980, 520}, Near(Hex(0x1B3A6B), 20)), 40000);
  EXPECT_GT(f.Count({300, 200}, {980, 520}, Near(Hex(0xFFC83D), 30)), 3000);
}

// A surface only ever seen from outside has its back faces skipped, though it does not close.
TEST_F(RenderTest, AnOpenSurfaceSeenOnlyFromOutsideSkipsItsBackFaces) {
  LoadObjects(Object("Camera", R"("position": [0, 0, 0])", R"({"type": "Camera", "fieldOfView": 60})") +
              "," + Object("Card", R"("position": [0, 0, 10])", Shape("plane", "#E84A3C")));
  auto card = std::make_shared<sky::Mesh>();
  // A square facing +Z, away from the camera (its normal says so too).
  card->positions = {{-3, -3, 0}, {-3, 3, 0}, {3, 3, 0}, {3, -3, 0}};
  card->normals.assign(4, {0, 0, 1});
  card->colors.assign(4, glm::vec4(1.0f));
  card->indices = {0, 2, 1, 0, 3, 2};
  skytest::FindAny(*world, "Card")->GetComponent<sky::MeshRenderer>()->mesh = card;
  renderer->CountPixels(true);
  const auto red = [](glm::ivec3 c) { return c.r > 40 && c.r > 2 * c.g; };  // in its own shade
  Frame f = Draw("card_both_sides");
  EXPECT_GT(f.Count({0, 0}, {1280, 720}, red), 10000);
  EXPECT_GT(renderer->stats().pixels[sky::device::kOpaquePass], 10000.0);
  card->seenFromOutside = true;
  ++card->version;
  f = Draw("card_from_behind");
  EXPECT_EQ(f.Count({0, 0}, {1280, 720}, red), 0);
  EXPECT_EQ(renderer->stats().pixels[sky::device::kOpaquePass], 0.0);
}

// The 3D at the smaller of the quality's scale and the player's, the UI at
// full size: an exact half is doubled pixel for pixel, the notice's letters not.
TEST_F(RenderTest, TheRenderScaleDrawsThe3DSmallerAndTheUiAtFullSize) {
  LoadObjects(kWorld);
  world->notices().Show("The screen could not be opened");
  world->Frame(0.5f);  // faded in
  // 2x2 blocks (on even pixels) in which some pixel differs from the first.
  auto undoubled = [](const Frame& f, glm::ivec2 lo, glm::ivec2 hi) {
    int n = 0;
    for (int y = lo.y; y + 1 < hi.y; y += 2)
      for (int x = lo.x; x + 1 < hi.x; x += 2) {
        const glm::ivec3 c = f.At(x, y);
        n += f.At(x + 1, y) != c || f.At(x, y + 1) != c || f.At(x + 1, y + 1) != c;
      }
    return n;
  };
  struct Row {
    int level;
    float playerScale;
    bool scaled;
  };
  for (const Row& r : {Row{3, 1.0f, false}, Row{3, 0.5f, true}, Row{5, 0.5f, true}}) {
    SCOPED_TRACE("level " + std::to_string(r.level) + ", scale " + std::to_string(r.playerScale));
    world->render().SetQualityLevel(r.level);
    world->render().SetPlayerRenderScale(r.playerScale);
    renderer->CountPixels(true);
    const Frame f = Draw("scale" + std::to_string(r.level) + "_" + std::to_string(r.playerScale));
    // The red box's edges against the ground and the sky.
    const int box = undoubled(f, {540, 220}, {740, 420});
    if (r.scaled)
      EXPECT_EQ(box, 0);
    else
      EXPECT_GT(box, 50);
    EXPECT_GT(undoubled(f, {340, 520}, {940, 620}), 50) << "the notice is drawn small";
    const sky::device::RenderStats& st = renderer->stats();
    EXPECT_EQ(st.pixels[sky::device::kScalePass], r.scaled ? 1280.0 * 720.0 : 0.0);
    // The ground and the boxes cover about the lower two thirds of the 3D image.
    const double image = r.scaled ? 640.0 * 360.0 : 1280.0 * 720.0;
    EXPECT_GT(st.pixels[sky::device::kOpaquePass], 0.5 * image);
    EXPECT_LT(st.pixels[sky::device::kOpaquePass], 1.2 * image);
    EXPECT_GT(st.pixels[sky::device::kUiPass], 0.0);
  }
}

TEST_F(RenderTest, SurfacelessEglDrawsTheSameSplash) {
  ASSERT_TRUE(world->scenes().LoadNow("Splash"));
  skytest::RunFor(*world, 1.0);
  const Frame viaSdl = Draw("splash_sdl");
  renderer.reset();  // its GL objects belong to the shared context
  std::string why;
  std::unique_ptr<GlSurface> egl = sky::device::OpenSurfacelessEgl(why);  // and makes it current
  ASSERT_TRUE(egl) << why;
  {
    GlRenderer r(*egl, world->assets().dir());
    Frame viaEgl;
    r.DrawFrame(*world, {1280, 720});
    r.ReadPixels(viaEgl.rgba, viaEgl.size);
    EXPECT_LT(viaEgl.DifferentFrom(viaSdl), 0.001);
  }
  egl.reset();
  surface_->MakeCurrent();
}

}  // namespace
