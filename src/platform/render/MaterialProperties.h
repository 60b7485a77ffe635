#pragma once
// The property store shared by Material and MaterialPropertyBlock: values by property id
// (Shader::PropertyToID), each a float, an int, a colour, a vector or a texture.
//
// Reads convert between the scalar kinds (an int read as float and back, truncating) and between
// colours and vectors (r, g, b, a = x, y, z, w); a missing property (or a texture read as a number)
// reads as zero / null.
#include <memory>
#include <variant>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector4.h"

namespace tessary {

class Texture;

class MaterialProperties {
public:
    using Value = std::variant<float, int, Color, Vector4, std::shared_ptr<Texture>>;
    enum class Kind { Float = 0, Int = 1, Color = 2, Vector = 3, Texture = 4 };

    void SetFloat(int id, float value) { Set(id, value); }
    void SetInt(int id, int value) { Set(id, value); }
    void SetColor(int id, const Color& value) { Set(id, value); }
    void SetVector(int id, const Vector4& value) { Set(id, value); }
    void SetTexture(int id, std::shared_ptr<Texture> value) { Set(id, std::move(value)); }

    float GetFloat(int id) const;
    int GetInt(int id) const;
    Color GetColor(int id) const;
    Vector4 GetVector(int id) const;
    std::shared_ptr<Texture> GetTexture(int id) const;

    bool Has(int id) const { return Find(id) != nullptr; }
    bool Has(int id, Kind kind) const;
    const Value* Find(int id) const;
    void Remove(int id);
    void Clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    // Property ids in the order they were first set.
    std::vector<int> Ids() const;
    // Writes every value of `other` over this store.
    void Merge(const MaterialProperties& other);

    friend bool operator==(const MaterialProperties& a, const MaterialProperties& b);

private:
    struct Entry {
        int id;
        Value value;
    };
    void Set(int id, Value value);
    std::vector<Entry> entries_;
};

}  // namespace tessary
