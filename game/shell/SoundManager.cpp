/*
 * Gives each sound an operation without arguments, registered by name in reflect. The single-clip
 * operations hand their field straight to play_effect, while the two footstep ones go through
 * play_any, which picks a variant first. They all share the AudioPlayer on this component's own
 * object, looked up at each call, and do nothing when it is absent.
 */
#include "game/shell/SoundManager.h"

#include "engine/core/world.h"
#include "game/shell/persistent_singleton.h"
#include "engine/scene/reflect.h"

namespace lacq::game {

// Null until an instance has been set, so users test it first, as MusicManager does before it
// reaches for the effects player.
SoundManager* SoundManager::instance = nullptr;

void SoundManager::awake() { become_instance(instance, *this); }

void SoundManager::start() { world().keep_alive(object()); }

void SoundManager::on_destroy() { release_instance(instance, *this); }

void SoundManager::play_effect(const AudioClipRef& clip) {
    AudioPlayer* player = object().get<AudioPlayer>();
    if (!player) return;
    // play() takes no clip, so the new one has to be in the player first.
    player->set_clip(clip);
    player->play();
}

void SoundManager::play_any(const std::vector<AudioClipRef>& variants) {
    // An empty list has no valid index to draw, so it returns before the draw.
    if (variants.empty()) return;
    // Relies on range leaving out its upper bound: with four variants the index has to be 0 to 3.
    play_effect(variants[static_cast<size_t>(world().random().range(0, static_cast<int>(variants.size())))]);
}

void SoundManager::ButtonSoundClip() { play_effect(ButtonSound); }
void SoundManager::lockingclip() { play_effect(locksound); }
void SoundManager::objectclip() { play_effect(objectsound); }
void SoundManager::cameraclip() { play_effect(camerasound); }
void SoundManager::AchievementClip() { play_effect(Achievement); }
void SoundManager::FootStepClip() { play_any(FootSteps); }
void SoundManager::WalkingFootStepClip() { play_any(WalkingFootSteps); }

void SoundManager::reflect(scene::Reflector<SoundManager>& r) {
    r.field("camerasound", &SoundManager::camerasound);
    r.field("ButtonSound", &SoundManager::ButtonSound);
    r.field("FootSteps", &SoundManager::FootSteps);
    r.field("WalkingFootSteps", &SoundManager::WalkingFootSteps);
    r.field("objectsound", &SoundManager::objectsound);
    r.field("Achievement", &SoundManager::Achievement);
    r.field("locksound", &SoundManager::locksound);
    r.op("ButtonSoundClip", &SoundManager::ButtonSoundClip);
    r.op("lockingclip", &SoundManager::lockingclip);
    r.op("objectclip", &SoundManager::objectclip);
    r.op("cameraclip", &SoundManager::cameraclip);
    r.op("AchievementClip", &SoundManager::AchievementClip);
    r.op("FootStepClip", &SoundManager::FootStepClip);
    r.op("WalkingFootStepClip", &SoundManager::WalkingFootStepClip);
}

}  // namespace lacq::game
