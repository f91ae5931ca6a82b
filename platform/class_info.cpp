// SPDX-License-Identifier: GPL-3.0-or-later
// Class descriptions, the registry, and the JSON conversions of field types.
#include "platform/class_info.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>

#include "platform/assets.h"
#include "platform/color_text.h"
#include "platform/json_text.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace sky {

using nlohmann::json;

std::string_view ArgKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "none";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::String: return "string";
    case ArgKind::Object: return "object";
    case ArgKind::Bool: return "bool";
  }
  return "?";
}

// ---------------------------------------------------------------------------
// Wiring

void Wiring::Invoke() const { Invoke(std::monostate{}); }

// An empty variant means the caller has no value to pass. A wiring with a dynamic argument then
// falls back to its stored one, as does a wiring with a fixed argument whatever the caller passes.
void Wiring::Invoke(const MethodArg& dynamicValue) const {
  // A lost target is an expected state, not a fatal one: the call is logged and dropped.
  Component* c = target.get();
  if (!c || !method) {
    Log::Warn("a wired call has lost its target", method ? " (" + method->name + ")" : "");
    return;
  }
  detail::CallerScope as(*c, method->name.c_str());
  if (dynamicArg && !std::holds_alternative<std::monostate>(dynamicValue))
    method->call(*c, dynamicValue);
  else
    method->call(*c, arg);
}

// ---------------------------------------------------------------------------
// Descriptions

const FieldDesc* ClassDesc::FindField(std::string_view n) const {
  // Goes from the class up through its bases, so a field declared in a derived class hides a base
  // field of the same name.
  for (const ClassDesc* d = this; d; d = d->base)
    for (const FieldDesc& f : d->fields)
      if (f.name == n) return &f;
  return nullptr;
}

// Also searches the bases, so a scene can wire a method that a component inherits.
const MethodDesc* ClassDesc::FindMethod(std::string_view n) const {
  for (const ClassDesc* d = this; d; d = d->base)
    for (const MethodDesc& m : d->methods)
      if (m.name == n) return &m;
  return nullptr;
}

// Base fields come first, from the root class down, and a name used at two levels appears twice.
// The pointers lead into the descriptions' own field lists, so those lists must not change while
// the result is in use.
std::vector<const FieldDesc*> ClassDesc::AllFields() const {
  std::vector<const FieldDesc*> out;
  if (base) out = base->AllFields();
  for (const FieldDesc& f : fields) out.push_back(&f);
  return out;
}

bool ClassDesc::IsA(const ClassDesc& other) const {
  // Compares addresses, not names, so both sides must be the registered descriptions. A class
  // counts as being itself.
  for (const ClassDesc* d = this; d; d = d->base)
    if (d == &other) return true;
  return false;
}

ClassRegistry& ClassRegistry::Get() {
  // Built at the first call, so registration may run during static initialisation in whatever
  // order.
  static ClassRegistry registry;
  return registry;
}

const ClassDesc& ClassRegistry::Insert(std::unique_ptr<ClassDesc> d) {
  if (byName_.count(d->name)) {
    Log::Error("two classes registered as '", d->name, "'");
    std::abort();  // a programmer error: names must be unique
  }
  const ClassDesc& ref = *d;
  // Both maps hold plain pointers while classes_ owns the description. Moving the unique_ptr does
  // not move the object it points to, so these pointers and the returned reference stay valid.
  byName_[d->name] = d.get();
  byType_[d->type] = d.get();
  classes_.push_back(std::move(d));
  return ref;
}

const ClassDesc* ClassRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const ClassDesc* ClassRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const ClassDesc*> ClassRegistry::All() const {
  std::vector<const ClassDesc*> out;
  for (const auto& d : classes_) out.push_back(d.get());
  return out;
}

std::unique_ptr<Component> ClassRegistry::Create(const ClassDesc& d) const {
  std::unique_ptr<Component> c = d.create();
  // The description is attached after construction, so a component's constructor cannot rely on
  // it.
  AttachDesc(*c, d);
  return c;
}

void ClassRegistry::FailUnregistered(const char* type) {
  int status = 0;
  // The demangled name is allocated with malloc, hence the free after the message; on failure it
  // is null, which free accepts, and the raw name is logged.
  char* readable = abi::__cxa_demangle(type, nullptr, nullptr, &status);
  Log::Error("component class ", status == 0 ? readable : type,
             " is not registered (add it to the engine or game class registration)");
  std::free(readable);
  std::abort();  // a programmer error
}

