/*
 * Lets scripts load, copy and release content by asset type and name, leaving the loading itself
 * to AssetsManager. A type and a name become one full name, which DirectoryInfo splits at the last
 * slash into the folder and file the manager takes. Synchronous loads return the asset cast to the
 * wanted class, while asynchronous ones wrap the script function in a callback that calls it and
 * then releases it. Template loads give the template's own root; CreatePanel, CreateUIItem and
 * InstantiateSingleAssetAsync give new copies.
 */
#include "assets/ResourceManagerHelper.h"

#include <lua.hpp>
#include <stdexcept>
#include <utility>

#include "assets/AssetsSwitches.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/audio/AudioMixer.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/serial/SceneTemplate.h"
#include "platform/ui/RectTransform.h"
#include "script/ScriptHost.h"

namespace tessary {

namespace {

AssetsManager& Manager() { return *AssetsManager::Instance(); }

// AssetsManager forms "Assets/<folder>/<name>": a folder from the type table already ends in "/",
// which would make an empty address component.
std::string TrimFolder(std::string folder) {
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    // Build/UI// comes back as Build/UI, and text made only of slashes comes back empty. The
    // parameter is a copy, so the caller's text keeps its slashes.
    return folder;
}

// Loads by full name: Build/UI/a.prefab is requested as file a.prefab in folder Build/UI. The
// result is null both when nothing was loaded and when the asset is not a T, so callers cannot
// tell the two apart.
template <class T>
std::shared_ptr<T> LoadFull(const std::string& assetType, const std::string& fullName) {
    const ResourceManagerHelper::DirectoryInfo info(fullName);
    return std::dynamic_pointer_cast<T>(Manager().LoadAsset(assetType, info.PathName, info.AssetName));
}

// Accepts null and assets that are not templates, giving null for either. The returned pointer is
// raw and does not keep the template alive.
SceneObject* RootOf(const std::shared_ptr<AssetObject>& asset) {
    const auto prefab = std::dynamic_pointer_cast<SceneTemplate>(asset);
    return prefab ? prefab->root() : nullptr;
}

std::vector<SceneObject*> RootsOf(const std::vector<AssetPtr>& assets) {
    std::vector<SceneObject*> roots;
    roots.reserve(assets.size());
    // Failed entries stay in the list as null, so the result has the same length and order as the
    // assets.
    for (const auto& asset : assets) roots.push_back(RootOf(asset));
    return roots;
}

// Calls the function if there is one, then gives up the script reference. A null argument does not
// prevent the call, so a script function must be ready to receive nil after a failed load.
template <class A>
void CallOnce(LuaFunction& func, const A& argument) {
    if (!func) return;
    func.Call(argument);
    func.Release();
}

// One asynchronous load whose script function receives `convert(asset)` once.
template <class Convert>
void LoadOneAsync(const std::string& assetType, const std::string& fullName, LuaFunction func,
                  Convert convert) {
    const ResourceManagerHelper::DirectoryInfo info(fullName);
    // The callback holds its own copy of func and is mutable because CallOnce releases that copy.
    // The conversion runs when the asset is delivered, not when the load is requested.
    Manager().LoadSingleAssetAsyn(
        assetType, info.PathName, info.AssetName,
        [func, convert](const AssetPtr& asset) mutable { CallOnce(func, convert(asset)); }, func);
}

// A copy of the template at `fullName`, in the current world; null (logged) when there is none.
SceneObject* InstantiatePanel(const std::string& operation, const std::string& fullName) {
    const ResourceManagerHelper::DirectoryInfo info(fullName);
    std::string name = info.AssetName;
    // Bundle mode asks for the bare name; otherwise the extension is added without checking for
    // one. Pass Build/UI/Shop/Shop, since a name already ending in .prefab would get it twice.
    if (!AssetsSwitches::AssetbundleMode()) name += ResourceManagerHelper::PREFAB_EXT_NAME;
    const auto prefab = Manager().LoadAsset<SceneTemplate>("template", info.PathName, name);
    if (!prefab) {
        Log::ErrorF("ResourceManagerHelper.{0}: no template Assets/{1}/{2}", operation, info.PathName, name);
        return nullptr;
    }
    std::string error;
    // The local shared pointer keeps the template alive while it is copied. A template that loads
    // but cannot be copied is logged with the reason and also yields null.
    SceneObject* copy = prefab->Instantiate(nullptr, error);
    if (!copy)
        Log::ErrorF("ResourceManagerHelper.{0}: {1} was not instantiated: {2}", operation, fullName, error);
    return copy;
}

// ---- script forms of the operations whose native callbacks scripts pass as functions
void ScriptInstantiateAssetsAsync(AssetType type, const std::string& tempname, std::vector<std::string> names,
                                  LuaFunction action, LuaFunction func) {
    // Scripts cannot supply the native callback type, so their function is wrapped in one that
    // turns assets into root objects. The names arrive by value because the called overload adds
    // extensions to the list in place.
    ResourceManagerHelper::InstantiateAssetAsync(
        type, tempname, names,
        [action](const std::vector<AssetPtr>& assets) mutable { CallOnce(action, RootsOf(assets)); }, func);
}

void ScriptInstantiatePrefabAssetAsync(AssetType type, const std::string& tempName, LuaFunction action,
                                       LuaFunction func) {
    ResourceManagerHelper::InstantiatePrefabAssetAsync(
        type, tempName,
        [action](const std::vector<AssetPtr>& assets) mutable { CallOnce(action, RootsOf(assets)); }, func);
}

// Gives scripts a one-argument form of GetPrefab, registered below under the same name as the
// two-argument one.
std::shared_ptr<AssetObject> ScriptGetPrefab(const std::string& fullName) {
    return ResourceManagerHelper::GetPrefab(std::string(), fullName);
}

}  // namespace

// Build/UI/Shop/Panel splits into PathName Build/UI/Shop and AssetName Panel. With no slash, or
// only a leading one, the whole text goes to PathName and AssetName stays empty, so a bare file
// name is not treated as a file. A trailing slash also leaves AssetName empty.
ResourceManagerHelper::DirectoryInfo::DirectoryInfo(const std::string& fullName) {
    const std::size_t slash = fullName.rfind('/');
    if (slash == std::string::npos || slash == 0) {
        PathName = fullName;
        return;
    }
    PathName = fullName.substr(0, slash);
    AssetName = fullName.substr(slash + 1);
}

// FullName(UI, icon/a, .png) gives Build/BuildDepend/UI/icon/a.png. The default extension is added
// only when the name does not already end in a supported one, so callers may name another
// supported format. An empty extension leaves the name exactly as given.
std::string ResourceManagerHelper::FullName(AssetType type, const std::string& name,
                                            const std::string& extension) {
    std::string fullName = ResDefine::GetResAb(type) + name;
    if (!extension.empty() && !HasExtName(fullName)) fullName += extension;
    return fullName;
}

// ---- synchronous loads by type and name
std::shared_ptr<AudioClipAsset> ResourceManagerHelper::GetAudioClip(AssetType type, const std::string& name) {
    // The text tells the manager which kind to load and the template argument is the class the
    // result is cast to, so the two must agree or the result is null. The other typed loads below
    // follow the same pattern.
    return LoadFull<AudioClipAsset>("audio", FullName(type, name, SOUND_EXT));
}

std::shared_ptr<AudioMixer> ResourceManagerHelper::GetAudioMixer(AssetType type, const std::string& name) {
    return LoadFull<AudioMixer>("mixer", FullName(type, name, MIXER_EXT));
}

std::shared_ptr<ImageAsset> ResourceManagerHelper::GetSprite(AssetType type, const std::string& name) {
    return LoadFull<ImageAsset>("sprite", FullName(type, name, PNG_EXT));
}

std::shared_ptr<DataAsset> ResourceManagerHelper::GetAnimation(AssetType type, const std::string& name) {
    return LoadFull<DataAsset>("animclip", FullName(type, name, ANIMATION_EXT));
}

std::shared_ptr<DataAsset> ResourceManagerHelper::GetScriptObject(AssetType type, const std::string& name) {
    return LoadFull<DataAsset>("data", FullName(type, name, SCRIPT_EXT));
}

std::shared_ptr<DataAsset> ResourceManagerHelper::GetMaterial(AssetType type, const std::string& name) {
    // No default extension is supplied, so the name has to carry its own.
    return LoadFull<DataAsset>("material", FullName(type, name, {}));
}

std::shared_ptr<ImageAsset> ResourceManagerHelper::GetTexture(AssetType type, const std::string& name) {
    // Sprites and textures share the ImageAsset class; only the requested kind and the default
    // extension differ.
    return LoadFull<ImageAsset>("texture", FullName(type, name, {}));
}

bool ResourceManagerHelper::HasAsset(AssetType type, const std::string& name) {
    // The name is tested exactly as given. GetSprite with icon/a looks for a.png, but this asks
    // about a, so include the extension when checking ahead of a load.
    const DirectoryInfo info(FullName(type, name, {}));
    return Manager().HasAsset(info.PathName, info.AssetName);
}

std::string ResourceManagerHelper::GetSLGMapData(AssetType type, const std::string& name) {
    const auto text = LoadFull<TextAsset>("text", FullName(type, name, {}));
    // An asset that could not be loaded and one with no text give the same result.
    return text ? text->Text() : std::string();
}

std::vector<std::uint8_t> ResourceManagerHelper::GetBinaryObject(AssetType type, const std::string& name) {
    const std::string fullName = FullName(type, name, PB_EXT);
    const auto asset = LoadFull<TextAsset>("bytes", fullName);
    // Throws instead of returning an empty vector, so callers can distinguish a failed load from
    // an asset with no bytes.
    if (!asset)
        throw std::runtime_error("ResourceManagerHelper.GetBinaryObject: no asset Assets/" + fullName);
    const auto bytes = asset->Bytes();
    // Copies the bytes, so the result stays valid after the asset is released.
    return {bytes.begin(), bytes.end()};
}

SceneObject* ResourceManagerHelper::InstantiateAsset(AssetType type, const std::string& name) {
    // Nothing is instantiated despite the name: callers share the template's root and must copy it
    // before changing or placing it.
    return RootOf(LoadFull<SceneTemplate>("template", FullName(type, name, PREFAB_EXT_NAME)));
}

SceneObject* ResourceManagerHelper::InstantiateAssetByName(const std::string& name) {
    // The type table is not consulted, so the name must include the whole folder, such as
    // Build/UI/Shop/Shop.
    std::string fullName = name;
    if (!HasExtName(fullName)) fullName += PREFAB_EXT_NAME;
    return RootOf(LoadFull<SceneTemplate>("template", fullName));
}

// ---- asynchronous loads by type and name
void ResourceManagerHelper::GetSceneObjectAysn(AssetType type, const std::string& name, LuaFunction func) {
    // RootOf also handles a null or unsuitable asset, so the script function then receives a null
    // object.
    LoadOneAsync("template", FullName(type, name, PREFAB_EXT_NAME), std::move(func), &RootOf);
}

void ResourceManagerHelper::GetTextureAysn(AssetType type, const std::string& name, LuaFunction func) {
    // The cast inside the callback turns an asset of another class into null before the script
    // sees it.
    LoadOneAsync("texture", FullName(type, name, {}), std::move(func),
                 [](const AssetPtr& asset) { return std::dynamic_pointer_cast<ImageAsset>(asset); });
}

void ResourceManagerHelper::GetSpriteAysn(AssetType type, const std::string& name, LuaFunction func) {
    LoadOneAsync("sprite", FullName(type, name, PNG_EXT), std::move(func),
                 [](const AssetPtr& asset) { return std::dynamic_pointer_cast<ImageAsset>(asset); });
}

// ---- loads by full name or by folder and file name
std::shared_ptr<AssetObject> ResourceManagerHelper::GetPrefab(const std::string& assetType,
                                                              const std::string& fullName) {
    // Casting to the base class filters nothing out, so assetType alone decides what kind is
    // returned.
    return LoadFull<AssetObject>(assetType, fullName);
}

std::shared_ptr<DataAsset> ResourceManagerHelper::LoadMaterialAsset(const std::string& folder,
                                                                    const std::string& fileName) {
    // Folder and file name go to the manager unchanged: no trailing slash is trimmed and no
    // extension is added. The mesh, texture and prefab forms below do the same.
    return Manager().LoadAsset<DataAsset>("material", folder, fileName);
}

std::shared_ptr<DataAsset> ResourceManagerHelper::LoadMeshAsset(const std::string& folder,
                                                                const std::string& fileName) {
    return Manager().LoadAsset<DataAsset>("mesh", folder, fileName);
}

std::shared_ptr<ImageAsset> ResourceManagerHelper::LoadTextureAsset(const std::string& folder,
                                                                    const std::string& fileName) {
    return Manager().LoadAsset<ImageAsset>("texture", folder, fileName);
}

SceneObject* ResourceManagerHelper::LoadPrefabAsset(const std::string& folder, const std::string& fileName) {
    const auto prefab = Manager().LoadAsset<SceneTemplate>("template", folder, fileName);
    if (!prefab) {
        Log::ErrorF("ResourceManagerHelper.LoadPrefabAsset: no template Assets/{0}/{1}", folder, fileName);
        return nullptr;
    }
    return prefab->root();
}

// ---- asynchronous instantiation
void ResourceManagerHelper::InstantiateAssetAsync(const std::string& folder, const std::string& fileName,
                                                  LuaFunction action, LuaFunction function,
                                                  const std::string& extName) {
    action.Release();  // not this operation's to call
    std::string name = fileName;
    // Looks for a dot anywhere in the name, unlike HasExtName. With extName .prefab, hero becomes
    // hero.prefab, but hero.v2 is left as it is.
    if (!extName.empty() && name.find('.') == std::string::npos) name += extName;
    Manager().LoadSingleAssetAsyn(
        "template", TrimFolder(folder), name,
        [function](const AssetPtr& asset) mutable { CallOnce(function, RootOf(asset)); }, function);
}

void ResourceManagerHelper::InstantiateAssetAsync(AssetType type, const std::string& tempname,
                                                  std::vector<std::string>& assetNames,
                                                  AssetArrayAction action, LuaFunction func) {
    // UIPrefab with tempname Shop gives Build/UI/Shop. Trimming matters when tempname is empty or
    // ends in a slash.
    const std::string folder = TrimFolder(ResDefine::GetResAb(type) + tempname);
    // Extensions are written into the caller's own vector, so the caller sees the changed names
    // afterwards.
    for (std::string& name : assetNames) {
        if (!HasExtName(name)) name += PREFAB_EXT_NAME;
    }
    // One callback serves the whole group. Results come in completion order, so entry i need not
    // belong to assetNames[i]; identify objects by something other than position.
    Manager().LoadAssetAsyns("template", folder, assetNames,
                             [action, func](const std::vector<AssetPtr>& assets) mutable {
                                 // The native action gets the assets themselves and runs before
                                 // the script function, which gets their root objects. Either may
                                 // be empty.
                                 if (action) action(assets);
                                 CallOnce(func, RootsOf(assets));
                             },
                             {});
}

void ResourceManagerHelper::InstantiatePrefabAssetAsync(AssetType type, const std::string& tempName,
                                                        AssetArrayAction action, LuaFunction func) {
    // The name serves as both folder and file: UIPrefab with Shop loads Build/UI/Shop/Shop.prefab.
    // The extension is added unconditionally, so pass tempName without one.
    std::vector<std::string> names = {tempName + PREFAB_EXT_NAME};
    InstantiateAssetAsync(type, tempName, names, std::move(action), std::move(func));
}

void ResourceManagerHelper::InstantiateSingleAssetAsync(AssetType type, const std::string& tempName,
                                                        const std::string& assetName,
                                                        LuaFunction luaFunction) {
    std::string folder = ResDefine::GetResAb(type);
    if (!tempName.empty()) folder += tempName;
    // Unlike the group form above, this delivers a new copy and passes assetName on untouched.
    // Without a tempName the type's folder is used alone, with its trailing slash trimmed.
    Manager().LoadAndInstantiateSceneObjectAsync(TrimFolder(folder), assetName, nullptr,
                                                 std::move(luaFunction));
}

// ---- interface panels and items
void ResourceManagerHelper::CreatePanel(const std::string& fullName, LuaFunction func) {
    SceneObject* copy = InstantiatePanel("CreatePanel", fullName);
    if (!copy) {
        // The function is released without being called, so a script waiting for the panel gets no
        // signal beyond the log.
        func.Release();
        return;
    }
    Transform* transform = copy->transform();
    // Depth is read before the position is overwritten, which keeps the template's z: a copy at
    // (5, 3, 7) ends at local (0, 0, 7).
    const float depth = transform->position().z;
    transform->SetLocalScale(Vector3::one());
    transform->SetLocalPosition(Vector3(0, 0, depth));
    CallOnce(func, copy);
}

void ResourceManagerHelper::CreateUIItem(const std::string& fullName, Transform* parent, LuaFunction func) {
    // Checked before anything is created, because without a function to receive it the new copy
    // would stay in the scene with nobody handed a pointer to it.
    if (!func) throw std::invalid_argument("ResourceManagerHelper.CreateUIItem needs a function to call");
    SceneObject* copy = InstantiatePanel("CreateUIItem", fullName);
    if (!copy) {
        func.Release();
        return;
    }
    Transform* transform = copy->transform();
    // Parenting comes first: the position and scale set below are relative to the parent, and
    // changing parent afterwards could alter them.
    transform->SetParent(parent, true);
    // Interface elements are placed through their anchors, so zero means the anchored position;
    // any other transform goes to the parent's local origin.
    if (auto* rect = dynamic_cast<RectTransform*>(transform)) {
        rect->SetAnchoredPosition3D(Vector3::zero());
    } else {
        transform->SetLocalPosition(Vector3::zero());
    }
    transform->SetLocalScale(Vector3::one());
    CallOnce(func, copy);
}

// ---- release
void ResourceManagerHelper::UnLoadAssets(AssetType type, const std::string& name) {
    // Neither an extension nor trimming is applied, so the name must be written in the form the
    // manager expects for unloading.
    UnLoadObjectAssets(ResDefine::GetResAb(type) + name);
}

void ResourceManagerHelper::UnLoadObjectAssets(const std::string& fullName) {
    Manager().TryUnloadAsset(fullName);
}

void ResourceManagerHelper::UnLoadPanel(const std::string& fullName) {
    // Outside bundle mode the call does nothing, so scripts can make it in either mode.
    if (AssetsSwitches::AssetbundleMode()) UnLoadObjectAssets(fullName);
}

void ResourceManagerHelper::UnloadUnuseAssets() {
    Manager().UnloadUnuseAssets();
    // LUA_GCCOLLECT runs a complete collection cycle, which can take noticeable time on a large
    // script heap. UnloadUnuse is the choice when only the assets should be dropped.
    if (LuaEnv* env = ScriptHost::Get()) lua_gc(env->state(), LUA_GCCOLLECT);
}

void ResourceManagerHelper::UnloadUnuse() { Manager().UnloadUnuseAssets(); }

void ResourceManagerHelper::ClearSandboxFolder() { Manager().ClearSandboxFolder(); }

// ---- name tests
bool ResourceManagerHelper::HasExtName(const std::string& path) {
    // The text from the last dot to the end must equal a supported extension. A dot in a folder
    // does not count: a.b/c yields .b/c, which is not an extension.
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string_view extension(path.data() + dot, path.size() - dot);
    for (const std::string& supported : SUPPORT_EXT_NAMES) {
        if (extension == supported) return true;
    }
    return false;
}

bool ResourceManagerHelper::CustomStartsWith(const std::string& a, const std::string& b) {
    // The length test comes first, so a prefix longer than the text fails at once. An empty prefix
    // matches any text.
    return b.size() <= a.size() && a.compare(0, b.size(), b) == 0;
}

bool ResourceManagerHelper::CustomEndsWith(const std::string& a, const std::string& b) {
    // The length test also protects the subtraction: sizes are unsigned, so a longer suffix would
    // wrap to a huge start position and make compare throw.
    return b.size() <= a.size() && a.compare(a.size() - b.size(), b.size(), b) == 0;
}

// ---- reflection
void ResourceManagerHelper::Reflect(ClassBuilder<ResourceManagerHelper>& c) {
    c.Doc("Loads content for the scripts by asset type and name, through the asset manager.");
    c.StaticField("PREFAB_EXT_NAME", &ResourceManagerHelper::PREFAB_EXT_NAME);
    c.StaticField("PNG_EXT", &ResourceManagerHelper::PNG_EXT);
    c.StaticField("SCRIPT_EXT", &ResourceManagerHelper::SCRIPT_EXT);
    c.StaticField("PB_EXT", &ResourceManagerHelper::PB_EXT);
    c.StaticField("ANIMATION_EXT", &ResourceManagerHelper::ANIMATION_EXT);
    c.StaticField("SOUND_EXT", &ResourceManagerHelper::SOUND_EXT);
    c.StaticField("MIXER_EXT", &ResourceManagerHelper::MIXER_EXT);
    c.StaticField("SUPPORT_EXT_NAMES", &ResourceManagerHelper::SUPPORT_EXT_NAMES)
        .Doc("extensions with which a name counts as having one (case-sensitive)");

    c.StaticMethod("GetAudioClip", &ResourceManagerHelper::GetAudioClip)
        .Args({"type", "name"})
        .Doc("default .ogg");
    c.StaticMethod("GetAudioMixer", &ResourceManagerHelper::GetAudioMixer)
        .Args({"type", "name"})
        .Doc("default .mixer");
    c.StaticMethod("GetSprite", &ResourceManagerHelper::GetSprite).Args({"type", "name"}).Doc("default .png");
    c.StaticMethod("GetAnimation", &ResourceManagerHelper::GetAnimation)
        .Args({"type", "name"})
        .Doc("default .anim");
    c.StaticMethod("GetScriptObject", &ResourceManagerHelper::GetScriptObject)
        .Args({"type", "name"})
        .Doc("a data asset; default .asset");
    c.StaticMethod("GetMaterial", &ResourceManagerHelper::GetMaterial).Args({"type", "name"});
    c.StaticMethod("GetTexture", &ResourceManagerHelper::GetTexture).Args({"type", "name"});
    c.StaticMethod("HasAsset", &ResourceManagerHelper::HasAsset)
        .Args({"type", "name"})
        .Doc("whether the asset exists (name with its extension); nothing is loaded or logged");
    c.StaticMethod("GetSLGMapData", &ResourceManagerHelper::GetSLGMapData)
        .Args({"type", "name"})
        .Doc("the text of a text asset, \"\" when missing");
    c.StaticMethod("GetBinaryObject", &ResourceManagerHelper::GetBinaryObject)
        .Args({"type", "name"})
        .Doc("the bytes of an asset (default .bytes); an error when it is missing");
    c.StaticMethod("InstantiateAsset", &ResourceManagerHelper::InstantiateAsset)
        .Args({"type", "name"})
        .Doc("the template object (not a copy); default .prefab");
    c.StaticMethod("InstantiateAssetByName", &ResourceManagerHelper::InstantiateAssetByName)
        .Args({"name"})
        .Doc("the template object at the full name (not a copy); default .prefab");
    c.StaticMethod("GetSceneObjectAysn", &ResourceManagerHelper::GetSceneObjectAysn)
        .Args({"type", "name", "func"})
        .Doc("func(template object) once, in a later frame");
    c.StaticMethod("GetTextureAysn", &ResourceManagerHelper::GetTextureAysn)
        .Args({"type", "name", "func"})
        .Doc("func(texture) once, in a later frame");
    c.StaticMethod("GetSpriteAysn", &ResourceManagerHelper::GetSpriteAysn)
        .Args({"type", "name", "func"})
        .Doc("func(sprite) once, in a later frame; default .png");
    // Both forms of GetPrefab share one script name; this one takes the asset type as well.
    c.StaticMethod("GetPrefab",
                   static_cast<std::shared_ptr<AssetObject> (*)(const std::string&, const std::string&)>(
                       &ResourceManagerHelper::GetPrefab))
        .Args({"assetType", "fullName"})
        .Doc("the asset at the full name as a type (\"\": as packed)");
    c.StaticMethod("GetPrefab", &ScriptGetPrefab)
        .Args({"fullName"})
        .Doc("the asset at the full name, as packed");
    c.StaticMethod("LoadMaterialAsset", &ResourceManagerHelper::LoadMaterialAsset)
        .Args({"folder", "fileName"});
    c.StaticMethod("LoadMeshAsset", &ResourceManagerHelper::LoadMeshAsset).Args({"folder", "fileName"});
    c.StaticMethod("LoadTextureAsset", &ResourceManagerHelper::LoadTextureAsset).Args({"folder", "fileName"});
    c.StaticMethod("LoadPrefabAsset", &ResourceManagerHelper::LoadPrefabAsset)
        .Args({"folder", "fileName"})
        .Doc("the template object at \"Assets/<folder>/<fileName>\" (copy it with SceneObject.Instantiate)");

    // InstantiateAssetAsync is overloaded, so the cast selects the folder and file form. A change
    // to that signature must be repeated in the cast.
    c.StaticMethod("InstantiateAssetAsync",
                   static_cast<void (*)(const std::string&, const std::string&, LuaFunction, LuaFunction,
                                        const std::string&)>(&ResourceManagerHelper::InstantiateAssetAsync))
        .Args({"folder", "fileName", "action", "func", "extName"})
        .Doc("func(template object) once; action is not called");
    // Registers the wrapper, not the native overload, because the latter takes an AssetArrayAction
    // where scripts pass a function.
    c.StaticMethod("InstantiateAssetAsync", &ScriptInstantiateAssetsAsync)
        .Args({"type", "tempname", "assetNames", "action", "func"})
        .Doc("action(objects) and func(objects) once, the template objects in completion order");
    c.StaticMethod("InstantiatePrefabAssetAsync", &ScriptInstantiatePrefabAssetAsync)
        .Args({"type", "tempName", "action", "func"})
        .Doc("the template <folder>/<tempName>/<tempName>.prefab, as InstantiateAssetAsync");
    // Needs no wrapper, since its only callback is already a script function.
    c.StaticMethod("InstantiateSingleAssetAsync", &ResourceManagerHelper::InstantiateSingleAssetAsync)
        .Args({"type", "tempName", "assetName", "luaFunction"})
        .Doc("luaFunction(new copy) once, in a later frame; no extension is added");
    c.StaticMethod("CreatePanel", &ResourceManagerHelper::CreatePanel)
        .Args({"fullName", "func"})
        .Doc("func(new copy) at once; nothing when the template is missing");
    c.StaticMethod("CreateUIItem", &ResourceManagerHelper::CreateUIItem)
        .Args({"fullName", "parent", "func"})
        .Doc("a copy parented under `parent` at anchored position 0; func(copy) at once (required)");

    c.StaticMethod("UnLoadAssets", &ResourceManagerHelper::UnLoadAssets).Args({"type", "name"});
    c.StaticMethod("UnLoadObjectAssets", &ResourceManagerHelper::UnLoadObjectAssets).Args({"fullName"});
    c.StaticMethod("UnLoadPanel", &ResourceManagerHelper::UnLoadPanel)
        .Args({"fullName"})
        .Doc("bundle mode only");
    c.StaticMethod("UnloadUnuseAssets", &ResourceManagerHelper::UnloadUnuseAssets)
        .Doc("drops unused assets, then a full script garbage collection");
    c.StaticMethod("UnloadUnuse", &ResourceManagerHelper::UnloadUnuse);
    c.StaticMethod("ClearSandboxFolder", &ResourceManagerHelper::ClearSandboxFolder);
    c.StaticMethod("HasExtName", &ResourceManagerHelper::HasExtName).Args({"path"});
    c.StaticMethod("CustomStartsWith", &ResourceManagerHelper::CustomStartsWith).Args({"a", "b"});
    c.StaticMethod("CustomEndsWith", &ResourceManagerHelper::CustomEndsWith).Args({"a", "b"});
}

}  // namespace tessary
