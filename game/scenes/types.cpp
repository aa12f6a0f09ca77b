/*
 * Fills the global type registry with the engine's component types and then the game's, each game
 * class paired with the string that stands for it. The headers are included because add<T>() is a
 * template that takes the class itself, so a new component needs both its include and a line
 * below.
 */
#include "game/scenes/types.h"

#include "engine/scene/engine_types.h"
#include "engine/scene/reflect.h"
#include "game/album/AlbumCanvas.h"
#include "game/ads/AdsManager.h"
#include "game/ads/GDPRScript.h"
#include "game/ads/RewardedAdButton.h"
#include "game/ads/RemoteConfigManager.h"
#include "game/makeover/DragingScript.h"
#include "game/makeover/GameManager.h"
#include "game/makeover/shooting.h"
#include "game/makeover/subManager.h"
#include "game/painting/ColornailManager.h"
#include "game/painting/EraseProgress.h"
#include "game/painting/ScratchDemoUI.h"
#include "game/painting/Tintaro.h"
#include "game/painting/TintaroManager.h"
#include "game/painting/nailProgress.h"
#include "game/painting/nailScratch.h"
#include "game/shell/EmptyScene.h"
#include "game/shell/MusicManager.h"
#include "game/shell/PersistentRoot.h"
#include "game/shell/PlaceholderScreen.h"
#include "game/shell/PopUpManager.h"
#include "game/shell/PreLoading.h"
#include "game/shell/Rating1.h"
#include "game/shell/SoundManager.h"
#include "game/shell/SplashManager.h"
#include "game/shell/TypingManager.h"
#include "game/shell/mainManager.h"
#include "game/shell/rotating.h"

namespace lacq::game {

// The registry is reached through TypeRegistry::global() and not through a World, so the entries
// belong to no single world. This has to run before scene files that use these names are turned
// into objects, which is why register_scenes() calls it first.
void register_types() {
    scene::register_engine_types();
    TypeRegistry& types = TypeRegistry::global();
    // Start-up, saved state, scene flow, the menu, music and sound, pop-ups, small behaviours.
    types.add<PersistentRoot>("PersistentRoot");
    types.add<MusicManager>("MusicManager");
    types.add<SoundManager>("SoundManager");
    types.add<PopUpManager>("PopUpManager");
    types.add<SplashManager>("SplashManager");
    types.add<PreLoading>("PreLoading");
    types.add<EmptyScene>("EmptyScene");
    types.add<mainManager>("mainManager");
    types.add<Rating1>("Rating1");
    types.add<TypingManager>("TypingManager");
    // The strings follow the class names letter for letter, lower-case initials included. Renaming
    // a class here does not rename it in the scene files, so a changed string has to be changed
    // there too.
    types.add<rotating>("rotating");
    // The album of past makeovers.
    types.add<AlbumCanvas>("AlbumCanvas");
    types.add<PlaceholderScreen>("PlaceholderScreen");
    // The services' side of the game.
    types.add<AdsManager>("AdsManager");
    types.add<RemoteConfigManager>("RemoteConfigManager");
    types.add<GDPRScript>("GDPRScript");
    types.add<RewardedAdButton>("RewardedAdButton");
    // The polish painting engine.
    types.add<Tintaro>("Tintaro");
    types.add<EraseProgress>("EraseProgress");
    types.add<TintaroManager>("TintaroManager");
    // Tintaro and nailScratch are entered as separate types; the ScratchSurfaceBase they share has
    // no entry, so a scene file cannot name it through this list.
    types.add<nailScratch>("nailScratch");
    types.add<nailProgress>("nailProgress");
    types.add<ColornailManager>("ColornailManager");
    types.add<ScratchDemoUI>("ScratchDemoUI");
    // The makeover scene.
    types.add<GameManager>("GameManager");
    types.add<shooting>("shooting");
    types.add<subManager>("subManager");
    types.add<DragingScript>("DragingScript");
}

}  // namespace lacq::game
