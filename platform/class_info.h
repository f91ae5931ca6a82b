// SPDX-License-Identifier: GPL-3.0-or-later
// One description per component class: its scene-set fields and its
// scene-callable methods. The scene loader, Instantiate, the inspector dump,
// button wiring and the harness all work from these descriptions.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/object.h"

namespace sky {

class AssetCache;
class LoadContext;
class RemapTable;

// ---------------------------------------------------------------------------
// Methods callable from the scene (button wiring, sliders, pointer events, the harness)

enum class ArgKind { None, Int, Float, String, Object, Bool };
std::string_view ArgKindName(ArgKind k);

using MethodArg = std::variant<std::monostate, int, float, std::string, Ref<GameObject>, bool>;

struct MethodDesc {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const MethodArg&)> call;
};

// A method bound to a target component, with the argument to pass; what a
// button's on-click list holds.
struct Wiring {
  Ref<Component> target;
  const MethodDesc* method = nullptr;
  MethodArg arg;
  // Passes the sender's value (a slider's value) when the wiring has no argument.
  bool dynamicArg = false;

  void Invoke() const;
  void Invoke(const MethodArg& dynamicValue) const;
};

// ---------------------------------------------------------------------------
// Fields set from scene files

struct FieldDesc {
  std::string name;
  // Reads a JSON value into the field; on failure returns false with `error` set.
  std::function<bool(Component&, const nlohmann::json&, LoadContext&, std::string& error)> read;
  std::function<nlohmann::json(const Component&)> write;
  std::function<void(const Component& from, Component& to)> copy;
  std::function<void(Component&, const RemapTable&)> remap;
};

struct ClassDesc {
  std::string name;
  std::type_index type = typeid(void);
  const ClassDesc* base = nullptr;
  bool isBehaviour = false;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldDesc> fields;
  std::vector<MethodDesc> methods;

  const FieldDesc* FindField(std::string_view n) const;
  const MethodDesc* FindMethod(std::string_view n) const;
  // Every field, the base class's first.
  std::vector<const FieldDesc*> AllFields() const;
  bool IsA(const ClassDesc& other) const;
};

// ---------------------------------------------------------------------------
// Conversions of field types to and from JSON

// Remaps references that point inside a copied tree to the copy.
class RemapTable {
 public:
  void Add(const Object* from, Object* to);
  // The copy of `from`, or `from` itself when it lies outside the copied tree.
  Handle Map(Handle from) const;

 private:
  std::unordered_map<uint64_t, Handle> map_;
};

template <typename T, typename Enable = void>
struct FieldTraits;  // specialised below for every supported field type

template <>
struct FieldTraits<bool> {
  static bool Read(bool& v, const nlohmann::json& j, LoadContext&, std::string& err);
  static nlohmann::json Write(const bool& v);
};
template <>
struct FieldTraits<int> {
  static bool Read(int& v, const nlohmann::json& j, LoadContext&, std::string& err);
  static nlohmann::json Write(const int& v);
};
template <>
struct FieldTraits<float> {
  static bool Read(float& v, const nlohmann::json& j, LoadContext&, std::string& err);
  static nlohmann::json Write(const float& v);
};
template <>
struct FieldTraits<std::string> {
  static bool Read(std::string& v, const nlohmann::json& j, LoadContext&, std::string& err);
  static nlohmann::json Write(const std::string& v);
};
template <>
struct FieldTraits<glm::vec2> {
  static bool Read(glm::vec2& v, const nlohmann::json& j, LoadContext&, std::string& err);
  static nlohmann::json Write(const glm::vec2& v);
};
template <>
struct FieldTraits<glm::vec3> {
  static bool Read(glm::vec3& v, const nlohmann::json& j, LoadContext&, std::string& err);
  static nlohmann::json Write(const glm::vec3& v);
};
// Colours: "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1.
template <>
struct FieldTraits<glm::vec4> {
  static bool Read(glm::vec4& v, const nlohmann::json& j, LoadContext&, std::string& err);
  static nlohmann::json Write(const glm::vec4& v);
};
template <>
struct FieldTraits<Wiring> {
  static bool Read(Wiring& v, const nlohmann::json& j, LoadContext&, std::string& err);
  static nlohmann::json Write(const Wiring& v);
  static void Remap(Wiring& v, const RemapTable& t);
};

// References to objects ("#id") and to components on them.
// `matches` null: the object itself; otherwise its first component that matches.
bool ReadObjectRef(Handle& out, const nlohmann::json& j, LoadContext& ctx, std::string& err,
                   bool (*matches)(const Component*), const char* componentType);
nlohmann::json WriteObjectRef(Handle h);

