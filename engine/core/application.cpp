/*
 * Converts platforms to and from their text names and applies the application settings that others
 * react to, through an event for pausing and replaceable hooks for keep-awake and links.
 */
#include "engine/core/application.h"

#include "engine/core/log.h"

namespace lacq {

const char* platform_name(RuntimePlatform platform) {
    switch (platform) {
    case RuntimePlatform::Android: return "android";
    case RuntimePlatform::IPhone: return "ios";
    case RuntimePlatform::Other: return "other";
    }
    return "other";
}

bool parse_platform(const std::string& text, RuntimePlatform* out) {
    if (text == "android") *out = RuntimePlatform::Android;
    else if (text == "ios") *out = RuntimePlatform::IPhone;
    else if (text == "other") *out = RuntimePlatform::Other;
    else return false;
    return true;
}

void Application::set_paused(bool paused) {
    if (paused == m_paused) return;
    // Stored before the event is raised, so listeners that ask is_paused() see the new state.
    m_paused = paused;
    m_pause_changed.raise(paused);
}

void Application::set_keep_awake(bool keep) {
    m_keep_awake = keep;
    // Without a hook the wish is only stored; attaching one later doesn't replay it.
    if (m_keep_awake_hook) m_keep_awake_hook(keep);
}

void Application::open_url(const std::string& url) {
    if (!m_url_opener) {
        log_info("open link (no opener attached): {}", url);
        return;
    }
    m_url_opener(url);
}

}  // namespace lacq
