// SPDX-License-Identifier: GPL-3.0-or-later
// Scene files, the build list and scene changes.
#include "platform/scene.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/assets.h"
#include "platform/class_info.h"
#include "platform/json_text.h"
#include "platform/math.h"
#include "platform/notices.h"
#include "platform/translate.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace sky {

using nlohmann::json;

// Turns scene and prefab JSON into objects and swaps whole scenes in and out of the world.
// SceneLoader reads a file and its Builder makes objects in two passes, structure first and field
// values second, because a field may refer to an object that appears later in the file. Errors
// gather in LoadContext rather than stopping the work, and one error is enough to throw the whole
// build away. Scenes turns a load request into a Pending entry, which ApplyPending later hands to
// Replace. The old scene is destroyed only once the new one has been built without errors.
// Documents that built are kept in parsedCache_, so a reload skips the file.
AssetCache& LoadContext::assets() { return world_.assets(); }

// The map's transparent comparer lets a string_view be looked up without making a std::string. An
// unknown id gives null, which MakeObject relies on to detect an id used twice.
GameObject* LoadContext::FindId(std::string_view id) const {
  auto it = ids_.find(id);
  return it == ids_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------
// Reading files

namespace {

// The file named by its path in every error.
std::optional<json> ReadJsonNamingPath(const std::string& path, std::string& error) {
  // Content is a regular file of sane size: a path that reaches a device or a
  // FIFO would read forever or block.
  std::error_code ec;
  // A missing path passes this check and the size check without an error, so it is the failed open
  // below that reports it. A directory exists but is not a regular file, so it is turned away
  // here.
  const auto status = std::filesystem::status(path, ec);
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    error = path + ": not a regular file";
    return std::nullopt;
  }
  // On failure file_size sets ec and returns the largest value of its type, which would look like
  // an oversized file, so ec has to be tested first. The shift by 20 divides by 1048576 for the
  // message: a limit of 8388608 bytes would be shown as 8 MB.
  if (const auto size = std::filesystem::file_size(path, ec); !ec && size > kMaxContentBytes) {
    error = path + ": larger than " + std::to_string(kMaxContentBytes >> 20) + " MB";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the file";
    return std::nullopt;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  return ParseJsonText(buffer.str(), path, error);
}

}  // namespace

// Swaps the path for shownName only where the message begins with that path, which is what
// rfind(path, 0) == 0 tests. With path "/data/a.json" and shownName "a.json", "/data/a.json:
// cannot open the file" becomes "a.json: cannot open the file".
std::optional<json> SceneLoader::ReadJson(const std::string& path, std::string& error,
                                          const std::string& shownName) {
  std::optional<json> doc = ReadJsonNamingPath(path, error);
  if (!doc && !shownName.empty() && error.rfind(path, 0) == 0)
    error = shownName + error.substr(path.size());
  return doc;
}

// ---------------------------------------------------------------------------
// Building objects

namespace {
// A component made in pass one whose fields wait for pass two. `fields` points into the parsed
// document and owns nothing, so that document must outlive ResolveFields.
struct PendingComponent {
  Component* component;
  const json* fields;
  GameObject* owner;
};
}  // namespace

// The working state of one build into one scene. MakeObject must have run for the whole tree
// before ResolveFields, since ids are only complete then. Nothing here activates an object; the
// caller does that after checking ctx.errors(), and calls DiscardAll instead when there are some.
struct SceneLoader::Builder {
  World& world;
  Scene& scene;
  LoadContext ctx;
  std::vector<GameObject*> created;  // every object made, for clean-up on failure
  std::vector<PendingComponent> pending;
  int depth = 0;

  Builder(World& w, Scene& s, const std::string& file) : world(w), scene(s), ctx(w, file) {}

  std::string Where(const GameObject* o) const { return "object '" + o->Path() + "'"; }

  // A bad key or value is recorded and skipped while the remaining keys are still read, so one run
  // reports every mistake in the block. Keys that are absent leave the transform's present value
  // alone, which lets a prefab instance override its position and keep the prefab's rotation and
  // scale.
  bool ReadTransform(GameObject* o, const json& t) {
    if (!t.is_object()) {
      ctx.Error(Where(o) + ", key 'transform': expected an object");
      return false;
    }
    bool ok = true;
    for (const auto& [key, value] : t.items()) {
      std::string err;
      glm::vec3 v(0.0f);
      if (key != "position" && key != "rotation" && key != "scale") {
        ctx.Error(Where(o) + ", transform: unknown key '" + key + "'");
        ok = false;
        continue;
      }
      if (!FieldTraits<glm::vec3>::Read(v, value, ctx, err)) {
        ctx.Error(Where(o) + ", transform '" + key + "': " + err);
        ok = false;
        continue;
      }
      if (key == "position") o->transform().localPosition = v;
      if (key == "rotation") o->transform().localRotation = EulerToQuat(v);
      if (key == "scale") o->transform().localScale = v;
    }
    return ok;
  }

  // Pass one: objects and empty components; ids are known after it.
  GameObject* MakeObject(const json& j, GameObject* parent, const std::string& indexPath) {
    if (!j.is_object()) {
      ctx.Error("entry " + indexPath + ": expected an object");
      return nullptr;
    }
    // Depth counts the current chain of nested objects: 64 levels are accepted and the 65th is an
    // error. Every way out after this line has to lower it again, or later siblings would be
    // counted as nested deeper than they are.
    if (++depth > 64) {
      ctx.Error("entry " + indexPath + ": objects nested too deeply");
      --depth;
      return nullptr;
    }
    GameObject* o = nullptr;
    if (j.contains("prefab")) {
      o = MakePrefabInstance(j, indexPath);
      if (!o) {
        --depth;
        return nullptr;
      }
    } else {
      // The name is taken before the key loop because nlohmann::json walks keys in sorted order,
      // so "children" and "components" come before "name". Without this, error messages from those
      // keys would show the default name.
      const bool named = j.contains("name") && j["name"].is_string();
      o = world.NewObject(named ? j["name"].get<std::string>() : std::string("GameObject"), &scene);
      created.push_back(o);
    }
    if (parent)
      o->transform().SetParent(&parent->transform(), false);
    else
      scene.roots_.push_back(o);

    for (const auto& [key, value] : j.items()) {
      if (key == "name") {
        if (!value.is_string()) ctx.Error(Where(o) + ", key 'name': expected a text");
        else o->name = value.get<std::string>();
      } else if (key == "id") {
        // Ids are unique within one Builder. A prefab's inner objects register with their own
        // builder, so two instances of the same prefab do not clash, while an id written on the
        // instance entry itself is registered here, with the outer file.
        if (!value.is_string() || value.get<std::string>().empty()) {
          ctx.Error(Where(o) + ", key 'id': expected a non-empty text");
        } else if (ctx.FindId(value.get<std::string>())) {
          ctx.Error(Where(o) + ": id '" + value.get<std::string>() + "' is used twice");
        } else {
          ctx.AddId(value.get<std::string>(), o);
        }
      } else if (key == "tag") {
        if (!value.is_string()) ctx.Error(Where(o) + ", key 'tag': expected a text");
        else o->tag = value.get<std::string>();
      } else if (key == "active") {
        if (!value.is_boolean()) ctx.Error(Where(o) + ", key 'active': expected true or false");
        else o->activeSelf_ = value.get<bool>();
      } else if (key == "layer") {
        if (int layer = 0; !JsonToInt(value, layer)) ctx.Error(Where(o) + ", key 'layer': expected a number");
        else o->layer = layer;
      } else if (key == "transform") {
        ReadTransform(o, value);
      } else if (key == "components") {
        MakeComponents(o, value);
      } else if (key == "children") {
        if (!value.is_array()) {
          ctx.Error(Where(o) + ", key 'children': expected a list");
          continue;
        }
        // The index path locates an entry in messages even before it has a name: child 0 of
        // top-level entry 2 is "2.0", and that child's second child is "2.0.1".
        for (size_t i = 0; i < value.size(); ++i)
          MakeObject(value[i], o, indexPath + "." + std::to_string(i));
      } else if (key == "prefab") {
        // handled above
      } else {
        ctx.Error(Where(o) + ": unknown key '" + key + "'");
      }
    }
    --depth;
    return o;
  }

  // An entry that cannot be used is recorded and passed over, so the rest of the list is still
  // checked. The fields are not looked at here; they are queued in `pending` along with their
  // owner.
  void MakeComponents(GameObject* o, const json& list) {
    if (!list.is_array()) {
      ctx.Error(Where(o) + ", key 'components': expected a list");
      return;
    }
    for (const json& c : list) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        ctx.Error(Where(o) + ": a component needs a \"type\"");
        continue;
      }
      const std::string type = c["type"].get<std::string>();
      const ClassDesc* d = ClassRegistry::Get().Find(type);
      if (!d) {
        ctx.Error(Where(o) + ": unknown component type '" + type + "'");
        continue;
      }
      std::unique_ptr<Component> comp = ClassRegistry::Get().Create(*d);
      Component* raw = o->AddComponent(std::move(comp));  // unbuilt: no callbacks yet
      pending.push_back({raw, &c, o});
    }
  }

  // A prefab instance: the prefab's tree, then this entry's keys on top.
  GameObject* MakePrefabInstance(const json& j, const std::string& indexPath) {
    // Only the object is made here. Back in MakeObject the instance's remaining keys are applied
    // to it, so its name, tag or transform replace the prefab's, while its components and children
    // are added to those the prefab already has.
    if (!j["prefab"].is_string()) {
      ctx.Error("entry " + indexPath + ", key 'prefab': expected an asset path");
      return nullptr;
    }
    const std::string rel = j["prefab"].get<std::string>();
    std::string err;
    const std::string full = world.assets().FullPath(rel);
    std::optional<json> doc = SceneLoader::ReadJson(full, err);
    if (!doc) {
      ctx.Error("entry " + indexPath + ": prefab " + err);
      return nullptr;
    }
    if (!doc->is_object() || !doc->contains("object")) {
      ctx.Error("entry " + indexPath + ": prefab " + rel + " has no \"object\"");
      return nullptr;
    }
    // The prefab's ids are its own; build it with a builder of its own.
    Builder inner(world, scene, full);
    // Carrying the depth over makes the nesting limit hold across files. A prefab that contains
    // itself therefore ends in the "nested too deeply" error instead of recursing without end.
    inner.depth = depth;
    GameObject* o = inner.MakeObject((*doc)["object"], nullptr, "0");
    // Must happen before this method returns: the inner builder's pending entries point into
    // `doc`, which is a local. It also means the prefab's fields can refer only to ids inside the
    // prefab.
    inner.ResolveFields();
    // The inner errors are copied outward so that a fault in a prefab fails the scene that uses
    // it. The inner objects are handed over too, whether or not the prefab succeeded, so the outer
    // DiscardAll can delete them.
    for (const std::string& e : inner.ctx.errors()) ctx.Error("prefab: " + e);
    created.insert(created.end(), inner.created.begin(), inner.created.end());
    // MakeObject was given no parent and listed the object as a root. It is taken out here because
    // the outer MakeObject either parents it or adds it to the roots itself; left in, it would be
    // listed twice.
    if (o) std::erase(scene.roots_, o);  // the caller places it
    return o;
  }

  // Pass two: field values, now that every id is known.
  void ResolveFields() {
    for (const PendingComponent& p : pending) {
      ctx.current = p.owner;
      const ClassDesc* d = p.component->desc();
      for (const auto& [key, value] : p.fields->items()) {
        if (key == "type") continue;
        // "enabled" is the behaviour flag; other components may describe a field of that name.
        auto* behaviour = dynamic_cast<Behaviour*>(p.component);
        // For a Behaviour, "enabled" always sets the flag. For another component it is an ordinary
        // field if the class describes one, and an error if it does not.
        if (key == "enabled" && (behaviour || !d->FindField(key))) {
          if (!behaviour || !value.is_boolean()) {
            ctx.Error(Where(p.owner) + ", " + d->name + ".enabled: " +
                      (behaviour ? "expected true or false" : "this component has no enabled flag"));
            continue;
          }
          behaviour->SetEnabled(value.get<bool>());
          continue;
        }
        const FieldDesc* f = d->FindField(key);
        if (!f) {
          ctx.Error(Where(p.owner) + ", " + d->name + ": unknown field '" + key + "'");
          continue;
        }
        std::string err;
        if (!f->read(*p.component, value, ctx, err))
          ctx.Error(Where(p.owner) + ", " + d->name + "." + key + ": " + err);
      }
      // A scene's texts are written in English, as the code's are; shown in the chosen language.
      if (auto* text = dynamic_cast<Text*>(p.component)) {
        // Keeps the source text and the translation that was put on show. RetranslateSceneTexts
        // needs both: the first to translate again, the second to tell whether code has changed
        // the text since. It runs after the field loop so that text and context are already read.
        text->english = text->text;
        text->text = TrC(text->context.c_str(), text->english.c_str());
        text->translated = text->text;
      }
    }
    pending.clear();
    ctx.current = nullptr;
  }

  // The objects leave the root list and the world's list before any of them is deleted, so neither
  // list is left with a dangling pointer. `created` also covers objects that came from prefabs.
  void DiscardAll() {
    for (GameObject* o : created) {
      std::erase(scene.roots_, o);
      std::erase(world.objects_, o);
    }
    for (GameObject* o : created) delete o;
    created.clear();
  }
};

