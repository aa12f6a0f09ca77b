#pragma once
// A text widget: a string drawn in the element's rectangle with a font size, colour, alignment
// and word wrapping. The glyphs are rasterised with SDL2_ttf when the text or its look changes.

#include <string>

#include "engine/core/reflect_fwd.h"
#include "engine/ui/graphic.h"

namespace lacq::ui {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                        LowerLeft, LowerCenter, LowerRight };

class Text : public Graphic {
public:
    static void reflect(scene::Reflector<Text>& r);

    Text() { raycast_target = false; }

    const std::string& text() const { return m_text; }
    void set_text(std::string text) {
        if (text != m_text) {
            m_text = std::move(text);
            ++m_version;
        }
    }
    int font_size = 48;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    bool bold = false;

    // Changes whenever the string does; the renderer keeps its rasterised copy until then.
    uint64_t version() const { return m_version; }

private:
    std::string m_text;
    uint64_t m_version = 0;
};

}  // namespace lacq::ui
