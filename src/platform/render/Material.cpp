/*
 * Holds a shader reference together with the values, keywords and queue that override or feed it.
 * Name-based accessors turn the name into an id and go on to the id overloads, which read and
 * write a single property store. The colour and main texture shortcuts use that same store under
 * fixed ids, so a value set through a shortcut is also visible by name. Construction replaces a
 * missing shader with a fallback, while later shader changes refuse null and keep the current one.
 */
#include "platform/render/Material.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/render/Shader.h"

namespace tessary {
namespace {

// Shared by the three constructors below, so copies draw from the same sequence as fresh
// materials.
int gNextMaterialId = 1;
constexpr std::string_view kFallbackShader = "Hidden/Internal-Colored";

// The id is looked up once, on the first call, and kept; the two helpers below do the same. This
// avoids a name lookup on each shortcut access and any call into Shader during static
// initialisation.
int ColorId() {
    static const int id = Shader::PropertyToID("_Color");
    return id;
}
int MainTexId() {
    static const int id = Shader::PropertyToID("_MainTex");
    return id;
}
int MainTexStId() {
    static const int id = Shader::PropertyToID("_MainTex_ST");
    return id;
}

// Returns the given shader untouched, or logs the reason in `what` and looks up the fallback. The
// result is whatever that lookup gives, so the constructors still test for null before reading the
// shader's name.
std::shared_ptr<Shader> OrFallback(std::shared_ptr<Shader> shader, std::string_view what) {
    if (shader) return shader;
    Log::Error(Format("Material: {0}; using \"{1}\"", what, kFallbackShader));
    return Shader::Find(kFallbackShader);
}

}  // namespace

Material::Material(std::shared_ptr<Shader> shader)
    : shader_(OrFallback(std::move(shader), "no shader given")), instanceId_(gNextMaterialId++) {
    name_ = shader_ ? shader_->name() : std::string();
}

Material::Material(std::string_view shaderName)
    : shader_(OrFallback(Shader::Find(shaderName), Format("shader \"{0}\" not found", shaderName))),
      instanceId_(gNextMaterialId++) {
    // The name is copied from the shader actually in use, so after an unknown shader name the
    // material carries the fallback's name, not the requested one.
    name_ = shader_ ? shader_->name() : std::string();
}

// The shader and any textures are shared with the source through shared_ptr, while the property
// list and keywords become independent copies. The new object takes its own instance id.
Material::Material(const Material& source)
    : name_(source.name_),
      shader_(source.shader_),
      properties_(source.properties_),
      keywords_(source.keywords_),
      renderQueue_(source.renderQueue_),
      instanceId_(gNextMaterialId++) {
    enableInstancing = source.enableInstancing;
}

// Assignment keeps this object's instance id, because it changes the contents of an existing
// material and not which material it is.
Material& Material::operator=(const Material& source) {
    if (this != &source) {
        name_ = source.name_;
        shader_ = source.shader_;
        properties_ = source.properties_;
        keywords_ = source.keywords_;
        renderQueue_ = source.renderQueue_;
        enableInstancing = source.enableInstancing;
    }
    return *this;
}

// Only the shader changes: name, property values, keywords and an explicit queue stay as they
// were.
void Material::SetShader(std::shared_ptr<Shader> shader) {
    if (!shader) {
        Log::Error("Material: the shader must not be null");
        return;
    }
    shader_ = std::move(shader);
}

// A negative stored value means no override, so the shader's queue is read on each call and
// follows a later SetShader. An override of 0 is valid and wins.
int Material::renderQueue() const {
    if (renderQueue_ >= 0) return renderQueue_;
    return shader_ ? shader_->renderQueue() : Shader::kQueueGeometry;
}

void Material::SetRenderQueue(int queue) {
    // Both ends are inclusive: -1 and 5000 are accepted, while -2 or 5001 is logged and leaves the
    // previous queue in place.
    if (queue < -1 || queue > 5000) {
        Log::Error(Format("Material.renderQueue must be -1 or in 0..5000 (got {0})", queue));
        return;
    }
    renderQueue_ = queue;
}

void Material::SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
float Material::GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
void Material::SetInt(std::string_view name, int value) { SetInt(Shader::PropertyToID(name), value); }
int Material::GetInt(std::string_view name) const { return GetInt(Shader::PropertyToID(name)); }
void Material::SetColor(std::string_view name, const Color& value) {
    SetColor(Shader::PropertyToID(name), value);
}
Color Material::GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
void Material::SetVector(std::string_view name, const Vector4& value) {
    SetVector(Shader::PropertyToID(name), value);
}
Vector4 Material::GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> value) {
    SetTexture(Shader::PropertyToID(name), std::move(value));
}
std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
    return GetTexture(Shader::PropertyToID(name));
}

