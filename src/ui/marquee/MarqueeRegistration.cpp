/*
 * Makes the marquee's enumerations, plain records, helper class and components known to the class
 * registry. The work runs once per process, however often the function is called, and it registers
 * the UI classes before its own types. A new marquee type needs its own entry here as well as its
 * Reflect function.
 */
#include "ui/marquee/MarqueeRegistration.h"

#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"
#include "platform/ui/UIRegistration.h"
#include "ui/marquee/BulletScreenDisplayer.h"
#include "ui/marquee/BulletScreenTextElement.h"
#include "ui/marquee/BulletScreenTypes.h"
#include "ui/marquee/BulletScreenUtility.h"
#include "ui/marquee/HorseRaceLamp.h"
#include "ui/marquee/UIMarqueeLogic.h"

namespace tessary {

void RegisterMarqueeTypes() {
    static bool registered = false;
    if (registered) return;
    // Set before the work starts, so a nested call returns at once. The flag is a plain bool
    // without a lock, so calls belong on one thread.
    registered = true;
    RegisterUIClasses();
    ClassRegistry& r = ClassRegistry::Instance();
    // Enumerators are listed by hand, so a new one must be added here too. HorseRaceLamp's
    // DisplayStatus is absent because that class declares it in its own Reflect.
    r.Enum<ScreenAlignment>("ScreenAlignment")
        .Value("Upper", ScreenAlignment::Upper)
        .Value("Middle", ScreenAlignment::Middle)
        .Value("Lower", ScreenAlignment::Lower)
        .Doc("where the bullet-screen lanes sit vertically");
    r.Enum<CreateType>("CreateType")
        .Value("Sequence", CreateType::Sequence)
        .Value("RuleRandom", CreateType::RuleRandom)
        .Value("Random", CreateType::Random)
        .Doc("how a bullet-screen comment picks its lane");
    r.Enum<ScrollDirection>("ScrollDirection")
        .Value("RightToLeft", ScrollDirection::RightToLeft)
        .Value("LeftToRight", ScrollDirection::LeftToRight)
        .Doc("the way a bullet-screen comment flies");
    // These types are not components, so each is registered with an explicit name and its Reflect
    // function.
    r.Register<MarqueeCustomConfig>("MarqueeCustomConfig", &MarqueeCustomConfig::Reflect);
    r.Register<BulletScreenTextColorElement>("BulletScreenTextColorElement", &BulletScreenTextColorElement::Reflect);
    r.Register<BulletScreenDisplayerInfo>("BulletScreenDisplayerInfo", &BulletScreenDisplayerInfo::Reflect);
    r.Register<BulletTextChannelInfo>("BulletTextChannelInfo", &BulletTextChannelInfo::Reflect);
    r.Register<BulletScreenUtility>("BulletScreenUtility", &BulletScreenUtility::Reflect);
    RegisterComponent<UIMarqueeLogic>();
    RegisterComponent<HorseRaceLamp>();
    RegisterComponent<BulletScreenTextElement>();
    RegisterComponent<BulletScreenDisplayer>();
}

}  // namespace tessary
