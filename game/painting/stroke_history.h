#pragma once
// The strokes a scratch surface can take back: before the first stamp of each stroke the mask
// is copied, on the device, into one of at most `Depth` saved masks; taking a stroke back copies
// the newest saved mask over the live one. Nothing is read back to main memory and nothing runs
// while no stroke starts, so keeping the history costs no frame time.
//
// The saved masks are kept for reuse once taken back or forgotten, so a long painting session
// makes at most `Depth` of them per mask size. Main thread only (GL).

#include <cstddef>
#include <memory>
#include <vector>

namespace lacq {
class RenderTargetStack;
class RenderTexture;
}  // namespace lacq

namespace lacq::game {

class StrokeHistory {
public:
    static constexpr size_t Depth = 10;

    // Saves `mask` as it is now; the oldest saved mask goes when `Depth` are kept.
    void save(RenderTargetStack& targets, const RenderTexture& mask);
    // Copies the newest saved mask over `mask` and forgets it; false when nothing is saved.
    bool take_back(RenderTargetStack& targets, RenderTexture& mask);
    // Forgets every saved mask (a fresh mask starts a new history).
    void clear();

    size_t size() const { return m_saved.size(); }
    bool empty() const { return m_saved.empty(); }

private:
    std::shared_ptr<RenderTexture> spare(int width, int height);

    std::vector<std::shared_ptr<RenderTexture>> m_saved;  // oldest first
    std::vector<std::shared_ptr<RenderTexture>> m_spares;
};

}  // namespace lacq::game