bool SceneLoader::Build(World& world, Scene& scene, const json& doc, const std::string& file,
                        std::vector<std::string>* errors) {
  return BuildWith(world, scene, doc, file, errors, nullptr);
}

// Checks everything it can before giving up, so the log and `errors` hold all the problems found,
// not just the first. `errors` is written only on failure. When it returns false, beforeActivate
// has not run and no object was activated.
bool SceneLoader::BuildWith(World& world, Scene& scene, const json& doc, const std::string& file,
                            std::vector<std::string>* errors,
                            const std::function<void()>& beforeActivate) {
  Builder b(world, scene, file);
  std::vector<GameObject*> roots;
  if (!doc.is_object()) {
    b.ctx.Error("a scene file holds one JSON object");
  } else {
    for (const auto& [key, value] : doc.items())
      if (key != "name" && key != "objects" && key != "comment")
        b.ctx.Error("unknown top-level key '" + key + "'");
    const json* objects = doc.contains("objects") ? &doc["objects"] : nullptr;
    if (!objects || !objects->is_array()) {
      b.ctx.Error("key 'objects': expected a list");
    } else {
      // The scene may already hold roots, and only the new ones are to be activated. With 2 roots
      // present and 3 added, firstRoot is 2 and entries 2 to 4 are copied. The copy also keeps the
      // activation loop steady if scene.roots_ changes while it runs.
      const size_t firstRoot = scene.roots_.size();
      for (size_t i = 0; i < objects->size(); ++i) b.MakeObject((*objects)[i], nullptr, std::to_string(i));
      roots.assign(scene.roots_.begin() + static_cast<std::ptrdiff_t>(firstRoot), scene.roots_.end());
      b.ResolveFields();
    }
  }
  if (!b.ctx.errors().empty()) {
    for (const std::string& e : b.ctx.errors()) Log::Error(e);
    if (errors) *errors = b.ctx.errors();
    b.DiscardAll();
    return false;
  }
  if (beforeActivate) beforeActivate();
  for (GameObject* r : roots) world.Activate(*r);
  return true;
}

