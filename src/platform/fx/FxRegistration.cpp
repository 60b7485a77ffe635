/*
 * Adds the particle and video types to the shared ClassRegistry on the first call, after the
 * render classes, and returns at once on later calls.
 */
#include "platform/fx/FxRegistration.h"

#include "platform/fx/ParticleSystem.h"
#include "platform/fx/VideoPlayer.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/render/RenderRegistration.h"
#include "platform/scene/SceneReflection.h"

namespace tessary {

void RegisterFxTypes() {
    static bool registered = false;
    if (registered) return;
    // Set before the work starts, so a call that arrives back here during registration returns
    // instead of registering everything twice.
    registered = true;
    RegisterRenderClasses();
    ClassRegistry& r = ClassRegistry::Instance();
    r.Enum<ParticleSystemSimulationSpace>("ParticleSystemSimulationSpace")
        .Value("Local", ParticleSystemSimulationSpace::Local)
        .Value("World", ParticleSystemSimulationSpace::World)
        .Value("Custom", ParticleSystemSimulationSpace::Custom);
    r.Register<VideoClip>("VideoClip");
    RegisterComponent<ParticleSystem>();
    RegisterComponent<VideoPlayer>();
}

}  // namespace tessary
