/*
 * Wraps a MaterialProperties store and adds access by name next to access by id. The id overloads
 * are inline forwards, so conversions between kinds and defaults for missing values are exactly
 * those of the store.
 */
#pragma once
// MaterialPropertyBlock: per-renderer property overrides applied over the renderer's materials
// without copying them (Renderer::SetPropertyBlock stores a copy; GetPropertyBlock copies it out).
#include <memory>
#include <string_view>

#include "platform/math/Color.h"
#include "platform/math/Vector4.h"
#include "platform/render/MaterialProperties.h"

namespace tessary {

// A forward declaration is enough, since textures are only held and passed as shared_ptr here.
class Texture;

// Copying a block copies its value list but shares the textures it refers to, so later edits to
// one copy do not show in the other.
class MaterialPropertyBlock {
public:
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
    bool HasProperty(std::string_view name) const;
    // True for a value of any kind, so it does not tell which getter fits.
    bool HasProperty(int id) const { return properties_.Has(id); }

    // Removes the entries themselves, after which HasProperty is false; writing a zero instead
    // would still count as a set value.
    void Clear() { properties_.Clear(); }
    bool isEmpty() const { return properties_.empty(); }
    const MaterialProperties& properties() const { return properties_; }
    // Gives direct write access to the store, for example to Merge or Remove, which the block does
    // not forward. The reference is valid only while the block lives.
    MaterialProperties& properties() { return properties_; }

private:
    MaterialProperties properties_;
};

}  // namespace tessary
