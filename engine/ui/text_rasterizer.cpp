/*
 * Turns a string into a white RGBA image by way of SDL_ttf. The constructor settles on a regular
 * and a bold font path and then starts SDL_ttf; if either step fails the regular path is left
 * empty, and render answers with an empty image from then on. A rendering takes an open font from
 * a cache keyed by pixel size and weight, lets SDL_ttf draw, converts the channel order and flips
 * the rows.
 */
#include "engine/ui/text_rasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"

namespace lacq::ui {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

}  // namespace

void TextRasterizer::FontCloser::operator()(TTF_Font* f) const { TTF_CloseFont(f); }

TextRasterizer::TextRasterizer() {
    std::error_code ec;
    if (const char* configured = std::getenv("LACQ_FONT"); configured && *configured) {
        // A configured font serves both weights, so bold text looks like regular text with it.
        if (std::filesystem::exists(configured, ec)) m_font_path = m_bold_path = configured;
        else log_error("text: the font '{}' named by LACQ_FONT does not exist", configured);
    }
    if (m_font_path.empty() && std::filesystem::exists(kDejaVu, ec)) {
        m_font_path = kDejaVu;
        m_bold_path = std::filesystem::exists(kDejaVuBold, ec) ? kDejaVuBold : kDejaVu;
    }
    if (m_font_path.empty()) {
        log_error("text: no font found (looked for {}); install fonts-dejavu-core or set LACQ_FONT "
                  "to a .ttf file; texts stay blank",
                  kDejaVu);
        return;
    }
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        log_error("text: SDL_ttf could not start: {}; texts stay blank", TTF_GetError());
        // An empty path makes has_font() false, which stops render before it calls SDL_ttf.
        m_font_path.clear();
        return;
    }
    m_ttf_started = true;
}

TextRasterizer::~TextRasterizer() {
    // Fonts must be closed while SDL_ttf still runs. Left to the member's own destructor, they
    // would be closed after TTF_Quit.
    m_fonts.clear();
    if (m_ttf_started) TTF_Quit();
}

TTF_Font* TextRasterizer::font(int pixel_size, bool bold) {
    auto key = std::make_pair(pixel_size, bold);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) return it->second.get();
    const std::string& path = bold ? m_bold_path : m_font_path;
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixel_size);
    if (!f) log_error("text: cannot open font '{}': {}", path, TTF_GetError());
    // A failed open is stored as null too, so the error is logged once for this size and weight
    // rather than at every rendering.
    m_fonts[key].reset(f);
    return f;
}

Image TextRasterizer::render(const std::string& text, int pixel_size, int wrap_width, bool bold, LineAlign align) {
    if (text.empty() || !has_font() || pixel_size <= 0) return {};
    TTF_Font* f = font(pixel_size, bold);
    if (!f) return {};
    // Fonts are shared between texts, so the alignment is set for every rendering.
    TTF_SetFontWrappedAlign(f, align == LineAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                               : align == LineAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_LEFT);
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* rendered = wrap_width > 0
                                ? TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(wrap_width))
                                : TTF_RenderUTF8_Blended(f, text.c_str(), white);
    if (!rendered) {
        log_error("text: cannot render '{}': {}", text, TTF_GetError());
        return {};
    }
    // The format names a packed 32-bit value; on a little-endian machine its bytes lie in memory
    // as R, G, B, A.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return {};
    Image image(rgba->w, rgba->h);
    auto* src = static_cast<const uint8_t*>(rgba->pixels);
    // Copied row by row because a surface's pitch may be larger than width * 4. With three rows,
    // row 0 lands in row 2.
    for (int y = 0; y < rgba->h; ++y)  // surfaces run top-down, images bottom-up
        std::memcpy(&image.pixels()[static_cast<size_t>((rgba->h - 1 - y) * rgba->w * 4)],
                    src + static_cast<ptrdiff_t>(y) * rgba->pitch, static_cast<size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return image;
}

}  // namespace lacq::ui
