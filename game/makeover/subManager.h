#pragma once
// The controller of the close-up's decoration panels, on the scene object named "S_Canvas":
// the panels, the close-up pictures of patterns, art, stones and stickers, the selection
// number of each family (item index + 1, 0 for none), the apply button, the lock badges of
// the five close-up families and the tutorial's close-up hints.
//
// Its first frame hides the apply button, refreshes the badges of polish colours, patterns,
// art, stickers and stones (in that order) and reads the saved "tutorial". The lock checks
// run again at every unlock step. GameManager reads the selection numbers when it carries the
// close-up's choices onto the hand.
//
// Lifetime: the scene's. Main thread only.

#include "engine/core/component.h"
#include "engine/core/reflect_fwd.h"
#include "game/makeover/lock_badges.h"

namespace lacq::game {

class GameManager;

class subManager : public Behaviour {
public:
    static void reflect(scene::Reflector<subManager>& r);

    ObjectList childpanel;  // 0 the polish colours, then patterns, art, stones, stickers
    Ref<SceneObject> scratchcrdOn;
    ObjectList pattrenimg;
    ObjectList naildesgins;
    ObjectList stonePanel;
    ObjectList stickerpanel;
    int pattrenSelection = 0;
    int nailartselection = 0;
    int stoneselection = 0;
    int stickerslected = 0;
    Ref<SceneObject> ApplyBtn;
    ObjectList color_lock;
    ObjectList pattren_lock;
    ObjectList art_lock;
    ObjectList stone_lock;
    ObjectList sticker_lock;
    int tut = 0;
    Ref<SceneObject> tutNailPolishFootSliderPanel;
    Ref<SceneObject> handPointingNailPolishFootSlider;
    Ref<SceneObject> tutNailPolishSlider;
    Ref<SceneObject> handPointingNailPolishChildSlider;
    bool checkig = false;
    bool f = false;

    void start() override;

    // Opens close-up panel `no` (0 the polish colours). From the second opening of the polish
    // panel on, every panel change closes the scratch gate until a colour is picked again.
    void panel(int no);

    // The four decoration choices: item `a` of the family goes on the close-up nail, its
    // selection number becomes a + 1 and GameManager hears that the finger's decoration
    // changed. A locked item only sounds.
    void pattrenimageselected(int a);
    void naildesginSelected(int a);
    void stoneSelected(int a);
    void stickerselected(int a);

    // Take the family's decoration off the close-up; GameManager's flag stays as it is.
    void pattrenremove();
    void artremove();
    void stoneErase();
    void stickerrese();

    // Clears the close-up's selections at a finger tap; from the second call on the polish
    // colour number too.
    void values();

    void color_lock_checking();
    void pattren_lock_checking();
    void art_lock_checking();
    void sticker_lock_checking();
    void stone_Lock_checking();

private:
    Routine waiting();
    // One decoration choice: `flag` names the GameManager field it sets.
    void choose(const char* op, const char* diagnostic, const ObjectList& badges, const ObjectList& pictures,
                int& selection, bool GameManager::*flag, int a);
    void remove(const ObjectList& pictures, int& selection);
};

}  // namespace lacq::game