bool Material::HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }
// True can also mean the shader merely declares the property. The getters read only the stored
// values, so use properties().Has to ask whether this material has set one.
bool Material::HasProperty(int id) const {
    return properties_.Has(id) || (shader_ && shader_->DeclaresProperty(id));
}

// An unset colour reads as white here, whereas GetColor on the same id gives a default Color.
Color Material::color() const { return properties_.Has(ColorId()) ? GetColor(ColorId()) : Color::white(); }
void Material::SetColor(const Color& color) { SetColor(ColorId(), color); }
std::shared_ptr<Texture> Material::mainTexture() const { return GetTexture(MainTexId()); }
void Material::SetMainTexture(std::shared_ptr<Texture> texture) {
    SetTexture(MainTexId(), std::move(texture));
}

// Without a stored vector the default is scale (1, 1) and offset (0, 0), which leaves texture
// coordinates unchanged.
Vector2 Material::mainTextureOffset() const {
    const Vector4 st = properties_.Has(MainTexStId()) ? GetVector(MainTexStId()) : Vector4(1, 1, 0, 0);
    return {st.z, st.w};
}

void Material::SetMainTextureOffset(const Vector2& offset) {
    // Scale and offset share one vector, so the half not being set must be read first or it would
    // be lost. On a fresh material, offset (0.5, 0.25) stores (1, 1, 0.5, 0.25).
    const Vector2 scale = mainTextureScale();
    SetVector(MainTexStId(), {scale.x, scale.y, offset.x, offset.y});
}

Vector2 Material::mainTextureScale() const {
    const Vector4 st = properties_.Has(MainTexStId()) ? GetVector(MainTexStId()) : Vector4(1, 1, 0, 0);
    return {st.x, st.y};
}

void Material::SetMainTextureScale(const Vector2& scale) {
    const Vector2 offset = mainTextureOffset();
    SetVector(MainTexStId(), {scale.x, scale.y, offset.x, offset.y});
}

void Material::EnableKeyword(std::string_view keyword) {
    // Skipping empty and already enabled keywords keeps the list free of duplicates, and enabling
    // one again does not move it.
    if (keyword.empty() || IsKeywordEnabled(keyword)) return;
    keywords_.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
    keywords_.erase(std::remove(keywords_.begin(), keywords_.end(), keyword), keywords_.end());
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

// Going through EnableKeyword applies its filtering: {"A", "", "A", "B"} becomes {"A", "B"}. The
// list is taken by value, so passing this material's own shaderKeywords() still works after the
// clear.
void Material::SetShaderKeywords(std::vector<std::string> keywords) {
    keywords_.clear();
    for (std::string& k : keywords) EnableKeyword(k);
}

// The name, instance id and enableInstancing also stay, unlike with assignment.
void Material::CopyPropertiesFromMaterial(const Material& source) {
    properties_ = source.properties_;
    keywords_ = source.keywords_;
    renderQueue_ = source.renderQueue_;
}

}  // namespace tessary
