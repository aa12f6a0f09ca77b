#pragma once
// The controller of the makeover scene, on the scene object named "GameManager". The scene
// builds every object it works on; the controller only shows, hides and re-skins them:
//
//  - the two views (the whole hand on `maincanvas`, the close-up on `secondCanvas`) and the
//    moves between them;
//  - the footer's slider panels and the four hand and nail choices (skin tone, background,
//    nail shape, nail design), each counted towards an interstitial and refused with the lock
//    sound while its lock badge is shown;
//  - the rings: a ring design, then a finger marker to put it on;
//  - the lock badges of its five families and the unlock step of a finished makeover;
//  - the welcome panel, the guided first makeover (while the saved "tutorial" is 0) and the
//    in-game menu (settings, sound, home, replay, more games);
//  - the capture that ends a makeover: the play counter and the unlock, the picture of the
//    game's frame without the menu buttons in "abc.png", shown on the picture panel, the
//    keepsake (Keepsake) saved to the gallery once per picture on request, and the unlock panel
//    after it, with one more item for a rewarded ad while any is left.
//
// Its first frame is the scene start: the saved state is read, the badges refreshed and the
// tutorial or the welcome panel shown. Partners are looked up by name at each use and never
// kept: "SoundManager", "MusicManager", "S_Canvas" (subManager), "Tintaro" (TintaroManager);
// the ad manager through game/ads/ads_calls.h, which does nothing while none is live.
//
// An index a widget or the driver passes that lies outside its list is ignored with one log
// line naming the operation and the index, so an edited scene file cannot crash the scene.
//
// Lifetime: the scene's; routines end with it. Main thread only.

#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflect_fwd.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "game/makeover/lock_badges.h"

namespace lacq {
class Texture;
}

namespace lacq::game {

class TintaroManager;
class SoundManager;
class subManager;

class GameManager : public Behaviour {
public:
    static void reflect(scene::Reflector<GameManager>& r);

    // Views and panels.
    Ref<SceneObject> maincanvas;
    Ref<SceneObject> secondCanvas;
    Ref<SceneObject> footer;
    ObjectList footerslider;
    Ref<SceneObject> secondCanvsBg;
    Ref<SceneObject> applyallconatiner;
    Ref<SceneObject> screenshotpanel;
    Ref<SceneObject> waitingscreen;
    Ref<SceneObject> capimg;
    Ref<SceneObject> unlockpanel;
    Ref<SceneObject> panelimg;
    std::vector<Sprite> unlockingobj;  // element n - 1: the item play count n unlocks
    Ref<SceneObject> welcomepanel;
    Ref<SceneObject> strtpnel;
    Ref<SceneObject> loading;

    // Hand and nails.
    ObjectList bg_images;
    ObjectList skincolorimg;
    ObjectList fingerskin;
    ObjectList simplenails;
    ObjectList naildesginsimg;
    ObjectList defaultnails;

    // Fingers and decorations: element k of a decoration list is the container of selection
    // number k, and its children 0 to 4 are that decoration on fingers 0 to 4.
    ObjectList touchingfinger;
    ObjectList nailcolor;
    ObjectList pattrendesgin;
    ObjectList nailart;
    ObjectList stickerpanels;
    ObjectList stonepanel;
    Ref<TintaroManager> crd;
    bool pattrencheck = false;
    bool nailarts = false;
    bool stickercheckk = false;
    bool stonechecks = false;
    bool nailcolorcheckk = false;
    bool aplyallchecing = false;
    bool checking = false;

    // Rings.
    ObjectList ringsetpanels;
    ObjectList ringset1, ringset2, ringset3, ringset4, ringset5, ringset6, ringset7, ringset8, ringset9, ringset10;
    ObjectList finger1rings, finger2rings, finger3rings, finger4rings, finger5rings;
    ObjectList fingerpos;
    Ref<SceneObject> ringtutoial;
    int slectedRingset = 0;
    int ringvalue = 0;
    int a = 0;

