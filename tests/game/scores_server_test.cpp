// SPDX-License-Identifier: GPL-3.0-or-later
// The game against a real scores server on 127.0.0.1: best runs of the real
// level scene posted from two installs, the queue in games.db across a server
// that goes away, a refused run, and a server that never answers.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "game/register.h"
#include "game/session/BestRun.h"
#include "game/settings/scores_server_setting.h"
#include "game/tracks/DriverHook.h"
#include "platform/games_store.h"
#include "platform/input_router.h"
#include "platform/local_games_service.h"
#include "platform/log.h"
#include "platform/notices.h"
#include "platform/profile_store.h"
#include "platform/scene.h"
#include "platform/service_panel.h"
#include "platform/text_field.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "server/client/scores_client.h"
#include "server/client/scores_transport.h"
#include "server/testing/server_process.h"
#include "tests/game/level_fixture.h"
#include "tests/game/menu_helpers.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using skyramp::server::ServerProcess;
using Clock = std::chrono::steady_clock;

// The server's data: GT level 1 is the session tests' short track.
std::string ServerData() {
  const fs::path dir = fs::path(skytest::TempDir()) / "server-data";
  fs::create_directories(dir / "tracks");
  std::ofstream(dir / "build.json") << "{}";
  fs::copy_file(fs::path(SKYRAMP_TEST_DIR) / "fixtures" / "tracks" / "short.json",
                dir / "tracks" / "gt01.json", fs::copy_options::overwrite_existing);
  return dir.string();
}

sky::ScoresServerUrl Url(int port) {
  std::string error;
  auto url = sky::ParseScoresServerUrl("http://127.0.0.1:" + std::to_string(port), error);
  EXPECT_TRUE(url) << error;
  return *url;
}

class ScoresServer : public skytest::LevelTest {
 protected:
  void SetUp() override {
    data_ = ServerData();
    database_ = "sqlite:" + skytest::TempDir() + "/scores.db";
    StartServer();
  }

  void StartServer(int port = 0) {
    std::string error;
    server = ServerProcess::Start(
        SKYRAMP_SERVER_BINARY, database_, skytest::TempDir() + "/server.log", error,
        {"--data", data_, "--listen", "127.0.0.1:" + std::to_string(port)});
    ASSERT_TRUE(server) << error;
  }

  // An install: its own folder with its games.db, signed in as `name`, on
  // the server at `port`.
  void Install(const std::string& folder, const std::string& name, int port, int topCount = 100,
               int span = 10) {
    world.reset();
    skytest::RegisterAll();
    skyramp::ResetRunState();
    const fs::path dir = fs::path(skytest::TempDir()) / folder;
    sky::WorldOptions options;
    options.seed = 1;
    options.games = sky::GamesStore::Open((dir / "games.db").string());
    world = std::make_unique<sky::World>(std::move(options));
    world->scenes().LoadBuildList();
    prefs().SetInt("TutStates", 16);
    sky::ScoresSync::Options o;
    o.playerName = name;
    o.version = "test";
    o.firstRetry = std::chrono::milliseconds(50);
    o.maxRetry = std::chrono::milliseconds(200);
    o.topCount = topCount;
    o.span = span;
    const sky::ScoresServerUrl url = Url(port);
    world->localGames().userName = name;
    world->localGames().ConnectScoresServer(url, skyramp::server::MakeHttpScoresTransport(url),
                                            std::move(o));
    world->games().Activate();
    world->games().Authenticate({});
    Frames(1);
  }

  sky::ScoresSync& sync() { return *world->localGames().scores(); }

  // An install as the game starts one: its own profile and games file in
  // `folder`, the HTTP client, the server the profile (or `commandLine`)
  // names, on the main menu.
  void Start(const std::string& folder, std::optional<std::string> commandLine = std::nullopt) {
    world.reset();
    skytest::RegisterAll();
    skyramp::ResetRunState();
    const fs::path dir = fs::path(skytest::TempDir()) / folder;
    fs::create_directories(dir);
    sky::WorldOptions options;
    options.seed = 1;
    options.store = sky::ProfileStore::Open((dir / "profile.db").string());
    options.games = sky::GamesStore::Open((dir / "games.db").string());
    options.profileKey = "profile";
    world = std::make_unique<sky::World>(std::move(options));
    world->scenes().LoadBuildList();
    prefs().SetInt("TutStates", 16);
    sky::ScoresSync::Options o;
    o.version = "test";
    o.firstRetry = std::chrono::milliseconds(50);
    o.maxRetry = std::chrono::milliseconds(200);
    world->localGames().userName = "Desk User";
    world->localGames().SetScoresTransport(skyramp::server::MakeHttpScoresTransport, o);
    skyramp::settings::commandLineScoresServer = std::move(commandLine);
    skyramp::settings::ApplyScoresServer(*world);
    ASSERT_TRUE(world->scenes().LoadNow("Main"));
    Frames(2);
  }

