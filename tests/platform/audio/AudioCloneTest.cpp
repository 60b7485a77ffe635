// [audio] Instantiate copies every cloned and saved property of the audio components (the UI test
// binary checks the scene, render, event and UI ones; this one sees the audio registration).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../scene/CloneCheck.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioRegistration.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"

namespace tessary {
namespace {

TEST(AudioClone, EveryCreatableTypeIsCopiedAsItsReflectionDescribesIt) {
    RegisterAudioClasses();
    World world(std::make_shared<ManualClock>());
    World::Scope scope(world);
    const testing::SharedMakers makers = {
        {"AudioClip",
         [] {
             return std::shared_ptr<void>(std::make_shared<AudioClipAsset>(1, 1000, 2000, std::string()));
         }},
        {"AudioMixerGroup", [] { return std::shared_ptr<void>(AudioMixer::Create("Mix")->masterGroup()); }},
    };
    bool sawSource = false;
    for (const ComponentType* type : ComponentTypeRegistry::Instance().Types()) {
        if (!type->CanCreate()) continue;
        sawSource = sawSource || type == &AudioSource::StaticType();
        for (const std::string& failure : testing::CheckClone(world, *type, Transform::StaticType(), makers))
            ADD_FAILURE() << failure;
    }
    EXPECT_TRUE(sawSource);
}

}  // namespace
}  // namespace tessary
