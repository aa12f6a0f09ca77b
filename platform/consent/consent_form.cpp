/*
 * Builds the consent form as a tree of objects in the world and passes the player's choice to
 * callbacks given at creation. The root carries the canvas, the back key and the form component;
 * the dimmer and the card hang below it, and the card holds the texts, the link and both buttons.
 * Taps and the back key go through answer(), which runs the matching callback but does not close
 * anything itself: the callback does that by calling close(). The flag m_closing joins these
 * paths, so that a destruction which did not come through close() is reported as closed.
 */
#include "platform/consent/consent_form.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/sprite_library.h"
#include "engine/ui/back_key.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace lacq::platform {
namespace {

// The look, in the 1080x1920 reference layout.
const Color kDim{0.20f, 0.06f, 0.20f, 0.55f};
const Color kInk{0.36f, 0.20f, 0.40f, 1};
const Color kTitleInk{0.80f, 0.30f, 0.53f, 1};
constexpr Vec2 kCardSize{1000, 778};  // the pop-up card (900x700) at 10/9
constexpr Vec2 kCardPosition{0, 40};

const char* const kTitle = "Ads keep Lacqueria free";
// One text a line, each centred: wrapped text would line up on the left.
const char* const kMessage[] = {
    "With your consent, we and our partners",
    "use data from this device to show you ads.",
    "If you say no thanks, no ads are requested.",
};

// Lives only as long as create() runs: it holds a reference to the world and makes objects there,
// but owns none of them. The image, text and button helpers all start from element(), so each is
// placed by an offset from the middle of its parent.
class Builder {
public:
    explicit Builder(World& world) : m_world(world), m_sprites(world.service<SpriteLibrary>()) {}

    SceneObject& element(const std::string& name, SceneObject& parent, Vec2 size, Vec2 position) {
        SceneObject& o = m_world.create(name, &parent);
        o.add<ui::RectTransform>().set_fixed({0.5f, 0.5f}, size, position);
        return o;
    }
    ui::Image& image(const std::string& name, SceneObject& parent, const std::string& sprite, Vec2 size,
                     Vec2 position, Color fallback) {
        ui::Image& img = element(name, parent, size, position).add<ui::Image>();
        // With a sprite library the fallback colour is not used; without one it is all that is
        // set, and the image stays a plain shape.
        if (m_sprites) {
            img.sprite = m_sprites->get(sprite);
            img.preserve_aspect = true;
        } else {
            img.color = fallback;
        }
        return img;
    }
    ui::Text& text(const std::string& name, SceneObject& parent, const std::string& words, Vec2 size,
                   Vec2 position, int font_size, Color ink, bool bold) {
        ui::Text& t = element(name, parent, size, position).add<ui::Text>();
        t.set_text(words);
        t.font_size = font_size;
        t.color = ink;
        t.bold = bold;
        return t;
    }
    ui::Button& button(const std::string& name, SceneObject& parent, const std::string& sprite, Vec2 size,
                       Vec2 position, Color fallback, std::function<void()> on_click) {
        ui::Image& img = image(name, parent, sprite, size, position, fallback);
        ui::Button& b = img.object().add<ui::Button>();
        b.on_click().subscribe(std::move(on_click));
        return b;
    }

private:
    World& m_world;
    SpriteLibrary* m_sprites;
};

}  // namespace

// The returned reference is to a component on an object of the world, so it ends with that object.
// To reach the form later, keep the object's id and look it up.
ConsentForm& ConsentForm::create(World& world, ConsentFormActions actions) {
    Builder b(world);
    SceneObject& root = world.create(kObjectName);
    root.add<ui::RectTransform>();
    ui::Canvas& canvas = root.add<ui::Canvas>();
    canvas.sort_order = kSortOrder;
    canvas.platform_view = true;  // the consent service's own view over the game
    world.keep_alive(root);
    ConsentForm& form = root.add<ConsentForm>();
    // Nothing behind the form takes the back key. A form that wants an answer swallows it; one
    // the player opened to look at their answer again closes, keeping it.
    ui::BackKey& back = root.add<ui::BackKey>();
    // Moved in before the next line, which tests the stored copy: `actions` is moved-from after
    // this. The callbacks below capture the form and read m_actions when they run.
    form.m_actions = std::move(actions);
    if (form.m_actions.keep) back.on_back().subscribe(form, [&form] { form.answer(form.m_actions.keep); });

    // Covers the whole screen, whatever its shape, and takes every tap the card does not.
    SceneObject& dim = world.create("ConsentDim", &root);
    dim.add<ui::RectTransform>().set_stretch();
    dim.add<ui::Image>().color = kDim;

    ui::Image& card = b.image("ConsentCard", root, "panel/popup", kCardSize, kCardPosition, Color::white());
    SceneObject& c = card.object();
    // The card's ribbon carries the heading, as the game's pop-ups do.
    b.text("ConsentHeading", c, "NOTICE", {600, 111}, {0, 300}, 60, Color::white(), true);
    b.text("ConsentTitle", c, kTitle, {880, 70}, {0, 185}, 54, kTitleInk, true);
    // The three lines sit at 108, 62 and 16. The step of 46 equals their height, so they touch
    // without overlapping; the last one ends at -7, above the link, whose top edge is at -44.
    float line_y = 108;
    int line = 0;
    for (const char* words : kMessage) {
        b.text("ConsentMessage" + std::to_string(line++), c, words, {900, 46}, {0, line_y}, 38, kInk, false).wrap = false;
        line_y -= 46;
    }
    b.button("consentPrivacyLink", c, "splash/privacy_link", {480, 68}, {0, -78}, kInk,
             [&form] { form.answer(form.m_actions.open_privacy); });
    // Two buttons 420 wide at -220 and 220 cover -430 to -10 and 10 to 430, which leaves a gap of
    // 20 between them inside the card's half width of 500.
    b.button("consentDecline", c, "splash/btn_decline", {420, 146}, {-220, -236}, {0.85f, 0.82f, 0.88f, 1},
             [&form] { form.answer(form.m_actions.refuse); });
    b.button("consentAccept", c, "splash/btn_accept", {420, 146}, {220, -236}, {0.93f, 0.55f, 0.68f, 1},
             [&form] { form.answer(form.m_actions.consent); });
    log_info("consent: showing the consent form");
    return form;
}

void ConsentForm::answer(const std::function<void()>& action) {
    // Opening the privacy page leaves m_closing false, so the link can be tapped again and an
    // answer still given afterwards.
    if (m_closing || !action) return;
    action();
}

void ConsentForm::close() {
    if (m_closing) return;
    m_closing = true;
    world().destroy(object());
}

void ConsentForm::on_destroy() {
    // After close() the answer has been dealt with, so nothing more is reported. Otherwise the
    // flag is set before the callback, which makes a close() from inside it do nothing.
    if (m_closing) return;
    m_closing = true;
    if (m_actions.closed) m_actions.closed();
}

}  // namespace lacq::platform