// Activates the finished tree before returning it, so the caller receives a live object, or null
// after an error with everything made so far deleted.
GameObject* SceneLoader::BuildTree(World& world, Scene& scene, const json& objectJson,
                                   const std::string& file, std::vector<std::string>* errors) {
  Builder b(world, scene, file);
  GameObject* o = b.MakeObject(objectJson, nullptr, "0");
  b.ResolveFields();
  if (!b.ctx.errors().empty() || !o) {
    for (const std::string& e : b.ctx.errors()) Log::Error(e);
    if (errors) *errors = b.ctx.errors();
    b.DiscardAll();
    return nullptr;
  }
  world.Activate(*o);
  return o;
}

// Calls itself for each child. An empty tag and empty lists are left out, and "active" is the
// object's own flag, not the state it gets from its parents. Rotation goes back to Euler angles,
// the form ReadTransform takes.
json SceneLoader::Dump(const GameObject& o) {
  json j;
  j["name"] = o.name;
  if (!o.tag.empty()) j["tag"] = o.tag;
  j["active"] = o.activeSelf();
  const glm::vec3 p = o.transform().localPosition;
  const glm::vec3 r = QuatToEuler(o.transform().localRotation);
  const glm::vec3 s = o.transform().localScale;
  j["transform"] = {{"position", {p.x, p.y, p.z}}, {"rotation", {r.x, r.y, r.z}},
                    {"scale", {s.x, s.y, s.z}}};
  json comps = json::array();
  for (const auto& c : o.components()) {
    json cj;
    cj["type"] = std::string(c->className());
    if (auto* b = dynamic_cast<const Behaviour*>(c.get())) cj["enabled"] = b->enabled();
    if (c->desc())
      for (const FieldDesc* f : c->desc()->AllFields()) cj[f->name] = f->write(*c);
    comps.push_back(std::move(cj));
  }
  if (!comps.empty()) j["components"] = std::move(comps);
  json children = json::array();
  for (Transform* t : o.transform().children()) children.push_back(Dump(t->gameObject()));
  if (!children.empty()) j["children"] = std::move(children);
  return j;
}

