#include "engine/render/screen_capture.h"

#include "engine/render/image.h"
#include "engine/render/render_texture.h"

namespace lacq {

std::vector<ScreenCapture::Result> ScreenCapture::process(RenderTargetStack& targets) {
    std::vector<Result> results;
    if (m_pending.empty()) return results;
    // The screen may not be the active target right now (a camera left its target pushed).
    targets.push(nullptr);
    Image picture = targets.read_pixels(0, 0, targets.screen_width(), targets.screen_height());
    targets.pop();
    picture.make_opaque();
    return write(picture);
}

std::vector<ScreenCapture::Result> ScreenCapture::write(const Image& picture) {
    std::vector<Result> results;
    for (std::string& path : m_pending) {
        bool ok = picture.write_png(path);
        results.push_back({std::move(path), ok, picture.width(), picture.height()});
    }
    m_pending.clear();
    return results;
}

}  // namespace lacq
