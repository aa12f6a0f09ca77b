// The capture that ends a makeover, and what the picture panel offers after it.
//
// A capture counts the makeover (the play counter and the unlock step), hides the six menu
// buttons, asks the renderer for the frame as drawn into "abc.png", and 0.5 s of game time
// later shows the picture read back from that file on the picture panel, with the buttons and
// the footer back. The renderer writes the file through a temporary and a rename, so the load
// step meets either the old picture or the new one whole, never half of one.

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/anim/tween_animation.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/image.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/ui/image.h"
#include "game/album/album_store.h"
#include "game/makeover/GameManager.h"
#include "game/makeover/unlock_order.h"
#include "game/scenes/scenes.h"
#include "game/shell/SoundManager.h"
#include "platform/gallery/gallery.h"

namespace lacq::game {
namespace {

constexpr const char* kPictureFile = "abc.png";

std::string picture_path(World& world) {
    return (std::filesystem::path(world.application().persistent_data_path()) / kPictureFile).string();
}

void play_tween_backwards(SceneObject* o) {
    if (!o) return;
    if (auto* tween = o->get<TweenAnimation>()) tween->play_backwards();
}

}  // namespace

void GameManager::screenShot() {
    if (SoundManager* s = sounds()) s->cameraclip();
    PrefStore& prefs = world().prefs();
    int count = prefs.get_int("playingvalue");
    if (count < static_cast<int>(kUnlockOrder.size())) {
        count += 1;
        log_info("value{}", count);
        prefs.set_int("playingvalue", count);
        // The unlock step writes the saved state through with its key.
        unlockingobjects();
    }
    start_routine(forscreenshot());
}

Routine GameManager::forscreenshot() {
    // Hidden before this frame is drawn, so the picture taken at its end shows the hand and the
    // footer without the menu.
    show_menu_buttons(false);
    if (auto* render = world().system<RenderSystem>()) render->capture_screenshot(picture_path(world()));
    else log_warning("GameManager.forscreenshot: no renderer, so no picture is taken");
    co_await WaitForSeconds{0.1f};
    show(waitingscreen, true);
    start_routine(captureWait());
    show(screenshotpanel, true);
}

Routine GameManager::captureWait() {
    co_await WaitForSeconds{0.2f};
    play_tween_backwards(waitingscreen);
    co_await WaitForSeconds{0.2f};
    LoadTextureToFile();
}

void GameManager::LoadTextureToFile() {
    std::string path = picture_path(world());
    log_info("{}", path);
    std::string error;
    std::optional<Image> picture = Image::load_file(path, 0, 0, &error);
    if (picture) {
        load_s01_texture = std::make_shared<Texture>(*picture);
        load_s01_texture->set_name(path);
    } else {
        // The panel keeps the picture it had (or none); the menu comes back all the same, so the
        // player can carry on to the unlock panel.
        log_error("{}: the captured picture cannot be read ({}); the picture panel keeps its previous picture",
                  path, error);
    }
    show(waitingscreen, false);
    show(screenshotpanel, true);
    if (picture && capimg)
        if (auto* image = capimg->get<ui::Image>()) {
            Sprite sprite;
            sprite.texture = load_s01_texture;
            sprite.rect = {0, 0, static_cast<float>(load_s01_texture->width()),
                           static_cast<float>(load_s01_texture->height())};
            sprite.pivot = {0.5f, 0.5f};
            sprite.name = "abc";
            image->sprite = std::move(sprite);
        }
    show_menu_buttons(true);
    show(footer, true);
}

void GameManager::show_menu_buttons(bool shown) {
    for (SceneObject* button : {settingBtn.get(), homeBtn.get(), replayBtn.get(), storeBtn.get(), soundBtn.get(),
                                captureBtn.get()})
        show(button, shown);
}

void GameManager::shareBtn() {
    if (SoundManager* s = sounds()) s->ButtonSoundClip();
    keep_in_album();
    // Copied on the gallery's worker; whether it worked is only logged.
    if (auto* gallery = world().service<platform::Gallery>())
        gallery->save_image(picture_path(world()), "Lacqueria", "My Art");
    else
        log_info("GameManager.shareBtn: no gallery in this run, so the picture stays in the data folder");
}

void GameManager::keep_in_album() {
    std::string path = picture_path(world());
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (png.empty()) {
        log_error("GameManager.shareBtn: {} cannot be read, so the album does not get it", path);
        return;
    }
    std::string error;
    AlbumStore album(world().application().persistent_data_path());
    if (!album.add(png, world().prefs().get_int("playingvalue"), static_cast<int64_t>(std::time(nullptr)), &error))
        log_error("GameManager.shareBtn: the album cannot keep the picture ({})", error);
}

void GameManager::sharetohome() {
    if (SoundManager* s = sounds()) s->ButtonSoundClip();
    int count = world().prefs().get_int("playingvalue");
    log_info("{}", count);
    if (count <= static_cast<int>(kUnlockOrder.size())) {
        show(unlockpanel, true);
        log_info("unlock panel chala");
    }
}

}  // namespace lacq::game
