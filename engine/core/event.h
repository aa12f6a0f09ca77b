#pragma once
// An event with ordered subscribers. Handlers run in subscription order; a handler may
// subscribe or unsubscribe others (or itself) while the event is being raised: removals take
// effect at once, additions from the next raise.
//
// A subscription may belong to a component (`subscribe(*this, handler)`): it is dropped once
// the component's object has been destroyed, so an event that outlives its listeners (the
// application's pause event, a persistent manager's) never calls into a destroyed scene.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace lacq {

class World;
using ObjectId = uint64_t;
// Whether the object is still in the world (defined with the world).
bool object_alive(const World& world, ObjectId id);

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t;

    Token subscribe(Handler handler) {
        Token token = ++m_next_token;
        m_handlers.push_back({token, std::move(handler)});
        return token;
    }

    // A subscription that ends with its owner's object (any component, or a scene object).
    template <typename Owner>
    Token subscribe(const Owner& owner, Handler handler) {
        Token token = subscribe(std::move(handler));
        m_handlers.back().world = &owner.world();
        if constexpr (requires { owner.object(); }) m_handlers.back().owner = owner.object().id();
        else m_handlers.back().owner = owner.id();
        return token;
    }

    // Returns false if the token was not subscribed.
    bool unsubscribe(Token token) {
        for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it) {
            if (it->token == token) {
                m_handlers.erase(it);
                return true;
            }
        }
        return false;
    }

    void raise(Args... args) {
        drop_gone_owners();
        std::vector<Token> order;
        order.reserve(m_handlers.size());
        for (auto& h : m_handlers) order.push_back(h.token);
        for (Token token : order) {
            // Copy the handler: it may unsubscribe itself while it runs.
            Handler handler;
            for (auto& h : m_handlers)
                if (h.token == token && (!h.world || object_alive(*h.world, h.owner))) handler = h.handler;
            if (handler) handler(args...);
        }
    }

    size_t subscriber_count() {
        drop_gone_owners();
        return m_handlers.size();
    }
    void clear() { m_handlers.clear(); }

private:
    struct Entry {
        Token token;
        Handler handler;
        const World* world = nullptr;  // with an owner: the owner's world and object
        ObjectId owner = 0;
    };

    void drop_gone_owners() {
        std::erase_if(m_handlers, [](const Entry& e) { return e.world && !object_alive(*e.world, e.owner); });
    }
    std::vector<Entry> m_handlers;
    Token m_next_token = 0;
};

}  // namespace lacq
