// SPDX-License-Identifier: GPL-3.0-or-later
// Naming and sharing a track on MY TRACKS, through the real scene: RENAME on
// a typed line kept across a restart and cancelled by every way out, bad
// names refused with the reader's own check, SHARE naming the file, and
// EXPORT writing a copy that imports on a fresh profile and never replaces a
// file that is there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "game/editor/Editor.h"
#include "game/session/PlayerTrackPlay.h"
#include "game/tracks/MyTracks.h"
#include "game/tracks/TrackCommands.h"
#include "platform/input_events.h"
#include "platform/input_router.h"
#include "platform/notices.h"
#include "platform/text_field.h"
#include "platform/ui_layout.h"
#include "tests/game/menu_helpers.h"

namespace {

namespace fs = std::filesystem;
using menutest::Press;
using menutest::Shown;
using menutest::TextOf;

// Sets (or unsets) environment variables for one test and puts them back.
class Env {
 public:
  void Set(const char* name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~Env() {
    for (const auto& [name, value] : saved_)
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class MyTracksShare : public testing::Test {
 protected:
  void SetUp() override {
    root = skytest::TempDir() + "/share";
    fs::remove_all(root);
    folder = root + "/tracks";
    skyramp::MyTracks::SetRunFolder(folder);
    skyramp::Editor::Close();
    skyramp::player_track::Reset();
    skyramp::MyTracks tracks(folder);
    track = tracks.NewTrack("Canyon Run");
    track.track = skyramp::StarterTrack(track.name);
    std::string error;
    ASSERT_TRUE(tracks.Save(track, &error)) << error;
  }
  void TearDown() override { skyramp::Editor::Close(); }

  // MY TRACKS with the one track picked.
  std::unique_ptr<sky::World> Open() {
    auto w = menutest::Open("MyTracks");
    // Picked already when an earlier screen in the run had it (a second press would edit it).
    if (!Shown(*w, "Canvas/Card1/Picked")) {
      EXPECT_TRUE(Press(*w, "Card1"));
      skytest::RunFrames(*w, 2);
    }
    return w;
  }
  std::string SavedName() { return skyramp::MyTracks(folder).Find(track.id).value().name; }

  static sky::TextField& Field(sky::World& w) {
    sky::GameObject* o = skytest::FindAny(w, "Canvas/RenamePanel/Box/Name");
    sky::TextField* f = o ? o->GetComponent<sky::TextField>() : nullptr;
    if (!f) std::abort();  // the scene has lost its name field
    return *f;
  }
  static void Queue(sky::World& w, sky::InputEvent e) {
    w.inputRouter().Queue(std::move(e));
    skytest::RunFrames(w, 1);
  }
  static void Key(sky::World& w, sky::Scancode k) {
    Queue(w, sky::InputEvent::KeyPress(k, true));
    Queue(w, sky::InputEvent::KeyPress(k, false));
  }
  static void PadButton(sky::World& w, sky::PadButton b) {
    sky::InputEvent e;
    e.type = sky::InputEvent::Type::PadDown;
    e.button = b;
    Queue(w, e);
    e.type = sky::InputEvent::Type::PadUp;
    Queue(w, e);
  }
  static void Type(sky::World& w, const std::string& text) {
    sky::InputEvent e;
    e.type = sky::InputEvent::Type::Text;
    e.text = text;
    Queue(w, e);
  }
  // RENAME, the old name cleared and `text` typed; the edit still open.
  static void TypeName(sky::World& w, const std::string& text) {
    ASSERT_TRUE(Press(w, "Rename"));
    skytest::RunFrames(w, 2);
    ASSERT_TRUE(Shown(w, "Canvas/RenamePanel"));
    ASSERT_TRUE(Field(w).editing());
    for (int i = 0; i < 45; ++i) Key(w, sky::Scancode::Backspace);
    Type(w, text);
  }
  // A real click (through the input router) on the button's centre.
  static void Click(sky::World& w, const std::string& name) {
    sky::UiLayout layout;
    layout.Build(w, w.input().screenSize);
    const int node = layout.Find(w.Find(name));
    ASSERT_GE(node, 0) << name;
    const glm::vec2 at = layout.nodes()[size_t(node)].rect.center();
    w.inputRouter().PointerDown(w, 0, at);
    skytest::RunFrames(w, 1);
    w.inputRouter().PointerUp(w, 0, at, false);
    skytest::RunFrames(w, 2);
  }

  std::string root, folder;
  skyramp::TrackFile track;
};

TEST_F(MyTracksShare, ARenameByEveryWayToKeepItIsSavedAndKeptAcrossARestart) {
  const struct {
    const char* how;
    std::function<void(sky::World&)> keep;
  } ways[] = {
      {"Enter", [](sky::World& w) { Key(w, sky::Scancode::Return); }},
      {"pad A", [](sky::World& w) { PadButton(w, sky::PadButton::A); }},
      {"a click on KEEP", [](sky::World& w) { Click(w, "Keep"); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    const std::string name = std::string("Cliffs ") + way.how;
    {
      auto w = Open();
      TypeName(*w, "  " + name + " ");
      way.keep(*w);
      EXPECT_FALSE(Shown(*w, "Canvas/RenamePanel"));
      EXPECT_EQ(TextOf(*w, "Canvas/Card1/Name"), name);  // the spaces at the ends left out
      EXPECT_TRUE(Shown(*w, "Canvas/Card1/Picked"));
    }
    // A new run reads the name from the file; the track's own name inside goes with it.
    auto again = menutest::Open("MyTracks");
    EXPECT_EQ(TextOf(*again, "Canvas/Card1/Name"), name);
    EXPECT_EQ(skyramp::MyTracks(folder).Find(track.id)->track.name, name);
  }
}

TEST_F(MyTracksShare, EveryWayOutOfARenameLeavesTheName) {
  const struct {
    const char* how;
    std::function<void(sky::World&)> cancel;
  } ways[] = {
      {"Esc", [](sky::World& w) { Key(w, sky::Scancode::Escape); }},
      {"pad B", [](sky::World& w) { PadButton(w, sky::PadButton::B); }},
      // The press on CANCEL must not keep the typed name on its way there.
      {"a click on CANCEL", [](sky::World& w) { Click(w, "Cancel"); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    auto w = Open();
    TypeName(*w, "Never Kept");
    way.cancel(*w);
    EXPECT_FALSE(Shown(*w, "Canvas/RenamePanel"));
    EXPECT_FALSE(Field(*w).editing());
    EXPECT_EQ(TextOf(*w, "Canvas/Card1/Name"), "Canyon Run");
    EXPECT_EQ(SavedName(), "Canyon Run");
    // The screen takes its keys again: Esc now leaves it.
    Key(*w, sky::Scancode::Escape);
    skytest::RunFor(*w, 0.3);
    EXPECT_EQ(w->scenes().activeName(), "ModeSelection");
  }
}

TEST_F(MyTracksShare, ABadNameIsRefusedWithTheReadersReasonAndCanBePutRight) {
  const struct {
    std::string typed, why;
  } bad[] = {
      {"", "is empty"},
      {"    ", "is empty"},
      {"Tab\xC2\x85Name", "control character"},  // a C1 control the field lets through
      {"Bad \xFF byte", "UTF-8"},
  };
  auto w = Open();
  for (const auto& b : bad) {
    SCOPED_TRACE(b.why);
    TypeName(*w, b.typed);
    Key(*w, sky::Scancode::Return);
    EXPECT_TRUE(Shown(*w, "Canvas/RenamePanel"));
    EXPECT_NE(TextOf(*w, "Canvas/RenamePanel/Box/Note").find(b.why), std::string::npos)
        << TextOf(*w, "Canvas/RenamePanel/Box/Note");
    EXPECT_TRUE(Field(*w).editing()) << "the field stays open to put the name right";
    EXPECT_EQ(SavedName(), "Canyon Run");
    Key(*w, sky::Scancode::Escape);
  }
  // The field takes 40 characters and no more; 40 are a good name.
  TypeName(*w, std::string(45, 'x'));
  Key(*w, sky::Scancode::Return);
  EXPECT_EQ(SavedName(), std::string(40, 'x'));
}

TEST_F(MyTracksShare, ShareNamesTheFileAndExportWritesACopyThatImportsOnAFreshProfile) {
  Env env;
  const fs::path docs = root + "/Documents";
  fs::create_directories(docs);
  env.Set("XDG_DOCUMENTS_DIR", docs.string());
  auto w = Open();
  ASSERT_TRUE(Press(*w, "Share"));
  skytest::RunFrames(*w, 2);
  ASSERT_TRUE(Shown(*w, "Canvas/SharePanel"));
  const std::string text = TextOf(*w, "Canvas/SharePanel/Box/Text");
  const fs::path file = skyramp::MyTracks(folder).PathOf(track.id);
  EXPECT_NE(text.find(file.filename().string() + " in the folder " + folder + "/"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("--import-track"), std::string::npos) << text;

  // A file of the player's is already where the copy would go: it stays as it is.
  const fs::path first = docs / "Canyon Run.skyramp-track.json";
  std::ofstream(first) << "the player's own file";
  ASSERT_TRUE(Press(*w, "Export"));
  ASSERT_TRUE(Press(*w, "Export"));
  skytest::RunFrames(*w, 2);
  EXPECT_EQ(Read(first), "the player's own file");
  const fs::path second = docs / "Canyon Run (2).skyramp-track.json";
  const fs::path third = docs / "Canyon Run (3).skyramp-track.json";
  ASSERT_TRUE(fs::exists(second));
  ASSERT_TRUE(fs::exists(third));
  EXPECT_NE(TextOf(*w, "Canvas/SharePanel/Box/Note").find(third.string()), std::string::npos);
  EXPECT_TRUE(w->notices().Contains("Exported to " + third.string()));

  // On another computer: a fresh tracks folder takes it back as the same track.
  const fs::path other = root + "/other/tracks";
  const skyramp::TrackCommandResult r = skyramp::ImportTrack(other, second);
  ASSERT_TRUE(r.ok) << r.message;
  std::vector<skyramp::TrackFile> there = skyramp::MyTracks(other).Load(nullptr);
  ASSERT_EQ(there.size(), 1u);
  EXPECT_EQ(there[0].id, track.id);
  EXPECT_EQ(there[0].name, "Canyon Run");
  EXPECT_EQ(skyramp::ContentHash(there[0].track), skyramp::ContentHash(track.track));
  ASSERT_TRUE(Press(*w, "Close"));
  skytest::RunFrames(*w, 2);
  EXPECT_FALSE(Shown(*w, "Canvas/SharePanel"));
}

TEST(TrackExport, TheFileNameStaysInTheFolderWhateverTheTrackIsCalled) {
  const struct {
    std::string name, file;
  } cases[] = {
      {"Canyon Run", "Canyon Run.skyramp-track.json"},
      {"../../.config/autostart", "-.-..-.config-autostart.skyramp-track.json"},
      {"..", "-.skyramp-track.json"},
      {" .hidden", "-hidden.skyramp-track.json"},
      {"a\\b:c*d?e\"f<g>h|i", "a-b-c-d-e-f-g-h-i.skyramp-track.json"},
      {"   ", "track.skyramp-track.json"},
      {"Pistes d'été", "Pistes d'été.skyramp-track.json"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(skyramp::ExportFileName(c.name, 1), c.file) << c.name;
    EXPECT_EQ(fs::path(skyramp::ExportFileName(c.name, 1)).filename().string(),
              skyramp::ExportFileName(c.name, 1));
  }
  EXPECT_EQ(skyramp::ExportFileName("Canyon Run", 2), "Canyon Run (2).skyramp-track.json");
}

TEST(TrackExport, TheCopyGoesToTheDocumentsThenTheDownloadThenTheHomeFolder) {
  const std::string root = skytest::TempDir() + "/export-folder";
  fs::remove_all(root);
  for (const char* d : {"home/Docs", "home/Down", "home/.config", "elsewhere"})
    fs::create_directories(root + "/" + d);
  const std::string home = root + "/home";
  std::ofstream(home + "/.config/user-dirs.dirs")
      << "# written by the "
         "desktop\nXDG_DOWNLOAD_DIR=\"$HOME/Down\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
  const struct {
    const char* what;
    std::optional<std::string> documents, download, config;
    std::string expect;
  } cases[] = {
      {"the environment's documents folder", root + "/elsewhere", std::nullopt, std::nullopt,
       root + "/elsewhere"},
      {"user-dirs.dirs", std::nullopt, std::nullopt, std::nullopt, home + "/Docs"},
      {"a documents folder that is not there", root + "/gone", root + "/elsewhere", root + "/none",
       root + "/elsewhere"},
      {"a relative folder", "Documents", std::nullopt, root + "/none", home},
      {"nothing set", std::nullopt, std::nullopt, root + "/none", home},
  };
  for (const auto& c : cases) {
    Env env;
    env.Set("HOME", home);
    env.Set("XDG_DOCUMENTS_DIR", c.documents);
    env.Set("XDG_DOWNLOAD_DIR", c.download);
    env.Set("XDG_CONFIG_HOME", c.config);
    EXPECT_EQ(skyramp::ExportFolder().string(), c.expect) << c.what;
  }
}

TEST_F(MyTracksShare, TheEditorsTitleRenamesTheTrackAndItsKeysWaitWhileTyping) {
  skyramp::Editor::Open(track, folder);
  auto w = menutest::Open("Editor");
  const size_t pieces = skyramp::Editor::session()->editor->track().pieces.size();
  sky::TextField* title = skytest::FindAny(*w, "Canvas/Title")->GetComponent<sky::TextField>();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->value(), "Canyon Run");
  ASSERT_TRUE(Press(*w, "Title"));
  ASSERT_TRUE(title->editing());
  for (int i = 0; i < 12; ++i) Key(*w, sky::Scancode::Backspace);
  // "1" adds a straight in the editor; typed into the name, it is only a letter.
  Queue(*w, sky::InputEvent::KeyPress(sky::Scancode(30), true));
  Type(*w, "Loop 1");
  Queue(*w, sky::InputEvent::KeyPress(sky::Scancode(30), false));
  Key(*w, sky::Scancode::Return);
  EXPECT_EQ(SavedName(), "Loop 1");
  EXPECT_EQ(skyramp::Editor::session()->editor->track().pieces.size(), pieces);
  // A bad name: refused with the reader's reason, the saved one kept and shown.
  ASSERT_TRUE(Press(*w, "Title"));
  for (int i = 0; i < 12; ++i) Key(*w, sky::Scancode::Backspace);
  Key(*w, sky::Scancode::Return);
  EXPECT_TRUE(w->notices().Contains("Not renamed: the name is empty"));
  EXPECT_EQ(SavedName(), "Loop 1");
  EXPECT_EQ(title->value(), "Loop 1");
  // Back on MY TRACKS the card has the new name.
  ASSERT_TRUE(Press(*w, "Back"));
  skytest::RunFor(*w, 0.3);
  EXPECT_EQ(TextOf(*w, "Canvas/Card1/Name"), "Loop 1");
}

}  // namespace
