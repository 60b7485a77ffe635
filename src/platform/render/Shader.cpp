/*
 * Keeps two process-wide tables: one maps shader names to shared records and also holds global
 * values and keywords, the other gives property names their integer ids. Constructing a shader
 * turns its declared names into ids, and global values are stored by id, so both sides agree on
 * the same numbers. The name-based global accessors resolve the id and forward to the id-based
 * ones. Resetting the first table leaves the second intact, so ids stay valid for the whole run.
 */
#include "platform/render/Shader.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "platform/render/MaterialProperties.h"

namespace tessary {
namespace {

// The transparent comparator std::less<> lets shaders be looked up by string_view without building
// a std::string.
struct Registry {
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders;
    MaterialProperties globals;
    std::vector<std::string> globalKeywords;
    bool allWarmedUp = false;
};

// The two members mirror each other: the name with id n sits at names[n - 1]. Entries are only
// added, since removing one would shift the ids after it.
struct PropertyIds {
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;  // index = id - 1
};

PropertyIds& Ids() {
    static PropertyIds ids;
    return ids;
}

// Fills the registry it is given instead of calling Register, which would re-enter Shaders() while
// its static is still being initialised. The Shader constructor reaches only Ids(), a separate
// static.
void AddBuiltIns(Registry& r) {
    struct BuiltIn {
        const char* name;
        int queue;
    };
    static const BuiltIn kBuiltIns[] = {
        {"Standard", Shader::kQueueGeometry},
        {"Unlit/Color", Shader::kQueueGeometry},
        {"Unlit/Texture", Shader::kQueueGeometry},
        {"Unlit/Transparent", Shader::kQueueTransparent},
        {"UI/Default", Shader::kQueueTransparent},
        {"Sprites/Default", Shader::kQueueTransparent},
        {"Particles/Standard Unlit", Shader::kQueueTransparent},
        {"Skybox/Procedural", Shader::kQueueBackground},
        {"Hidden/Internal-Colored", Shader::kQueueGeometry},
    };
    for (const BuiltIn& b : kBuiltIns) {
        std::vector<std::string> properties = {"_Color", "_MainTex"};
        r.shaders[b.name] = std::make_shared<Shader>(b.name, b.queue, std::move(properties));
    }
}

Registry& Shaders() {
    static Registry registry = [] {
        Registry r;
        AddBuiltIns(r);
        return r;
    }();
    return registry;
}

}  // namespace

Shader::Shader(std::string name, int renderQueue, std::vector<std::string> properties)
    : name_(std::move(name)), renderQueue_(renderQueue) {
    for (const std::string& property : properties) propertyIds_.push_back(PropertyToID(property));
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    auto& shaders = Shaders().shaders;
    auto it = shaders.find(name);
    return it == shaders.end() ? nullptr : it->second;
}

// Updating a known name overwrites the whole record, so its maximum LOD also returns to -1, and
// the warmed-up flag keeps its value.
std::shared_ptr<Shader> Shader::Register(std::string_view name, int renderQueue,
                                         std::vector<std::string> properties) {
    auto& shaders = Shaders().shaders;
    auto shader = std::make_shared<Shader>(std::string(name), renderQueue, std::move(properties));
    auto it = shaders.find(name);
    if (it != shaders.end()) {
        // Keep the object that materials already point to; update it in place.
        *it->second = std::move(*shader);
        return it->second;
    }
    shaders.emplace(std::string(name), shader);
    // A newly added shader has not been warmed up, so the flag covering all shaders no longer
    // holds.
    Shaders().allWarmedUp = false;
    return shader;
}

// Looks the name up and adds it if new, so even a query for an unused name takes an id.
int Shader::PropertyToID(std::string_view name) {
    PropertyIds& ids = Ids();
    auto it = ids.ids.find(std::string(name));
    if (it != ids.ids.end()) return it->second;
    ids.names.emplace_back(name);
    // Taken after the name is appended, so ids start at 1: the fourth name gets id 4 and index 3.
    // Zero is never handed out.
    const int id = static_cast<int>(ids.names.size());
    ids.ids.emplace(std::string(name), id);
    return id;
}

// The view points into the name table, so copy the text if it must outlive the addition of further
// names.
std::string_view Shader::IDToPropertyName(int id) {
    const PropertyIds& ids = Ids();
    if (id < 1 || id > static_cast<int>(ids.names.size())) return {};
    return ids.names[static_cast<std::size_t>(id - 1)];
}

bool Shader::DeclaresProperty(int id) const {
    return std::find(propertyIds_.begin(), propertyIds_.end(), id) != propertyIds_.end();
}

void Shader::SetGlobalFloat(std::string_view name, float value) { SetGlobalFloat(PropertyToID(name), value); }
void Shader::SetGlobalFloat(int id, float value) { Shaders().globals.SetFloat(id, value); }
// Reading by name also goes through PropertyToID, so a name seen for the first time gets its id
// here, before any value is set.
float Shader::GetGlobalFloat(std::string_view name) { return GetGlobalFloat(PropertyToID(name)); }
float Shader::GetGlobalFloat(int id) { return Shaders().globals.GetFloat(id); }
void Shader::SetGlobalColor(std::string_view name, const Color& value) {
    SetGlobalColor(PropertyToID(name), value);
}
void Shader::SetGlobalColor(int id, const Color& value) { Shaders().globals.SetColor(id, value); }
Color Shader::GetGlobalColor(std::string_view name) { return GetGlobalColor(PropertyToID(name)); }
Color Shader::GetGlobalColor(int id) { return Shaders().globals.GetColor(id); }
void Shader::SetGlobalVector(std::string_view name, const Vector4& value) {
    SetGlobalVector(PropertyToID(name), value);
}
void Shader::SetGlobalVector(int id, const Vector4& value) { Shaders().globals.SetVector(id, value); }
Vector4 Shader::GetGlobalVector(std::string_view name) { return GetGlobalVector(PropertyToID(name)); }
Vector4 Shader::GetGlobalVector(int id) { return Shaders().globals.GetVector(id); }
void Shader::SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> value) {
    SetGlobalTexture(PropertyToID(name), std::move(value));
}
void Shader::SetGlobalTexture(int id, std::shared_ptr<Texture> value) {
    Shaders().globals.SetTexture(id, std::move(value));
}
std::shared_ptr<Texture> Shader::GetGlobalTexture(std::string_view name) {
    return GetGlobalTexture(PropertyToID(name));
}
std::shared_ptr<Texture> Shader::GetGlobalTexture(int id) { return Shaders().globals.GetTexture(id); }

