#pragma once
// Screen captures into PNG files. A request is only remembered; the frame loop calls
// process() once everything of the frame has been drawn and before present(), so a file
// shows the frame exactly as rendered at the end of the frame in which it was requested.
// Pictures are opaque (alpha 255) and stored top row first, as PNG viewers expect.

#include <string>
#include <vector>

namespace lacq {

class Image;
class RenderTargetStack;

class ScreenCapture {
public:
    struct Result {
        std::string path;
        bool ok = false;
        int width = 0;
        int height = 0;
    };

    void request(std::string path) { m_pending.push_back(std::move(path)); }
    bool pending() const { return !m_pending.empty(); }

    // Reads the screen once and writes every requested file; failures are logged by name.
    std::vector<Result> process(RenderTargetStack& targets);
    // Writes every requested file from `picture` (already read, opaque).
    std::vector<Result> write(const Image& picture);

private:
    std::vector<std::string> m_pending;
};

}  // namespace lacq
