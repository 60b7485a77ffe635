/*
 * Runs the registration function of every module in the list, one after another, the engine layer
 * first and the subsystems after it. The order of the lines is the only record of what depends on
 * what here, so a line moved above something it builds on would run before those classes are
 * known.
 */
#include "modules/RegisterModules.h"

#include "actors/ActorsRegistration.h"
#include "assets/AssetsReflection.h"
#include "boot/BootTypes.h"
#include "filetools/FileToolsTypes.h"
#include "net/NetTypes.h"
#include "platform/anim/AnimRegistration.h"
#include "platform/fx/FxRegistration.h"
#include "platform/nav/NavRegistration.h"
#include "platform/path/PathRegistration.h"
#include "platform/physics/PhysicsRegistration.h"
#include "platform/scene/SceneReflection.h"
#include "platform/serial/SerialTypes.h"
#include "platform/ui/UIRegistration.h"
#include "script/ScriptTypes.h"
#include "scriptutil/ScriptUtilRegistration.h"
#include "sdk/SdkTypes.h"
#include "ui/looplist/LoopListRegistration.h"
#include "ui/scroll/ScrollRegistration.h"
#include "ui/text/TextTypes.h"
#include "ui/visuals/VisualsRegistration.h"
#include "ui/widgets/WidgetsRegistration.h"
#include "ui/marquee/MarqueeRegistration.h"
#include "ui/effects/EffectsRegistration.h"
#include "update/UpdateTypes.h"
#include "worldmap/boxpuzzle/BoxPuzzleRegistration.h"
#include "worldmap/hex/HexRegistration.h"
#include "worldmap/slg/SlgRegistration.h"
#include "worldmap/tiles/TilesRegistration.h"

namespace tessary {

void RegisterModules() {
    // Kept for the life of the process, so repeated calls from different start-up paths register
    // nothing twice.
    static bool registered = false;
    if (registered) return;
    // Set before the work starts, so a call made from within one of the registrations below
    // returns at once instead of running the list again.
    registered = true;
    // The engine layer: scene objects, then the UI (with the text, render and event classes it
    // builds on), then the scene and template files.
    RegisterSceneClasses();
    // Stays ahead of the subsystems, several of which are UI modules themselves.
    RegisterUIClasses();
    RegisterPhysicsTypes();
    RegisterNavTypes();
    RegisterPathTypes();
    RegisterAnimTypes();
    RegisterFxTypes();
    RegisterSerialTypes();
    // The subsystems, each after those it builds on.
    RegisterScriptTypes();
    RegisterAssetsTypes();
    RegisterNetTypes();
    RegisterSdkTypes();
    RegisterBootTypes();
    RegisterUpdateTypes();
    RegisterFileToolsTypes();
    RegisterLoopListTypes();
    RegisterScrollTypes();
    RegisterUiTextTypes();
    RegisterTilesTypes();
    RegisterBoxPuzzleTypes();
    RegisterHexTypes();
    RegisterSlgTypes();
    RegisterWidgetsTypes();
    RegisterVisualsTypes();
    RegisterMarqueeTypes();
    RegisterEffectsTypes();
    RegisterActorsTypes();
    RegisterScriptUtilTypes();
}

}  // namespace tessary
