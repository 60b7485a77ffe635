#pragma once
// Material: a shader plus property values, keywords and a render queue (a state record).
//
// Properties are addressed by name or by Shader::PropertyToID id. The common shortcuts use the
// engine names: color = "_Color", mainTexture = "_MainTex", mainTextureOffset/Scale = the z, w / x,
// y of "_MainTex_ST". renderQueue is the shader's unless set (SetRenderQueue(-1) returns to it).
// Copying a material (the copy constructor, or Renderer::material) copies everything.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector4.h"
#include "platform/render/MaterialProperties.h"

namespace tessary {

class Shader;
class Texture;

class Material {
public:
    // A null shader logs an error and uses "Hidden/Internal-Colored".
    explicit Material(std::shared_ptr<Shader> shader);
    // By shader name (Shader::Find); an unknown name logs an error and uses the fallback.
    explicit Material(std::string_view shaderName);
    Material(const Material& source);
    Material& operator=(const Material& source);

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Shader* shader() const { return shader_.get(); }
    const std::shared_ptr<Shader>& sharedShader() const { return shader_; }
    void SetShader(std::shared_ptr<Shader> shader);
    int GetInstanceID() const { return instanceId_; }

    int renderQueue() const;
    void SetRenderQueue(int queue);

    // ---- properties
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value) { properties_.SetFloat(id, value); }
    float GetFloat(std::string_view name) const;
    float GetFloat(int id) const { return properties_.GetFloat(id); }
    void SetInt(std::string_view name, int value);
    void SetInt(int id, int value) { properties_.SetInt(id, value); }
    int GetInt(std::string_view name) const;
    int GetInt(int id) const { return properties_.GetInt(id); }
    void SetColor(std::string_view name, const Color& value);
    void SetColor(int id, const Color& value) { properties_.SetColor(id, value); }
    Color GetColor(std::string_view name) const;
    Color GetColor(int id) const { return properties_.GetColor(id); }
    void SetVector(std::string_view name, const Vector4& value);
    void SetVector(int id, const Vector4& value) { properties_.SetVector(id, value); }
    Vector4 GetVector(std::string_view name) const;
    Vector4 GetVector(int id) const { return properties_.GetVector(id); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> value);
    void SetTexture(int id, std::shared_ptr<Texture> value) { properties_.SetTexture(id, std::move(value)); }
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    std::shared_ptr<Texture> GetTexture(int id) const { return properties_.GetTexture(id); }
    // Set on the material or declared by its shader.
    bool HasProperty(std::string_view name) const;
    bool HasProperty(int id) const;
    const MaterialProperties& properties() const { return properties_; }

    Color color() const;
    void SetColor(const Color& color);
    std::shared_ptr<Texture> mainTexture() const;
    void SetMainTexture(std::shared_ptr<Texture> texture);
    Vector2 mainTextureOffset() const;
    void SetMainTextureOffset(const Vector2& offset);
    Vector2 mainTextureScale() const;
    void SetMainTextureScale(const Vector2& scale);

    // ---- keywords
    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    // Enabled keywords in the order they were enabled.
    const std::vector<std::string>& shaderKeywords() const { return keywords_; }
    void SetShaderKeywords(std::vector<std::string> keywords);

    bool enableInstancing = false;

    // Copies the properties, keywords and queue of `source` (the shader stays).
    void CopyPropertiesFromMaterial(const Material& source);

private:
    std::string name_;
    std::shared_ptr<Shader> shader_;
    MaterialProperties properties_;
    std::vector<std::string> keywords_;
    int renderQueue_ = -1;
    int instanceId_ = 0;
};

}  // namespace tessary
