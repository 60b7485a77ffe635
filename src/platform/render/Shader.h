#pragma once
// Shader: a named record found through Shader::Find, the process-wide property-id table and the
// global shader values. There is no shader code: a shader is its name, its render queue, the
// property names it declares and whether it was warmed up.
//
// Find knows the built-in names ("Standard", "Unlit/Color", "Unlit/Texture", "Unlit/Transparent",
// "UI/Default", "Sprites/Default", "Particles/Standard Unlit", "Skybox/Procedural",
// "Hidden/Internal-Colored") and every name added with Register; an unknown name gives null.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector4.h"

namespace tessary {

class Texture;

class Shader {
public:
    // Queue values of the usual passes.
    static constexpr int kQueueBackground = 1000;
    static constexpr int kQueueGeometry = 2000;
    static constexpr int kQueueAlphaTest = 2450;
    static constexpr int kQueueTransparent = 3000;
    static constexpr int kQueueOverlay = 4000;

    // The shader registered under the name, or null.
    static std::shared_ptr<Shader> Find(std::string_view name);
    // Adds (or, for a known name, updates) a shader: its queue and the properties it declares.
    static std::shared_ptr<Shader> Register(std::string_view name, int renderQueue = kQueueGeometry,
                                            std::vector<std::string> properties = {});
    // The id of a property name: one id per distinct name for the whole run (case-sensitive).
    static int PropertyToID(std::string_view name);
    // The name of an id from PropertyToID, or "" for an unknown id.
    static std::string_view IDToPropertyName(int id);

    const std::string& name() const { return name_; }
    int renderQueue() const { return renderQueue_; }
    bool isSupported() const { return true; }
    int maximumLOD() const { return maximumLOD_; }
    void SetMaximumLOD(int lod) { maximumLOD_ = lod; }
    bool DeclaresProperty(int id) const;
    const std::vector<int>& propertyIds() const { return propertyIds_; }

    // ---- global values seen by every material (records)
    static void SetGlobalFloat(std::string_view name, float value);
    static void SetGlobalFloat(int id, float value);
    static float GetGlobalFloat(std::string_view name);
    static float GetGlobalFloat(int id);
    static void SetGlobalColor(std::string_view name, const Color& value);
    static void SetGlobalColor(int id, const Color& value);
    static Color GetGlobalColor(std::string_view name);
    static Color GetGlobalColor(int id);
    static void SetGlobalVector(std::string_view name, const Vector4& value);
    static void SetGlobalVector(int id, const Vector4& value);
    static Vector4 GetGlobalVector(std::string_view name);
    static Vector4 GetGlobalVector(int id);
    static void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> value);
    static void SetGlobalTexture(int id, std::shared_ptr<Texture> value);
    static std::shared_ptr<Texture> GetGlobalTexture(std::string_view name);
    static std::shared_ptr<Texture> GetGlobalTexture(int id);
    static void EnableKeyword(std::string_view keyword);
    static void DisableKeyword(std::string_view keyword);
    static bool IsKeywordEnabled(std::string_view keyword);
    // Marks every registered shader warmed up.
    static void WarmupAllShaders();
    static bool allWarmedUp();
    // Back to the built-in shaders and no globals (tests).
    static void ResetForTests();

    Shader(std::string name, int renderQueue, std::vector<std::string> properties);

private:
    std::string name_;
    int renderQueue_;
    int maximumLOD_ = -1;
    std::vector<int> propertyIds_;
};

}  // namespace tessary
