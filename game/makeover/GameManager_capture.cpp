// The capture that ends a makeover, and what the picture panel offers after it.
//
// A capture counts the makeover (the play counter and the unlock step), hides the six menu
// buttons, asks the renderer for the game's frame as drawn (without the ad network's views over
// it) into "abc.png", and 0.5 s of game time later shows the picture read back from that file on
// the picture panel, with the buttons and the footer back. The renderer writes the file through
// a temporary and a rename, so the load step meets either the old picture or the new one whole.
//
// SAVE keeps the makeover in the gallery: the keepsake (Keepsake: the background and the dressed
// hand, drawn offscreen at 1080 x 1920), once per capture; the panel's note says where it went,
// why it could not go, or that it is already there. The unlock panel says what the makeover
// unlocked, or that everything is, and offers one more item for a rewarded ad while any is
// left.

#include <ctime>
#include <filesystem>
#include <string>

#include "engine/anim/tween_animation.h"
#include "engine/core/log.h"
#include "engine/core/target.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/image.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/scene/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ads/RewardedAdButton.h"
#include "game/ads/ads_calls.h"
#include "game/album/album_store.h"
#include "game/makeover/GameManager.h"
#include "game/makeover/Keepsake.h"
#include "game/makeover/unlock_order.h"
#include "game/scenes/scenes.h"
#include "game/shell/SoundManager.h"
#include "platform/gallery/gallery.h"

