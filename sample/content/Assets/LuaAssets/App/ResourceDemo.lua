-- Content by asset type and name: the bag panel from the UI folder (its OpenPanelSound runs
-- "SoundManager:PlaySound(id)" when it opens and when it closes), a sprite and a sound clip, and the
-- UI folder as a bundle of ResourcesManager, which also loads the folder its data refers to.
local ResourceDemo = {}

function ResourceDemo.Run()
    local helper = native.ResourceManagerHelper
    local AssetType = native.AssetType

    helper.CreatePanel("Build/BuildDepend/UI/BagPanel", function(panel)
        local p = panel.transform.localPosition
        print(string.format("ResourceDemo: %s created at (%g, %g, %g)", panel.name, p.x, p.y, p.z))
        native.Object.Destroy(panel)  -- closes at the end of the frame
    end)

    local star = helper.GetSprite(AssetType.TextureCommon, "star")
    print(string.format("ResourceDemo: sprite %s is %dx%d", star.name, star.width, star.height))
    local music = helper.GetAudioClip(AssetType.Sound, "bgm/bgm005")
    print(string.format("ResourceDemo: sound %s lasts %.2f s", music.name, music.length))

    local ResourcesManager = native.ResourcesManager
    local resources = native.SceneObject.Create("ResourcesManager"):AddComponent("ResourcesManager")
    resources:Initialize()
    if resources.assetbundle == nil then
        -- The content source tree (play mode 0) is not packed: it has no bundle manifest.
        print("ResourceDemo: no bundle manifest in this content; the bundle part is skipped")
        return
    end
    local items = resources:LoadAsset("data", "Build/BuildDepend/UI", "BagItems")
    print(string.format("ResourceDemo: bundle %s holds %s; %s counts %d reference(s)",
        ResourcesManager.BundleNameOf("Build/BuildDepend/UI"), items.name,
        ResourcesManager.BundleNameOf("Build/BuildDepend/TextureCommon"),
        resources:GetReferencedCount("Build/BuildDepend/TextureCommon")))
    resources:UnloadAsset("Build/BuildDepend/UI")
    print(string.format("ResourceDemo: after the unload %d reference(s)",
        resources:GetReferencedCount("Build/BuildDepend/TextureCommon")))
end

return ResourceDemo
