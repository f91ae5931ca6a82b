// SPDX-License-Identifier: GPL-3.0-or-later
// The layout check over every screen: each scene and each of its panels is
// opened through the real scene, the way play reaches it, and laid out by the
// one UI layout at five window shapes, from a tall 9:16 to 32:9, and at both ends of the
// interface scale and the text size; every text must fit its rect at
// the smallest size the text drawing shrinks to, and no text may run into a widget it is not part
// of. A new screen is covered by a row in kScreens.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device/font_metrics.h"
#include "device/fonts.h"
#include "game/editor/Editor.h"
#include "game/freeroam/freeMode.h"
#include "game/monetisation/RewardManager.h"
#include "game/presentation/SceneCameraRotator.h"
#include "game/services/GPGManager.h"
#include "game/session/GamePlay.h"
#include "game/startup/LoadingScript.h"
#include "game/tracks/MyTracks.h"
#include "game/tracks/TrackBuilder.h"
#include "platform/input.h"
#include "platform/layout_check.h"
#include "platform/local_games_service.h"
#include "platform/local_native_dialogs.h"
#include "platform/notice_layout.h"
#include "platform/reading_settings.h"
#include "platform/scene.h"
#include "platform/text_field.h"
#include "platform/translate.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "tests/game/level_fixture.h"
#include "tests/test_support.h"

