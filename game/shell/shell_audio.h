#pragma once
// What every screen does with the two audio singletons, found by their objects' names at each
// use ("SoundManager", "MusicManager"); a missing object means nothing is played or changed.

namespace lacq {
class World;
}

namespace lacq::game {

// The button click: ButtonSoundClip on the "SoundManager" object's SoundManager.
void click_sound(World& world);
// Sets the mute flag of the music player ("MusicManager") and the effects player
// ("SoundManager"); muted players keep playing silently.
void set_players_muted(World& world, bool muted);

}  // namespace lacq::game
