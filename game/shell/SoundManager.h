#pragma once
// Plays one sound effect at a time on the effects player of its own scene object
// ("SoundManager"): each operation sets its clip and plays it at once, cutting off the effect
// that was playing, so of two requests in one frame only the second is heard. A missing clip
// plays nothing. One live instance for the whole process; copies in scenes loaded later
// destroy themselves when created.

#include <vector>

#include "engine/audio/audio_player.h"
#include "engine/core/component.h"
#include "engine/core/reflect_fwd.h"

namespace lacq::game {

class SoundManager : public Behaviour {
public:
    static void reflect(scene::Reflector<SoundManager>& r);
    static SoundManager* instance;

    AudioClipRef camerasound;
    AudioClipRef ButtonSound;
    std::vector<AudioClipRef> FootSteps;
    std::vector<AudioClipRef> WalkingFootSteps;
    AudioClipRef objectsound;
    AudioClipRef Achievement;
    AudioClipRef locksound;

    void awake() override;
    void start() override;
    void on_destroy() override;

    void ButtonSoundClip();
    void lockingclip();
    void objectclip();
    void cameraclip();
    void AchievementClip();
    // One of the variants, drawn uniformly.
    void FootStepClip();
    void WalkingFootStepClip();

private:
    void play_effect(const AudioClipRef& clip);
    void play_any(const std::vector<AudioClipRef>& variants);
};

}  // namespace lacq::game