void AttachDesc(Component& c, const ClassDesc& d) { c.desc_ = &d; }

// ---------------------------------------------------------------------------
// Remapping

namespace {
// Packs the index above the generation: index 3, generation 2 gives 0x300000002. With the
// generation in the key, an old handle does not match a newer object in the same slot.
uint64_t Key(Handle h) { return (uint64_t(h.index) << 32) | h.generation; }
}  // namespace

void RemapTable::Add(const Object* from, Object* to) { map_[Key(from->handle())] = to->handle(); }

Handle RemapTable::Map(Handle from) const {
  auto it = map_.find(Key(from));
  // A handle that was not added comes back unchanged, so references to objects outside the table
  // keep their target.
  return it == map_.end() ? from : it->second;
}

// ---------------------------------------------------------------------------
// Field conversions

namespace {
// Writes through a pointer to the first component, so the vector's members must lie next to each
// other. A bad element stops the loop with the earlier ones already written, so after a failure
// `out` may be half changed.
bool ReadFloatArray(const json& j, float* out, size_t n, std::string& err) {
  if (!j.is_array() || j.size() != n) {
    err = "expected a list of " + std::to_string(n) + " numbers";
    return false;
  }
  for (size_t i = 0; i < n; ++i) {
    if (!JsonToFloat(j[i], out[i])) {
      err = "expected a list of " + std::to_string(n) + " finite numbers";
      return false;
    }
  }
  return true;
}
}  // namespace

bool FieldTraits<bool>::Read(bool& v, const json& j, LoadContext&, std::string& err) {
  if (j.is_boolean()) {
    v = j.get<bool>();
    return true;
  }
  // The integers 0 and 1 also pass; 2 and the fractional form 1.0 do not.
  if (j.is_number_integer() && (j.get<int64_t>() == 0 || j.get<int64_t>() == 1)) {
    v = j.get<int64_t>() == 1;
    return true;
  }
  err = "expected true or false";
  return false;
}
json FieldTraits<bool>::Write(const bool& v) { return v; }

bool FieldTraits<int>::Read(int& v, const json& j, LoadContext&, std::string& err) {
  if (JsonToInt(j, v)) return true;
  err = "expected a whole number";
  return false;
}
json FieldTraits<int>::Write(const int& v) { return v; }

bool FieldTraits<float>::Read(float& v, const json& j, LoadContext&, std::string& err) {
  if (JsonToFloat(j, v)) return true;
  err = "expected a number";
  return false;
}
json FieldTraits<float>::Write(const float& v) { return v; }

bool FieldTraits<std::string>::Read(std::string& v, const json& j, LoadContext&,
                                    std::string& err) {
  if (j.is_string()) {
    v = j.get<std::string>();
    return true;
  }
  err = "expected a text";
  return false;
}
json FieldTraits<std::string>::Write(const std::string& v) { return v; }

bool FieldTraits<glm::vec2>::Read(glm::vec2& v, const json& j, LoadContext&, std::string& err) {
  return ReadFloatArray(j, &v.x, 2, err);
}
json FieldTraits<glm::vec2>::Write(const glm::vec2& v) { return json::array({v.x, v.y}); }

bool FieldTraits<glm::vec3>::Read(glm::vec3& v, const json& j, LoadContext&, std::string& err) {
  return ReadFloatArray(j, &v.x, 3, err);
}
json FieldTraits<glm::vec3>::Write(const glm::vec3& v) { return json::array({v.x, v.y, v.z}); }

bool FieldTraits<glm::vec4>::Read(glm::vec4& v, const json& j, LoadContext&, std::string& err) {
  // Accepts a colour text, three numbers or four.
  if (j.is_string()) {
    if (auto c = ParseColorText(j.get<std::string>())) {
      v = *c;
      return true;
    }
    err = "not a colour: " + JsonForMessage(j);
    return false;
  }
  if (j.is_array() && j.size() == 3) {
    if (!ReadFloatArray(j, &v.x, 3, err)) return false;
    // Three numbers mean an opaque colour: [1, 0.5, 0] gets alpha 1.
    v.w = 1.0f;
    return true;
  }
  if (ReadFloatArray(j, &v.x, 4, err)) return true;
  // Replaces the message about a list of 4 numbers, which would hide the other accepted forms.
  err = "expected a colour (\"#RRGGBB\" or a list of 3 or 4 numbers)";
  return false;
}
// The text form is not kept: a colour read as "#RRGGBB" is written as four numbers.
json FieldTraits<glm::vec4>::Write(const glm::vec4& v) { return json::array({v.x, v.y, v.z, v.w}); }