// ---------------------------------------------------------------------------
// Scenes

Scenes::Scenes(World& world) : world_(world) {
  // An empty scene stands in until the first load, so active() and activeName() can be used at any
  // time.
  active_ = std::make_unique<Scene>();
  persistent_ = std::make_unique<Scene>();
  persistent_->name_ = "DontDestroyOnLoad";
  persistent_->persistent_ = true;
}

Scenes::~Scenes() = default;

bool Scenes::LoadBuildList() {
  const std::string path = world_.assets().FullPath("build.json");
  std::string err;
  std::optional<json> doc = SceneLoader::ReadJson(path, err);
  if (!doc) {
    Log::Error("build list: ", err);
    return false;
  }
  if (!doc->is_object() || !doc->contains("scenes") || !(*doc)["scenes"].is_array()) {
    Log::Error(path, ": expected {\"scenes\": [{\"name\": ..., \"path\": ...}, ...]}");
    return false;
  }
  // Filled on the side and moved into build_ only after every entry has passed, so a malformed
  // file leaves the earlier list in place.
  std::vector<BuildEntry> list;
  const json& scenes = (*doc)["scenes"];
  for (size_t i = 0; i < scenes.size(); ++i) {
    const json& e = scenes[i];
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("path") ||
        !e["path"].is_string()) {
      Log::Error(path, ": scene ", i, " needs a \"name\" and a \"path\"");
      return false;
    }
    // Names must be unique because BuildIndexOf returns the first match; a second entry of the
    // same name could never be loaded by name.
    for (const BuildEntry& b : list) {
      if (b.name == e["name"].get<std::string>()) {
        Log::Error(path, ": scene name '", b.name, "' is listed twice");
        return false;
      }
    }
    list.push_back({e["name"].get<std::string>(), e["path"].get<std::string>()});
  }
  build_ = std::move(list);
  return true;
}

