/*
 * Keeps one entry per component class and answers lookups of its fields, operations and events by
 * name. The registry owns the entries through m_types, while the two maps hold plain pointers to
 * them; each entry is its own allocation, so those pointers stay good as the vector grows. A
 * lookup that finds nothing gives null rather than an error.
 */
#include "engine/core/type_registry.h"

#include <nlohmann/json.hpp>
#include <typeinfo>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace lacq {

// Built on the first call and kept for later ones. set_factory() must have run before, as calling
// an empty std::function throws.
const Component& TypeInfo::prototype() const {
    if (!m_prototype) m_prototype = m_make();
    return *m_prototype;
}

const FieldInfo* TypeInfo::field(std::string_view name) const {
    for (const FieldInfo& f : m_fields)
        if (f.name == name) return &f;
    return nullptr;
}

// Gathers into a local list first, so `texts` is left untouched whenever an error is returned. A
// single text counts as a list of one.
std::string OpInfo::texts_from(const nlohmann::json& given, std::vector<std::string>* texts) const {
    std::vector<std::string> out;
    if (given.is_string()) {
        out.push_back(given.get<std::string>());
    } else if (given.is_array()) {
        for (const nlohmann::json& t : given) {
            if (!t.is_string()) return "each of the texts of '" + name + "' must be a text, not " + t.dump();
            out.push_back(t.get<std::string>());
        }
    } else {
        return "'" + name + "' takes a text or a list of texts, not " + given.dump();
    }
    // With text_counts {1, 3} and two texts given, the message ends "takes 1 or 3 texts, not 2".
    if (std::find(text_counts.begin(), text_counts.end(), out.size()) == text_counts.end()) {
        std::string counts;
        for (size_t n : text_counts) counts += (counts.empty() ? "" : " or ") + std::to_string(n);
        return "'" + name + "' takes " + counts + " texts, not " + std::to_string(out.size());
    }
    *texts = std::move(out);
    return {};
}

const OpInfo* TypeInfo::op(std::string_view name) const {
    for (const OpInfo& o : m_ops)
        if (o.name == name) return &o;
    return nullptr;
}

const EventInfo* TypeInfo::event(std::string_view name) const {
    for (const EventInfo& e : m_events)
        if (e.name == name) return &e;
    return nullptr;
}

void TypeInfo::set_factory(std::function<Component&(SceneObject&)> add, std::function<std::unique_ptr<Component>()> make,
                           std::function<std::vector<Component*>(const SceneObject&)> components_on) {
    m_add = std::move(add);
    m_make = std::move(make);
    m_components_on = std::move(components_on);
}

// A later entry of the same name replaces the earlier one, so a class may refine what it
// takes over from its base (a toggle's click is its own).
void TypeInfo::add_field(FieldInfo field) {
    // A replaced entry moves to the end of the list. Erasing and appending can both move entries
    // in memory, so a pointer from field() must not be kept across this call; the same holds for
    // operations and events.
    std::erase_if(m_fields, [&](const FieldInfo& f) { return f.name == field.name; });
    m_fields.push_back(std::move(field));
}
void TypeInfo::add_op(OpInfo op) {
    std::erase_if(m_ops, [&](const OpInfo& o) { return o.name == op.name; });
    m_ops.push_back(std::move(op));
}
void TypeInfo::add_event(EventInfo event) {
    std::erase_if(m_events, [&](const EventInfo& e) { return e.name == event.name; });
    m_events.push_back(std::move(event));
}

TypeRegistry& TypeRegistry::global() {
    static TypeRegistry registry;
    return registry;
}

// The C++ type decides whether an entry exists: a second call for the same type returns the first
// entry under its first name, even if `name` differs, and `inserted` tells the caller not to
// expect a new one.
TypeInfo& TypeRegistry::insert(const std::string& name, std::type_index type, bool& inserted) {
    auto it = m_by_type.find(type);
    if (it != m_by_type.end()) {
        inserted = false;
        return *it->second;
    }
    inserted = true;
    m_types.push_back(std::make_unique<TypeInfo>(name, type));
    TypeInfo& info = *m_types.back();
    m_by_name[name] = &info;
    m_by_type.emplace(type, &info);
    return info;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = m_by_name.find(std::string(name));
    return it == m_by_name.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = m_by_type.find(type);
    return it == m_by_type.end() ? nullptr : it->second;
}

// typeid looks at the object's actual class, and the match is exact: a derived class that was
// never entered gives null even when its base was.
const TypeInfo* TypeRegistry::of(const Component& component) const { return find(std::type_index(typeid(component))); }

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    for (auto& t : m_types) out.push_back(t.get());
    return out;
}

// Components are tried in the object's order, so an earlier one hides a later one's operation of
// the same name. Those without an entry are passed over.
std::pair<Component*, const OpInfo*> TypeRegistry::find_op(const SceneObject& object, std::string_view op) const {
    for (auto& c : object.components()) {
        const TypeInfo* info = of(*c);
        if (!info) continue;
        if (const OpInfo* found = info->op(op)) return {c.get(), found};
    }
    return {nullptr, nullptr};
}

}  // namespace lacq
