#pragma once
// A preset widget animation, set up by the scene builder the way a designer sets one up:
//
//   button.add<TweenAnimation>(TweenSettings{.type = TweenType::Scale, .to = {1.2f, 1.2f, 1},
//                                            .duration = 0.4f, .ease = Ease::OutBack});
//
// It runs in game time. The start value is `from` if given, else whatever the object has the
// first time the tween plays. The body of the tween is `duration` seconds repeated `loops`
// times (-1: for ever), each repeat restarting or going back and forth (yoyo); the delay is
// waited once, before the body, when it plays from the start (first play, restart, rewind).
//
//  - play(): plays forwards from where it is; a finished tween stays finished.
//  - pause(): stops where it is.
//  - play_backwards(): plays back towards the start, without delay, and stops there.
//  - rewind(): back to the start value at once, paused, with the delay to wait again.
//  - restart(): rewind and play.
//  - autoplay: every enable restarts it. Disabling freezes it where it is.
//  - on_complete is raised when forward play reaches the end, on_rewound when backward play
//    reaches the start.
//
// Targets: Move (local position), Scale (local scale), Rotate (local z rotation, in to.x),
// Fade (alpha of the object's Fadeable components, in to.x), PunchScale (the scale swings
// around its start by up to `to` and comes back to rest on it).

#include <optional>

#include "engine/anim/ease.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/reflect_fwd.h"

namespace lacq {

enum class TweenType { Move, Scale, Rotate, Fade, PunchScale };
enum class LoopType { Restart, Yoyo };

struct TweenSettings {
    TweenType type = TweenType::Move;
    Vec3 to{};
    std::optional<Vec3> from = std::nullopt;
    float duration = 1;
    float delay = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    LoopType loop_type = LoopType::Restart;
    bool autoplay = true;
    int vibrato = 10;  // swings of a punch
};

class TweenAnimation : public Behaviour {
public:
    static void reflect(scene::Reflector<TweenAnimation>& r);

    explicit TweenAnimation(TweenSettings settings = {});

    const TweenSettings& settings() const { return m_settings; }
    // New settings start it over: back at the start, the start value taken afresh.
    void set_settings(TweenSettings settings);

    void play();
    void pause() { m_playing = false; }
    void play_backwards();
    void rewind();
    void restart();
    bool is_playing() const { return m_playing; }
    bool is_complete() const;

    // Seconds into the body (delay not counted).
    float position() const { return static_cast<float>(m_position); }
    Event<>& on_complete() { return m_on_complete; }
    Event<>& on_rewound() { return m_on_rewound; }

    void on_enable() override;
    void update() override;

private:
    double now() const;
    double total() const;  // infinite for endless loops
    void capture_start();
    void apply();
    Vec3 read() const;
    void write(Vec3 value);

    TweenSettings m_settings;
    Vec3 m_from{};
    bool m_captured = false;

    double m_position = 0;
    double m_delay_left = 0;
    bool m_forward = true;
    bool m_playing = false;
    double m_last_time = 0;

    Event<> m_on_complete;
    Event<> m_on_rewound;
};

}  // namespace lacq