template <typename U>
struct FieldTraits<Ref<U>> {
  static bool Read(Ref<U>& v, const nlohmann::json& j, LoadContext& ctx, std::string& err) {
    Handle h;
    bool (*matches)(const Component*) = nullptr;
    if constexpr (!std::is_same_v<U, GameObject>)
      matches = [](const Component* c) { return dynamic_cast<const U*>(c) != nullptr; };
    if (!ReadObjectRef(h, j, ctx, err, matches, typeid(U).name())) return false;
    v = Ref<U>::FromHandle(h);
    return true;
  }
  static nlohmann::json Write(const Ref<U>& v) { return WriteObjectRef(v.handle()); }
  static void Remap(Ref<U>& v, const RemapTable& t) { v = Ref<U>::FromHandle(t.Map(v.handle())); }
};

// Shared assets (materials, clips, meshes): a path relative to assets/.
class Asset {
 public:
  virtual ~Asset() = default;
  const std::string& path() const { return path_; }

 private:
  friend class AssetCache;
  std::string path_;
};
Asset* ReadAsset(const nlohmann::json& j, LoadContext& ctx, std::string& err,
                 std::type_index type);
nlohmann::json WriteAsset(const Asset* a);

template <typename U>
struct FieldTraits<U*, std::enable_if_t<std::is_base_of_v<Asset, U>>> {
  static bool Read(U*& v, const nlohmann::json& j, LoadContext& ctx, std::string& err) {
    Asset* a = ReadAsset(j, ctx, err, typeid(U));
    if (!err.empty()) return false;
    v = static_cast<U*>(a);
    return true;
  }
  static nlohmann::json Write(U* const& v) { return WriteAsset(v); }
};

template <typename T>
concept Remappable = requires(T& v, const RemapTable& t) { FieldTraits<T>::Remap(v, t); };

// Lists: a JSON array of the element's form; a bad element names its index.
template <typename E>
struct FieldTraits<std::vector<E>> {
  static bool Read(std::vector<E>& v, const nlohmann::json& j, LoadContext& ctx,
                   std::string& err) {
    if (!j.is_array()) {
      err = "expected a list";
      return false;
    }
    std::vector<E> out(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      if (!FieldTraits<E>::Read(out[i], j[i], ctx, err)) {
        err = "element " + std::to_string(i) + ": " + err;
        return false;
      }
    }
    v = std::move(out);
    return true;
  }
  static nlohmann::json Write(const std::vector<E>& v) {
    nlohmann::json a = nlohmann::json::array();
    for (const E& e : v) a.push_back(FieldTraits<E>::Write(e));
    return a;
  }
  static void Remap(std::vector<E>& v, const RemapTable& t)
    requires Remappable<E>
  {
    for (E& e : v) FieldTraits<E>::Remap(e, t);
  }
};

// ---------------------------------------------------------------------------
// Building a description

template <typename T>
class ClassInfo {
 public:
  explicit ClassInfo(ClassDesc& d) : d_(d) {}

  template <typename M, typename Base>
  ClassInfo& field(std::string name, M Base::*member) {
    static_assert(std::is_base_of_v<Base, T>);
    FieldDesc f;
    f.name = std::move(name);
    f.read = [member](Component& c, const nlohmann::json& j, LoadContext& ctx, std::string& err) {
      return FieldTraits<M>::Read(static_cast<T&>(c).*member, j, ctx, err);
    };
    f.write = [member](const Component& c) {
      return FieldTraits<M>::Write(static_cast<const T&>(c).*member);
    };
    f.copy = [member](const Component& from, Component& to) {
      static_cast<T&>(to).*member = static_cast<const T&>(from).*member;
    };
    if constexpr (Remappable<M>) {
      f.remap = [member](Component& c, const RemapTable& t) {
        FieldTraits<M>::Remap(static_cast<T&>(c).*member, t);
      };
    }
    d_.fields.push_back(std::move(f));
    return *this;
  }

  // A field read and written through accessors (for engine components whose
  // setters do work, such as keeping a fill amount in range).
  template <typename M>
  ClassInfo& property(std::string name, M (T::*getter)() const, void (T::*setter)(M)) {
    FieldDesc f;
    f.name = std::move(name);
    f.read = [getter, setter](Component& c, const nlohmann::json& j, LoadContext& ctx,
                              std::string& err) {
      std::decay_t<M> v = (static_cast<T&>(c).*getter)();
      if (!FieldTraits<std::decay_t<M>>::Read(v, j, ctx, err)) return false;
      (static_cast<T&>(c).*setter)(v);
      return true;
    };
    f.write = [getter](const Component& c) {
      return FieldTraits<std::decay_t<M>>::Write((static_cast<const T&>(c).*getter)());
    };
    f.copy = [getter, setter](const Component& from, Component& to) {
      (static_cast<T&>(to).*setter)((static_cast<const T&>(from).*getter)());
    };
    d_.fields.push_back(std::move(f));
    return *this;
  }