  void Key(sky::Scancode k) {
    world->inputRouter().Queue(sky::InputEvent::KeyPress(k, true));
    world->inputRouter().Queue(sky::InputEvent::KeyPress(k, false));
    Frames(1);
  }
  void Type(const std::string& text) {
    sky::InputEvent e;
    e.type = sky::InputEvent::Type::Text;
    e.text = text;
    world->inputRouter().Queue(e);
    Frames(1);
  }
  // Presses a text field, clears it and types `text`, then Enter.
  void Fill(const std::string& field, const std::string& text) {
    Press(field);
    Frames(1);
    for (int i = 0; i < 80; ++i) world->inputRouter().Queue(sky::InputEvent::KeyPress(sky::Scancode::Backspace, true));
    Frames(1);
    Type(text);
    Key(sky::Scancode::Return);
    Frames(1);
  }
  std::string PageText(const std::string& id) {
    for (sky::GameObject* o : world->objects())
      if (!o->destroyed() && o->name == id && o->Path().find("ScoresServerPage") != std::string::npos)
        if (auto* t = o->GetComponent<sky::Text>()) return t->text;
    return "<no " + id + ">";
  }

  // Frames until `done` holds, at most `seconds` of wall time; the answers
  // come from another process, so the frames are paced on the wall clock.
  bool FramesUntil(const std::function<bool()>& done, double seconds = 10.0) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (Clock::now() > end) return false;
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  bool Sent() {
    return FramesUntil([&] { return !sync().busy() && sync().waitingRuns() == 0; });
  }

  // GT level 1 driven by the autopilot to a first best.
  void DriveABest() {
    Open();
    ASSERT_EQ(skyramp::MakeDriverHook(*world).autopilot(true), "");
    for (int i = 0; i < 60 * 40 && gp().istimerRuning; ++i) Frames(1);
    ASSERT_TRUE(gp().isWin);
    Run(2.1);  // the complete panel rates the run and stores the best
    ASSERT_GT(prefs().GetFloat("BestTimeGT1"), 0.0f);
  }

  // A text on the open leaderboard ("" when there is none).
  std::string BoardText(const std::string& path) {
    sky::ServicePanel* panel = world->localGames().leaderboardPanel();
    sky::Transform* t = panel ? panel->gameObject().transform().Find(path) : nullptr;
    return t ? t->gameObject().GetComponent<sky::Text>()->text : "";
  }

  // The names on the open leaderboard, top to bottom.
  std::vector<std::string> BoardNames() {
    std::vector<std::string> names;
    for (int i = 1; i <= sky::LocalGamesService::kRowsPerPage; ++i)
      if (std::string n = BoardText("Card/Row" + std::to_string(i) + "/Name"); !n.empty())
        names.push_back(n);
    return names;
  }

  std::string Subtitle() { return BoardText("Card/Subtitle"); }

  // How many lines of the server's log hold `text`.
  int LogLines(const std::string& text) {
    std::ifstream log(skytest::TempDir() + "/server.log");
    int n = 0;
    for (std::string line; std::getline(log, line);) n += line.find(text) != std::string::npos;
    return n;
  }

  std::unique_ptr<ServerProcess> server;
  std::string data_, database_;
};