void Shader::EnableKeyword(std::string_view keyword) {
    auto& keywords = Shaders().globalKeywords;
    // The check keeps each keyword in the list at most once, so enabling it twice still needs only
    // one disable.
    if (!IsKeywordEnabled(keyword)) keywords.emplace_back(keyword);
}

void Shader::DisableKeyword(std::string_view keyword) {
    auto& keywords = Shaders().globalKeywords;
    // An absent keyword leaves the list unchanged.
    keywords.erase(std::remove(keywords.begin(), keywords.end(), keyword), keywords.end());
}

bool Shader::IsKeywordEnabled(std::string_view keyword) {
    const auto& keywords = Shaders().globalKeywords;
    return std::find(keywords.begin(), keywords.end(), keyword) != keywords.end();
}

// One flag stands for the whole registry; registering a new name clears it again.
void Shader::WarmupAllShaders() { Shaders().allWarmedUp = true; }
bool Shader::allWarmedUp() { return Shaders().allWarmedUp; }

// Shaders obtained earlier stay alive through their holders but are no longer the objects Find
// returns, because the built-ins are created anew. Property ids are kept on purpose of that
// separation: ids cached by callers still name the same properties.
void Shader::ResetForTests() {
    Registry& r = Shaders();
    r.shaders.clear();
    r.globals.Clear();
    r.globalKeywords.clear();
    r.allWarmedUp = false;
    AddBuiltIns(r);
}

}  // namespace tessary
