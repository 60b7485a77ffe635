#pragma once
// ShaderVariantCollection: a list of shader variants (shader, pass, keywords) to prepare ahead of
// use. WarmUp marks the collection (and its shaders' variants) prepared: isWarmedUp reads true
// until a variant is added.
#include <memory>
#include <string>
#include <vector>

namespace tessary {

class Shader;

enum class PassType {
    Normal = 0,
    Vertex = 1,
    ForwardBase = 4,
    ForwardAdd = 5,
    ShadowCaster = 8,
    ScriptableRenderPipeline = 13
};

struct ShaderVariant {
    std::shared_ptr<Shader> shader;
    PassType passType = PassType::Normal;
    std::vector<std::string> keywords;
    friend bool operator==(const ShaderVariant& a, const ShaderVariant& b);
};

class ShaderVariantCollection {
public:
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // False when the variant is already there or has no shader (logged).
    bool Add(const ShaderVariant& variant);
    bool Remove(const ShaderVariant& variant);
    bool Contains(const ShaderVariant& variant) const;
    void Clear();
    // Distinct shaders among the variants.
    int shaderCount() const;
    int variantCount() const { return static_cast<int>(variants_.size()); }
    const std::vector<ShaderVariant>& variants() const { return variants_; }

    void WarmUp();
    bool isWarmedUp() const { return warmedUp_; }
    int warmUpCount() const { return warmUpCount_; }

private:
    std::string name_;
    std::vector<ShaderVariant> variants_;
    bool warmedUp_ = false;
    int warmUpCount_ = 0;
};

}  // namespace tessary
