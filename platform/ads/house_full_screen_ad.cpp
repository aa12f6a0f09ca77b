#include "platform/ads/house_full_screen_ad.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/render/texture.h"
#include "engine/ui/back_key.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "platform/ads/call_to_action.h"
#include "platform/ads/house_ads_runtime.h"

namespace lacq::platform::detail {
namespace {

// The overlay is laid out in the game's 1080 × 1920 reference space; the creative has that
// shape and fills it, the chrome sits at the screen's corners.
constexpr Vec2 kReference{1080, 1920};
constexpr float kInset = 32;
constexpr Vec2 kBadge{96, 56};
constexpr Vec2 kDisc{96, 96};
constexpr Vec2 kRewardPill{360, 64};
constexpr Color kShade{0.14f, 0.14f, 0.16f, 0.62f};  // shows on the creative and on black bars
// Seconds (real time) an ad takes no input after it comes up: a tap meant for the game that
// lands on it as it appears does nothing.
constexpr double kInputDelay = 1.0;

Sprite sprite_of(const std::shared_ptr<Texture>& texture) {
    Sprite s;
    if (!texture) return s;
    s.texture = texture;
    s.rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return s;
}

SceneObject& element(World& world, SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 position,
                     Vec2 pivot) {
    SceneObject& o = world.create(name, &parent);
    o.add<ui::RectTransform>().set_fixed(anchor, size, position, pivot);
    return o;
}

ui::Text& label(World& world, SceneObject& parent, const std::string& text, int font_size, Color color) {
    SceneObject& o = world.create(parent.name() + "Text", &parent);
    o.add<ui::RectTransform>().set_stretch();
    ui::Text& t = o.add<ui::Text>();
    t.set_text(text);
    t.font_size = font_size;
    t.bold = true;
    t.wrap = false;
    t.color = color;
    return t;
}

// A pill texture at twice the reference size it is drawn at, so it stays crisp on big screens.
Sprite pill_sprite(HouseAdsRuntime& runtime, Vec2 size) {
    return sprite_of(runtime.pill(static_cast<int>(size.x * 2), static_cast<int>(size.y * 2)));
}

}  // namespace

HouseFullScreenAd& HouseFullScreenAd::show(HouseAdsRuntime& runtime, FullScreenContent content, FullScreenCallbacks callbacks) {
    World& world = runtime.world();
    SceneObject& root = world.create(content.name);
    world.keep_alive(root);
    root.add<ui::RectTransform>();
    ui::Canvas& canvas = root.add<ui::Canvas>();
    canvas.sort_order = runtime.presentation().full_screen_sort_order;
    canvas.platform_view = true;  // not part of any picture the game takes of itself
    canvas.reference_resolution = kReference;
    HouseFullScreenAd& ad = root.add<HouseFullScreenAd>();
    ad.m_runtime = runtime.weak_from_this();
    ad.m_content = std::move(content);
    ad.m_callbacks = std::move(callbacks);
    ad.m_shown_at = world.time().real_time();
    ad.build();
    ad.layout();
    return ad;
}

HouseFullScreenAd* HouseFullScreenAd::on_screen(const World& world) {
    for (HouseFullScreenAd* ad : world.find_objects_of_type<HouseFullScreenAd>())
        if (!ad->m_finished) return ad;
    return nullptr;
}

void HouseFullScreenAd::build() {
    auto runtime = m_runtime.lock();
    World& w = world();
    SceneObject& root = object();

    SceneObject& backdrop = w.create("Backdrop", &root);
    backdrop.add<ui::RectTransform>().set_stretch();
    backdrop.add<ui::Image>().color = {0, 0, 0, 1};  // takes every tap the creative does not
    // The back key closes the ad once its close button shows, as a tap on it does; until then
    // it does nothing, and nothing under the ad hears it.
    root.add<ui::BackKey>();

    SceneObject& creative = element(w, root, "Creative", {0.5f, 0.5f}, kReference, {}, {0.5f, 0.5f});
    m_creative = &creative.add<ui::Image>();
    // Only the creative's own button opens its link, and not in the ad's first second.
    CallToAction::add_to(w, creative, kFullScreenCallToAction, [this] { tap_creative(); }).accepts_input = [this] {
        return takes_input();
    };

    SceneObject& badge = element(w, root, "AdBadge", {0, 1}, kBadge, {kInset, -kInset}, {0, 1});
    auto& badge_image = badge.add<ui::Image>();
    badge_image.sprite = pill_sprite(*runtime, kBadge);
    badge_image.color = {1.0f, 0.78f, 0.18f, 1};
    badge_image.raycast_target = false;
    label(w, badge, m_content.badge, 30, {0.25f, 0.16f, 0.05f, 1});

    SceneObject& countdown = element(w, root, "Countdown", {1, 1}, kDisc, {-kInset, -kInset}, {1, 1});
    m_countdown = &countdown.add<ui::Image>();
    m_countdown->sprite = pill_sprite(*runtime, kDisc);
    m_countdown->color = kShade;  // takes taps, so one on the corner does not open the link
    m_countdown_text = &label(w, countdown, "", 40, Color::white());

    SceneObject& close_button = element(w, root, "CloseButton", {1, 1}, kDisc, {-kInset, -kInset}, {1, 1});
    m_close = &close_button.add<ui::Image>();
    m_close->sprite = pill_sprite(*runtime, kDisc);
    m_close->color = kShade;
    close_button.add<ui::Button>().on_click().subscribe([this] { close(); });
    close_button.add<ui::BackKey>();
    for (int i = 0; i < 2; ++i) {
        SceneObject& bar = element(w, close_button, "Bar" + std::to_string(i), {0.5f, 0.5f}, {48, 8}, {}, {0.5f, 0.5f});
        bar.transform().set_local_rotation(i == 0 ? 45.0f : -45.0f);
        auto& bar_image = bar.add<ui::Image>();
        bar_image.sprite = pill_sprite(*runtime, {48, 8});
        bar_image.raycast_target = false;
    }
    close_button.set_active(false);

    if (m_content.kind == FullScreenContent::Kind::Rewarded) {
        SceneObject& pill = element(w, root, "RewardTimer", {0, 1}, kRewardPill,
                                    {kInset + kBadge.x + 20, -kInset + (kRewardPill.y - kBadge.y) * 0.5f}, {0, 1});
        auto& pill_image = pill.add<ui::Image>();
        pill_image.sprite = pill_sprite(*runtime, kRewardPill);
        pill_image.color = kShade;
        pill_image.raycast_target = false;
        m_reward_text = &label(w, pill, "", 30, Color::white());
    }
    update();
}

void HouseFullScreenAd::layout() {
    auto runtime = m_runtime.lock();
    if (!runtime || !m_creative) return;
    auto [w, h] = runtime->full_screen_picture_size();
    if (w == m_creative_w && h == m_creative_h) return;
    m_creative_w = w;
    m_creative_h = h;
    m_creative->sprite = sprite_of(runtime->full_screen_picture(m_content.creative));
    m_creative->sprite.name = m_content.creative;
}

double HouseFullScreenAd::seconds_shown() const { return world().time().real_time() - m_shown_at; }

bool HouseFullScreenAd::takes_input() const { return seconds_shown() + 1e-9 >= kInputDelay; }

bool HouseFullScreenAd::can_close() const {
    auto runtime = m_runtime.lock();
    return !runtime || seconds_shown() + 1e-9 >= runtime->presentation().close_button_delay;
}

void HouseFullScreenAd::update() {
    auto runtime = m_runtime.lock();
    if (!runtime || m_finished) return;
    layout();
    const HousePresentation& p = runtime->presentation();
    double shown = seconds_shown();
    bool closable = can_close();
    m_close->object().set_active(closable);
    m_countdown->object().set_active(!closable);
    if (!closable)
        m_countdown_text->set_text(fmt::format("{}", static_cast<int>(std::ceil(p.close_button_delay - shown - 1e-9))));
    if (m_reward_text) {
        double left = p.reward_countdown - shown;
        if (!m_rewarded && left <= 1e-9) {
            m_rewarded = true;
            m_reward_text->set_text("Reward granted");
            if (m_callbacks.reward_earned) m_callbacks.reward_earned();
        } else if (!m_rewarded) {
            m_reward_text->set_text(fmt::format("Reward in {} s", static_cast<int>(std::ceil(left - 1e-9))));
        }
    }
}

void HouseFullScreenAd::tap_creative() {
    if (m_finished) return;
    if (auto runtime = m_runtime.lock()) runtime->open_link(m_content.link);
    if (m_callbacks.clicked) m_callbacks.clicked();
}

void HouseFullScreenAd::close() {
    if (m_finished || !can_close()) return;
    m_finished = true;
    auto closed = std::move(m_callbacks.closed);
    m_callbacks = {};
    world().destroy_immediate(object());
    if (closed) closed(true);
}

void HouseFullScreenAd::dismiss() {
    if (m_finished) return;
    m_finished = true;
    m_callbacks = {};
    world().destroy_immediate(object());
}

void HouseFullScreenAd::on_destroy() {
    if (m_finished) return;
    m_finished = true;
    auto closed = std::move(m_callbacks.closed);
    m_callbacks = {};
    if (closed) closed(false);
}

}  // namespace lacq::platform::detail