TEST_F(ScoresServer, TwoInstallsPostTheirBestsAndEachSeesTheOtherOnTheLevelsBoard) {
  const int port = server->port();
  Install("ann", "Ann", port);
  ASSERT_NO_FATAL_FAILURE(DriveABest());
  ASSERT_TRUE(Sent());
  const auto ann = sync().player();
  ASSERT_TRUE(ann);

  Install("bob", "Bob", port);
  ASSERT_NO_FATAL_FAILURE(DriveABest());
  ASSERT_TRUE(Sent());
  ASSERT_TRUE(sync().player());
  EXPECT_NE(*sync().player(), *ann) << "each install registers as its own player";

  // Bob's board, from the complete panel: the local one until the server
  // answers, then the server's.
  Press("Claim");
  Run(1.0);
  Press("Board");
  EXPECT_NE(Subtitle().find("This computer"), std::string::npos) << Subtitle();
  ASSERT_TRUE(FramesUntil([&] { return BoardNames().size() == 2; })) << Subtitle();
  EXPECT_NE(Subtitle().find("GT1 on 127.0.0.1: your rank"), std::string::npos) << Subtitle();
  const std::vector<std::string> names = BoardNames();
  EXPECT_TRUE((names == std::vector<std::string>{"Ann", "Bob  (you)"} ||
               names == std::vector<std::string>{"Bob  (you)", "Ann"}))
      << names[0] << " / " << names[1];

  // Ann's install (its registration kept in its own games.db) sees Bob too.
  Install("ann", "Ann", port);
  EXPECT_EQ(sync().player(), ann);
  world->games().ShowLeaderboardUI("GT1");
  ASSERT_TRUE(FramesUntil([&] { return BoardNames().size() == 2; })) << Subtitle();
  bool bob = false, me = false;
  for (const std::string& n : BoardNames()) {
    bob |= n == "Bob";
    me |= n == "Ann  (you)";
  }
  EXPECT_TRUE(bob && me);
}

TEST_F(ScoresServer, TheRecordsGhostDownloadsFromTheLevelCardAndRacesWithItsName) {
  const int port = server->port();
  Install("ann", "Ann", port);
  ASSERT_NO_FATAL_FAILURE(DriveABest());
  ASSERT_TRUE(Sent());
  const std::string annGhost = *prefs().GetRecording("GT1");

  Install("bob", "Bob", port);
  ASSERT_TRUE(world->scenes().LoadNow("LevelSelction"));
  Frames(2);
  const std::string label = "Canvas/Viewport/Container/Level1/Record/Label";
  ASSERT_TRUE(Shown(label));
  EXPECT_FALSE(Shown("Canvas/Viewport/Container/Level2/Record")) << "a locked level offers no record";
  EXPECT_EQ(menutest::TextOf(*world, label), "RACE THE RECORD");
  Press("Canvas/Viewport/Container/Level1/Record");
  Frames(1);
  EXPECT_EQ(menutest::TextOf(*world, label), "LOADING THE RECORD...");
  ASSERT_TRUE(FramesUntil([&] { return menutest::TextOf(*world, label).starts_with("RACE Ann"); }))
      << menutest::TextOf(*world, label);
  EXPECT_EQ(sync().Record("GT1")->ghost, annGhost) << "the ghost as Ann's game recorded it";

  Press("Canvas/Viewport/Container/Level1/Record");
  ASSERT_TRUE(FramesUntil([&] { return world->scenes().activeName() == "LevelsScene"; }, 30.0));
  Frames(2);
  skyramp::BestRun* run = skyramp::BestRun::instance.get();
  ASSERT_NE(run, nullptr);
  ASSERT_NE(run->rivalGhost(), nullptr) << "no ghost of the record on the course";
  ASSERT_TRUE(skyramp::BestRun::rival);
  EXPECT_EQ(skyramp::BestRun::rival->name, "Ann");
  // Once the clock runs, the record's car drives its recording, its name over
  // it (Bob stays at the start: the record's car pulls away from his).
  gamePlay = skyramp::GamePlay::instance.get();
  ASSERT_TRUE(FramesUntil([&] { return gp().istimerRuning && gp().timer > 2.0f; }, 30.0));
  Frames(1);
  const skyramp::GhostPose expected = skyramp::BestRun::rival->recording.PoseAt(gp().timer);
  EXPECT_LT(glm::length(run->rivalGhost()->transform().position() - expected.position), 0.5f);
  EXPECT_GT(glm::length(expected.position - skyramp::BestRun::rival->recording.PoseAt(0).position),
            1.0f);
  EXPECT_TRUE(Shown("HUD/RivalName"));
  EXPECT_EQ(menutest::TextOf(*world, "HUD/RivalName").rfind("Ann  ", 0), 0u);

  // Back on the grid, the level is plain again until the record is picked.
  ASSERT_TRUE(world->scenes().LoadNow("LevelSelction"));
  Frames(2);
  EXPECT_FALSE(skyramp::BestRun::rival);
}