int Scenes::BuildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < build_.size(); ++i)
    if (build_[i].name == name) return static_cast<int>(i);
  return -1;
}

void Scenes::Load(std::string_view name) {
  RequestNamed(name, false);
}
void Scenes::Load(int buildIndex) {
  RequestAt(buildIndex, false);
}
void Scenes::LoadAsync(std::string_view name) {
  RequestNamed(name, true);
}
void Scenes::LoadAsync(int buildIndex) {
  RequestAt(buildIndex, true);
}

void Scenes::RequestNamed(std::string_view name, bool async) {
  const int i = BuildIndexOf(name);
  if (i < 0) return RequestUnknown(std::string(name), "no scene of that name in the build list");
  Request(i, async);
}

// With three scenes listed, positions 0 to 2 are accepted, and 3 or -1 is reported as "#3" or
// "#-1".
void Scenes::RequestAt(int buildIndex, bool async) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(build_.size()))
    return RequestUnknown("#" + std::to_string(buildIndex),
                          "no scene at that build position (the build list has " +
                              std::to_string(build_.size()) + ")");
  Request(buildIndex, async);
}

void Scenes::RequestUnknown(std::string name, std::string why) {
  // Answered at the start of the next frame like any other request, so a
  // screen that shows its loading overlay after asking still hears of it.
  Pending p;
  p.buildIndex = -1;
  p.async = false;
  p.name = std::move(name);
  p.failure = std::move(why);
  pending_ = std::move(p);
}

