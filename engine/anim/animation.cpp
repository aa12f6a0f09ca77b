/*
 * Plays keyframe clips on a scene object by adding up game time and sampling the current clip at
 * each update. The current clip is kept as a name and looked up afresh whenever it is needed, so
 * clips may be replaced or removed while one plays. play() and on_enable() both reset the time
 * stamp from which update() measures its next step.
 */
#include "engine/anim/animation.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace lacq {

AnimationClip& Animation::add_clip(AnimationClip clip) {
    // Copied out first, because the clip that holds the name is moved from in the next statement.
    std::string name = clip.name();
    auto [it, inserted] = m_clips.insert_or_assign(std::move(name), std::move(clip));
    return it->second;
}

std::vector<AnimationClip> Animation::clips() const {
    std::vector<AnimationClip> out;
    for (const auto& [name, c] : m_clips) out.push_back(c);
    return out;
}

void Animation::set_clips(std::vector<AnimationClip> clips) {
    m_clips.clear();
    for (AnimationClip& c : clips) add_clip(std::move(c));
}

const AnimationClip* Animation::clip(std::string_view name) const {
    auto it = m_clips.find(name);
    return it == m_clips.end() ? nullptr : &it->second;
}

double Animation::now() const { return world().time().time(); }

float Animation::time() const {
    const AnimationClip* c = clip(m_current);
    if (!c) return 0;
    // A looping clip of length 2 with 5 seconds elapsed reads 1. A zero length must not get here,
    // as fmod by zero gives NaN.
    if (c->loop() && c->length() > 0) return static_cast<float>(std::fmod(m_elapsed, c->length()));
    return static_cast<float>(std::min<double>(m_elapsed, c->length()));
}

void Animation::play(const std::string& name) {
    const AnimationClip* c = clip(name);
    if (!c) {
        log_error("animation on '{}': no clip '{}'", object().path(), name);
        return;
    }
    m_current = name;
    m_playing = true;
    m_elapsed = 0;
    m_last_time = now();
    c->sample(object(), 0);
}

void Animation::on_enable() {
    // Time spent disabled does not count: the pose was frozen.
    m_last_time = now();
    if (!m_autoplayed && !m_autoplay.empty()) {
        // Set before playing, so an autoplay name without a clip is logged once and not tried
        // again at the next enable.
        m_autoplayed = true;
        if (!m_playing) play(m_autoplay);
    }
}

void Animation::update() {
    double t = now();
    double dt = t - m_last_time;
    m_last_time = t;
    if (!m_playing) return;
    const AnimationClip* c = clip(m_current);
    // set_clips() can drop the clip in the middle of playback.
    if (!c) {
        m_playing = false;
        return;
    }
    m_elapsed += dt;
    if (!c->loop() && m_elapsed >= c->length()) {
        c->sample(object(), c->length());
        m_playing = false;
        return;
    }
    c->sample(object(), time());
}

}  // namespace lacq