TEST_F(ScoresServer, TheLevelCardSaysWhenThereIsNoRecordOrTheServerIsDown) {
  const std::string button = "Canvas/Viewport/Container/Level1/Record";
  for (const bool down : {false, true}) {
    Install(down ? "down" : "empty", "Ann", server->port());
    if (down) server->Kill();
    ASSERT_TRUE(world->scenes().LoadNow("LevelSelction"));
    Frames(2);
    Press(button);
    const std::string want = down ? "NO RECORD: TRY AGAIN" : "NO RECORD YET";
    EXPECT_TRUE(FramesUntil([&] { return menutest::TextOf(*world, button + "/Label") == want; }))
        << menutest::TextOf(*world, button + "/Label");
    EXPECT_EQ(world->notices().Contains("The record of GT1 could not be loaded"), down);
    // Pressed again, it asks again; the grid stays.
    Press(button);
    Frames(1);
    EXPECT_EQ(world->scenes().activeName(), "LevelSelction");
    EXPECT_EQ(skyramp::BestRun::rival.has_value(), false);
  }
}

TEST_F(ScoresServer, WithoutAServerNothingIsQueuedAndTheCompletePanelHasNoBoard) {
  Install("ann", "Ann", server->port());
  world->localGames().DisconnectScoresServer();
  ASSERT_NO_FATAL_FAILURE(DriveABest());
  EXPECT_FALSE(world->games().sharesRuns());
  Press("Claim");
  Run(1.0);
  EXPECT_TRUE(Shown("Panels/CompletePanel/Card/AfterClaim/Next"));
  EXPECT_FALSE(Shown("Panels/CompletePanel/Card/AfterClaim/Board"));
  EXPECT_EQ(world->localGames().store().OutgoingRunCount(
                Url(server->port()).Origin(), "profile"), 0);
  // Nor do the level cards offer a record.
  ASSERT_TRUE(world->scenes().LoadNow("LevelSelction"));
  Frames(2);
  EXPECT_FALSE(Shown("Canvas/Viewport/Container/Level1/Record"));
}

TEST_F(ScoresServer, RunsQueueInTheGamesFileWhileTheServerIsDownAndGoWhenItIsBack) {
  const int port = server->port();
  Install("ann", "Ann", port);
  const std::string ghost = skyramp::server::MakeGhost(20.0f);
  world->games().ReportBestRun("GT1", 20.0f, {5.0f, 10.0f}, ghost);
  ASSERT_TRUE(Sent());

  server->Kill();
  world->games().ReportBestRun("GT1", 18.0f, {4.5f, 9.0f}, skyramp::server::MakeGhost(18.0f));
  // Tried, failed, tried again: the run stays queued.
  Run(0.2);
  EXPECT_FALSE(FramesUntil([&] { return sync().waitingRuns() == 0; }, 1.0));
  EXPECT_EQ(sync().waitingRuns(), 1);

  // It outlives the session: the next start finds it in games.db.
  Install("ann", "Ann", port);
  EXPECT_EQ(sync().waitingRuns(), 1);
  StartServer(port);
  ASSERT_TRUE(Sent());
  world->games().ShowLeaderboardUI("GT1");
  ASSERT_TRUE(FramesUntil([&] { return BoardNames().size() == 1; })) << Subtitle();
  EXPECT_EQ(BoardNames()[0], "Ann  (you)");
  EXPECT_EQ(BoardText("Card/Row1/Score"), "0:18.00");
}

