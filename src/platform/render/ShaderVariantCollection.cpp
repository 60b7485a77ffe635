/*
 * Keeps a list of distinct shader variants together with a flag telling whether they were
 * prepared. Adding, removing and searching scan the list with the same equality test, which
 * ignores keyword order. Adding or clearing drops the flag, while removing keeps it because the
 * variants that remain were already covered.
 */
#include "platform/render/ShaderVariantCollection.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/render/Shader.h"

namespace tessary {

bool operator==(const ShaderVariant& a, const ShaderVariant& b) {
    // Comparing the sizes first spares unequal lists the copies and sorts. Repeats count: {A, A,
    // B} does not equal {A, B, B}.
    if (a.shader != b.shader || a.passType != b.passType || a.keywords.size() != b.keywords.size())
        return false;
    // Keyword order does not make a different variant.
    std::vector<std::string> x = a.keywords, y = b.keywords;
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    return x == y;
}

bool ShaderVariantCollection::Add(const ShaderVariant& variant) {
    if (!variant.shader) {
        Log::Error("ShaderVariantCollection.Add: the variant has no shader");
        return false;
    }
    if (Contains(variant)) return false;
    variants_.push_back(variant);
    // A duplicate has returned before this point, so adding it again does not undo a warm-up.
    warmedUp_ = false;
    return true;
}

bool ShaderVariantCollection::Remove(const ShaderVariant& variant) {
    auto it = std::find(variants_.begin(), variants_.end(), variant);
    if (it == variants_.end()) return false;
    variants_.erase(it);
    return true;
}

bool ShaderVariantCollection::Contains(const ShaderVariant& variant) const {
    return std::find(variants_.begin(), variants_.end(), variant) != variants_.end();
}

void ShaderVariantCollection::Clear() {
    variants_.clear();
    warmedUp_ = false;
}

int ShaderVariantCollection::shaderCount() const {
    std::vector<const Shader*> shaders;
    for (const auto& v : variants_) {
        // Shaders are compared by pointer, so three variants of one Shader object count as 1.
        if (std::find(shaders.begin(), shaders.end(), v.shader.get()) == shaders.end())
            shaders.push_back(v.shader.get());
    }
    return static_cast<int>(shaders.size());
}

void ShaderVariantCollection::WarmUp() {
    warmedUp_ = true;
    ++warmUpCount_;
}

}  // namespace tessary
