#pragma once
// Test classes registered once (RegisterComponent) and used by every serial test: a behaviour with a
// field of each kind a file holds, and a Transform subclass standing in for a layout rectangle.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Transform.h"
#include "platform/serial/AssetRef.h"

namespace tessary::testing {

enum class Mood { Calm = 0, Angry = 1, Sleepy = 2 };

class Probe : public Behaviour {
    TESSARY_COMPONENT(Probe, Behaviour)

public:
    int count = 0;
    float speed = 1.5f;
    std::string label;
    Mood mood = Mood::Calm;
    Vector3 offset;
    std::vector<int> steps;
    std::int64_t big = 0;
    Handle<SceneObject> target;
    Handle<Probe> peer;
    Handle<Transform> anchor;
    std::vector<Handle<SceneObject>> links;
    AssetRef icon;

    // What Awake saw (not reflected): fields must be set before it runs.
    int awakes = 0;
    int countAtAwake = -1;
    Handle<SceneObject> targetAtAwake;
    // Find(label) in Awake, when the label is set: what the rest of the scene looked like then.
    Handle<SceneObject> foundAtAwake;

    static void Reflect(ClassBuilder<Probe>& c);

protected:
    void Awake() override;
};

// A Transform subclass with saved and cloned fields of its own.
class Frame : public Transform {
    TESSARY_COMPONENT(Frame, Transform)

public:
    Vector2 size{100.0f, 100.0f};
    Vector2 pivot{0.5f, 0.5f};

    static void Reflect(ClassBuilder<Frame>& c);
};

void RegisterSerialTestTypes();

// tests/platform/serial/fixtures/<name>
std::filesystem::path Fixture(const std::string& name);
std::string ReadFixture(const std::string& name);

// A fresh folder under the system temp folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path Write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);

}  // namespace tessary::testing