  template <typename Base>
  ClassInfo& method(std::string name, void (Base::*fn)()) {
    return add(std::move(name), ArgKind::None,
               [fn](Component& c, const MethodArg&) { (static_cast<T&>(c).*fn)(); });
  }
  template <typename Base>
  ClassInfo& method(std::string name, void (Base::*fn)(int)) {
    return add(std::move(name), ArgKind::Int, [fn](Component& c, const MethodArg& a) {
      (static_cast<T&>(c).*fn)(std::holds_alternative<int>(a) ? std::get<int>(a) : 0);
    });
  }
  template <typename Base>
  ClassInfo& method(std::string name, void (Base::*fn)(float)) {
    return add(std::move(name), ArgKind::Float, [fn](Component& c, const MethodArg& a) {
      (static_cast<T&>(c).*fn)(std::holds_alternative<float>(a) ? std::get<float>(a) : 0.0f);
    });
  }
  template <typename Base>
  ClassInfo& method(std::string name, void (Base::*fn)(bool)) {
    return add(std::move(name), ArgKind::Bool, [fn](Component& c, const MethodArg& a) {
      (static_cast<T&>(c).*fn)(std::holds_alternative<bool>(a) && std::get<bool>(a));
    });
  }
  template <typename Base>
  ClassInfo& method(std::string name, void (Base::*fn)(const std::string&)) {
    return add(std::move(name), ArgKind::String, [fn](Component& c, const MethodArg& a) {
      static const std::string empty;
      (static_cast<T&>(c).*fn)(std::holds_alternative<std::string>(a) ? std::get<std::string>(a)
                                                                        : empty);
    });
  }
  template <typename Base>
  ClassInfo& method(std::string name, void (Base::*fn)(GameObject*)) {
    return add(std::move(name), ArgKind::Object, [fn](Component& c, const MethodArg& a) {
      GameObject* o =
          std::holds_alternative<Ref<GameObject>>(a) ? std::get<Ref<GameObject>>(a).get() : nullptr;
      (static_cast<T&>(c).*fn)(o);
    });
  }

  // Takes over the fields and methods described for a base class.
  template <typename Base>
  ClassInfo& inherit();

 private:
  ClassInfo& add(std::string name, ArgKind kind,
                 std::function<void(Component&, const MethodArg&)> call) {
    d_.methods.push_back(MethodDesc{std::move(name), kind, std::move(call)});
    return *this;
  }
  ClassDesc& d_;
};

template <typename T>
concept Describable = requires(ClassInfo<T>& c) { T::Describe(c); };

// Every component class the scenes may name. Filled once at start-up
// (RegisterEngineClasses, then the game's own), read-only afterwards.
class ClassRegistry {
 public:
  static ClassRegistry& Get();

  template <typename T>
  const ClassDesc& Add(std::string name) {
    if (const ClassDesc* existing = Find(std::type_index(typeid(T)))) return *existing;
    auto d = std::make_unique<ClassDesc>();
    d->name = std::move(name);
    d->type = typeid(T);
    d->isBehaviour = std::is_base_of_v<Behaviour, T>;
    d->create = [] { return std::unique_ptr<Component>(new T()); };
    ClassInfo<T> info(*d);
    if constexpr (Describable<T>) T::Describe(info);
    return Insert(std::move(d));
  }

  const ClassDesc* Find(std::string_view name) const;
  const ClassDesc* Find(std::type_index type) const;
  template <typename T>
  const ClassDesc& Of() const {
    const ClassDesc* d = Find(std::type_index(typeid(T)));
    if (!d) FailUnregistered(typeid(T).name());
    return *d;
  }
  std::vector<const ClassDesc*> All() const;
  // A new component of a registered class, with its description attached.
  std::unique_ptr<Component> Create(const ClassDesc& d) const;

 private:
  const ClassDesc& Insert(std::unique_ptr<ClassDesc> d);
  [[noreturn]] static void FailUnregistered(const char* type);
  std::vector<std::unique_ptr<ClassDesc>> classes_;
  std::map<std::string, const ClassDesc*, std::less<>> byName_;
  std::unordered_map<std::type_index, const ClassDesc*> byType_;
};

template <typename T>
template <typename Base>
ClassInfo<T>& ClassInfo<T>::inherit() {
  static_assert(std::is_base_of_v<Base, T>);
  const ClassDesc& b = ClassRegistry::Get().Of<Base>();
  d_.base = &b;
  return *this;
}

void AttachDesc(Component& c, const ClassDesc& d);

template <typename T>
T* GameObject::AddComponent() {
  const ClassDesc& d = ClassRegistry::Get().Of<T>();
  return static_cast<T*>(AddComponent(ClassRegistry::Get().Create(d)));
}

}  // namespace sky
