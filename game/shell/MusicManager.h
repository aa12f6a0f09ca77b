#pragma once
// Keeps background music going on the music player of its own scene object ("MusicManager"):
// whenever the player is not playing, the every-frame check plays songs[currentSong] from its
// beginning, so the music starts at launch and the same clip comes round again when it ends.
// In the background the player's clock stands still (see audio_player.h), so the check does
// not find the song ended there and the music stays paused until the game returns.
// One live instance for the whole process; copies in scenes loaded later destroy themselves
// when created. Mute is not read here: the main menu and the makeover scene apply it.

#include <vector>

#include "engine/audio/audio_player.h"
#include "engine/core/component.h"
#include "engine/core/reflect_fwd.h"

namespace lacq::game {

class MusicManager : public Behaviour {
public:
    static void reflect(scene::Reflector<MusicManager>& r);
    static MusicManager* instance;

    std::vector<AudioClipRef> songs;  // [0] the background music, [1] the stopwatch clip
    int currentSong = 0;

    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    // Silences the music and the effects until resumeMusic.
    void pauseMusic();
    void resumeMusic();
    // Moves on to the next song, back to the first after the last.
    void changeMusic();
    // Play one song now without changing currentSong; the every-frame check returns to
    // songs[currentSong] when it ends.
    void StopWatchSound();
    void backgroundSound();

private:
    AudioPlayer* player() const;
    void play_song(size_t index);
};

}  // namespace lacq::game
