// synth: writes every game sound into the folder given on the command line.
//   synth <folder>          render and write all sounds
//   synth --notes           print the music note by note, for checking it by eye
//   synth --png <folder>    draw each sound's waveform and spectrogram as <name>.png

#include "music.h"
#include "plot.h"
#include "sound_bank.h"

#include <fmt/format.h>

#include <exception>
#include <string_view>

int main(int argc, char** argv) {
    using namespace lacq::synth;
    const std::string_view arg = argc >= 2 ? argv[1] : "";
    const bool png = arg == "--png" && argc == 3;
    if (!png && argc != 2) {
        fmt::print(stderr, "usage: synth <output folder> | synth --notes | synth --png <folder>\n");
        return 2;
    }
    try {
        if (png) {
            const std::filesystem::path folder(argv[2]);
            std::filesystem::create_directories(folder);
            for (const SoundFile& file : render_all()) {
                write_sound_png(folder / (file.name + ".png"), file.samples);
            }
            return 0;
        }
        if (arg == "--notes") {
            fmt::print("{}\n{}", note_listing(background_song()), note_listing(stopwatch_song()));
            return 0;
        }
        write_all(std::filesystem::path(arg));
    } catch (const std::exception& e) {
        fmt::print(stderr, "synth: {}\n", e.what());
        return 1;
    }
    return 0;
}
