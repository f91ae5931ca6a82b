// SPDX-License-Identifier: GPL-3.0-or-later
// Scenes: JSON files under assets/scenes/, listed in build order by
// assets/build.json. A scene change replaces the running scene at the start
// of the next frame; objects moved to the surviving scene stay.
//
// Scene file:
//   { "name": "Main",
//     "objects": [ { "id": "menu", "name": "MainBg", "tag": "", "active": true,
//                    "transform": { "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1] },
//                    "components": [ { "type": "Text", "text": "Play" } ],
//                    "children": [ ... ] } ],
//     "prefabs": [ "prefabs/car0.json" ] }
// References are object ids ("#menu"); assets are paths relative to assets/.
// A prefab file holds one object tree in the same form ("object": {...}).
#pragma once

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/object.h"
#include "platform/translate.h"

namespace sky {

class World;
class AssetCache;

class Scene {
 public:
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }  // -1 for scenes outside the build list
  const std::string& path() const { return path_; }
  const std::vector<GameObject*>& roots() const { return roots_; }
  bool persistent() const { return persistent_; }

 private:
  friend class World;
  friend class Scenes;
  friend class SceneLoader;
  friend class Transform;
  std::string name_;
  std::string path_;
  int buildIndex_ = -1;
  bool persistent_ = false;
  std::vector<GameObject*> roots_;
};

// While a file is turned into objects: ids, the file name for messages, and
// the errors found so far.
class LoadContext {
 public:
  LoadContext(World& world, std::string file) : world_(world), file_(std::move(file)) {}
  World& world() { return world_; }
  AssetCache& assets();
  const std::string& file() const { return file_; }

  GameObject* FindId(std::string_view id) const;
  void AddId(std::string id, GameObject* o) { ids_[std::move(id)] = o; }
  // The object whose fields are being read (for "#self").
  GameObject* current = nullptr;

  void Error(std::string message) { errors_.push_back(file_ + ": " + std::move(message)); }
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  World& world_;
  std::string file_;
  std::map<std::string, GameObject*, std::less<>> ids_;
  std::vector<std::string> errors_;
};

// Builds objects from parsed JSON. All or nothing: on any error the objects
// built so far are destroyed and the errors say file, object and key.
class SceneLoader {
 public:
  // Builds the roots of `doc` into `scene`. Returns false (and logs) on error.
  static bool Build(World& world, Scene& scene, const nlohmann::json& doc,
                    const std::string& file, std::vector<std::string>* errors = nullptr);
  // The same; `beforeActivate` runs once the objects are whole, before any
  // Awake (a scene change unloads the old scene there).
  static bool BuildWith(World& world, Scene& scene, const nlohmann::json& doc,
                        const std::string& file, std::vector<std::string>* errors,
                        const std::function<void()>& beforeActivate);
  // Builds one object tree (a prefab) into `scene`, inactive until the caller activates it.
  static GameObject* BuildTree(World& world, Scene& scene, const nlohmann::json& objectJson,
                               const std::string& file, std::vector<std::string>* errors);
  // Reads a JSON file; a parse error names the file, line and column (the file
  // by `shownName` when given: an asset's name in place of its full path).
  static std::optional<nlohmann::json> ReadJson(const std::string& path, std::string& error,
                                                const std::string& shownName = {});
  // The object tree as JSON, in scene-file form (for `print tree` and tests).
  static nlohmann::json Dump(const GameObject& o);

 private:
  struct Builder;
};

struct BuildEntry {
  std::string name;
  std::string path;  // relative to assets/
};

class Scenes {
 public:
  explicit Scenes(World& world);
  ~Scenes();

  // Reads assets/build.json. False (and logs) when it is missing or malformed.
  bool LoadBuildList();
  const std::vector<BuildEntry>& buildList() const { return build_; }
  int BuildIndexOf(std::string_view name) const;

  // The message the player sees when a screen cannot be opened.
  static constexpr const char* kCannotOpen = TrLater("The screen could not be opened");

  // Requests a scene change; it happens at the start of the next frame.
  // A change that cannot be made (an unknown name or position, a missing or
  // broken file) keeps the running scene: the log names the scene, the file
  // and the reason, the player sees a short notice, and the behaviours of
  // the running scene hear OnSceneLoadFailed at the start of the next frame.
  void Load(std::string_view name);
  void Load(int buildIndex);
  // The same, reading and parsing the file on a background thread first.
  void LoadAsync(std::string_view name);
  void LoadAsync(int buildIndex);
  // Replaces the running scene now (tests, tools, the harness `load`).
  bool LoadNow(std::string_view name);
  // Replaces the running scene with a file outside the build list (tests, tools).
  bool LoadFileNow(const std::string& path, std::string_view name);
  bool pendingChange() const { return pending_.has_value(); }

  struct ParseResult {
    std::shared_ptr<const nlohmann::json> doc;
    std::string error;
  };

  Scene& active() { return *active_; }
  const Scene& active() const { return *active_; }
  const std::string& activeName() const { return active_->name(); }
  Scene& persistent() { return *persistent_; }
  // Every loaded scene: the active one, then the surviving one.
  std::vector<Scene*> loaded() const;
  // Times the scene file was read (a reload uses the parsed copy).
  int fileReads() const { return fileReads_; }
  // Scene changes that could not be made since the world started.
  int failedLoads() const { return failedLoads_; }

 private:
  friend class World;
  struct Pending {
    int buildIndex;  // -1: the request itself named nothing (see `failure`)
    std::shared_future<ParseResult> parsed;
    bool async;
    std::string name;     // as asked for
    std::string failure;  // why the request names no scene
  };
  // The four Load entry points: an unknown name or position becomes a request
  // that fails at the next frame.
  void RequestNamed(std::string_view name, bool async);
  void RequestAt(int buildIndex, bool async);
  void Request(int buildIndex, bool async);
  // The parsed file of a build entry: the cached copy, or read and parsed now.
  ParseResult ReadNow(const BuildEntry& entry);
  void RequestUnknown(std::string name, std::string why);
  // Logs, tells the player and the running scene's behaviours.
  void Failed(const std::string& scene, const std::string& file, const std::string& why);
  // Applies a pending change if its file is ready (always, in deterministic worlds).
  void ApplyPending();
  // Builds and swaps in the scene; on failure `why` holds the first error.
  bool Replace(int buildIndex, const nlohmann::json& doc, std::string* why = nullptr);
  // Builds `next` beside the running scene and swaps it in when it is whole.
  bool BuildAndSwap(std::unique_ptr<Scene> next, const nlohmann::json& doc, const std::string& file,
                    std::vector<std::string>* errors);

  World& world_;
  std::vector<BuildEntry> build_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::optional<Pending> pending_;
  std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>> parsedCache_;
  int fileReads_ = 0;
  int failedLoads_ = 0;
};

// After a change of language: every loaded scene text the code has not
// rewritten shows the new language's translation.
void RetranslateSceneTexts(World& world);

}  // namespace sky
