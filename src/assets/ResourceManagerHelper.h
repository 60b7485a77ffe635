#pragma once
// ResourceManagerHelper: the scripts' way to content by asset type and name. It forms the full name
// folder(type) + name (ResDefine), appends the operation's default extension when the name does not
// already end in one of SUPPORT_EXT_NAMES (exact, case-sensitive), splits the full name at its last
// "/" (DirectoryInfo) and hands folder and file name to AssetsManager, which keeps the load handle.
//
//   GetSprite(AssetType::UI, "icon/a")      -> Assets/Build/BuildDepend/UI/icon/a.png
//   GetSprite(AssetType::UI, "icon/a.jpg")  -> Assets/Build/BuildDepend/UI/icon/a.jpg
//   GetSprite(AssetType::UI, "icon/a.JPG")  -> Assets/Build/BuildDepend/UI/icon/a.JPG.png
//   LoadPrefabAsset("Build/BuildDepend/UI", "LoginPanel.prefab")   (folder and file name as given)
//
// Synchronous loads return the asset or null (the package service logs why). Asynchronous ones call
// their script function once, in a later frame, with the asset (nil when it failed) and release it.
// Templates are handed out as the template's root object, not a copy: copy it (SceneObject.Instantiate,
// CreatePanel) before changing anything.
//
// Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/AssetsManager.h"
#include "assets/ResDefine.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"

namespace tessary {
class AssetObject;
class AudioClipAsset;
class AudioMixer;
class DataAsset;
class ImageAsset;
class SceneObject;
class Transform;
}  // namespace tessary

namespace tessary {

class ResourceManagerHelper {
public:
    // ---- default extensions
    static inline const std::string PREFAB_EXT_NAME = ".prefab";
    static inline const std::string PNG_EXT = ".png";
    static inline const std::string SCRIPT_EXT = ".asset";
    static inline const std::string PB_EXT = ".bytes";
    static inline const std::string ANIMATION_EXT = ".anim";
    static inline const std::string SOUND_EXT = ".ogg";
    static inline const std::string MIXER_EXT = ".mixer";
    // A name ending in one of these counts as having its extension already.
    static inline const std::vector<std::string> SUPPORT_EXT_NAMES = {
        ".txt", ".xml",  ".json",           ".lua",   ".jpg",  ".png", ".tga", ".prefab",
        ".mat", ".vexa", ".shadervariants", ".bytes", ".anim", ".ogg", ".mp3", ".mixer"};

    // A full name split at its last "/": "a/b/c" -> ("a/b", "c"). Without a "/", or with only a
    // leading one, PathName is the whole name and AssetName is empty.
    struct DirectoryInfo {
        explicit DirectoryInfo(const std::string& fullName);
        std::string PathName;
        std::string AssetName;
    };

    // ---- synchronous loads by type and name
    static std::shared_ptr<AudioClipAsset> GetAudioClip(AssetType type, const std::string& name);
    static std::shared_ptr<AudioMixer> GetAudioMixer(AssetType type, const std::string& name);
    static std::shared_ptr<ImageAsset> GetSprite(AssetType type, const std::string& name);
    static std::shared_ptr<DataAsset> GetAnimation(AssetType type, const std::string& name);
    static std::shared_ptr<DataAsset> GetScriptObject(AssetType type, const std::string& name);
    static std::shared_ptr<DataAsset> GetMaterial(AssetType type, const std::string& name);
    static std::shared_ptr<ImageAsset> GetTexture(AssetType type, const std::string& name);
    // Whether the asset of the type exists (name with its extension), without loading or logging.
    static bool HasAsset(AssetType type, const std::string& name);
    // The text of the text asset, or "" when it is missing.
    static std::string GetSLGMapData(AssetType type, const std::string& name);
    // The bytes of the asset; a missing asset throws std::runtime_error (a Lua error for a script).
    static std::vector<std::uint8_t> GetBinaryObject(AssetType type, const std::string& name);
    // The template's root object (not a copy), or null.
    static SceneObject* InstantiateAsset(AssetType type, const std::string& name);
    static SceneObject* InstantiateAssetByName(const std::string& name);

