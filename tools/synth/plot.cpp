/*
 * Draws a sound as an RGB picture of 1200 by 416 pixels, with the waveform in the top 160 rows and
 * the spectrogram in the 256 below. write_sound_png works column by column: the extremes of a
 * column's slice of samples give the waveform bar, and an FFT frame around the middle of that
 * slice gives the colours underneath. Only when the whole pixel array is filled is the file opened
 * and passed with it to PngWriter, which feeds libpng row by row.
 */
#include "plot.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace lacq::synth {

namespace {

constexpr int k_width = 1200;
constexpr int k_wave_height = 160;
constexpr int k_spec_height = 256;
constexpr size_t k_fft = 512;

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Owns libpng's write and info structures for one image.
class PngWriter {
public:
    PngWriter() {
        m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (m_png != nullptr) {
            m_info = png_create_info_struct(m_png);
        }
        if (m_png == nullptr || m_info == nullptr) {
            throw std::runtime_error("libpng: out of memory");
        }
    }
    ~PngWriter() { png_destroy_write_struct(&m_png, &m_info); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // rgb holds width * height * 3 bytes, top row first.
    void write(std::FILE* file, int width, int height, std::vector<uint8_t>& rgb) {
        // With no error handlers installed, libpng reports a failure by jumping back here with a
        // non-zero value, which becomes an exception.
        if (setjmp(png_jmpbuf(m_png))) {
            throw std::runtime_error("libpng: write failed");
        }
        png_init_io(m_png, file);
        png_set_IHDR(m_png, m_info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(m_png, m_info);
        for (int y = 0; y < height; ++y) {
            png_write_row(m_png, rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
        }
        png_write_end(m_png, m_info);
    }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

// Radix-2 FFT, in place; n must be a power of two.
void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Puts the elements in bit-reversed order. j counts up with its carry running from the top bit
    // down: for n = 8, index 1 swaps with 4 and 3 with 6. The i < j test keeps a pair from being
    // swapped back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    // Joins neighbouring transforms of half the length into ones of length len. The factor half a
    // turn further on is the negative of wk, so one product serves both outputs.
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -k_two_pi / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk(1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

}  // namespace

void write_sound_png(const std::filesystem::path& path, const Buffer& samples) {
    const int height = k_wave_height + k_spec_height;
    std::vector<uint8_t> rgb(static_cast<size_t>(k_width * height * 3), 0);
    auto put = [&rgb](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        const size_t i = (static_cast<size_t>(y) * k_width + static_cast<size_t>(x)) * 3;
        rgb[i] = r;
        rgb[i + 1] = g;
        rgb[i + 2] = b;
    };
    const size_t n = samples.size();
    for (int x = 0; x < k_width; ++x) {
        // With 24000 samples, column 3 covers samples 60 to 79. A sound with fewer samples than
        // columns would give empty slices, so each is widened to one sample; with 600 samples,
        // columns 2 and 3 both show sample 1.
        const size_t from = n * static_cast<size_t>(x) / k_width;
        const size_t to = std::max(from + 1, n * static_cast<size_t>(x + 1) / k_width);
        float lo = 0.0f, hi = 0.0f;
        for (size_t i = from; i < std::min(to, n); ++i) {
            lo = std::min(lo, samples[i]);
            hi = std::max(hi, samples[i]);
        }
        const int mid = k_wave_height / 2;
        // Rows count downwards, so positive samples are subtracted: a peak of 0.5 gives row 80 -
        // 39 = 41.
        const int top = mid - static_cast<int>(hi * (mid - 1));
        const int bottom = mid - static_cast<int>(lo * (mid - 1));
        for (int y = 0; y < k_wave_height; ++y) {
            if (y >= top && y <= bottom) {
                put(x, y, 240, 140, 190);
            } else if (y == mid) {
                put(x, y, 70, 70, 70);
            }
        }
        // Spectrogram column: a Hann-windowed frame centred on this column.
        std::vector<std::complex<double>> frame(k_fft);
        const size_t centre = (from + to) / 2;
        for (size_t k = 0; k < k_fft; ++k) {
            // Signed, because frames near the start reach before the first sample: a centre of 10
            // starts at -246. Positions outside the sound count as silence.
            const auto idx = static_cast<int64_t>(centre) - static_cast<int64_t>(k_fft / 2) + static_cast<int64_t>(k);
            const double s = idx >= 0 && idx < static_cast<int64_t>(n) ? samples[static_cast<size_t>(idx)] : 0.0;
            const double hann = 0.5 - 0.5 * std::cos(k_two_pi * static_cast<double>(k) / (k_fft - 1));
            frame[k] = s * hann;
        }
        fft(frame);
        for (int y = 0; y < k_spec_height; ++y) {
            // The top row shows bin 255 and the bottom row bin 0. The upper half of the FFT only
            // mirrors the lower one for real input, so it is not drawn.
            const size_t bin = static_cast<size_t>(k_spec_height - 1 - y) * (k_fft / 2) / k_spec_height;
            // The small offset keeps log10 away from zero; digital silence comes out at -180 dB
            // and is clamped to black.
            const double db = 20.0 * std::log10(std::abs(frame[bin]) + 1e-9);
            const double v = std::clamp((db + 60.0) / 80.0, 0.0, 1.0);  // -60..+20 dB
            // Blue peaks at mid level and fades at both ends: -20 dB gives v = 0.5 and the colour
            // (127, 50, 120), while the loudest bins turn orange.
            put(x, k_wave_height + y, static_cast<uint8_t>(255 * v), static_cast<uint8_t>(200 * v * v),
                static_cast<uint8_t>(120 * (1.0 - v) * v * 4.0 > 255 ? 255 : 120 * (1.0 - v) * v * 4.0));
        }
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.string().c_str(), "wb"));
    if (!file) {
        throw std::runtime_error("cannot open " + path.string());
    }
    PngWriter writer;
    writer.write(file.get(), k_width, height, rgb);
}

}  // namespace lacq::synth