    // Lock badges, one per item.
    ObjectList skintone_lock;
    ObjectList bg_lock;
    ObjectList Ring_lock;
    ObjectList simplenail_lock;
    ObjectList desgn_lock;
    // Copies that follow the same keys: the tutorial's skin-tone panel (skin prefix, with the
    // tutorial rule) and the cards of the ring set the ring panel opens (ring prefix, card i
    // showing ring design i).
    ObjectList tutSkin_lock;
    ObjectList ringset_lock;

    // In-game menu.
    Ref<SceneObject> settingBtn;
    Ref<SceneObject> homeBtn;
    Ref<SceneObject> replayBtn;
    Ref<SceneObject> storeBtn;
    Ref<SceneObject> soundBtn;
    Ref<SceneObject> captureBtn;
    Sprite musicon;
    Sprite musicoff;
    Sprite settingBtnS;
    Sprite settingclose;
    int pressedCounter = 0;

    // The picture panel's note on the gallery save; the unlock panel's words, its rewarded
    // "Unlock one more" button (a RewardedAdButton) and its picture once nothing is left to
    // unlock (GameManager_capture.cpp).
    Ref<SceneObject> savenote;
    Ref<SceneObject> unlockwords;
    Ref<SceneObject> unlockmorebtn;
    Sprite allunlocked;

    // Counters and progress.
    int score = 0;
    int tut = 0;
    std::shared_ptr<Texture> load_s01_texture;

    // The guided first makeover.
    Ref<SceneObject> tutorialCanvas;
    Ref<SceneObject> tutorialSecondCanvas;
    Ref<SceneObject> tutfinger;  // the tutorial close-up's finger, in the hand's skin tone
    Ref<SceneObject> handPointingFootSlider;
    Ref<SceneObject> handPointingSkinSlider;
    Ref<SceneObject> handPointingNailPolish;
    Ref<SceneObject> tutSkinSlider;
    Ref<SceneObject> tutHandSkin1;
    Ref<SceneObject> tutHandSkin2;
    Ref<SceneObject> bugintutorial;
    Ref<SceneObject> tutNailPopUp;
    Ref<SceneObject> tutorialEndingContainer;
    Ref<SceneObject> tutorialEndingPanel;

    void start() override;

    // Views, footer, welcome and tutorial.
    void footersliderSelection(int no);
    void gotoCanvas();
    void gotoCanvasBack();
    void welcomepnalok();
    void tutpopfalse();
    void EndTutorial();

    // Hand and nails.
    void bg_img_change(int no);
    void skinToneSelection(int no);
    void simplenalSelection(int no);
    void naildesginsSelection(int no);

    // Fingers: a tap on finger a opens its close-up; the close-up's choices go onto that finger
    // alone (singlefinger, or the apply-to-all question's no) or onto all five (its yes).
    void fingersclick(int finger);
    void tryu();
    void singlefinger();
    void applyallpanel();
    void apply_yesbtn();
    void apply_Nobtn();
    // Closes the apply-to-all question and stays on the close-up.
    void applyallclose();
    // The close-up's back: to the whole hand without finishing the finger, which stays open to
    // a tap and carries nothing chosen on the close-up.
    void closeupBack();

    // The back key on the scene's own views, the top-most first: the close-up (its back), an
    // open footer panel, the in-game menu. The guided first makeover leads on by itself, so
    // the key does nothing there; the overlays' panels take the key with their own buttons.
    void backPressed();

    // Rings.
    void ringbtn(int r);
    void ringPanel();
    void returnRingsets();
    void ringsets1Selection(int i);
    void ringingcheck(int b);
    void ringearseall();

    // Progression.
    void unlockingobjects();
    void skinlock_checking();
    void bg_lock_chcking();
    void ring_lock_checking();
    void simple_nail_chcking();
    void design_lock_checking();
    void unlockok();

