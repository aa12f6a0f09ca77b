#pragma once
// Ogg Vorbis decoded as it is heard: a song stays compressed in memory (its file's bytes) and
// each stream decodes it from the start into the mixer's format, a buffer at a time, on the
// mixer's own thread (see mixer.h). A three-minute song costs its file, a few hundred
// kilobytes, instead of the 30 MiB of its samples.
//
// OggFile checks the bytes and reads the song's length without decoding it (any thread).
// OggStream is one play of it: read() fills the mixer's buffer, going back to the start at the
// end when looping, else silence after the end. A stream belongs to one thread at a time.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _SDL_AudioStream SDL_AudioStream;

namespace lacq {

using EncodedSound = std::shared_ptr<const std::vector<uint8_t>>;

// The mixer's sample format, rate and channel count (SDL's AUDIO_* format value).
struct MixerFormat {
    uint16_t format = 0;
    int frequency = 0;
    int channels = 0;
    // The byte that fills a buffer of silence (unsigned 8-bit sound is centred on 0x80).
    uint8_t silence() const;
};

struct OggFile {
    // Seconds of sound; nothing (and `error` says why) if the bytes are no Ogg Vorbis song.
    static std::optional<double> duration(const EncodedSound& bytes, std::string* error);
};

class OggStream {
    struct Key {
        explicit Key() = default;
    };

public:
    // Null (and `error` says why) if the bytes are no Ogg Vorbis song or the mixer's format
    // cannot be converted to.
    static std::unique_ptr<OggStream> open(EncodedSound bytes, const MixerFormat& mixer, bool loop, std::string* error);
    explicit OggStream(Key);
    ~OggStream();
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    // Fills `length` bytes of the mixer's format: the song from where it was, then (looping)
    // from its start again, or silence once it is over.
    void read(uint8_t* out, int length);
    // The last of the song has been handed out (never, looping). Any thread.
    bool finished() const { return m_finished.load(std::memory_order_acquire); }
    const EncodedSound& bytes() const { return m_bytes; }

    struct Decoder;  // vorbisfile's state over the bytes

private:
    // Decodes the next piece of the song into the converter; false at the end of the song.
    bool decode_more();

    EncodedSound m_bytes;
    std::unique_ptr<Decoder> m_decoder;
    struct ConverterDeleter {
        void operator()(SDL_AudioStream* s) const;
    };
    std::unique_ptr<SDL_AudioStream, ConverterDeleter> m_converter;
    uint8_t m_silence = 0;
    bool m_loop = false;
    bool m_flushed = false;
    std::atomic<bool> m_finished{false};
};

}  // namespace lacq
