/*
 * Each call looks its objects up afresh and checks both the object and its component before use,
 * so it keeps no pointers and works in a scene lacking them.
 */
#include "game/shell/shell_audio.h"

#include "engine/audio/audio_player.h"
#include "engine/core/world.h"
#include "game/shell/SoundManager.h"

namespace lacq::game {

void click_sound(World& world) {
    if (SceneObject* o = world.find("SoundManager"))
        if (SoundManager* sound = o->get<SoundManager>()) sound->ButtonSoundClip();
}

void set_players_muted(World& world, bool muted) {
    for (const char* name : {"MusicManager", "SoundManager"})
        if (SceneObject* o = world.find(name))
            if (AudioPlayer* player = o->get<AudioPlayer>()) player->set_mute(muted);
}

}  // namespace lacq::game
