#pragma once
// The table of component types that scene files, delayed calls by name and the automation
// driver reach by name. Each behaviour class declares its table once, next to its definition,
// in a static `reflect` function (see engine/scene/reflect.h):
//
//   void MusicManager::reflect(scene::Reflector<MusicManager>& r) {
//       r.field("songs", &MusicManager::songs);
//       r.op("pauseMusic", &MusicManager::pauseMusic);
//   }
//
// and is entered into the registry with `TypeRegistry::global().add<MusicManager>("MusicManager")`
// from its library's registration function (engine: scene::register_engine_types; game:
// game::register_types). The scene loader, Behaviour::invoke and the driver use that one table.
//
// Fields read and write values through JSON (the scene file's form); operations take no
// argument, one int or one bool; events are the widget callbacks a scene file binds
// operations to (a button's click, a toggle's new value).

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/forward.h"

namespace lacq {

class Component;

namespace scene {
class CheckContext;
class ApplyContext;
}  // namespace scene

struct FieldInfo {
    std::string name;
    std::string expected;  // "a number", "a sprite name", ... for error lines
    // Checks a scene file's value, reporting each fault with its place.
    std::function<void(const nlohmann::json&, scene::CheckContext&, const std::string& place)> check;
    // Sets a checked value.
    std::function<void(Component&, const nlohmann::json&, scene::ApplyContext&)> apply;
    // The value as the driver answers it.
    std::function<nlohmann::json(const Component&)> dump;
};

// What an operation takes: nothing, one int, one bool, or texts (an analytics event's name,
// parameter and value), given in a binding or a driver command as "text" or ["a", "b", "c"].
enum class ArgKind { None, Int, Bool, Text };

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, int)> call;  // a bool argument arrives as 0 or 1; unused for texts
    // A text operation: the numbers of texts it takes, and the call with them.
    std::vector<size_t> text_counts = {};
    std::function<void(Component&, const std::vector<std::string>&)> call_texts = {};

    // Why `given` does not fit this text operation, or empty; `texts` gets the texts.
    std::string texts_from(const nlohmann::json& given, std::vector<std::string>* texts) const;
};

struct EventInfo {
    std::string name;
    bool carries_bool = false;  // a toggle's value; otherwise the event carries nothing
    // Subscribes a handler that gets the event's value (when it has one).
    std::function<void(Component&, std::function<void(std::optional<bool>)>)> subscribe;
};

class TypeInfo {
public:
    TypeInfo(std::string name, std::type_index type) : m_name(std::move(name)), m_type(type) {}

    const std::string& name() const { return m_name; }
    std::type_index type() const { return m_type; }

    // Adds a component of this type to the object.
    Component& add_to(SceneObject& object) const { return m_add(object); }
    // The components of this type (or of types derived from it) on the object.
    std::vector<Component*> components_on(const SceneObject& object) const { return m_components_on(object); }
    // A detached instance, for questions about the type (what it derives from).
    const Component& prototype() const;

    const FieldInfo* field(std::string_view name) const;
    const OpInfo* op(std::string_view name) const;
    const EventInfo* event(std::string_view name) const;
    const std::vector<FieldInfo>& fields() const { return m_fields; }
    const std::vector<OpInfo>& ops() const { return m_ops; }
    const std::vector<EventInfo>& events() const { return m_events; }

    // Used by the reflector.
    void set_factory(std::function<Component&(SceneObject&)> add, std::function<std::unique_ptr<Component>()> make,
                     std::function<std::vector<Component*>(const SceneObject&)> components_on);
    void add_field(FieldInfo field);
    void add_op(OpInfo op);
    void add_event(EventInfo event);

private:
    std::string m_name;
    std::type_index m_type;
    std::function<Component&(SceneObject&)> m_add;
    std::function<std::unique_ptr<Component>()> m_make;
    std::function<std::vector<Component*>(const SceneObject&)> m_components_on;
    mutable std::unique_ptr<Component> m_prototype;
    std::vector<FieldInfo> m_fields;
    std::vector<OpInfo> m_ops;
    std::vector<EventInfo> m_events;
};

class TypeRegistry {
public:
    // The process's one table. Registration happens at start-up, before any scene loads.
    static TypeRegistry& global();

    // Enters T under `name` and fills its table from T::reflect. Adding a type twice keeps
    // the first entry, so registration functions may run more than once.
    template <typename T>
    TypeInfo& add(const std::string& name);

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    // The entry of the component's own class.
    const TypeInfo* of(const Component& component) const;
    std::vector<const TypeInfo*> all() const;

    // The first operation of that name among the components of the object, with its
    // component; {null, null} when none has one.
    std::pair<Component*, const OpInfo*> find_op(const SceneObject& object, std::string_view op) const;

private:
    TypeInfo& insert(const std::string& name, std::type_index type, bool& inserted);

    std::vector<std::unique_ptr<TypeInfo>> m_types;
    std::unordered_map<std::string, TypeInfo*> m_by_name;
    std::unordered_map<std::type_index, TypeInfo*> m_by_type;
};

}  // namespace lacq
