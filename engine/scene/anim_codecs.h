#pragma once
// Scene-file forms of the animation values: keyframe clips for an "Animation" clip player and
// the preset of a "TweenAnimation".
//
// A clip names its tracks by channel; a key is [time, value] or [time, value, ease]:
//
//   {"name": "homeBtnOut", "loop": false,
//    "tracks": {"PositionY": [[0, 0], [0.3, -170, "OutBack"]], "Alpha": [[0, 0], [0.2, 1]]}}
//
// Channels: PositionX/Y/Z, ScaleX/Y/Z, Rotation (degrees), Alpha. Eases: Linear, InQuad,
// OutQuad, InOutQuad, OutBack, Step (the way into the key; Linear when left out).
//
// A tween preset gives only what differs from the defaults of TweenSettings:
//
//   {"type": "Scale", "from": [0, 0, 1], "to": [1, 1, 1], "duration": 0.35, "ease": "OutBack"}
//
// with "delay", "loops" (-1 for ever), "loop_type" (Restart, Yoyo), "autoplay" and "vibrato".

#include <string>

#include "engine/anim/animation_clip.h"
#include "engine/anim/tween_animation.h"
#include "engine/scene/reflect.h"

namespace lacq::scene {

template <>
struct FieldCodec<AnimationClip> {
    static constexpr const char* expected =
        "a clip {\"name\": ..., \"loop\": ..., \"tracks\": {channel: [[time, value(, ease)], ...]}}";
    static void check(const Json& v, CheckContext& ctx, const std::string& place);
    static void apply(AnimationClip& out, const Json& v, ApplyContext& ctx);
    static Json dump(const AnimationClip& clip);
};

template <>
struct FieldCodec<TweenSettings> {
    static constexpr const char* expected = "a tween {\"type\": ..., \"to\": [x, y, z], \"duration\": ...}";
    static void check(const Json& v, CheckContext& ctx, const std::string& place);
    static void apply(TweenSettings& out, const Json& v, ApplyContext& ctx);
    static Json dump(const TweenSettings& settings);
};

}  // namespace lacq::scene