TEST_F(ScoresServer, ARefusedRunIsDroppedWithANoticeAndTheNextOneStillGoes) {
  Install("ann", "Ann", server->port());
  // Faster than any car can cover the track: the server refuses it (422).
  world->games().ReportBestRun("GT1", 0.2f, {}, skyramp::server::MakeGhost(0.2f));
  ASSERT_TRUE(Sent());
  EXPECT_TRUE(world->notices().Contains("refused your run of GT1")) << "no notice";
  EXPECT_EQ(sync().waitingRuns(), 0);
  // The token is kept in games.db, which only its owner may read, and never logged.
  const auto kept = world->localGames().store().Registration(sync().url().Origin(), "profile");
  ASSERT_TRUE(kept);
  EXPECT_FALSE(sky::Log::Contains(kept->token));
  EXPECT_EQ(fs::status(world->localGames().store().path()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);

  world->games().ReportBestRun("GT1", 20.0f, {}, skyramp::server::MakeGhost(20.0f));
  ASSERT_TRUE(Sent());
  world->games().ShowLeaderboardUI("GT1");
  EXPECT_TRUE(FramesUntil([&] { return BoardNames().size() == 1; })) << Subtitle();
}

TEST_F(ScoresServer, ARunOverTheRateLimitWaitsAsLongAsTheServerAsks) {
  Install("ann", "Ann", server->port());
  world->games().ReportBestRun("GT1", 20.0f, {}, skyramp::server::MakeGhost(20.0f));
  ASSERT_TRUE(Sent());
  const auto kept = world->localGames().store().Registration(sync().url().Origin(), "profile");
  ASSERT_TRUE(kept);
  // The same player posts from elsewhere until the server refuses more this minute.
  skyramp::server::ScoresClient other("127.0.0.1", server->port());
  for (int i = 0; i < 29; ++i)
    ASSERT_EQ(other.PostRun(kept->token, skyramp::server::MakeRun("GT1", 25.0 + i, {},
                                                                  skyramp::server::MakeGhost(25.0f)))
                  .status,
              201);
  world->games().ReportBestRun("GT1", 19.0f, {}, skyramp::server::MakeGhost(19.0f));
  ASSERT_TRUE(FramesUntil([&] { return LogLines("POST /v1/runs 429") == 1; }));
  ASSERT_TRUE(FramesUntil([&] { return !sync().busy(); }));
  // The server asked for 60 s; the game's own back-off here is 50 ms doubling to 200 ms.
  EXPECT_GT(sync().waiting(), std::chrono::seconds(55));
  Run(0.1);
  FramesUntil([] { return false; }, 1.5);
  EXPECT_EQ(LogLines("POST /v1/runs 429"), 1) << "tried again before the server's Retry-After";
  EXPECT_EQ(sync().waitingRuns(), 1) << "the run stays queued meanwhile";
}

TEST_F(ScoresServer, TheServerBoardPagesThroughTheTopAndTheNeighboursByKeyMouseAndPad) {
  // Fourteen riders ahead of Ann; the game asks for the top 8 and 3 each side of her.
  skyramp::server::ScoresClient others("127.0.0.1", server->port());
  for (int i = 0; i < 14; ++i) {
    const skyramp::server::Reply r = others.Register("Rider" + std::to_string(i));
    ASSERT_EQ(r.status, 201);
    ASSERT_EQ(others.PostRun(r.json["token"], skyramp::server::MakeRun(
                                                   "GT1", 21.0 + i, {}, skyramp::server::MakeGhost(21.0f + i)))
                  .status,
              201);
  }
  Install("ann", "Ann", server->port(), 8, 3);
  world->games().ReportBestRun("GT1", 40.0f, {}, skyramp::server::MakeGhost(40.0f));
  ASSERT_TRUE(Sent());
  world->games().ShowLeaderboardUI("GT1");
  ASSERT_TRUE(FramesUntil([&] { return Subtitle().find("your rank 15") != std::string::npos; }))
      << Subtitle();
  const auto page = [&](int n, const std::vector<std::string>& names, const std::string& how) {
    EXPECT_NE(Subtitle().find("(page " + std::to_string(n) + " of 2)"), std::string::npos)
        << how << ": " << Subtitle();
    EXPECT_EQ(BoardNames(), names) << how;
  };
  const std::vector<std::string> top = {"Rider0", "Rider1", "Rider2", "Rider3",
                                        "Rider4", "Rider5", "Rider6", "Rider7"};
  // Then ranks 12 to 15: the top's last is 8, Ann's neighbours start at 12.
  const std::vector<std::string> around = {"Rider11", "Rider12", "Rider13", "Ann  (you)"};
  page(1, top, "opened");
  EXPECT_EQ(BoardText("Card/Row1/Rank"), "1");

  const auto event = [&](sky::InputEvent down, sky::InputEvent up) {
    world->inputRouter().Queue(down);
    Frames(1);
    world->inputRouter().Queue(up);
    Frames(1);
  };
  const auto key = [&](sky::Scancode k) {
    event(sky::InputEvent::KeyPress(k, true), sky::InputEvent::KeyPress(k, false));
  };
  const auto pad = [&](sky::PadButton b) {
    sky::InputEvent down;
    down.type = sky::InputEvent::Type::PadDown;
    down.button = b;
    sky::InputEvent up = down;
    up.type = sky::InputEvent::Type::PadUp;
    event(down, up);
  };
  // Keyboard: to Next and Enter; Enter again goes back, the focus having moved to Previous.
  key(sky::Scancode::Right);
  key(sky::Scancode::Right);
  key(sky::Scancode::Right);
  key(sky::Scancode::Return);
  page(2, around, "Enter on Next");
  EXPECT_EQ(BoardText("Card/Row1/Rank"), "12");
  key(sky::Scancode::Return);
  page(1, top, "Enter again");

  // Mouse: a click on Next.
  sky::UiLayout layout;
  layout.Build(*world, {1280.0f, 720.0f});
  sky::GameObject* next = &world->localGames().leaderboardPanel()->gameObject().transform()
                               .Find("Card/Next")->gameObject();
  const int node = layout.Find(next);
  ASSERT_GE(node, 0);
  const glm::vec2 at = layout.nodes()[static_cast<size_t>(node)].rect.center();
  world->inputRouter().PointerDown(*world, 0, at);
  world->inputRouter().PointerUp(*world, 0, at, false);
  Frames(1);
  page(2, around, "a click on Next");

  // Pad: the d-pad to Previous and A, then A again for Next.
  pad(sky::PadButton::DpadLeft);
  pad(sky::PadButton::A);
  page(1, top, "pad A on Previous");
  pad(sky::PadButton::A);
  page(2, around, "pad A again");
}

TEST_F(ScoresServer, TheSettingsPageSetsTheServerAndTheNameAndKeepsThemAcrossARestart) {
  const std::string address = "http://127.0.0.1:" + std::to_string(server->port());
  ASSERT_NO_FATAL_FAILURE(Start("ann"));
  EXPECT_EQ(world->localGames().scores(), nullptr) << "offline until a server is set";
  Press("Setting");
  Frames(1);
  Press("ScoresServer");
  Frames(1);
  ASSERT_TRUE(Shown("Canvas/ScoresServerPage"));
  EXPECT_FALSE(Shown("Canvas/SettingPanel"));
  EXPECT_NE(PageText("Text").find("no scores server"), std::string::npos) << PageText("Text");

  // A bad address is refused, saying why, and nothing is kept.
  Fill("Address", "ftp://127.0.0.1");
  EXPECT_NE(PageText("AddressNote").find("not an http:// or https:// address"), std::string::npos)
      << PageText("AddressNote");
  EXPECT_EQ(prefs().GetString("ScoresServer"), "");
  EXPECT_EQ(world->localGames().scores(), nullptr);
  Fill("Address", address);
  EXPECT_EQ(prefs().GetString("ScoresServer"), address);
  ASSERT_NE(world->localGames().scores(), nullptr);
  ASSERT_TRUE(FramesUntil([&] { return PageText("Text").starts_with("Connected to 127.0.0.1."); }))
      << PageText("Text");
  EXPECT_NE(PageText("Text").find("0 runs waiting to be sent"), std::string::npos);

  // A name the server cannot take is refused here; a good one is taken there at once.
  Fill("Name", " Ann");
  EXPECT_NE(PageText("NameNote").find("start or end with a space"), std::string::npos)
      << PageText("NameNote");
  Fill("Name", "Ann the Quick");
  EXPECT_EQ(prefs().GetString("ScoresName"), "Ann the Quick");
  ASSERT_TRUE(FramesUntil([&] {
    return PageText("NameNote") == "The server shows you as Ann the Quick.";
  })) << PageText("NameNote");
  // Renamed once registered: the board says so.
  world->games().ReportBestRun("GT1", 20.0f, {}, skyramp::server::MakeGhost(20.0f));
  ASSERT_TRUE(Sent());
  Fill("Name", "Ann");
  ASSERT_TRUE(FramesUntil([&] { return PageText("NameNote") == "The server shows you as Ann."; }))
      << PageText("NameNote");
  skyramp::server::ScoresClient reader("127.0.0.1", server->port());
  EXPECT_EQ(reader.Top("GT1", 1).json["entries"][0]["name"], "Ann");

  // Off: offline at once, the address kept.
  Press("Toggle");
  Frames(1);
  EXPECT_EQ(world->localGames().scores(), nullptr);
  EXPECT_EQ(PageText("Label"), "OFF");
  Key(sky::Scancode::Escape);
  EXPECT_FALSE(Shown("Canvas/ScoresServerPage"));
  EXPECT_TRUE(Shown("Canvas/SettingPanel")) << "back goes to the settings";

  // After a restart: off, the address and the name kept.
  ASSERT_NO_FATAL_FAILURE(Start("ann"));
  EXPECT_EQ(world->localGames().scores(), nullptr);
  Press("Setting");
  Press("ScoresServer");
  Frames(1);
  EXPECT_EQ(PageText("Label"), "OFF");
  EXPECT_EQ(world->Find("Address")->GetComponent<sky::TextField>()->value(), address);
  Press("Toggle");
  Frames(1);
  ASSERT_NE(world->localGames().scores(), nullptr);
  EXPECT_EQ(world->localGames().scores()->url().Origin(), address);

  // --scores-server wins for the run, and the page says so without changing the profile.
  ASSERT_NO_FATAL_FAILURE(Start("ann", ""));
  EXPECT_EQ(world->localGames().scores(), nullptr);
  Press("Setting");
  Press("ScoresServer");
  Frames(1);
  EXPECT_EQ(PageText("AddressNote"), "Set by --scores-server for this run.");
  EXPECT_FALSE(world->Find("Toggle")->GetComponent<sky::Button>()->interactable);
  EXPECT_EQ(prefs().GetString("ScoresServer"), address);
  EXPECT_EQ(prefs().GetInt("ScoresServerOn"), 1);
}

TEST(ScoresServerSetting, AStoredValueOfTheWrongKindIsIgnoredAndKept) {
  const std::pair<std::function<void(sky::ProfileStore&)>, const char*> cases[] = {
      {[](sky::ProfileStore& p) { p.SetInt("ScoresServer", 7); }, "ScoresServer"},
      {[](sky::ProfileStore& p) {
         p.SetString("ScoresServer", "http://127.0.0.1:1");
         p.SetInt("ScoresServerOn", 5);
       },
       "ScoresServerOn"},
      {[](sky::ProfileStore& p) { p.SetString("ScoresName", std::string("\x01") + "bad"); }, "ScoresName"},
  };
  for (const auto& [store, key] : cases) {
    auto prefs = sky::ProfileStore::Open("");
    store(*prefs);
    const auto before = prefs->Values();
    const skyramp::settings::ScoresServerChoice c = skyramp::settings::StoredScoresServer(*prefs);
    EXPECT_TRUE(c.on) << key;
    EXPECT_TRUE(c.name.empty()) << key;
    EXPECT_EQ(prefs->Values(), before) << key << ": the profile keeps what it held";
  }
}

TEST_F(ScoresServer, AServerThatNeverAnswersHoldsUpNoFrame) {
  // Takes connections (the kernel completes them) and never reads or answers.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(listen(listener, 8), 0);
  socklen_t len = sizeof at;
  getsockname(listener, reinterpret_cast<sockaddr*>(&at), &len);

  Install("ann", "Ann", ntohs(at.sin_port));
  world->games().ReportBestRun("GT1", 20.0f, {}, skyramp::server::MakeGhost(20.0f));
  world->games().ShowLeaderboardUI("GT1");
  Frames(1);
  ASSERT_TRUE(sync().busy()) << "the request is out";
  // The request waits out its 15 s timeout on the worker; 300 frames go by meanwhile.
  const auto start = Clock::now();
  Frames(300);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(sync().busy());
  EXPECT_EQ(sync().waitingRuns(), 1);
  EXPECT_NE(Subtitle().find("This computer"), std::string::npos) << Subtitle();
  // Closing the game gives the request up rather than waiting it out.
  const auto closing = Clock::now();
  world.reset();
  EXPECT_LT(Clock::now() - closing, std::chrono::seconds(10));
  close(listener);
}

}  // namespace
