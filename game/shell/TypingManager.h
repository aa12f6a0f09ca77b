#pragma once
// Types a list of strings into a text widget one character at a time (a 1 s blank pause, then
// a character every 0.08 s), either moving on to the next string by itself or waiting for the
// Next button, and runs OnComplete when no string is left. StringIndex only grows; the
// component never stops a typing routine that is still running, so each NexttextIfAny with
// strings left starts one more. Characters are whole UTF-8 sequences, so the box never shows
// half a character.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/reflect_fwd.h"
#include "engine/core/routine.h"

namespace lacq::ui {
class Text;
class Button;
}  // namespace lacq::ui

namespace lacq::game {

enum class TypingType : int {
    ButtonSystem = 0,  // the Next button becomes interactable once a string is typed out
    autoTyping = 1,    // the next string starts at once
};

class TypingManager : public Behaviour {
public:
    static void reflect(scene::Reflector<TypingManager>& r);


    TypingType type = TypingType::ButtonSystem;
    std::vector<std::string> InputText;
    Ref<ui::Text> TextBox;
    Ref<ui::Button> NextButton;
    int StringIndex = 0;
    Event<> OnComplete;
    Event<>& on_complete() { return OnComplete; }

    void start() override;

    // The Next button's operation; also called after each string in autoTyping mode.
    void NexttextIfAny();
    // Leaves the typed text in the box.
    void DelayDisappearText() {}

private:
    Routine Typing();
    bool has_string() const { return StringIndex >= 0 && StringIndex < static_cast<int>(InputText.size()); }
};

}  // namespace lacq::game