namespace {
GameObject* ResolveId(const json& j, LoadContext& ctx, std::string& err) {
  if (!j.is_string()) {
    err = "expected an object reference like \"#id\"";
    return nullptr;
  }
  const std::string s = j.get<std::string>();
  // Tested before the lookup, so "#self" means the object being loaded even if some object has the
  // id "self".
  if (s == "#self") return ctx.current;
  if (s.size() < 2 || s[0] != '#') {
    err = "expected an object reference like \"#id\", got \"" + s + "\"";
    return nullptr;
  }
  // The id is looked up without its '#'; a lone "#" was refused above.
  GameObject* o = ctx.FindId(std::string_view(s).substr(1));
  if (!o) err = "no object with id '" + s.substr(1) + "'";
  return o;
}

std::string Readable(const char* mangled) {
  int status = 0;
  char* r = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string out = status == 0 ? r : mangled;
  std::free(r);
  // Drops the leading namespace, so messages show the class name alone.
  if (out.rfind("sky::", 0) == 0) out = out.substr(5);
  return out;
}
}  // namespace

bool ReadObjectRef(Handle& out, const json& j, LoadContext& ctx, std::string& err,
                   bool (*matches)(const Component*), const char* componentType) {
  // Cleared first, so a failed read leaves an empty reference and not the old one. A null is a
  // valid way to write "no object" and succeeds.
  out = {};
  if (j.is_null()) return true;
  GameObject* o = ResolveId(j, ctx, err);
  if (!o) return false;
  // Without a matcher the field refers to the object itself. With one, it gets the handle of the
  // first component that matches, in the object's order, so a second component of the same type
  // cannot be reached by this route.
  if (!matches) {
    out = o->handle();
    return true;
  }
  for (const auto& c : o->components()) {
    if (matches(c.get())) {
      out = c->handle();
      return true;
    }
  }
  err = "object '" + o->name + "' has no " + Readable(componentType) + " component";
  return false;
}

json WriteObjectRef(Handle h) {
  Object* o = Object::Resolve(h);
  // A reference whose object is gone is written as null.
  if (!o) return nullptr;
  if (auto* g = dynamic_cast<GameObject*>(o)) return "#" + g->Path();
  if (auto* c = dynamic_cast<Component*>(o))
    return "#" + c->gameObject().Path() + ":" + std::string(c->className());
  return nullptr;
}

Asset* ReadAsset(const json& j, LoadContext& ctx, std::string& err, std::type_index type) {
  // Null is returned both for a JSON null, which is fine, and for a failure, so the caller has to
  // tell them apart by `err`. That is why it is cleared here and given a general text below when
  // the loader left none.
  err.clear();
  if (j.is_null()) return nullptr;
  if (!j.is_string()) {
    err = "expected an asset path";
    return nullptr;
  }
  Asset* a = ctx.assets().Load(j.get<std::string>(), type, &err);
  if (!a && err.empty()) err = "cannot load asset '" + j.get<std::string>() + "'";
  return a;
}

json WriteAsset(const Asset* a) { return a ? json(a->path()) : json(nullptr); }