namespace {

class LayoutCheck : public skytest::LevelTest {
 public:
  using LevelTest::DriveInto;
  using LevelTest::FinishAt;
  using LevelTest::Frames;
  using LevelTest::prefs;
  using LevelTest::Press;
  using LevelTest::Run;
  sky::World& w() { return *world; }
  skyramp::GamePlay& level() { return *gamePlay; }
  void Show(const std::string& path, bool shown = true) {
    sky::GameObject* o = skytest::FindAny(*world, path);
    ASSERT_NE(o, nullptr) << path;
    o->SetActive(shown);
  }
  void PressTimes(const std::string& name, int n) {
    for (int i = 0; i < n; ++i) Press(name);
  }
  // Opens the scene as play does; levels drive the short fixture track.
  void OpenScene(const std::string& scene, bool intro);
  // Every screen at every window shape; with `bothEnds`, also at both ends of the
  // interface scale and of the text size (otherwise at the standard reading settings).
  std::vector<std::string> EveryScreen(bool bothEnds);
};

// The start of the signed-in notice in the language shown.
std::string SignedInNotice() {
  const std::string text = sky::Tr("Signed in as %1");
  return text.substr(0, text.find("%1"));
}

// An achievement unlocked now: its pop-up shows where the game has the games
// service put it.
void Toast(LayoutCheck& t) {
  // Signed in at the main menu earlier in the run.
  t.w().games().Activate();
  t.w().games().Authenticate([](bool) {});
  t.Run(0.05);
  t.w().games().SetPopupGravity(skyramp::GPGManager::kPopupGravity);
  // The longest name of the list.
  t.w().games().ReportProgress("skyramp_achievement_16", 100.0, [](bool) {});
  t.Run(0.1);
  ASSERT_NE(skytest::FindAny(t.w(), "GamesPopup"), nullptr) << "no pop-up";
}

// A rewarded video watched to its end whose reward report comes after it
// closes: the notice that the reward is on its way stays up meanwhile.
void WatchWithALateReport(LayoutCheck& t, const std::string& button) {
  // A level opened straight from the splash has not passed the main menu, which brings it.
  if (!skytest::FindAny(t.w(), "RewardManager"))
    t.w().CreateObject("RewardManager")->AddComponent<skyramp::RewardManager>();
  t.w().ads().settings().Apply({"all", "late-reward"});
  t.Run(1.5);  // a rewarded video has loaded
  t.Press(button);
  t.Frames(1);
  ASSERT_NE(t.w().ads().showing(), nullptr) << "no video after " << button;
  for (int i = 0; i < 60 * 20 && t.w().ads().showing(); ++i) t.Frames(1);
  t.Frames(2);
  ASSERT_TRUE(t.w().notices().Contains(sky::Tr(skyramp::RewardManager::kOnItsWay)));
}

using Profile = std::function<void(sky::ProfileStore&)>;
using Steps = std::function<void(LayoutCheck&)>;

// One row of the check. The rows are built in field order by Screens(), so a new field belongs at
// the end or in every initialiser there.
struct Screen {
  std::string scene;
  std::string state;
  Profile profile;  // set before the scene opens (on top of a player past the first run)
  Steps steps;      // what the player does to reach the state
  bool intro = false;
  // Banners and panels meant to cover what is under them (full-screen covers need no name).
  std::vector<std::string> overlays;
};

// Menus past the first run, with coins to see every lock and price.
void Player(sky::ProfileStore& p) {
  p.SetInt("TutStates", 16);
  p.SetInt("Score", 1234);
  p.SetInt("earn", 5000);
  p.SetInt("TotalStars", 12);
  p.SetInt("CarControl", 0);
  p.SetInt("ADD", 1);  // adverts on, as the main menu sets at the first start
}

// A scores server that is never reached, for the screens that show one.
class Nowhere final : public sky::ScoresTransport {
 public:
  sky::ScoresReply Send(const std::string&, const std::string&, const std::string&,
                        const std::string&) override {
    return {0, "", "no server in the layout check", ""};
  }
  void Cancel() override {}
};

void ConnectNowhere(sky::World& w) {
  std::string error;
  w.localGames().ConnectScoresServer(*sky::ParseScoresServerUrl("http://127.0.0.1:9", error),
                                     std::make_unique<Nowhere>(), {});
}

std::vector<Screen> Screens() {
  std::vector<Screen> s;
  auto add = [&](std::string scene, std::string state, Profile profile = {}, Steps steps = {}) {
    s.push_back(Screen{
        std::move(scene), std::move(state), std::move(profile), std::move(steps), false, {}});
  };
  // --- start-up -------------------------------------------------------------------
  add("Splash", "progress");
  add("Transit", "start");
  // --- main menu and garage ---------------------------------------------------------
  add("Main", "menu");
  add("Main", "welcome", [](sky::ProfileStore& p) { p.SetInt("TutStates", 0); });
  add("Main", "play hint", [](sky::ProfileStore& p) { p.SetInt("TutStates", 1); });
  add("Main", "settings", {}, [](LayoutCheck& t) { t.Press("Setting"); });
  const auto controls = [](LayoutCheck& t) {
    t.Press("Setting");
    t.Run(0.1);
    t.Press("Controls");
  };
  add("Main", "controls, keyboard", {}, controls);
  add("Main", "controls, gamepad", {}, [controls](LayoutCheck& t) {
    controls(t);
    t.Press("Gamepad");
  });
  add("Main", "controls, waiting for a key", {}, [controls](LayoutCheck& t) {
    controls(t);
    t.Press("Bind1_1");
  });
  add("Main", "scores server page", {}, [](LayoutCheck& t) {
    t.Press("Setting");
    t.Press("ScoresServer");
  });
  add("Main", "scores server page, connected", {}, [](LayoutCheck& t) {
    ConnectNowhere(t.w());
    t.Press("Setting");
    t.Press("ScoresServer");
  });
  add("Main", "language", {}, [](LayoutCheck& t) {
    t.Press("Setting");
    t.Press("Language");
  });
  add("Main", "settings: display", {}, [](LayoutCheck& t) {
    t.Press("Setting");
    t.Press("OpenDisplayPage");
  });
  add("Main", "settings: reading", {}, [](LayoutCheck& t) {
    t.Press("Setting");
    t.Press("OpenReadingPage");
  });
  add("Main", "settings: display, keep or revert", {}, [](LayoutCheck& t) {
    t.Press("Setting");
    t.Press("OpenDisplayPage");
    t.Press("ModeUp");  // no display device here: every mode is taken, and asked about
  });
  add("Main", "exit", {}, [](LayoutCheck& t) { t.Press("Exit"); });
  add("Main", "free coins", {}, [](LayoutCheck& t) { t.Press("FreeCoins"); });
  add("Main", "free coins reward", {}, [](LayoutCheck& t) {
    t.Press("FreeCoins");
    t.Show("Canvas/FreeCoinsPanel/Box/FreeCashPopup");
    skytest::FindAny(t.w(), "Canvas/FreeCoinsPanel/Box/FreeCashPopup/Box/Text")
        ->GetComponent<sky::Text>()
        ->text = "+50000";
  });
  s.back().overlays = {"FreeCashPopup"};  // the reward pop-up covers its panel
  add("Main", "free coins, a reward on its way", {}, [](LayoutCheck& t) {
    t.Press("FreeCoins");
    WatchWithALateReport(t, "Watch1");
  });
  // The games service's screens, the install prompt and the unlock pop-up.
  const auto signedIn = [](sky::ProfileStore& p) { p.SetInt("GPGLoggedIn", 1); };
  add("Main", "leaderboard", signedIn, [](LayoutCheck& t) {
    sky::GamesStore& store = t.w().localGames().store();
    // A full page and a second one, under names longer than a line shows.
    for (int i = 0; i < 9; ++i)
      if (auto a = store.AccountFor("other" + std::to_string(i), std::string(40, 'W')))
        store.QueueScore(a->id, "skyramp_total_score", 987654321 - i);
    skyramp::GPGManager::Instance(t.w())->postScore(2147483647);
    t.Run(0.05);
    t.Press("Leaderboard");
    t.Run(0.05);
  });
  for (int page = 0; page < 3; ++page) {
    add("Main", "achievements page " + std::to_string(page + 1), signedIn, [page](LayoutCheck& t) {
      skyramp::GPGManager& gpg = *skyramp::GPGManager::Instance(t.w());
      gpg.UnlockAchievment03();
      gpg.UnlockAchievment16();
      t.Run(0.05);
      t.Press("Achievements");
      t.Run(0.05);
      t.PressTimes("Next", page);
      t.Run(0.05);
    });
    s.back().overlays = {"GamesPopup"};
  }
  add("Main", "signed in", {}, [](LayoutCheck& t) {
    t.Press("SignIn");
    t.Run(0.05);
    ASSERT_TRUE(t.w().notices().Contains(SignedInNotice()));
  });
  for (const bool unlocks : {false, true})
    add("Main",
        unlocks ? "leaderboard, signed in from its offer, an unlock shown"
                : "leaderboard, signed in from its offer",
        {}, [unlocks](LayoutCheck& t) {
          t.Press("Leaderboard");
          t.Run(0.05);
          t.Press("Yes");
          t.Run(0.05);
          // Progress made while signed out is unlocked at the sign-in.
          if (unlocks) Toast(t);
          ASSERT_TRUE(t.w().notices().Contains(SignedInNotice()));
        });
  add("Main", "sign-in offer", {}, [](LayoutCheck& t) {
    t.Press("Leaderboard");
    t.Run(0.05);
  });
  add("Main", "install games app", {}, [](LayoutCheck& t) {
    t.w().localDialogs().installedPackages.clear();
    t.Press("SignIn");
    t.Run(0.05);
  });
  for (int n = 0; n < 10; ++n) {
    add("Main", "garage car " + std::to_string(n), {}, [n](LayoutCheck& t) {
      t.Press("Play");
      t.PressTimes("RightArrow", n);
    });
    add(
        "Main", "upgrades car " + std::to_string(n),
        [n](sky::ProfileStore& p) {
          // A different level on each stat, so each level image is seen.
          p.SetInt("SpeedLevel" + std::to_string(n), n % 5);
          p.SetInt("NitroLevel" + std::to_string(n), (n + 1) % 5);
          p.SetInt("AccelLevel" + std::to_string(n), (n + 2) % 5);
          p.SetInt("StrLevel" + std::to_string(n), (n + 3) % 5);
        },
        [n](LayoutCheck& t) {
          t.Press("Play");
          t.PressTimes("RightArrow", n);
          t.Press("Upgrade");
        });
  }
  add("Main", "paint", {}, [](LayoutCheck& t) {
    t.Press("Play");
    t.Press("PAINT");
    t.Press("PaintRims");
  });
  add(
      "Main", "select hint", [](sky::ProfileStore& p) { p.SetInt("TutStates", 3); },
      [](LayoutCheck& t) { t.Press("Play"); });
  add(
      "Main", "buy question", [](sky::ProfileStore& p) { p.SetInt("earn", 99999); },
      [](LayoutCheck& t) {
        t.Press("Play");
        t.PressTimes("RightArrow", 9);
        t.Press("Select");
      });
  add(
      "Main", "not enough coins", [](sky::ProfileStore& p) { p.SetInt("earn", 10); },
      [](LayoutCheck& t) {
        t.Press("Play");
        t.Press("RightArrow");
        t.Press("Select");
      });
  add("Main", "loading", {}, [](LayoutCheck& t) {
    t.Press("Play");
    t.Press("Select");
  });
  // --- mode and level selection -------------------------------------------------------
  add("ModeSelection", "modes");
  add("ModeSelection", "first run hint", [](sky::ProfileStore& p) { p.SetInt("TutStates", 4); });
  // --- the player's tracks ----------------------------------------------------------------
  add("MyTracks", "no tracks yet");
  // A page of tracks under names of 40 of the widest letters, in words as names are, the first
  // picked.
  const auto tracks = [](LayoutCheck& t) {
    const std::string folder = skytest::TempDir() + "/layout-tracks";
    std::filesystem::remove_all(folder);
    skyramp::MyTracks::SetRunFolder(folder);
    skyramp::MyTracks mine(folder);
    for (int i = 0; i < 6; ++i) {
      skyramp::TrackFile f =
          mine.NewTrack("WWWWWWW WWWWWWW WWWWWWW WWWWWWW WWWWWWW" + std::string(1, char('A' + i)));
      f.track = skyramp::StarterTrack(f.name);
      std::string error;
      ASSERT_TRUE(mine.Save(f, &error)) << error;
    }
    ASSERT_TRUE(t.w().scenes().LoadNow("MyTracks"));
    t.Run(0.7);
    t.Press("Card1");
  };
  add("MyTracks", "a page of tracks", {}, tracks);
  add("MyTracks", "rename, typing", {}, [tracks](LayoutCheck& t) {
    tracks(t);
    t.Press("Rename");
  });
  add("MyTracks", "rename, a bad name", {}, [tracks](LayoutCheck& t) {
    tracks(t);
    t.Press("Rename");
    skytest::FindAny(t.w(), "Canvas/RenamePanel/Box/Name")
        ->GetComponent<sky::TextField>()
        ->SetValue("");
    t.Press("Keep");
  });
  add("MyTracks", "share", {}, [tracks](LayoutCheck& t) {
    tracks(t);
    t.Press("Share");
  });
  add("MyTracks", "share, exported", {}, [tracks](LayoutCheck& t) {
    tracks(t);
    t.Press("Share");
    ::setenv("XDG_DOCUMENTS_DIR", skyramp::MyTracks::RunFolder().c_str(), 1);
    t.Press("Export");
    ::unsetenv("XDG_DOCUMENTS_DIR");
  });
  add("Editor", "a new track");
  for (const char* grid : {"LevelSelction", "LevelSelctionImpossibe"}) {
    const auto progress = [](sky::ProfileStore& p) {
      for (const char* k : {"Unlock", "Unlock1"}) p.SetInt(k, 2);
      for (const char* k : {"LevelStar", "LevelIMP"}) {
        p.SetInt(std::string(k) + "1", 3);
        p.SetInt(std::string(k) + "2", 1);
      }
    };
    add(grid, "first page", progress);
    add(grid, "last page", [progress](sky::ProfileStore& p) {
      progress(p);
      p.SetFloat("ContainerPos", -3045.5f);
      p.SetFloat("ContainerPos1", -3045.5f);
    });
    add(grid, "first run hint", [](sky::ProfileStore& p) { p.SetInt("TutStates", 5); });
    add(grid, "record buttons", progress, [](LayoutCheck& t) { ConnectNowhere(t.w()); });
  }
  // --- the stand-alone vehicle selection ---------------------------------------------------
  for (int n = 0; n < 10; ++n)
    add("VehicalSelection", "car " + std::to_string(n), {},
        [n](LayoutCheck& t) { t.PressTimes("Right", n); });
  add(
      "VehicalSelection", "buy question", [](sky::ProfileStore& p) { p.SetInt("earn", 99999); },
      [](LayoutCheck& t) {
        t.PressTimes("Right", 9);
        t.Press("Select");
      });
  add(
      "VehicalSelection", "not enough coins", [](sky::ProfileStore& p) { p.SetInt("earn", 10); },
      [](LayoutCheck& t) {
        t.Press("Right");
        t.Press("Select");
      });
  // --- the two level sets ----------------------------------------------------------------
  for (const char* set : {"LevelsScene", "ImpossibleStunts"}) {
    s.push_back(Screen{set, "intro", {}, [](LayoutCheck& t) { t.Run(0.5); }, true, {}});
    add(set, "driving");
    add(
        set, "first drive hint", [](sky::ProfileStore& p) { p.SetInt("TutStates", 6); },
        [](LayoutCheck& t) { t.Run(0.5); });
    add(set, "nitro hint", {}, [](LayoutCheck& t) { t.Show("Panels/TutPanel1"); });
    add(set, "tilt steering", [](sky::ProfileStore& p) { p.SetInt("CarControl", 1); });
    add(set, "wheel steering", [](sky::ProfileStore& p) { p.SetInt("CarControl", 3); });
    add(set, "nitro hint naming the keys", {}, [](LayoutCheck& t) {
      t.w().input().lastDevice = sky::InputDevice::Keyboard;
      t.Show("Panels/TutPanel1");
      t.Run(0.1);
    });
    add(set, "pause", {}, [](LayoutCheck& t) {
      t.Press("Paus");
      t.Run(3.1);
    });
    add(set, "fail", {}, [](LayoutCheck& t) {
      t.level().Fail();
      t.Run(3.1);
    });
    add(set, "revive", {}, [](LayoutCheck& t) { t.Show("Panels/RevivePanel"); });
    add(set, "revive, on its way", {}, [](LayoutCheck& t) {
      t.DriveInto("Checkpoint1");
      t.DriveInto("GameOverZone");
      t.Run(3.1);
      WatchWithALateReport(t, "Revive");
    });
    add(set, "claim, a doubled reward on its way", {}, [](LayoutCheck& t) {
      t.FinishAt(20.0f);
      WatchWithALateReport(t, "Claim*2");
    });
    // Against a stored best of well over a minute: the split and its gap, then the gap at the
    // finish.
    const auto longBest = [](sky::ProfileStore& p) {
      for (const char* tag : {"GT1", "IMP1"}) {
        p.SetFloat(std::string("BestTime") + tag, 75.25f);
        p.SetString(std::string("BestSplits") + tag, "0.5;1.0");
      }
    };
    add(set, "checkpoint split", longBest, [](LayoutCheck& t) { t.DriveInto("Checkpoint1"); });
    add(set, "finish behind the best", longBest, [](LayoutCheck& t) { t.FinishAt(80.0f); });
    add(
        set, "claim", [](sky::ProfileStore& p) { p.SetInt("TutStates", 8); },
        [](LayoutCheck& t) { t.FinishAt(20.0f); });
    add(
        set, "results", [](sky::ProfileStore& p) { p.SetInt("TutStates", 9); },
        [](LayoutCheck& t) {
          t.FinishAt(20.0f);
          t.Press("Claim");
          t.Run(3.5);
        });
    add(
        set, "like and rate prompts",
        [](sky::ProfileStore& p) {
          p.SetInt("SelectedLevel", 7);
          p.SetInt("LikePanel", 1);
          p.SetInt("Rateus", 1);
        },
        [](LayoutCheck& t) {
          t.FinishAt(20.0f);
          t.Press("Claim");
          t.Run(1.1);
        });
    add(
        set, "car offer",
        [](sky::ProfileStore& p) {
          p.SetInt("SelectedLevel", 2);
          p.SetInt("CivicUnlock", 0);
        },
        [](LayoutCheck& t) {
          t.FinishAt(20.0f);
          t.Press("Claim");
          t.Run(1.1);
        });
    // The unlock pop-up over the HUD, the first run's claim and next hints and the results.
    add(set, "achievement toast while driving", signedIn, [](LayoutCheck& t) { Toast(t); });
    add(
        set, "achievement toast on the first drive hint",
        [signedIn](sky::ProfileStore& p) {
          signedIn(p);
          p.SetInt("TutStates", 6);
        },
        [](LayoutCheck& t) {
          t.Run(0.5);
          Toast(t);
        });
    add(set, "achievement toast on the nitro hint", signedIn, [](LayoutCheck& t) {
      t.Show("Panels/TutPanel1");
      Toast(t);
    });
    add(
        set, "achievement toast on the claim hint",
        [signedIn](sky::ProfileStore& p) {
          signedIn(p);
          p.SetInt("TutStates", 8);
        },
        [](LayoutCheck& t) {
          t.FinishAt(20.0f);
          Toast(t);
        });
    add(
        set, "achievement toast on the results",
        [signedIn](sky::ProfileStore& p) {
          signedIn(p);
          p.SetInt("TutStates", 9);
        },
        [](LayoutCheck& t) {
          t.FinishAt(20.0f);
          t.Press("Claim");
          t.Run(3.5);
          Toast(t);
        });
    for (int i = 0; i < 4; ++i)
      add(set, "loading panel " + std::to_string(i), {}, [i](LayoutCheck& t) {
        skyramp::LoadingScript::Loading_Index = i;
        t.Show("Loading");
        t.Run(0.2);
      });
  }
  // --- free roam -------------------------------------------------------------------------
  add("FreeMode", "driving");
  add("FreeMode", "achievement toast", signedIn, [](LayoutCheck& t) { Toast(t); });
  add("FreeMode", "tilt steering", [](sky::ProfileStore& p) { p.SetInt("CarControl", 1); });
  add("FreeMode", "pause", {}, [](LayoutCheck& t) { t.Press("Paus"); });
  add("FreeMode", "gift announcement", {}, [](LayoutCheck& t) {
    if (auto* fm = skyramp::freeMode::instance.get()) fm->timer = 0.05f;
    t.Run(0.2);
  });
  add("FreeMode", "reward", {}, [](LayoutCheck& t) {
    auto* fm = skyramp::freeMode::instance.get();
    ASSERT_NE(fm, nullptr);
    fm->timer = 0.05f;  // a gift on the map to pay
    t.Run(0.2);
    // The longest reward the scene can pay, in the panel.
    fm->GiftReward();
    if (sky::Text* text = fm->rewardText.get()) text->text = "Congratulations!. You achieved a 1000 Coins";
  });
  add("FreeMode", "falling", {}, [](LayoutCheck& t) { t.Show("Fade/FadeImage"); });
  return s;
}

void LayoutCheck::OpenScene(const std::string& scene, bool intro) {
  // The run-long adverts come first, as at start-up, and fill at once: each
  // screen is checked with the banners the game puts up over it.
  world->ads().settings().Apply({"all", "delay", "0"});
  if (scene != "Splash") {
    ASSERT_TRUE(world->scenes().LoadNow("Splash"));
  }
  ASSERT_TRUE(world->scenes().LoadNow(scene)) << scene;
  for (sky::GameObject* o : world->objects()) {
    if (auto* track = o->GetComponent<skyramp::TrackBuilder>())
      track->track = skytest::ShortTrack();
    if (auto* rotator = o->GetComponent<skyramp::SceneCameraRotator>(); rotator && !intro)
      rotator->timer = 0.0f;
    if (auto* gp = o->GetComponent<skyramp::GamePlay>()) gamePlay = gp;
  }
  Run(gamePlay ? 0.1 : 0.7);
}

// The font is searched for and opened once and then shared by all rows. If none is found the
// expectation fails, and the test stops instead of measuring with a font that is not open.
sky::device::FontMetrics& Font() {
  static sky::device::FontMetrics metrics;
  static const bool opened = [] {
    const std::string assets = std::string(SKYRAMP_TEST_DIR) + "/../assets";
    const std::string path = sky::device::FindFontFile(assets);
    return !path.empty() && metrics.Open(path);
  }();
  EXPECT_TRUE(opened) << "no font to measure texts with (install fonts-dejavu-core)";
  return metrics;
}

// What comes and goes over the screens: the advert banners, the games
// service's unlock pop-up, the first-run hints of the menus and the levels
// (and the timed notices up, where the notice layout puts them).
const std::vector<std::string> kTransients = {"AdManager/AdCanvas/Banner",
                                              "AdManager/AdCanvas/Banner02",
                                              "AdManager/AdCanvas/Rectangle",
                                              "GamesPopup",
                                              "Panels/TutPanel0",
                                              "Panels/TutPanel1",
                                              "Panels/TutPanel2",
                                              "Panels/TutPanel3",
                                              "Canvas/TutPanel1",
                                              "Canvas/TutPanel3",
                                              "Canvas/TutHint"};

const glm::vec2 kSizes[] = {{720.0f, 1280.0f},
                            {1024.0f, 768.0f},
                            {1280.0f, 720.0f},
                            {2560.0f, 1080.0f},
                            {5120.0f, 1440.0f}};

// Every screen laid out in the language shown now; the faults found.
std::vector<std::string> LayoutCheck::EveryScreen(bool bothEnds) {
  sky::device::FontMetrics& font = Font();
  if (!font.ok()) return {};
  std::vector<std::string> problems;
  std::vector<sky::NoticePill> pills;
  for (const Screen& screen : Screens()) {
    SCOPED_TRACE(screen.scene + ": " + screen.state);
    world = skytest::MakeWorld();
    gamePlay = nullptr;
    Player(world->store());
    if (screen.profile) screen.profile(world->store());
    OpenScene(screen.scene, screen.intro);
    if (screen.steps) screen.steps(*this);
    const std::vector<std::pair<int, int>> reading =
        bothEnds ? std::vector<std::pair<int, int>>{{sky::kInterfaceScales.back(), sky::kTextSizes.front()},
                                                    {sky::kInterfaceScales.back(), sky::kTextSizes.back()},
                                                    {sky::kInterfaceScales.front(), sky::kTextSizes.front()},
                                                    {sky::kInterfaceScales.front(), sky::kTextSizes.back()}}
                 : std::vector<std::pair<int, int>>{{sky::ReadingSettings{}.interfaceScale,
                                                     sky::ReadingSettings{}.textSize}};
    for (const glm::vec2 size : kSizes) {
      for (const auto& [interfaceScale, textSize] : reading) {
        world->reading().interfaceScale = interfaceScale;
        world->reading().textSize = textSize;
        sky::UiLayout layout;
        layout.Build(*world, size);
        sky::LayoutCheckOptions options;
        options.overlays = screen.overlays;
        options.transients = kTransients;
        sky::PlaceNotices(world->notices().timed(), layout, &font, pills);
        for (const sky::NoticePill& p : pills)
          options.drawn.push_back(
              {"the notice \"" + world->notices().timed()[p.index].text + "\"", p.rect});
        for (const std::string& p : sky::CheckLayout(layout, font, options))
          problems.push_back(screen.scene + " (" + screen.state + ", interface " +
                             std::to_string(interfaceScale) + " %, text " +
                             std::to_string(textSize) + " %): " + p);
      }
    }
  }
  return problems;
}

std::string Listed(const std::vector<std::string>& problems) {
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  return std::to_string(problems.size()) + " layout faults:\n" + all;
}

TEST_F(LayoutCheck, EveryScreenAndPanelFitsItsTextsAtEveryWindowShape) {
  const std::vector<std::string> problems = EveryScreen(true);
  EXPECT_TRUE(problems.empty()) << Listed(problems);
}

// The pseudo-language's 40 % longer texts, and every translation there is:
// nothing may be cut or run into another widget in any of them (at the
// standard reading settings; English is checked at their ends above).
TEST_F(LayoutCheck, EveryScreenFitsInThePseudoLanguageAndEveryTranslation) {
  sky::SetLocaleDir(SKYRAMP_LOCALE_DIR);
  std::vector<std::string> languages = {sky::kPseudoLanguage};
  for (const std::string& lang : sky::InstalledLanguages()) languages.push_back(lang);
  for (const std::string& lang : languages) {
    SCOPED_TRACE(lang);
    ASSERT_TRUE(sky::SetLanguage(lang));
    const std::vector<std::string> problems = EveryScreen(false);
    EXPECT_TRUE(problems.empty()) << lang << ": " << Listed(problems);
  }
  sky::SetLanguage(sky::kEnglish);
}

// The player's text size: a text with room to spare is set bigger and stays
// clear of its rect's edges; one that fills its rect is set as at 100 %.
TEST(TextSize, ATextGrowsOnlyIntoTheRoomItsRectHasToSpare) {
  sky::device::FontMetrics& font = Font();
  if (!font.ok()) return;
  struct Case {
    const char* text;
    glm::vec2 box;
    float grow;
    int expect;  // pixel size; 0: the size it has at 100 %
  };
  const Case cases[] = {
      {"OK", {400, 200}, 1.5f, 60},  // room: the whole growth
      {"OK", {400, 200}, 1.15f, 46},          {"OK", {400, 200}, 1.0f, 40},
      {"A LONG CAPTION", {300, 50}, 1.5f, 0},  // already fills its rect
      {"SETTINGS", {120, 50}, 1.5f, 0},        // shrunk at 100 %: not grown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " x" + std::to_string(c.grow));
    sky::Text text;
    text.text = c.text;
    text.fontSize = 40;
    const sky::ScreenRect rect{{0.0f, 0.0f}, c.box};
    sky::TextFit own, grown;
    sky::FitText(text, rect, 1.0f, font, own);
    sky::FitText(text, rect, 1.0f, font, grown, c.grow);
    EXPECT_EQ(grown.pixelSize, c.expect ? c.expect : own.pixelSize);
    EXPECT_TRUE(grown.fits || !own.fits);
    const sky::ScreenRect ink = sky::TextBounds(text, rect, grown, font);
    if (c.expect > 40) {
      EXPECT_GE(ink.min.x, c.box.x * 0.1f - 1.0f) << "a grown text keeps clear of the edges";
      EXPECT_LE(ink.max.x, c.box.x * 0.9f + 1.0f);
    }
  }
}

}  // namespace
