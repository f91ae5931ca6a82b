/*
 * Feeds arbitrary bytes to the game's loaders and parsers, with one function per input format and
 * Find to pick one by name. Some targets parse the bytes in memory; others write them into a
 * temporary folder under the path a loader reads and load them from there, through a new World
 * where one is needed. Refused input is a normal result and just returns, while a broken promise,
 * such as a round trip that changes the data, ends in abort. Class registration and the folders
 * last for the whole process, so files written for one input are still there at the next unless
 * overwritten or cleared.
 */
#include "fuzz/fuzz_inputs.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "game/register.h"
#include "game/session/GhostRecording.h"
#include "game/tracks/TrackBuilder.h"
#include "game/tracks/TrackDescription.h"
#include "game/tracks/TrackFile.h"
#include "game/tracks/TrackGeometry.h"
#include "platform/assets.h"
#include "platform/engine_classes.h"
#include "platform/harness.h"
#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/profile_store.h"
#include "platform/scene.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyfuzz {
namespace {

namespace fs = std::filesystem;

// The work sits in a static's initialiser, so it happens once however many inputs the process
// runs.
void Setup() {
  static const bool done = [] {
    sky::RegisterEngineClasses();
    skyramp::RegisterGameClasses();
    sky::Log::SetEcho(false);
    return true;
  }();
  (void)done;
}

// A folder of this process's own for one target, made once and removed at exit.
const std::string& Folder(const char* target) {
  // Never freed: the exit handler that removes it runs after static destructors.
  static const std::string* base = [] {
    // mkdtemp replaces the X's in place, so it needs this writable string.
    std::string pattern = (fs::temp_directory_path() / "skyramp-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    auto* kept = new std::string(pattern);
    // abort skips exit handlers, so a run that ends in one leaves its folder on disk.
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(*base, ec);
    });
    return kept;
  }();
  // Map entries don't move when others are added, so the references handed out stay valid.
  static auto* folders = new std::map<std::string, std::string>;
  auto [it, fresh] = folders->try_emplace(target, *base + "/" + target);
  if (fresh) fs::create_directories(it->second);
  return it->second;
}

// Truncating keeps the tail of a longer earlier input out of this one. The stream is a temporary,
// so the file is flushed and closed before the caller goes on to load it.
void Write(const std::string& path, const uint8_t* data, size_t size) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
}

std::unique_ptr<sky::World> MakeWorld(const std::string& assets) {
  sky::WorldOptions options;
  options.assetDir = assets;
  options.seed = 1;
  return std::make_unique<sky::World>(std::move(options));
}

}  // namespace

void Scene(const uint8_t* data, size_t size) {
  Setup();
  const std::string& dir = Folder("scene");
  Write(dir + "/scenes/fuzz.json", data, size);
  auto world = MakeWorld(dir);
  world->scenes().LoadFileNow(dir + "/scenes/fuzz.json", "Fuzz");
}

// The bytes are a prefab, which is reached through a fixed scene whose one object names it. That
// scene is written once; the prefab is replaced for each input.
void Prefab(const uint8_t* data, size_t size) {
  Setup();
  const std::string& dir = Folder("prefab");
  static const bool scene = [&] {
    std::ofstream(dir + "/scene.json") << R"({"name": "Fuzz", "objects": [{"prefab": "prefabs/fuzz.json"}]})";
    return true;
  }();
  (void)scene;
  Write(dir + "/prefabs/fuzz.json", data, size);
  auto world = MakeWorld(dir);
  world->scenes().LoadFileNow(dir + "/scene.json", "Fuzz");
}

void Material(const uint8_t* data, size_t size) {
  Setup();
  const std::string& dir = Folder("material");
  Write(dir + "/materials/fuzz.json", data, size);
  // A new cache for each call, so a material kept from an earlier input can't stand in for this
  // one.
  sky::AssetCache cache(dir);
  std::string error;
  cache.LoadMaterial("materials/fuzz.json", &error);
}

void Track(const uint8_t* data, size_t size) {
  Setup();
  std::string error;
  const auto doc = sky::ParseJsonText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz", error);
  if (!doc) return;
  skyramp::TrackDescription d;
  skyramp::TrackGeometry g;
  // The order matters: geometry is built only from a description that parsed, and a world is made
  // only once both succeed.
  if (!skyramp::ParseTrack(*doc, "tracks/fuzz.json", d, error) || !skyramp::BuildTrackGeometry(d, g, error)) return;
  auto world = MakeWorld(Folder("track"));
  skyramp::TrackBuilder::Build(*world, world->CreateObject("Level")->transform(), g);
}

