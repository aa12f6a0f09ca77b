#pragma once
// An event with ordered subscribers. Handlers run in subscription order; a handler may
// subscribe or unsubscribe others (or itself) while the event is being raised: removals take
// effect at once, additions from the next raise.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace lacq {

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
        std::vector<Token> order;
        order.reserve(m_handlers.size());
        for (auto& h : m_handlers) order.push_back(h.token);
        for (Token token : order) {
            // Copy the handler: it may unsubscribe itself while it runs.
            Handler handler;
            for (auto& h : m_handlers)
                if (h.token == token) handler = h.handler;
            if (handler) handler(args...);
        }
    }

    size_t subscriber_count() const { return m_handlers.size(); }
    void clear() { m_handlers.clear(); }

private:
    struct Entry {
        Token token;
        Handler handler;
    };
    std::vector<Entry> m_handlers;
    Token m_next_token = 0;
};

}  // namespace lacq
