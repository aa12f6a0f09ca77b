/*
 * Moves mask textures between two lists, the saved masks and the spares, so that a texture freed
 * by taking a stroke back or by clearing the history can serve a later save.
 */
#include "game/painting/stroke_history.h"

#include <algorithm>

#include "engine/render/render_texture.h"

namespace lacq::game {

std::shared_ptr<RenderTexture> StrokeHistory::spare(int width, int height) {
    auto fits = [&](const std::shared_ptr<RenderTexture>& t) { return t->width() == width && t->height() == height; };
    // Spares of another size belong to a mask that is gone.
    std::erase_if(m_spares, [&](const std::shared_ptr<RenderTexture>& t) { return !fits(t); });
    if (m_spares.empty()) return RenderTexture::create(width, height);
    std::shared_ptr<RenderTexture> t = std::move(m_spares.back());
    m_spares.pop_back();
    return t;
}

void StrokeHistory::save(RenderTargetStack& targets, const RenderTexture& mask) {
    std::shared_ptr<RenderTexture> copy;
    if (m_saved.size() >= Depth) {
        copy = std::move(m_saved.front());
        // With ten masks saved, the next save takes the oldest texture out of the front,
        // overwrites it and appends it, so the list stays oldest first.
        m_saved.erase(m_saved.begin());
        // After a change of mask size the recycled texture no longer fits, so it is dropped and
        // spare() supplies another.
        if (copy->width() != mask.width() || copy->height() != mask.height()) copy = nullptr;
    }
    if (!copy) copy = spare(mask.width(), mask.height());
    targets.copy(mask, *copy);
    m_saved.push_back(std::move(copy));
}

bool StrokeHistory::take_back(RenderTargetStack& targets, RenderTexture& mask) {
    if (m_saved.empty()) return false;
    std::shared_ptr<RenderTexture> last = std::move(m_saved.back());
    m_saved.pop_back();
    targets.copy(*last, mask);
    m_spares.push_back(std::move(last));
    return true;
}

void StrokeHistory::clear() {
    // Moving leaves null pointers behind in m_saved, so the list has to be emptied straight after.
    for (auto& t : m_saved) m_spares.push_back(std::move(t));
    m_saved.clear();
}

}  // namespace lacq::game
