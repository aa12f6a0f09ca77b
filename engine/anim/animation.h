#pragma once
// A clip player on a scene object: it holds keyframe clips by name and plays one at a time,
// in game time. play("Ring1") restarts that clip from its beginning and poses the object at
// once; a clip that does not loop stops on its last pose, a looping one runs until stopped or
// replaced. Disabling the component freezes the pose where it is; enabling it again carries
// on from there. An autoplay clip starts the first time the component is enabled.
//
// Owned by its scene object; the clips are owned by the component.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/reflect_fwd.h"

namespace lacq {

class Animation : public Behaviour {
public:
    static void reflect(scene::Reflector<Animation>& r);

    // Adds the clip, replacing one of the same name.
    AnimationClip& add_clip(AnimationClip clip);
    const AnimationClip* clip(std::string_view name) const;

    // An unknown name writes a log line and changes nothing.
    void play(const std::string& name);
    // Leaves the object where the clip had it.
    void stop() { m_playing = false; }
    bool is_playing() const { return m_playing; }
    bool is_playing(std::string_view name) const { return m_playing && m_current == name; }
    // The clip last played, and seconds into it (looping clips wrap).
    const std::string& current() const { return m_current; }
    float time() const;

    // Every clip, in name order; setting them replaces them all.
    std::vector<AnimationClip> clips() const;
    void set_clips(std::vector<AnimationClip> clips);

    const std::string& autoplay() const { return m_autoplay; }
    void set_autoplay(std::string name) { m_autoplay = std::move(name); }

    void on_enable() override;
    void update() override;

private:
    double now() const;

    std::map<std::string, AnimationClip, std::less<>> m_clips;
    std::string m_current;
    std::string m_autoplay;
    bool m_autoplayed = false;
    bool m_playing = false;
    double m_elapsed = 0;
    double m_last_time = 0;
};

}  // namespace lacq
