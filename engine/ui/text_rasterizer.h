#pragma once
// Rasterises strings with SDL2_ttf into white-on-transparent images (the widget's colour is
// applied when drawn). The font is found at run time: $LACQ_FONT if set, else the DejaVu Sans
// of Debian's fonts-dejavu-core. Without a font, text draws nothing and one error says why.

#include <map>
#include <memory>
#include <string>

#include "engine/render/image.h"

typedef struct _TTF_Font TTF_Font;

namespace lacq::ui {

class TextRasterizer {
public:
    TextRasterizer();
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    bool has_font() const { return !m_font_path.empty(); }
    const std::string& font_path() const { return m_font_path; }

    enum class LineAlign { Left, Center, Right };

    // The text at `pixel_size`, wrapped at `wrap_width` pixels (0: no wrapping) with its lines
    // aligned within the block, bottom row first. Empty for an empty string or without a font.
    Image render(const std::string& text, int pixel_size, int wrap_width, bool bold,
                 LineAlign align = LineAlign::Left);

private:
    TTF_Font* font(int pixel_size, bool bold);
    struct FontCloser {
        void operator()(TTF_Font* f) const;
    };
    std::string m_font_path;
    std::string m_bold_path;
    bool m_ttf_started = false;
    std::map<std::pair<int, bool>, std::unique_ptr<TTF_Font, FontCloser>> m_fonts;
};

}  // namespace lacq::ui
