// Sound files: a WAV effect decoded and converted to the mixer's format (first byte even), an
// OGG song measured, opened and played for a while (first byte odd).
#include <SDL_audio.h>

#include <memory>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/audio/ogg_stream.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lacq;
    fuzz::quiet_environment();
    if (size == 0) return 0;
    const MixerFormat format{AUDIO_S16SYS, 48000, 2};
    std::string error;
    if (data[0] % 2 == 0) {
        std::string path = fuzz::write_scratch("clip.wav", fuzz::as_text(data + 1, size - 1));
        (void)decode_wav(path, format, &error);
        return 0;
    }
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data + 1, data + size);
    (void)OggFile::duration(bytes, &error);
    std::unique_ptr<OggStream> stream = OggStream::open(bytes, format, data[0] & 2, &error);
    if (!stream) return 0;
    std::vector<uint8_t> out(4096);
    for (int i = 0; i < 64 && !stream->finished(); ++i) stream->read(out.data(), static_cast<int>(out.size()));
    return 0;
}