    // Capture and share (GameManager_capture.cpp).
    void screenShot();
    void LoadTextureToFile();
    void shareBtn();
    void sharetohome();
    // The unlock panel's rewarded button: a rewarded ad for the next locked item, which
    // rewardunlock (bound to the button's reward) then unlocks as a capture would.
    void unlockonemore();
    void rewardunlock();

    // In-game menu.
    void settingBtnPressed();
    void musicBtnPressed();
    void homebtn();
    void replay();
    void moregame();

    // The interstitial counter every catalogue selection starts with (the close-up's handlers
    // count on the scene's GameManager too): the 2nd selection of a cycle writes `diagnostic`
    // and pre-loads an interstitial, the 8th shows one and starts the cycle again.
    void count_for_interstitial(const char* diagnostic);

private:
    enum class PictureSave { NotSaved, Saving, Saved };
    static void reflect_capture(scene::Reflector<GameManager>& r);
    // The play counter's step of a finished makeover (or an earned reward): below 71 it goes up
    // by one and the next item unlocks; returns whether it did.
    bool raise_play_count();
    // The unlock panel's words, picture and rewarded button for what the last step unlocked.
    void fill_unlock_panel();
    void set_save_note(const std::string& words);
    void picture_saved(int capture, bool ok, const std::string& words);

    int m_capture_number = 0;         // which capture the picture panel shows
    int m_album_capture = 0;          // the capture the album has kept last
    bool m_last_step_unlocked = false;
    PictureSave m_picture_save = PictureSave::NotSaved;

    // SAVE also keeps the picture in the album of past makeovers.
    void keep_in_album(const std::vector<uint8_t>& png);
    Routine OK();
    Routine wit();
    Routine nailPopWait();
    Routine forscreenshot();
    Routine captureWait();
    // The six buttons a capture hides: settings, home, replay, more games, sound, capture.
    void show_menu_buttons(bool shown);

    // The locked-item rule after the count: the item sound, then the lock sound and true if
    // badge `no` is shown.
    bool refuse_if_locked(const ObjectList& badges, int no);
    // Whether `index` lies in every list given; otherwise one log line naming the operation.
    bool in_lists(const char* op, int index, std::initializer_list<const ObjectList*> lists) const;
    // Container s of a decoration list with its five finger slots, or every container hidden
    // for selection number 0 (the list was hidden as a whole before).
    // Finger slot k of container `selection` of a decoration list, with one log line when the
    // selection number lies outside the list.
    void show_finger_slot(const char* family, const ObjectList& containers, int selection, int k);
    // The open finger's choices (the set choice flags) onto finger slot "fingerclick" alone, the
    // flags consumed; nothing for a finger outside 0 to 4, with one log line.
    void carry_to_open_finger(const char* op);
    void show_on_all_fingers(const char* family, const ObjectList& containers, int selection);
    // The decorations a player may drag (stickers, stones) go onto the hand where the close-up
    // shows them: the close-up picture's offset from the nail's centre, in fractions of the
    // nail canvas, is laid onto the finger slot's own (turned) nail box.
    void place_as_on_closeup(const ObjectList& containers, const ObjectList& closeup, int selection,
                             std::initializer_list<int> fingers);
    Vec2 closeup_offset(const SceneObject& decoration) const;
    void place_slot(SceneObject& slot, Vec2 offset);
    // The close-up of `finger` starts from the nail the hand shows on it (shape, design or the
    // default nail).
    bool hand_nail(int finger, Sprite& out) const;
    void closeup_nail_from_hand(int finger);
    std::unordered_map<ObjectId, Vec2> m_slot_homes;  // each moved finger slot's first anchored position
    const ObjectList* ring_set(int index) const;        // ringset1 ... ringset10 by 0 to 9
    const ObjectList* finger_rings(int finger) const;  // finger1rings ... by 1 to 5
    void apply_sound_switch(int image);

    SoundManager* sounds() const;
    subManager* sub() const;
    TintaroManager* tintaro() const;
};

}  // namespace lacq::game
