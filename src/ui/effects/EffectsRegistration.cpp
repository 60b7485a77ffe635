/*
 * Makes the effect components and their records known to the class registry, once per process. The
 * UI classes and curve types are registered first, then the records, then the components whose
 * fields hold them.
 */
#include "ui/effects/EffectsRegistration.h"

#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"
#include "platform/ui/UIRegistration.h"
#include "ui/effects/CoinFlyCell.h"
#include "ui/effects/CoinFlyEffect.h"
#include "ui/effects/CurveReflection.h"
#include "ui/effects/FloatingShow.h"
#include "ui/effects/FloatingText.h"
#include "ui/effects/FlyCoin.h"
#include "ui/effects/Formating2.h"

namespace tessary {

void RegisterEffectsTypes() {
    static bool registered = false;
    if (registered) return;
    // Set before the work starts, so a nested call during registration returns at once instead of
    // starting over.
    registered = true;
    RegisterUIClasses();
    RegisterCurveTypes();
    ClassRegistry& r = ClassRegistry::Instance();
    r.Register<RangeType>("RangeType", &RangeType::Reflect);
    r.Register<FlyData>("FlyData", &FlyData::Reflect);
    r.Register<FloatingItem>("FloatingItem", &FloatingItem::Reflect);
    RegisterComponent<CoinFlyCell>();
    RegisterComponent<CoinFlyEffect>();
    RegisterComponent<FlyCoin>();
    RegisterComponent<FloatingText>();
    RegisterComponent<FloatingShow>();
    RegisterComponent<Formating2>();
}

}  // namespace tessary