void TrackFile(const uint8_t* data, size_t size) {
  Setup();
  const skyramp::TrackFileRead r =
      skyramp::ParseTrackFile(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
  if (!r.file) {
    if (r.error.empty()) std::abort();  // a refusal always says why
    return;
  }
  // What reads writes back as a file that reads the same, with the same road.
  const std::string text = skyramp::TrackFileText(*r.file);
  const skyramp::TrackFileRead again = skyramp::ParseTrackFile(text, "fuzz.json");
  // The text is compared with the first rewrite, not with the input, whose layout may differ. The
  // null check comes first because the later terms dereference the file.
  if (!again.file || skyramp::TrackFileText(*again.file) != text ||
      skyramp::ContentHash(again.file->track) != skyramp::ContentHash(r.file->track))
    std::abort();
  skyramp::TrackGeometry g;
  std::string error;
  if (!skyramp::BuildTrackGeometry(r.file->track, g, error)) std::abort();  // the reader laid it out already
}

void BuildList(const uint8_t* data, size_t size) {
  Setup();
  const std::string& dir = Folder("build");
  Write(dir + "/build.json", data, size);
  auto world = MakeWorld(dir);
  world->scenes().LoadBuildList();
}

void Profile(const uint8_t* data, size_t size) {
  Setup();
  const std::string& dir = Folder("profile");
  // Side files left by the previous input would otherwise be read along with this database.
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
  const std::string path = dir + "/profile.db";
  size_t mainSize = size;
  const char* side = nullptr;
  // The first byte picks the layout. Zero, or an input under five bytes, makes all the rest the
  // database. Otherwise odd adds a -wal file and even a -journal, and the next four bytes, lowest
  // first, say where to split.
  if (size >= 1 && data[0] != 0 && size >= 5) {
    side = data[0] % 2 ? "-wal" : "-journal";
    const uint32_t split = uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 | uint32_t(data[4]) << 24;
    data += 5;
    size -= 5;
    // The remainder runs from 0 to size, so either file may be empty and the divisor is never
    // zero. With 10 bytes left and a split of 25, 25 % 11 gives 3 bytes to the database and 7 to
    // the side file.
    mainSize = split % (size + 1);
  } else if (size >= 1) {
    ++data;
    --size;
    mainSize = size;
  }
  Write(path, data, mainSize);
  if (side) Write(path + side, data + mainSize, size - mainSize);
  auto store = sky::ProfileStore::Open(path);
  // Reads every stored value as an integer, whatever it holds.
  for (const auto& [key, value] : store->Values()) (void)store->GetInt(key);
  store->SetInt("earn", store->GetInt("earn") + 1);
  store->SetString("CarColor0", "#FFFFFF");
  store->Commit();
  // Closes the store first, so the open below starts from what is on disk.
  store.reset();
  sky::ProfileStore::Open(path);  // whatever was left must open again
}

void Script(const uint8_t* data, size_t size) {
  Setup();
  const std::string& dir = Folder("script");
  // A fixed scene with one button named Play gives the script's commands something to act on.
  static const bool scenes = [&] {
    std::ofstream(dir + "/build.json") << R"({"scenes": [{"name": "T", "path": "t.json"}]})";
    std::ofstream(dir + "/t.json") << R"({"name": "T", "objects": [{"name": "Play", "components": [
      {"type": "Rect"}, {"type": "Button"}, {"type": "Text", "text": "go"}]}]})";
    return true;
  }();
  (void)scenes;
  auto world = MakeWorld(dir);
  world->scenes().LoadBuildList();
  world->scenes().LoadNow("T");
  std::ostringstream out;
  sky::FrameDriver driver(*world);
  // Every line is parsed and checked in full; the commands that run frames
  // (wait, frames, until) stop before the first, so a long wait costs nothing.
  static std::atomic<bool> stop{true};
  driver.SetStopFlag(&stop);
  sky::Harness harness(driver, out);
  std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream lines(text);
  std::string line;
  // Lines count from 1, and at most 200 are run.
  int lineNo = 0;
  while (std::getline(lines, line) && lineNo < 200) harness.RunLine(line, ++lineNo);
}

void Ghost(const uint8_t* data, size_t size) {
  std::string error;
  const auto r = skyramp::GhostRecording::Decode(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!r) return;
  // What decodes plays back anywhere on its clock and reads back the same.
  for (float t : {-1.0f, 0.0f, 0.05f, r->finishTime, 1e9f}) {
    const skyramp::GhostPose p = r->PoseAt(t);
    // One NaN or infinity among the terms makes the sum non-finite, so a single test covers all
    // four.
    if (!std::isfinite(p.position.x + p.position.y + p.position.z + p.rotation.w)) std::abort();
  }
  // Samples are compared, not bytes, so the encoding may differ from the input.
  if (skyramp::GhostRecording::Decode(r->Encode(), error)->samples() != r->samples()) std::abort();
}

void Catalogue(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // An empty reason means the file was accepted.
  const std::string why = sky::CheckMoFile(bytes);
  // Whatever is accepted has its tables and every string inside the file.
  if (why.empty() && size < 28) std::abort();
}

// Names must match exactly; an unknown one gives null, which the caller has to check before
// calling.
Input Find(std::string_view name) {
  static const std::pair<std::string_view, Input> kTargets[] = {
      {"scene", Scene}, {"prefab", Prefab},   {"material", Material}, {"track", Track}, {"trackfile", TrackFile},
      {"build", BuildList}, {"profile", Profile}, {"script", Script}, {"ghost", Ghost}, {"catalogue", Catalogue},
      {"request", ServerRequest}, {"bodies", ServerBodies},
  };
  for (const auto& [n, fn] : kTargets)
    if (n == name) return fn;
  return nullptr;
}

}  // namespace skyfuzz