void Scenes::Failed(const std::string& scene, const std::string& file, const std::string& why) {
  ++failedLoads_;
  // The reasons of the reader and the loader start with the file's path.
  const bool named = file.empty() || why.rfind(file, 0) == 0;
  // The path is added only when the reason lacks it. A reason "/data/a.json: cannot open the file"
  // is printed as it is, while a bare reason gets "/data/a.json: " in front.
  Log::Error("scene '", scene, "' could not be opened: ", named ? "" : file + ": ", why,
             "; staying in '", active_->name(), "'");
  world_.notices().Show(Tr(kCannotOpen));
  world_.SceneLoadFailed(scene);
}

namespace {
using ParseResult = Scenes::ParseResult;
// Touches no member of Scenes, which is what lets Request run it on a worker thread. Exactly one
// half of the result is filled: a document, or a null document with the reason.
ParseResult ParseFile(const std::string& full) {
  std::string err;
  std::optional<json> doc = SceneLoader::ReadJson(full, err);
  if (!doc) return {nullptr, err};
  return {std::make_shared<const json>(std::move(*doc)), ""};
}
}  // namespace

// Only a real read adds to fileReads_; a cached document is shared, not copied.
ParseResult Scenes::ReadNow(const BuildEntry& entry) {
  if (auto cached = parsedCache_.find(entry.path); cached != parsedCache_.end())
    return {cached->second, ""};
  ++fileReads_;
  return ParseFile(world_.assets().FullPath(entry.path));
}

void Scenes::Request(int buildIndex, bool async) {
  const BuildEntry& entry = build_[static_cast<size_t>(buildIndex)];
  Pending p;
  p.buildIndex = buildIndex;
  p.async = async;
  // A cached scene takes the other branch even when asked for asynchronously, since there is
  // nothing to read. The cache is consulted and the full path worked out here on the main thread,
  // and the worker gets its own copy of the path.
  if (async && !parsedCache_.count(entry.path)) {
    // Reading and parsing happen on a worker; building objects stays on the main thread.
    const std::string full = world_.assets().FullPath(entry.path);
    p.parsed = std::async(std::launch::async, ParseFile, full).share();
  } else {
    // Wraps a result that is already known in a future, so both kinds of request are stored alike.
    // The file is read at the time of the request; only the swap waits.
    std::promise<ParseResult> ready;
    ready.set_value(ReadNow(entry));
    p.parsed = ready.get_future().share();
  }
  pending_ = std::move(p);  // a later request in the same frame wins
}

