/*
 * Plays songs through the one audio player on this component's own object, looked up again at each
 * use, so nothing is heard if it is missing. play_song is the only place here that sets a clip and
 * starts it; update, changeMusic and the two direct calls go through it, and of these only
 * changeMusic moves currentSong.
 */
#include "game/shell/MusicManager.h"

#include "engine/core/world.h"
#include "game/shell/persistent_singleton.h"
#include "game/shell/SoundManager.h"
#include "engine/scene/reflect.h"

namespace lacq::game {

MusicManager* MusicManager::instance = nullptr;

void MusicManager::awake() { become_instance(instance, *this); }

void MusicManager::start() { world().keep_alive(object()); }

void MusicManager::on_destroy() { release_instance(instance, *this); }

AudioPlayer* MusicManager::player() const { return object().get<AudioPlayer>(); }

// An index past the end is dropped before the player is touched, so with one song in the list
// StopWatchSound leaves the current clip as it is.
void MusicManager::play_song(size_t index) {
    AudioPlayer* p = player();
    if (!p || index >= songs.size()) return;
    p->set_clip(songs[index]);
    p->play();
}

void MusicManager::update() {
    AudioPlayer* p = player();
    if (!p || songs.empty() || p->is_playing()) return;
    // A negative currentSong is stopped here, before the cast to size_t would turn it into a huge
    // index.
    if (currentSong >= 0) play_song(static_cast<size_t>(currentSong));
}

void MusicManager::pauseMusic() {
    if (AudioPlayer* p = player()) p->set_enabled(false);
    if (SoundManager::instance)
        if (AudioPlayer* effects = SoundManager::instance->object().get<AudioPlayer>())
            effects->set_enabled(false);
}

void MusicManager::resumeMusic() {
    if (AudioPlayer* p = player()) p->set_enabled(true);
    if (SoundManager::instance)
        if (AudioPlayer* effects = SoundManager::instance->object().get<AudioPlayer>())
            effects->set_enabled(true);
}

void MusicManager::changeMusic() {
    if (AudioPlayer* p = player()) p->stop();
    if (songs.empty()) return;
    // With three songs, 0 goes to 1, 1 to 2 and 2 back to 0; an index set too high, such as 7,
    // also returns to 0.
    currentSong = currentSong + 1 < static_cast<int>(songs.size()) ? currentSong + 1 : 0;
    play_song(static_cast<size_t>(currentSong));
}

void MusicManager::StopWatchSound() { play_song(1); }

void MusicManager::backgroundSound() { play_song(0); }

void MusicManager::reflect(scene::Reflector<MusicManager>& r) {
    r.field("songs", &MusicManager::songs);
    r.field("currentSong", &MusicManager::currentSong);
    r.op("pauseMusic", &MusicManager::pauseMusic);
    r.op("resumeMusic", &MusicManager::resumeMusic);
    r.op("changeMusic", &MusicManager::changeMusic);
    r.op("StopWatchSound", &MusicManager::StopWatchSound);
    r.op("backgroundSound", &MusicManager::backgroundSound);
}

}  // namespace lacq::game
