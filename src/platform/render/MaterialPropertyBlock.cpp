/*
 * Translates property names to ids and passes each call to the id overload in the header, which
 * does the actual storage. Because both forms end at the same id, a value set by name can be read
 * by id and the reverse.
 */
#include "platform/render/MaterialPropertyBlock.h"

#include "platform/render/Shader.h"

namespace tessary {

void MaterialPropertyBlock::SetFloat(std::string_view name, float value) {
    // The id is an int, so overload resolution picks the inline version and the call does not
    // recurse. The other name overloads rely on the same thing.
    SetFloat(Shader::PropertyToID(name), value);
}
float MaterialPropertyBlock::GetFloat(std::string_view name) const {
    return GetFloat(Shader::PropertyToID(name));
}
void MaterialPropertyBlock::SetInt(std::string_view name, int value) {
    SetInt(Shader::PropertyToID(name), value);
}
int MaterialPropertyBlock::GetInt(std::string_view name) const { return GetInt(Shader::PropertyToID(name)); }
void MaterialPropertyBlock::SetColor(std::string_view name, const Color& value) {
    SetColor(Shader::PropertyToID(name), value);
}
Color MaterialPropertyBlock::GetColor(std::string_view name) const {
    return GetColor(Shader::PropertyToID(name));
}
void MaterialPropertyBlock::SetVector(std::string_view name, const Vector4& value) {
    SetVector(Shader::PropertyToID(name), value);
}
Vector4 MaterialPropertyBlock::GetVector(std::string_view name) const {
    return GetVector(Shader::PropertyToID(name));
}
void MaterialPropertyBlock::SetTexture(std::string_view name, std::shared_ptr<Texture> value) {
    SetTexture(Shader::PropertyToID(name), std::move(value));
}
std::shared_ptr<Texture> MaterialPropertyBlock::GetTexture(std::string_view name) const {
    return GetTexture(Shader::PropertyToID(name));
}
bool MaterialPropertyBlock::HasProperty(std::string_view name) const {
    // Answers for values stored in this block only; no shader's declarations are consulted.
    return HasProperty(Shader::PropertyToID(name));
}

}  // namespace tessary