void Scenes::ApplyPending() {
  if (!pending_) return;
  if (!world_.deterministic() &&
      pending_->parsed.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    return;  // still parsing; the running scene goes on meanwhile
  Pending p = std::move(*pending_);
  pending_.reset();
  if (p.buildIndex < 0) return Failed(p.name, "", p.failure);
  // `r` refers into the future's shared state, which the local `p` keeps alive until the method
  // ends, even if the new scene makes another request meanwhile.
  const ParseResult& r = p.parsed.get();
  const BuildEntry& entry = build_[static_cast<size_t>(p.buildIndex)];
  const std::string file = world_.assets().FullPath(entry.path);
  if (!r.doc) return Failed(entry.name, file, r.error);
  // The worker does not touch the counter; its read is added here on the main thread. A request
  // served from the cache adds nothing.
  if (p.async && !parsedCache_.count(entry.path)) ++fileReads_;
  std::string why;
  if (!Replace(p.buildIndex, *r.doc, &why)) return Failed(entry.name, file, why);
  // Only a file that built is kept: a broken one is read again next time.
  parsedCache_[entry.path] = r.doc;
}

bool Scenes::BuildAndSwap(std::unique_ptr<Scene> next, const json& doc, const std::string& file,
                          std::vector<std::string>* errors) {
  // Taken before `next` is captured, because the callback moves the pointer into active_. The
  // Scene itself stays at the same address, so the reference given to BuildWith remains valid
  // throughout.
  Scene* nextRaw = next.get();
  // The new scene is built beside the old one and takes over only when it is
  // whole; a broken scene file leaves the running scene as it was.
  return SceneLoader::BuildWith(world_, *nextRaw, doc, file, errors, [&] {
    // Runs after the build is known to be good and before the new objects are activated. The old
    // scene is destroyed while active_ still owns it; assigning first would free it too early.
    world_.DestroyScene(*active_);
    active_ = std::move(next);
  });
}

bool Scenes::Replace(int buildIndex, const json& doc, std::string* why) {
  const BuildEntry& entry = build_[static_cast<size_t>(buildIndex)];
  auto next = std::make_unique<Scene>();
  next->name_ = entry.name;
  next->path_ = entry.path;
  next->buildIndex_ = buildIndex;
  std::vector<std::string> errors;
  const bool ok = BuildAndSwap(std::move(next), doc, world_.assets().FullPath(entry.path), &errors);
  if (!ok) {
    // BuildWith has already logged every error; the caller gets just the first as the short
    // reason. LoadNow passes no `why` and relies on the log.
    if (why) *why = errors.empty() ? "the scene could not be built" : errors.front();
    Log::Error("scene '", entry.name, "' was not loaded; staying in '", active_->name(), "'");
  } else {
    Log::Debug("scene '", entry.name, "' loaded");
  }
  return ok;
}

bool Scenes::LoadNow(std::string_view name) {
  const int i = BuildIndexOf(name);
  if (i < 0) {
    Log::Error("no scene named '", name, "' in the build list");
    return false;
  }
  // Drops an older request so that it cannot replace this scene a frame later. It comes before the
  // build, so a request made while the new scene is activated survives. An unknown name returns
  // earlier and leaves the pending request alone.
  pending_.reset();
  const BuildEntry& entry = build_[static_cast<size_t>(i)];
  const ParseResult r = ReadNow(entry);
  if (!r.doc) {
    Log::Error("scene '", entry.name, "' could not be loaded: ", r.error);
    return false;
  }
  if (!Replace(i, *r.doc)) return false;
  parsedCache_[entry.path] = r.doc;  // as for a requested change: only a file that built
  return true;
}

// Reads the file afresh on each call, past the cache and without counting it in fileReads(). The
// scene's build index stays -1.
bool Scenes::LoadFileNow(const std::string& path, std::string_view name) {
  ParseResult r = ParseFile(path);
  if (!r.doc) {
    Log::Error("scene file could not be loaded: ", r.error);
    return false;
  }
  auto next = std::make_unique<Scene>();
  next->name_ = std::string(name);
  next->path_ = path;
  return BuildAndSwap(std::move(next), *r.doc, path, nullptr);
}

std::vector<Scene*> Scenes::loaded() const { return {active_.get(), persistent_.get()}; }

void RetranslateSceneTexts(World& world) {
  for (GameObject* o : world.objects()) {
    if (o->destroyed()) continue;
    for (Text* t : o->GetComponents<Text>()) {
      // A text that differs from its last translation was rewritten by code and is left alone. If
      // "Play" was shown as "Jouer" and still reads "Jouer", it is translated again; if code has
      // set it to "Level 2", it stays.
      if (t->english.empty() || t->text != t->translated) continue;
      t->text = TrC(t->context.c_str(), t->english.c_str());
      // Records the new translation as the one on show, so the next change of language still
      // recognises the text as untouched.
      t->translated = t->text;
    }
  }
}

}  // namespace sky
