/*
 * Builds clips out of per-channel key tracks and turns a time into a pose. The builder methods all
 * end in track(), which keeps what evaluate() relies on: a stored track has at least one key, its
 * keys are in time order, and a channel has at most one track. sample() evaluates the tracks and
 * writes the results to the object's transform and alpha.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>

#include "engine/anim/fadeable.h"
#include "engine/core/scene_object.h"

namespace lacq {

AnimationClip::AnimationClip(std::string name, bool loop) : m_name(std::move(name)), m_loop(loop) {}

AnimationClip& AnimationClip::track(Channel channel, std::vector<Keyframe> keys) {
    // An empty list adds nothing and leaves an existing track for the channel in place; evaluate()
    // reads the first and last key unchecked.
    if (keys.empty()) return *this;
    // Stable, so keys that share a time keep the order they were given in, which decides the value
    // on each side of a jump.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    m_length = std::max(m_length, keys.back().time);
    // A second track for a channel replaces the first.
    std::erase_if(m_tracks, [channel](const Track& t) { return t.channel == channel; });
    m_tracks.push_back({channel, std::move(keys)});
    return *this;
}

AnimationClip& AnimationClip::vector_track(Channel x, const std::vector<VectorKeyframe>& keys) {
    std::vector<Keyframe> xs, ys, zs;
    for (const VectorKeyframe& k : keys) {
        xs.push_back({k.time, k.value.x, k.ease});
        ys.push_back({k.time, k.value.y, k.ease});
        zs.push_back({k.time, k.value.z, k.ease});
    }
    // Relies on the y and z channels directly following x in the Channel enum, for position and
    // scale alike.
    int first = static_cast<int>(x);
    track(static_cast<Channel>(first), std::move(xs));
    track(static_cast<Channel>(first + 1), std::move(ys));
    return track(static_cast<Channel>(first + 2), std::move(zs));
}

AnimationClip& AnimationClip::position(const std::vector<VectorKeyframe>& keys) {
    return vector_track(Channel::PositionX, keys);
}

AnimationClip& AnimationClip::scale(const std::vector<VectorKeyframe>& keys) {
    return vector_track(Channel::ScaleX, keys);
}

float AnimationClip::evaluate(const Track& track, float time) {
    const std::vector<Keyframe>& keys = track.keys;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key strictly later than the time. The two returns above guarantee that such
    // a key exists and that another comes before it, so both iterators below are valid. With two
    // keys at second 1, a time of exactly 1 starts from the later of them.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    float span = b.time - a.time;
    float u = span > 0 ? (time - a.time) / span : 1.0f;
    // The easing comes from the key being approached. Linear from 10 at second 0 to 20 at second
    // 2, a time of 0.5 gives u 0.25 and the value 12.5.
    return a.value + (b.value - a.value) * ease(b.ease, u);
}

float AnimationClip::value(Channel channel, float time, float fallback) const {
    for (const Track& t : m_tracks)
        if (t.channel == channel) return evaluate(t, time);
    return fallback;
}

// The pointer reaches into the clip's own track list, so a later track() call can invalidate it.
const std::vector<Keyframe>* AnimationClip::keys(Channel channel) const {
    for (const Track& t : m_tracks)
        if (t.channel == channel) return &t.keys;
    return nullptr;
}

void AnimationClip::sample(SceneObject& object, float time) const {
    Transform& tr = object.transform();
    // Starting from the object's present values lets a clip that drives only x keep the object's y
    // and z.
    Vec3 p = tr.local_position();
    Vec3 s = tr.local_scale();
    float r = tr.local_rotation();
    bool moved = false, scaled = false, rotated = false;
    for (const Track& t : m_tracks) {
        float v = evaluate(t, time);
        switch (t.channel) {
            case Channel::PositionX: p.x = v; moved = true; break;
            case Channel::PositionY: p.y = v; moved = true; break;
            case Channel::PositionZ: p.z = v; moved = true; break;
            case Channel::ScaleX: s.x = v; scaled = true; break;
            case Channel::ScaleY: s.y = v; scaled = true; break;
            case Channel::ScaleZ: s.z = v; scaled = true; break;
            case Channel::Rotation: r = v; rotated = true; break;
            case Channel::Alpha: set_object_alpha(object, v); break;
        }
    }
    // Each property is written once, after all its axes are known, and only if a track drives it;
    // a clip without rotation therefore never overwrites a rotation set elsewhere.
    if (moved) tr.set_local_position(p);
    if (scaled) tr.set_local_scale(s);
    if (rotated) tr.set_local_rotation(r);
}

}  // namespace lacq
