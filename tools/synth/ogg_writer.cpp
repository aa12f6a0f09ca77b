/*
 * Turns a mono float buffer into the bytes of a complete Ogg Vorbis file held in memory.
 * encode_ogg builds one VorbisStream per call; its constructor sets up the library states in the
 * order they depend on each other. encode then writes the header packets, feeds in the samples
 * chunk by chunk and drains the encoder after each chunk. Packets pass from the Vorbis analysis
 * state into the Ogg stream, which groups them into pages, and the pages are gathered in one byte
 * vector.
 */
#include "ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace lacq::synth {

namespace {

// Owns the chain of libvorbis/libogg states; each is cleared on destruction only if it was set
// up, in the reverse order of setting up, as the libraries require.
class VorbisStream {
public:
    VorbisStream(int rate, float quality, std::string_view title) {
        vorbis_info_init(&m_info);
        m_info_ready = true;
        if (vorbis_encode_init_vbr(&m_info, 1, rate, quality) != 0) {
            throw std::runtime_error("vorbis encoder refused the rate/quality");
        }
        vorbis_comment_init(&m_comment);
        m_comment_ready = true;
        // A string_view need not end in a null character, but the tag call takes a C string, so
        // the title is copied first.
        const std::string title_text(title);
        vorbis_comment_add_tag(&m_comment, "TITLE", title_text.c_str());
        vorbis_comment_add_tag(&m_comment, "ARTIST", "Lacqueria");
        if (vorbis_analysis_init(&m_dsp, &m_info) != 0) {
            throw std::runtime_error("vorbis analysis init failed");
        }
        m_dsp_ready = true;
        vorbis_block_init(&m_dsp, &m_block);
        m_block_ready = true;
        // A fixed serial keeps the output identical from run to run.
        ogg_stream_init(&m_stream, 0x4C414351);
        m_stream_ready = true;
    }

    ~VorbisStream() {
        if (m_stream_ready) ogg_stream_clear(&m_stream);
        if (m_block_ready) vorbis_block_clear(&m_block);
        if (m_dsp_ready) vorbis_dsp_clear(&m_dsp);
        if (m_comment_ready) vorbis_comment_clear(&m_comment);
        if (m_info_ready) vorbis_info_clear(&m_info);
    }

    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    // Call this once per object: it ends the Vorbis stream and moves m_out away.
    std::vector<uint8_t> encode(const Buffer& samples) {
        write_headers();
        constexpr size_t chunk = 4096;
        for (size_t at = 0; at < samples.size(); at += chunk) {
            // The last chunk may be short: 10000 samples go in as 4096, 4096 and 1808.
            const size_t n = std::min(chunk, samples.size() - at);
            float** buffer = vorbis_analysis_buffer(&m_dsp, static_cast<int>(n));
            std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(at), n, buffer[0]);
            vorbis_analysis_wrote(&m_dsp, static_cast<int>(n));
            drain(false);
        }
        vorbis_analysis_wrote(&m_dsp, 0);  // end of stream
        drain(true);
        return std::move(m_out);
    }

private:
    void write_headers() {
        ogg_packet header{};
        ogg_packet comments{};
        ogg_packet codebooks{};
        vorbis_analysis_headerout(&m_dsp, &m_comment, &header, &comments, &codebooks);
        ogg_stream_packetin(&m_stream, &header);
        ogg_stream_packetin(&m_stream, &comments);
        ogg_stream_packetin(&m_stream, &codebooks);
        // The audio must start on a fresh page after the headers.
        ogg_page page{};
        // Flushing forces out a page that is only partly filled, where pageout would wait for more
        // data.
        while (ogg_stream_flush(&m_stream, &page) != 0) {
            append(page);
        }
    }

    // Moves all blocks that are ready through to m_out. The encoder holds samples back for its
    // overlapping windows, so a call may produce no packet.
    void drain(bool final) {
        ogg_packet packet{};
        ogg_page page{};
        while (vorbis_analysis_blockout(&m_dsp, &m_block) == 1) {
            // The null packet leaves the output to the bitrate manager, which takes the block next
            // and then hands out the packets.
            vorbis_analysis(&m_block, nullptr);
            vorbis_bitrate_addblock(&m_block);
            while (vorbis_bitrate_flushpacket(&m_dsp, &packet) != 0) {
                ogg_stream_packetin(&m_stream, &packet);
                while (ogg_stream_pageout(&m_stream, &page) != 0) {
                    append(page);
                }
            }
        }
        if (final) {
            while (ogg_stream_flush(&m_stream, &page) != 0) {
                append(page);
            }
        }
    }

    // The page points into memory owned by the Ogg stream and is valid only until a later call on
    // it, so its bytes are copied at once.
    void append(const ogg_page& page) {
        m_out.insert(m_out.end(), page.header, page.header + page.header_len);
        m_out.insert(m_out.end(), page.body, page.body + page.body_len);
    }

    vorbis_info m_info{};
    vorbis_comment m_comment{};
    vorbis_dsp_state m_dsp{};
    vorbis_block m_block{};
    ogg_stream_state m_stream{};
    bool m_info_ready = false;
    bool m_comment_ready = false;
    bool m_dsp_ready = false;
    bool m_block_ready = false;
    bool m_stream_ready = false;
    std::vector<uint8_t> m_out;
};

}  // namespace

std::vector<uint8_t> encode_ogg(const Buffer& samples, int rate, float quality, std::string_view title) {
    VorbisStream stream(rate, quality, title);
    return stream.encode(samples);
}

}  // namespace lacq::synth
