#pragma once
// A full-screen house ad on screen (not for game code): an overlay canvas of its own, kept
// alive across scene loads, with a sort order above every scene, so it draws over the game and
// the event system gives it every tap. On it: the creative over a black backdrop, an "Ad"
// badge, a countdown that turns into a close button after the close delay and, for a rewarded
// ad, the reward countdown, after which the reward is granted. A tap on the creative's own
// button (platform/ads/call_to_action.h) opens its link; the rest of the ad takes taps and does
// nothing, and for its first second the ad takes no input at all. All times are real time
// since the ad came up.
//
// The network that made it is told through callbacks: clicked, reward earned, and closed,
// once, with `by_player` false when something else removed the overlay (a world teardown,
// someone destroying it). dismiss() removes it without any callback.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace lacq::ui {
class Image;
class Text;
}  // namespace lacq::ui

namespace lacq::platform::detail {

class HouseAdsRuntime;

struct FullScreenContent {
    enum class Kind { Interstitial, Rewarded, AppOpen };
    Kind kind = Kind::Interstitial;
    std::string creative;  // sprite name of the portrait picture
    std::string link;
    std::string badge = "Ad";
    std::string name = "HouseAdOverlay";  // the overlay's root object
};

struct FullScreenCallbacks {
    std::function<void()> clicked;
    std::function<void()> reward_earned;
    std::function<void(bool by_player)> closed;
};

class HouseFullScreenAd : public Behaviour {
public:
    // Builds the overlay and puts it on screen at once.
    static HouseFullScreenAd& show(HouseAdsRuntime& runtime, FullScreenContent content, FullScreenCallbacks callbacks);
    // The full-screen house ad on screen, of any network, or null.
    static HouseFullScreenAd* on_screen(const World& world);

    void update() override;
    void on_destroy() override;

    // The player's close (also what a tap on the close button does); ignored until it shows.
    void close();
    // Removes the overlay at once, with no callback.
    void dismiss();

    bool can_close() const;
    // False for the ad's first second: its button opens nothing yet.
    bool takes_input() const;
    bool reward_granted() const { return m_rewarded; }
    double seconds_shown() const;
    const FullScreenContent& content() const { return m_content; }

private:
    void build();
    void layout();
    void tap_creative();

    std::weak_ptr<HouseAdsRuntime> m_runtime;
    FullScreenContent m_content;
    FullScreenCallbacks m_callbacks;
    double m_shown_at = 0;
    bool m_rewarded = false;
    bool m_finished = false;
    ui::Image* m_creative = nullptr;
    ui::Image* m_countdown = nullptr;
    ui::Text* m_countdown_text = nullptr;
    ui::Image* m_close = nullptr;
    ui::Text* m_reward_text = nullptr;
    int m_creative_w = 0, m_creative_h = 0;
};

}  // namespace lacq::platform::detail
