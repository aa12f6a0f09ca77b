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
//    screen without the menu buttons in "abc.png", shown on the picture panel, saved to the
//    gallery on request, and the unlock panel after it.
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
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/scene/reflect_fwd.h"
#include "engine/scene/ref.h"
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

    // Counters and progress.
    int score = 0;
    int tut = 0;
    std::shared_ptr<Texture> load_s01_texture;

    // The guided first makeover.
    Ref<SceneObject> tutorialCanvas;
    Ref<SceneObject> tutorialSecondCanvas;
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
    // alone (singlefinger) or onto all five (the apply-to-all question's yes).
    void fingersclick(int finger);
    void tryu();
    void singlefinger();
    void applyallpanel();
    void apply_yesbtn();
    void apply_Nobtn();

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
    // SAVE also keeps the picture in the album of past makeovers.
    void keep_in_album();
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
    void show_on_all_fingers(const char* family, const ObjectList& containers, int selection);
    const ObjectList* ring_set(int index) const;        // ringset1 ... ringset10 by 0 to 9
    const ObjectList* finger_rings(int finger) const;  // finger1rings ... by 1 to 5
    void apply_sound_switch(int image);

    SoundManager* sounds() const;
    subManager* sub() const;
    TintaroManager* tintaro() const;
};

}  // namespace lacq::game
