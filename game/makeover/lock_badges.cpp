#include "game/makeover/lock_badges.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "game/shell/catalogue.h"

namespace lacq::game {
namespace {

// The lock badge's picture ("ui/lock" in the scene files).
bool is_lock_picture(const std::string& sprite) {
    return sprite == "lock" || (sprite.size() > 5 && sprite.compare(sprite.size() - 5, 5, "/lock") == 0);
}

// The pulse on a badge: the badge's own scale and rotation, put back when it ends or the
// badge is hidden.
class LockPulse : public Behaviour {
public:
    void pulse() {
        if (m_left <= 0) {
            m_rest_scale = transform().local_scale();
            m_rest_rotation = transform().local_rotation();
        }
        m_left = kLockPulseSeconds;
        apply();
    }
    void update() override {
        if (m_left <= 0) return;
        m_left -= world().time().delta_time();
        apply();
    }
    void on_disable() override { stop(); }

private:
    void apply() {
        if (m_left <= 0) {
            stop();
            return;
        }
        float t = 1 - m_left / kLockPulseSeconds;  // 0 to 1 over the pulse
        float swell = 1 + 0.35f * std::sin(kPi * t);
        float wobble = 14.0f * std::sin(3 * 2 * kPi * t) * (1 - t);
        transform().set_local_scale({m_rest_scale.x * swell, m_rest_scale.y * swell, m_rest_scale.z});
        transform().set_local_rotation(m_rest_rotation + wobble);
    }
    void stop() {
        if (m_left == -1) return;
        m_left = -1;
        transform().set_local_scale(m_rest_scale);
        transform().set_local_rotation(m_rest_rotation);
    }

    float m_left = -1;  // seconds of the pulse to go; -1 when still
    Vec3 m_rest_scale{1, 1, 1};
    float m_rest_rotation = 0;
};

// The lock badge shown on the widget that took the last click, if it has one.
SceneObject* shown_badge_on(ui::EventSystem* events) {
    SceneObject* tapped = events ? events->last_click() : nullptr;
    if (!tapped || !tapped->active_in_hierarchy()) return nullptr;
    for (Transform* child : tapped->transform().children()) {
        SceneObject& o = child->object();
        const auto* image = o.get<ui::Image>();
        if (o.active_in_hierarchy() && image && is_lock_picture(image->sprite.name)) return &o;
    }
    return nullptr;
}

}  // namespace

void refresh_lock_badges(const PrefStore& prefs, const char* prefix, const ObjectList& badges,
                         bool tutorial_hides_first_two) {
    for (size_t i = 0; i < badges.size(); ++i) {
        int value = prefs.get_int(lock_key(prefix, static_cast<int>(i)));
        if (value == 0) {
            show(badges[i], false);
        } else if (value == 1) {
            if (tutorial_hides_first_two) {
                // The tutorial's hand must stay pickable: its first two tones never show a lock.
                for (size_t k = 0; k < 2 && k < badges.size(); ++k) show(badges[k], false);
            } else {
                show(badges[i], true);
            }
        }
    }
}

bool badge_shown(const ObjectList& badges, int index) {
    if (index < 0 || static_cast<size_t>(index) >= badges.size()) return false;
    const SceneObject* badge = badges[static_cast<size_t>(index)];
    return badge && badge->active_self();
}

void pulse_lock_badge(const ObjectList& badges, int index) {
    if (!badge_shown(badges, index)) return;
    SceneObject* badge = badges[static_cast<size_t>(index)];
    // The badge the player sees is the one on the widget tapped: the tutorial shows its own
    // copies of the skin tones over the family's panel. A choice made without a tap (a
    // delayed call, the driver) pulses the family's badge if its panel is open.
    if (SceneObject* tapped = shown_badge_on(badge->world().system<ui::EventSystem>())) badge = tapped;
    else if (!badge->active_in_hierarchy()) return;
    LockPulse* pulse = badge->get<LockPulse>();
    if (!pulse) pulse = &badge->add<LockPulse>();
    pulse->pulse();
}

void show(SceneObject* object, bool shown) {
    if (object) object->set_active(shown);
}

void show_all(const ObjectList& list, bool shown) {
    for (const Ref<SceneObject>& o : list) show(o, shown);
}

}  // namespace lacq::game