// Wiring: {"target": "#id", "method": "Name", "arg": ..., "component": "Class"}
bool FieldTraits<Wiring>::Read(Wiring& v, const json& j, LoadContext& ctx, std::string& err) {
  if (!j.is_object()) {
    err = "expected {\"target\": \"#id\", \"method\": \"Name\"}";
    return false;
  }
  // Unknown keys are refused because a misspelt "arg" would otherwise load quietly as a wiring
  // with a dynamic argument.
  for (const auto& [key, value] : j.items()) {
    if (key != "target" && key != "method" && key != "arg" && key != "component") {
      err = "unknown key '" + key + "' in a wiring";
      return false;
    }
  }
  if (!j.contains("target") || !j.contains("method") || !j["method"].is_string()) {
    err = "a wiring needs \"target\" and \"method\"";
    return false;
  }
  GameObject* target = ResolveId(j["target"], ctx, err);
  if (!target) return false;
  const std::string method = j["method"].get<std::string>();
  const std::string wanted = j.contains("component") && j["component"].is_string()
                                 ? j["component"].get<std::string>()
                                 : "";
  Component* found = nullptr;
  const MethodDesc* m = nullptr;
  // The first component that has the method wins. "component" settles which one is meant when
  // several do; it must be the component's own class name, as a base class name does not match.
  for (const auto& c : target->components()) {
    if (!c->desc()) continue;
    if (!wanted.empty() && c->desc()->name != wanted) continue;
    if (const MethodDesc* md = c->desc()->FindMethod(method)) {
      found = c.get();
      m = md;
      break;
    }
  }
  if (!m) {
    err = "object '" + target->name + "' has no " + (wanted.empty() ? "" : wanted + " ") +
          "component with a scene-callable method '" + method + "'";
    return false;
  }
  // Assigned before the argument is checked, so `v` is already changed if the read then fails.
  v.target = Ref<Component>(found);
  v.method = m;
  v.arg = std::monostate{};
  // Leaving "arg" out and writing null differ: without it the method gets the value passed to
  // Invoke, while a null, accepted for a method that takes no argument, fixes the call to pass
  // nothing.
  v.dynamicArg = !j.contains("arg");
  if (v.dynamicArg) return true;
  const json& a = j["arg"];
  bool ok = false;
  switch (m->arg) {
    case ArgKind::None: ok = a.is_null(); break;
    case ArgKind::Int: {
      int i = 0;
      ok = JsonToInt(a, i);
      if (ok) v.arg = i;
      break;
    }
    case ArgKind::Float: {
      float f = 0.0f;
      ok = JsonToFloat(a, f);
      if (ok) v.arg = f;
      break;
    }
    // Stricter than a bool field: 0 and 1 are not accepted.
    case ArgKind::Bool:
      ok = a.is_boolean();
      if (ok) v.arg = a.get<bool>();
      break;
    case ArgKind::String:
      ok = a.is_string();
      if (ok) v.arg = a.get<std::string>();
      break;
    case ArgKind::Object: {
      // The lookup error goes into its own string so that the method's name can be put before it.
      // Returning at once keeps the general message below from replacing it.
      std::string e;
      GameObject* o = ResolveId(a, ctx, e);
      ok = o != nullptr;
      if (ok) v.arg = Ref<GameObject>(o);
      if (!ok) {
        err = "argument of '" + method + "': " + e;
        return false;
      }
      break;
    }
  }
  if (!ok) {
    err = "method '" + method + "' takes " +
          (m->arg == ArgKind::None ? std::string("no argument")
                                   : "an argument of kind " + std::string(ArgKindName(m->arg)));
    return false;
  }
  return true;
}

json FieldTraits<Wiring>::Write(const Wiring& v) {
  json j;
  j["target"] = v.target ? json("#" + v.target->gameObject().Path()) : json(nullptr);
  j["method"] = v.method ? v.method->name : "";
  // A dynamic argument is left out altogether, as its absence is what makes Read set dynamicArg
  // again.
  if (!v.dynamicArg) {
    std::visit(
        [&](const auto& a) {
          using A = std::decay_t<decltype(a)>;
          if constexpr (std::is_same_v<A, std::monostate>)
            j["arg"] = nullptr;
          else if constexpr (std::is_same_v<A, Ref<GameObject>>)
            j["arg"] = a ? json("#" + a->Path()) : json(nullptr);
          else
            j["arg"] = a;
        },
        v.arg);
  }
  return j;
}

void FieldTraits<Wiring>::Remap(Wiring& v, const RemapTable& t) {
  // A wiring can hold two references, its target and an object argument, and both must follow the
  // table. Otherwise the call would reach the new target but still pass the old object.
  v.target = Ref<Component>::FromHandle(t.Map(v.target.handle()));
  if (auto* r = std::get_if<Ref<GameObject>>(&v.arg))
    *r = Ref<GameObject>::FromHandle(t.Map(r->handle()));
}

}  // namespace sky
