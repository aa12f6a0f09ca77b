/*
 * Types the string at StringIndex by appending to the text box, and uses the box's own text to
 * tell when the string is complete. Typing then moves StringIndex on and either calls
 * NexttextIfAny, which starts another Typing routine or raises OnComplete, or makes the Next
 * button interactable.
 */
#include "game/shell/TypingManager.h"

#include "engine/core/log.h"
#include "engine/scene/reflect.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace lacq::game {
namespace {

// The string cut into characters: one UTF-8 sequence each.
std::vector<std::string> characters(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        size_t n = 1;
        auto lead = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length, tested from the highest range down: 0xC3 passes only the
        // last test and gives 2, while 'a' (0x61) passes none and stays 1.
        if (lead >= 0xF0) n = 4;
        else if (lead >= 0xE0) n = 3;
        else if (lead >= 0xC0) n = 2;
        // substr stops at the end of the string, so a sequence cut short gives a shorter last
        // piece.
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

void TypingManager::reflect(scene::Reflector<TypingManager>& r) {
    r.field("type", &TypingManager::type, {{"ButtonSystem", TypingType::ButtonSystem}, {"autoTyping", TypingType::autoTyping}});
    r.field("InputText", &TypingManager::InputText);
    r.field("TextBox", &TypingManager::TextBox);
    r.field("NextButton", &TypingManager::NextButton);
    r.field("StringIndex", &TypingManager::StringIndex);
    r.op("NexttextIfAny", &TypingManager::NexttextIfAny);
    r.op("DelayDisappearText", &TypingManager::DelayDisappearText);
    r.event("OnComplete", &TypingManager::on_complete);
}

void TypingManager::start() { start_routine(Typing()); }

void TypingManager::NexttextIfAny() {
    // StringIndex has already moved past the typed string: with three strings, 3 + 1 > 3 ends the
    // list, while 2 + 1 > 3 fails and the last string is typed.
    if (StringIndex + 1 > static_cast<int>(InputText.size())) {
        OnComplete.raise();
        invoke("DelayDisappearText", 1.5f);
        log_info("khtm");
    } else {
        log_info("uffff");
        start_routine(Typing());
    }
}

Routine TypingManager::Typing() {
    if (TextBox) TextBox->set_text("");
    co_await WaitForSeconds{1};
    if (!has_string() || !TextBox) co_return;
    // The characters are cut once, before the first pass, so raising StringIndex inside the loop
    // does not change what is being typed.
    for (const std::string& c : characters(InputText[static_cast<size_t>(StringIndex)])) {
        TextBox->set_text(TextBox->text() + c);
        co_await WaitForSeconds{0.08f};
        // has_string() is asked again because StringIndex may have changed during the wait.
        if (has_string() && TextBox->text() == InputText[static_cast<size_t>(StringIndex)]) {
            ++StringIndex;
            if (type == TypingType::autoTyping) NexttextIfAny();
            else if (NextButton) NextButton->set_interactable(true);
        }
    }
}

}  // namespace lacq::game
