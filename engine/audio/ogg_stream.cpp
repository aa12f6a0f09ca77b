/*
 * Turns a song's compressed bytes into samples in the mixer's format, only as fast as they are
 * asked for. vorbisfile reads the bytes through a Cursor, decode_more() puts the 16-bit samples it
 * yields into an SDL audio stream, and read() takes converted bytes out of that, decoding again
 * when it runs dry. The end goes in a fixed order: decoding gives no more, the converter is
 * flushed, its tail is handed out, and then m_finished is set.
 */
#include "engine/audio/ogg_stream.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace lacq {
namespace {

// vorbisfile reads the song from its bytes in memory through these.
struct Cursor {
    const std::vector<uint8_t>* bytes = nullptr;
    size_t at = 0;
};

// `at` never passes the size of the bytes, because seek_bytes() refuses such a position, so the
// subtraction below cannot wrap. At the end n is 0, which vorbisfile takes as the end of the file.
size_t read_bytes(void* out, size_t size, size_t count, void* source) {
    auto* c = static_cast<Cursor*>(source);
    size_t wanted = size * count;
    size_t n = std::min(wanted, c->bytes->size() - c->at);
    std::memcpy(out, c->bytes->data() + c->at, n);
    c->at += n;
    return size ? n / size : 0;
}

int seek_bytes(void* source, ogg_int64_t offset, int whence) {
    auto* c = static_cast<Cursor*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(c->at)
                                                                  : static_cast<ogg_int64_t>(c->bytes->size());
    ogg_int64_t to = base + offset;
    // A position equal to the size is allowed: vorbisfile seeks to the very end to find a song's
    // length.
    if (to < 0 || to > static_cast<ogg_int64_t>(c->bytes->size())) return -1;
    c->at = static_cast<size_t>(to);
    return 0;
}

long tell_bytes(void* source) { return static_cast<long>(static_cast<Cursor*>(source)->at); }

const ov_callbacks kFromMemory = {read_bytes, seek_bytes, nullptr, tell_bytes};

std::string vorbis_error(int code) {
    switch (code) {
        case OV_ENOTVORBIS: return "not Ogg Vorbis";
        case OV_EBADHEADER: return "a damaged Vorbis header";
        case OV_EVERSION: return "a Vorbis version this game cannot play";
        case OV_EREAD: return "a read error";
        default: return "not a playable Ogg Vorbis file (error " + std::to_string(code) + ")";
    }
}

}  // namespace

// The file keeps a pointer to the cursor, and the cursor one to the bytes, so a Decoder must stay
// where it is once opened and the bytes must outlive it.
struct OggStream::Decoder {
    Cursor cursor;
    OggVorbis_File file{};
    bool open = false;

    // Opens the song; an empty string when it is playable, else why not.
    std::string open_bytes(const std::vector<uint8_t>& bytes) {
        cursor = {&bytes, 0};
        if (bytes.empty()) return "the file is empty";
        int rc = ov_open_callbacks(&cursor, &file, nullptr, 0, kFromMemory);
        if (rc != 0) return vorbis_error(rc);
        // Set before the sound is checked, so the destructor also clears a file that opened but is
        // refused below; after a failed open there is nothing to clear.
        open = true;
        const vorbis_info* info = ov_info(&file, -1);
        if (!info || info->channels < 1 || info->rate < 1) return "no sound in it";
        return {};
    }
    ~Decoder() {
        if (open) ov_clear(&file);
    }
};

std::optional<double> OggFile::duration(const EncodedSound& bytes, std::string* error) {
    if (!bytes) {
        *error = "no data";
        return std::nullopt;
    }
    OggStream::Decoder decoder;
    if (std::string why = decoder.open_bytes(*bytes); !why.empty()) {
        *error = why;
        return std::nullopt;
    }
    double seconds = ov_time_total(&decoder.file, -1);
    if (seconds < 0) {
        *error = "its length cannot be read";
        return std::nullopt;
    }
    return seconds;
}

uint8_t MixerFormat::silence() const { return format == AUDIO_U8 ? 0x80 : 0x00; }

void OggStream::ConverterDeleter::operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }

std::unique_ptr<OggStream> OggStream::open(EncodedSound bytes, const MixerFormat& mixer, bool loop, std::string* error) {
    if (!bytes) {
        *error = "no data";
        return nullptr;
    }
    auto stream = std::make_unique<OggStream>(Key{});
    // Kept in the stream before the decoder opens, since the cursor points at this very vector;
    // m_bytes is declared ahead of m_decoder and so is destroyed after it.
    stream->m_bytes = std::move(bytes);
    stream->m_decoder = std::make_unique<Decoder>();
    if (std::string why = stream->m_decoder->open_bytes(*stream->m_bytes); !why.empty()) {
        *error = why;
        return nullptr;
    }
    const vorbis_info* info = ov_info(&stream->m_decoder->file, -1);
    // vorbisfile hands out 16-bit samples in this machine's byte order; SDL converts them.
    stream->m_converter.reset(SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(info->channels), static_cast<int>(info->rate),
                                                 mixer.format, static_cast<Uint8>(mixer.channels), mixer.frequency));
    if (!stream->m_converter) {
        *error = SDL_GetError();
        return nullptr;
    }
    stream->m_silence = mixer.silence();
    stream->m_loop = loop;
    return stream;
}

OggStream::OggStream(Key) {}

OggStream::~OggStream() = default;

bool OggStream::decode_more() {
    char pcm[4096];
    int section = 0;
    const int big_endian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
    // The bound keeps the audio callback from spinning: a looping song that yields no samples
    // would otherwise go back to its start for ever. Gaps use up tries too, so eight in a row end
    // the song.
    for (int tries = 0; tries < 8; ++tries) {
        long n = ov_read(&m_decoder->file, pcm, sizeof pcm, big_endian, 2, 1, &section);
        if (n > 0) {
            SDL_AudioStreamPut(m_converter.get(), pcm, static_cast<int>(n));
            return true;
        }
        if (n == OV_HOLE) continue;  // a gap in the data: the song goes on after it
        if (n < 0) return false;     // damaged past reading: the rest is silence
        // The end: over, or from the start again.
        if (!m_loop || ov_pcm_seek(&m_decoder->file, 0) != 0) return false;
    }
    return false;
}

void OggStream::read(uint8_t* out, int length) {
    int filled = 0;
    while (filled < length) {
        int got = SDL_AudioStreamGet(m_converter.get(), out + filled, length - filled);
        if (got > 0) {
            filled += got;
            continue;
        }
        if (m_flushed || !decode_more()) {
            if (!m_flushed) {
                // The converter holds back a little for its resampling; the end lets it go.
                SDL_AudioStreamFlush(m_converter.get());
                m_flushed = true;
                continue;
            }
            // Reached only after the flushed converter gave nothing more. A tail that exactly
            // fills the buffer therefore leaves this to the next read().
            m_finished.store(true, std::memory_order_release);
            break;
        }
    }
    if (filled < length) std::memset(out + filled, m_silence, static_cast<size_t>(length - filled));
}

}  // namespace lacq
