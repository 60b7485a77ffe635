// [ui] Instantiate copies every cloned and saved property of every component type the scene, render,
// event and UI registrations know, as their registration blocks describe them; the check itself
// notices a dropped field and a reference left pointing at the original.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "../scene/CloneCheck.h"
#include "platform/app/Application.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/SceneReflection.h"
#include "platform/scene/World.h"
#include "platform/text/TestFont.h"
#include "platform/time/Clock.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIRegistration.h"

namespace tessary {
namespace {

// The shared assets the settings hold, for classes without a default constructor.
testing::SharedMakers AssetMakers() {
    const auto texture = [] { return std::make_shared<Texture2D>(4, 4); };
    return {
        {"Texture", [=] { return std::shared_ptr<void>(std::shared_ptr<Texture>(texture())); }},
        {"Texture2D", [=] { return std::shared_ptr<void>(texture()); }},
        {"RenderTexture", [] { return std::shared_ptr<void>(std::make_shared<RenderTexture>(4, 4, 0)); }},
        {"Sprite", [=] { return std::shared_ptr<void>(Sprite::Create(texture(), Rect(0, 0, 4, 4))); }},
        {"Material",
         [] {
             return std::shared_ptr<void>(std::make_shared<Material>(*Graphic::defaultGraphicMaterial()));
         }},
        {"Font", [] { return std::shared_ptr<void>(std::shared_ptr<Font>(std::make_shared<TestFont>())); }},
    };
}

class CloneEveryComponentTest : public ::testing::Test {
protected:
    CloneEveryComponentTest() { RegisterUIClasses(); }

    Application app;
    ScopedCurrentApplication appScope{app};
    World world{std::make_shared<ManualClock>()};
    World::Scope scope{world};
};

TEST_F(CloneEveryComponentTest, EveryCreatableTypeIsCopiedAsItsReflectionDescribesIt) {
    std::set<std::string> checked;
    for (const ComponentType* type : ComponentTypeRegistry::Instance().Types()) {
        if (!type->CanCreate()) continue;
        checked.emplace(type->name());
        for (const std::string& failure :
             testing::CheckClone(world, *type, RectTransform::StaticType(), AssetMakers()))
            ADD_FAILURE() << failure;
    }
    // The registrations ran: every module's types are among those checked.
    for (const char* name : {"Transform", "RectTransform", "Camera", "SpriteRenderer", "MeshFilter",
                             "Projector", "EventSystem", "StandaloneInputModule", "Canvas", "Image", "Text",
                             "Toggle", "Slider", "Scrollbar", "Dropdown", "ScrollRect", "GridLayoutGroup"})
        EXPECT_TRUE(checked.count(name)) << name;
}

// Test-only components the check must find fault with (reflected, but not in the type registry, so
// the test above never sees them).
class Dropping : public Behaviour {
    TESSARY_COMPONENT(Dropping, Behaviour)

public:
    int level = 0;
    float speed = 1.0f;
    // Stands for a copy that forgets a field.
    void CopyFrom(const Component& source, const CloneMap& map) override {
        Behaviour::CopyFrom(source, map);
        speed = 1.0f;
    }
    static void Reflect(ClassBuilder<Dropping>& c) {
        c.Field("level", &Dropping::level);
        c.Field("speed", &Dropping::speed);
    }
};

class Unmapped : public Behaviour {
    TESSARY_COMPONENT(Unmapped, Behaviour)

public:
    Handle<Transform> target;
    // Stands for a copy that keeps a reference into the original tree.
    void CopyFrom(const Component& source, const CloneMap& map) override {
        Behaviour::CopyFrom(source, map);
        target = static_cast<const Unmapped&>(source).target;
    }
    static void Reflect(ClassBuilder<Unmapped>& c) { c.Field("target", &Unmapped::target); }
};

class Unreachable : public Behaviour {
    TESSARY_COMPONENT(Unreachable, Behaviour)

public:
    bool on() const { return false; }
    void SetOn(bool) {}
    static void Reflect(ClassBuilder<Unreachable>& c) {
        c.Property("on", &Unreachable::on, &Unreachable::SetOn).Usage(kUsageScript | kUsageClone);
    }
};

template <class T>
const ComponentType& Described(std::string_view name) {
    RegisterSceneClasses();
    ComponentType& type = T::StaticType();
    if (!type.reflection()) {
        ClassInfo* info = ClassRegistry::Instance().Register<T>(name, [](ClassBuilder<T>& c) {
            c.template Base<Behaviour>();
            T::Reflect(c);
        });
        detail::AttachReflection(type, *info);
    }
    return type;
}

TEST_F(CloneEveryComponentTest, TheCheckReportsWhatACopyGetsWrong) {
    struct Case {
        const ComponentType& type;
        std::string property;  // every failure names it
        std::string expected;  // the start of one of them
    };
    const Case cases[] = {
        {Described<Dropping>("CloneCheckDropping"),
         "Dropping.speed: ", "Dropping.speed: the copy has 1, the original 2.5"},
        {Described<Unmapped>("CloneCheckUnmapped"),
         "Unmapped.target: ", "Unmapped.target: the copy has Transform of 'target0'"},
        {Described<Unreachable>("CloneCheckUnreachable"),
         "Unreachable.on: ", "Unreachable.on: none of the generated values changed it"},
    };
    for (const Case& c : cases) {
        const auto failures = testing::CheckClone(world, c.type, Transform::StaticType());
        ASSERT_FALSE(failures.empty()) << c.expected;
        bool found = false;
        for (const std::string& f : failures) {
            EXPECT_EQ(f.rfind(c.property, 0), 0u) << f;
            found = found || f.rfind(c.expected, 0) == 0;
        }
        EXPECT_TRUE(found) << c.expected << "\nfirst failure: " << failures[0];
    }
}

}  // namespace
}  // namespace tessary