    // ---- asynchronous loads by type and name: `func` receives the asset (nil on failure) once
    static void GetSceneObjectAysn(AssetType type, const std::string& name, LuaFunction func);
    static void GetTextureAysn(AssetType type, const std::string& name, LuaFunction func);
    static void GetSpriteAysn(AssetType type, const std::string& name, LuaFunction func);

    // ---- loads by full name or by folder and file name (no extension added)
    // Synchronous typed load of the full name ("Build/UI/Bag/Bag.prefab"): the asset as `assetType`
    // (empty: as packed), or null.
    static std::shared_ptr<AssetObject> GetPrefab(const std::string& assetType, const std::string& fullName);
    static std::shared_ptr<DataAsset> LoadMaterialAsset(const std::string& folder,
                                                        const std::string& fileName);
    static std::shared_ptr<DataAsset> LoadMeshAsset(const std::string& folder, const std::string& fileName);
    static std::shared_ptr<ImageAsset> LoadTextureAsset(const std::string& folder,
                                                        const std::string& fileName);
    // The root of the template object at the address (not a copy), or null (logged).
    static SceneObject* LoadPrefabAsset(const std::string& folder, const std::string& fileName);

    // ---- asynchronous instantiation
    // Loads folder/fileName (with `extName` appended when it is not empty and fileName has no ".")
    // and calls `function` once with the template's root (not a copy). `action` is not used.
    static void InstantiateAssetAsync(const std::string& folder, const std::string& fileName,
                                      LuaFunction action, LuaFunction function, const std::string& extName);
    // Loads every name of `assetNames` (".prefab" added where no supported extension ends it; the list
    // is changed in place) from folder(type) + tempname; `action` receives the loaded templates and
    // `func` their root objects, in completion order (a failed load is a null entry).
    static void InstantiateAssetAsync(AssetType type, const std::string& tempname,
                                      std::vector<std::string>& assetNames, AssetArrayAction action,
                                      LuaFunction func);
    // The template named tempName in its own folder: folder(type) + tempName + "/" + tempName + ".prefab".
    static void InstantiatePrefabAssetAsync(AssetType type, const std::string& tempName,
                                            AssetArrayAction action, LuaFunction func);
    // Loads folder(type) [+ tempName] / assetName and instantiates it asynchronously; `luaFunction`
    // receives the new copy (nil on failure). No extension is added.
    static void InstantiateSingleAssetAsync(AssetType type, const std::string& tempName,
                                            const std::string& assetName, LuaFunction luaFunction);

    // ---- interface panels and items
    // Loads the template at `fullName` (".prefab" added outside bundle mode), instantiates it with
    // local scale 1 at (0, 0, its own world depth) and calls `func` once with the copy. A missing
    // template or a failed instantiation does nothing (func is released uncalled).
    static void CreatePanel(const std::string& fullName, LuaFunction func);
    // As CreatePanel, then the copy's layout rectangle is parented under `parent` (world placement
    // kept while parenting), its anchored position set to (0, 0, 0) and its local scale to 1; `func`
    // is required (a script error when missing).
    static void CreateUIItem(const std::string& fullName, Transform* parent, LuaFunction func);

    // ---- release
    static void UnLoadAssets(AssetType type, const std::string& name);
    static void UnLoadObjectAssets(const std::string& fullName);
    // Releases only in bundle mode (ApplicationConst.AssetbundleMode).
    static void UnLoadPanel(const std::string& fullName);
    // Drops every asset nothing uses, then runs a full script garbage collection.
    static void UnloadUnuseAssets();
    // Drops every cached asset that no handle uses.
    static void UnloadUnuse();
    static void ClearSandboxFolder();

    // ---- name tests
    static bool HasExtName(const std::string& path);
    static bool CustomStartsWith(const std::string& a, const std::string& b);
    static bool CustomEndsWith(const std::string& a, const std::string& b);

    static void Reflect(ClassBuilder<ResourceManagerHelper>& c);

private:
    // folder(type) + name, with `extension` appended unless it already ends in a supported one.
    static std::string FullName(AssetType type, const std::string& name, const std::string& extension);
};

}  // namespace tessary
