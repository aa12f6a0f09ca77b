/*
 * Drives one property of a scene object between a start value and a target, forwards or backwards.
 * m_position holds the progress in seconds across all repeats; update() moves it towards total()
 * or back to 0, and apply() computes the pose from it without relying on the previous pose. read()
 * and write() translate between the driven property and a Vec3. The start value has to be captured
 * before a pose is written, so play(), play_backwards() and rewind() begin with capture_start().
 */
#include "engine/anim/tween_animation.h"

#include <cmath>
#include <limits>

#include "engine/anim/fadeable.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace lacq {

TweenAnimation::TweenAnimation(TweenSettings settings)
    : m_settings(settings), m_delay_left(settings.delay) {
    if (m_settings.duration < 0) m_settings.duration = 0;
}

void TweenAnimation::set_settings(TweenSettings settings) {
    m_settings = settings;
    if (m_settings.duration < 0) m_settings.duration = 0;
    // Forces the next start to capture again, since the old start value may belong to another
    // property.
    m_captured = false;
    m_playing = false;
    m_forward = true;
    m_position = 0;
    m_delay_left = m_settings.delay;
}

double TweenAnimation::now() const { return world().time().time(); }

double TweenAnimation::total() const {
    // An infinite total means is_complete() stays false and the clamp in update() has no effect.
    if (m_settings.loops < 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(m_settings.duration) * std::max(m_settings.loops, 1);
}

bool TweenAnimation::is_complete() const { return m_position >= total(); }

void TweenAnimation::capture_start() {
    if (m_captured) return;
    m_captured = true;
    // Read once and then kept, so a replay starts from the same value even though the tween has
    // moved the object since.
    m_from = m_settings.from ? *m_settings.from : read();
}

void TweenAnimation::play() {
    capture_start();
    m_forward = true;
    m_last_time = now();
    // A finished tween stays finished here; restart() is the way to run it again.
    m_playing = !is_complete();
    if (m_playing) apply();
}

void TweenAnimation::play_backwards() {
    capture_start();
    m_forward = false;
    // The delay applies only to forward play. Clearing it also means that a play() after this goes
    // on without waiting, until rewind() restores the delay.
    m_delay_left = 0;
    m_last_time = now();
    m_playing = m_position > 0;
    apply();
}

void TweenAnimation::rewind() {
    capture_start();
    m_playing = false;
    m_forward = true;
    m_position = 0;
    m_delay_left = m_settings.delay;
    apply();
}

void TweenAnimation::restart() {
    rewind();
    play();
}

void TweenAnimation::on_enable() {
    // Time spent disabled does not count: the tween was frozen.
    m_last_time = now();
    // With autoplay, each enable starts over, delay included; without it, a tween that was playing
    // goes on from where it froze.
    if (m_settings.autoplay) restart();
}

void TweenAnimation::update() {
    double t = now();
    double dt = t - m_last_time;
    m_last_time = t;
    if (!m_playing || dt <= 0) return;
    if (m_forward) {
        // The delay uses up only its share of the step: with 0.3 s left and a step of 0.5 s, the
        // tween still advances by 0.2 s.
        double wait = std::min(dt, m_delay_left);
        m_delay_left -= wait;
        dt -= wait;
        if (dt <= 0) return;
        m_position = std::min(m_position + dt, total());
        apply();
        if (is_complete()) {
            // Cleared before the event is raised, so a handler that starts the tween again is not
            // undone on return.
            m_playing = false;
            m_on_complete.raise();
        }
    } else {
        m_position = std::max(m_position - dt, 0.0);
        apply();
        if (m_position <= 0) {
            m_playing = false;
            m_on_rewound.raise();
        }
    }
}

void TweenAnimation::apply() {
    double d = m_settings.duration;
    float u = 1;
    if (d > 0) {
        double repeat = std::floor(m_position / d);
        double within = m_position - repeat * d;
        // The very end of a repeat belongs to it, not to the start of the next one.
        if (within == 0 && repeat > 0) {
            // With duration 2 and position 4, repeat 2 at its start becomes repeat 1 at its end.
            // Under Yoyo that odd repeat runs backwards, so u goes from 1 to 0 and the object ends
            // on its start value.
            repeat -= 1;
            within = d;
        }
        u = static_cast<float>(within / d);
        if (m_settings.loop_type == LoopType::Yoyo && std::fmod(repeat, 2.0) == 1.0) u = 1 - u;
    } else if (m_position <= 0) {
        u = 0;
    }
    float e = ease(m_settings.ease, u);
    Vec3 to = m_settings.to;
    if (m_settings.type == TweenType::PunchScale) {
        // A decaying swing that starts and ends at rest on the start value.
        float swing = std::sin(e * kPi * static_cast<float>(m_settings.vibrato)) * (1 - e);
        // For a punch, the target is an offset added to the start scale, not a scale to reach.
        // With e 0.25 and vibrato 2 the sine is 1, so three quarters of it is added.
        write(m_from + to * swing);
        return;
    }
    write(m_from + (to - m_from) * e);
}

Vec3 TweenAnimation::read() const {
    const Transform& tr = object().transform();
    switch (m_settings.type) {
        case TweenType::Move: return tr.local_position();
        case TweenType::Scale:
        case TweenType::PunchScale: return tr.local_scale();
        // Rotation and alpha are single numbers and travel in x; write() takes them from there and
        // ignores y and z.
        case TweenType::Rotate: return {tr.local_rotation(), 0, 0};
        case TweenType::Fade: return {object_alpha(object()), 0, 0};
    }
    return {};
}

void TweenAnimation::write(Vec3 value) {
    Transform& tr = object().transform();
    switch (m_settings.type) {
        case TweenType::Move: tr.set_local_position(value); break;
        case TweenType::Scale:
        case TweenType::PunchScale: tr.set_local_scale(value); break;
        case TweenType::Rotate: tr.set_local_rotation(value.x); break;
        case TweenType::Fade: set_object_alpha(object(), value.x); break;
    }
}

}  // namespace lacq