namespace lacq::game {
namespace {

constexpr const char* kPictureFile = "abc.png";
constexpr const char* kAlbum = "Lacqueria";
constexpr const char* kPictureName = "My Art";
constexpr int kLastCount = static_cast<int>(kUnlockOrder.size());

void set_words(SceneObject* o, const std::string& words) {
    if (!o) return;
    if (auto* text = o->get<ui::Text>()) text->set_text(words);
}

// "Pictures › Lacqueria": the album as the player finds it in the pictures folder.
std::string album_as_seen(const platform::Gallery& gallery) {
    // The page hands the picture to the browser as a download.
    if (target::kBrowser) return "your downloads";
    std::string folder = std::filesystem::path(gallery.pictures_folder()).filename().string();
    return (folder.empty() ? std::string("Pictures") : folder) + " › " + kAlbum;
}

std::string picture_path(World& world) {
    return (std::filesystem::path(world.application().persistent_data_path()) / kPictureFile).string();
}

void play_tween_backwards(SceneObject* o) {
    if (!o) return;
    if (auto* tween = o->get<TweenAnimation>()) tween->play_backwards();
}

}  // namespace

bool GameManager::raise_play_count() {
    PrefStore& prefs = world().prefs();
    int count = prefs.get_int("playingvalue");
    if (count >= kLastCount) return false;
    count += 1;
    log_info("value{}", count);
    prefs.set_int("playingvalue", count);
    // The unlock step writes the saved state through with its key.
    unlockingobjects();
    return true;
}

void GameManager::screenShot() {
    if (SoundManager* s = sounds()) s->cameraclip();
    m_last_step_unlocked = raise_play_count();
    ads::LogEventInGame("makeover_captured", "play_count", std::to_string(world().prefs().get_int("playingvalue")));
    // A new picture: SAVE keeps this one, once.
    ++m_capture_number;
    m_picture_save = PictureSave::NotSaved;
    set_save_note("");
    start_routine(forscreenshot());
}

Routine GameManager::forscreenshot() {
    // Hidden before this frame is drawn, so the picture taken at its end shows the hand and the
    // footer without the menu.
    show_menu_buttons(false);
    // The game's own frame: the ad network's views over it are not part of the player's picture.
    if (auto* render = world().system<RenderSystem>()) render->capture_game_frame(picture_path(world()));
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
    std::optional<Image> picture = Image::load_png_file(path, &error);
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

void GameManager::set_save_note(const std::string& words) {
    set_words(savenote, words);
    show(savenote, !words.empty());
}

void GameManager::shareBtn() {
    if (SoundManager* s = sounds()) s->ButtonSoundClip();
    auto* gallery = world().service<platform::Gallery>();
    // One picture, one file: a second press (or a press while the first is on its way) writes
    // nothing more.
    if (gallery && m_picture_save == PictureSave::Saved) {
        log_info("GameManager.shareBtn: this picture is already in the gallery");
        set_save_note("Already saved to " + album_as_seen(*gallery));
        return;
    }
    if (m_picture_save == PictureSave::Saving) return;
    auto* keepsake = object().get<Keepsake>();
    std::vector<uint8_t> png = keepsake ? keepsake->png() : std::vector<uint8_t>{};
    if (png.empty()) {
        log_error("GameManager.shareBtn: no keepsake could be drawn{}", keepsake ? "" : " (no Keepsake on GameManager)");
        set_save_note("Could not save: the picture could not be made");
        return;
    }
    // The game's own album keeps it too, whatever becomes of the gallery's copy.
    keep_in_album(png);
    if (!gallery) {
        log_info("GameManager.shareBtn: no gallery in this run, so the picture stays in the game's album");
        set_save_note("There is no gallery to save to");
        return;
    }
    m_picture_save = PictureSave::Saving;
    set_save_note("Saving...");
    // Written on the gallery's worker; its answer comes back to this frame loop, and is dropped
    // if the scene is gone by then.
    World& w = world();
    ObjectId owner = object().id();
    int capture = m_capture_number;
    std::string where = album_as_seen(*gallery);
    gallery->save_png(std::move(png), kAlbum, kPictureName,
                      [&w, owner, capture, where, this](const platform::GallerySaveResult& result) {
                          std::string words = result.ok ? "Saved to " + where : "Could not save: " + result.reason;
                          w.post_for(owner, "the gallery's answer",
                                     [this, capture, ok = result.ok, words] { picture_saved(capture, ok, words); });
                      });
}

void GameManager::picture_saved(int capture, bool ok, const std::string& words) {
    // An answer for an earlier picture says nothing about the one on the panel now.
    if (capture != m_capture_number) return;
    // A failed save may be tried again.
    m_picture_save = ok ? PictureSave::Saved : PictureSave::NotSaved;
    set_save_note(words);
}

void GameManager::keep_in_album(const std::vector<uint8_t>& png) {
    // Once a picture, however often SAVE is pressed for it.
    if (m_album_capture == m_capture_number) return;
    m_album_capture = m_capture_number;
    std::string error;
    AlbumStore album(world().application().persistent_data_path());
    if (!album.add(png, world().prefs().get_int("playingvalue"), static_cast<int64_t>(std::time(nullptr)), &error))
        log_error("GameManager.shareBtn: the album cannot keep the picture ({})", error);
}

void GameManager::sharetohome() {
    if (SoundManager* s = sounds()) s->ButtonSoundClip();
    int count = world().prefs().get_int("playingvalue");
    log_info("{}", count);
    if (count <= kLastCount) {
        fill_unlock_panel();
        show(unlockpanel, true);
        log_info("unlock panel chala");
    }
}

void GameManager::fill_unlock_panel() {
    int count = world().prefs().get_int("playingvalue");
    // At the last count a capture unlocks nothing: the panel says so rather than showing the
    // picture it was built with.
    if (m_last_step_unlocked) {
        set_words(unlockwords, "You unlocked a new item!");
    } else {
        set_words(unlockwords, "Everything is unlocked!");
        if (SceneObject* picture = panelimg.get())
            if (auto* image = picture->get<ui::Image>()) image->sprite = allunlocked;
    }
    show(unlockmorebtn, count < kLastCount);
}

void GameManager::unlockonemore() {
    if (SoundManager* s = sounds()) s->ButtonSoundClip();
    int count = world().prefs().get_int("playingvalue");
    auto* button = unlockmorebtn ? unlockmorebtn->get<RewardedAdButton>() : nullptr;
    if (count < 0 || count >= kLastCount || !button) {
        log_warning("GameManager.unlockonemore: {}", button ? "nothing is left to unlock" : "no rewarded button");
        show(unlockmorebtn, false);
        return;
    }
    // The reward is asked for by the key of the item it unlocks.
    button->rewardID = kUnlockOrder[static_cast<size_t>(count)];
    button->WatchAd();
}

void GameManager::rewardunlock() {
    int count = world().prefs().get_int("playingvalue");
    auto* button = unlockmorebtn ? unlockmorebtn->get<RewardedAdButton>() : nullptr;
    // Only the reward for the item next in line unlocks it (one asked for before a capture
    // moved the count on is spent).
    if (!button || count < 0 || count >= kLastCount || button->rewardID != kUnlockOrder[static_cast<size_t>(count)]) {
        log_warning("GameManager.rewardunlock: the reward '{}' is not for the next item, so nothing is unlocked",
                    button ? button->rewardID : std::string());
        return;
    }
    m_last_step_unlocked = raise_play_count();
    if (SoundManager* s = sounds()) s->AchievementClip();
    fill_unlock_panel();
}

void GameManager::reflect_capture(scene::Reflector<GameManager>& r) {
    r.field("savenote", &GameManager::savenote);
    r.field("unlockwords", &GameManager::unlockwords);
    r.field("unlockmorebtn", &GameManager::unlockmorebtn);
    r.field("allunlocked", &GameManager::allunlocked);
    r.op("unlockonemore", &GameManager::unlockonemore);
    r.op("rewardunlock", &GameManager::rewardunlock);
}

}  // namespace lacq::game
