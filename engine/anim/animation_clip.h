#pragma once
// A keyframe clip: named tracks of keys that pose a scene object over time. A track drives
// one channel: local position x/y/z, local scale x/y/z, local z rotation (degrees) or alpha
// (see fadeable.h). Channels without a track are left alone.
//
// Each key names the easing of the way into it from the key before; before the first key a
// track holds the first value, after the last key the last value. The clip's length is the
// time of its last key.

#include <string>
#include <vector>

#include "engine/anim/ease.h"
#include "engine/core/math.h"

namespace lacq {

class SceneObject;

enum class Channel { PositionX, PositionY, PositionZ, ScaleX, ScaleY, ScaleZ, Rotation, Alpha };

struct Keyframe {
    float time = 0;  // seconds from the clip's start
    float value = 0;
    Ease ease = Ease::Linear;
};

struct VectorKeyframe {
    float time = 0;
    Vec3 value{};
    Ease ease = Ease::Linear;
};

class AnimationClip {
public:
    explicit AnimationClip(std::string name, bool loop = false);

    const std::string& name() const { return m_name; }
    bool loop() const { return m_loop; }
    void set_loop(bool loop) { m_loop = loop; }
    float length() const { return m_length; }

    // Adds a track (keys are put in time order). Returns the clip, so a builder can chain.
    AnimationClip& track(Channel channel, std::vector<Keyframe> keys);
    // The x, y and z tracks of position or scale at once.
    AnimationClip& position(const std::vector<VectorKeyframe>& keys);
    AnimationClip& scale(const std::vector<VectorKeyframe>& keys);
    AnimationClip& rotation(std::vector<Keyframe> keys) { return track(Channel::Rotation, std::move(keys)); }
    AnimationClip& alpha(std::vector<Keyframe> keys) { return track(Channel::Alpha, std::move(keys)); }

    // The channel's value `time` seconds into the clip (no wrapping), or `fallback` if the
    // clip has no track for it.
    float value(Channel channel, float time, float fallback) const;
    // The keys of the channel's track, or null if the clip has none.
    const std::vector<Keyframe>* keys(Channel channel) const;
    // Poses the object as the clip has it at `time` seconds (no wrapping).
    void sample(SceneObject& object, float time) const;

private:
    struct Track {
        Channel channel;
        std::vector<Keyframe> keys;
    };
    static float evaluate(const Track& track, float time);
    AnimationClip& vector_track(Channel x, const std::vector<VectorKeyframe>& keys);

    std::string m_name;
    bool m_loop;
    float m_length = 0;
    std::vector<Track> m_tracks;
};

}  // namespace lacq
