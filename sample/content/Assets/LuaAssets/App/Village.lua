-- The village: an elder wandering idly round his spot with a trigger volume, a visitor circling past
-- him, a dancer whose clip events reach AnimationEvent.*, a camera shake cued by one of those events
-- and lamps that switch from day to night and back. Each kind of event is told once.
local Village = {}

local told = {}
local function TellOnce(key, text)
    if told[key] then return end
    told[key] = true
    print("Village: " .. text)
end

-- Chains a handler in front of the one already in `module[name]` (the stubs of the contract).
local function Before(module, name, fn)
    local previous = module[name]
    module[name] = function(...)
        fn(...)
        if previous then previous(...) end
    end
end

function Village.Start()
    local template = native.ResourceManagerHelper.LoadPrefabAsset("Build/Adventure", "Village.prefab")
    if template == nil then
        print("Village: no scene template, the village is not shown")
        return nil
    end
    local scene = native.Object.Instantiate(template)
    local elder = scene.transform:Find("Elder").gameObject
    local hook = elder:GetComponent("NpcHook")
    hook:SetCenterPosition(elder.transform.position)
    hook:StartStatus()

    local lamps = scene.transform:Find("Lamps").gameObject:GetComponent("TweenChangeRunner")
    lamps:SetNightTime()
    TellOnce("night", "night falls, the lamps light up")

    local shake = scene.transform:Find("VillageCamera").gameObject:GetComponent("ShakeComponent")
    local quake = native.ShakeData()
    quake.ac = native.AnimationCurve.Linear(0, 1, 1, 0)
    quake.dir = native.Vector3(0.1, 0.2, 0)
    quake.duration = 0.3
    quake.useUnscaledTime = true

    Before(NpcTrigger, "TriggerEnter", function()
        local npc = native.LuaUtil.TriggerNpcArg
        TellOnce("enter", "the visitor meets NPC " .. npc.NpcId)
    end)
    Before(NpcTrigger, "TriggerExit", function()
        TellOnce("exit", "the visitor walks on, day breaks")
        lamps:SetDayTime()
    end)
    Before(AnimationEvent, "PlaySound", function()
        local s = native.AnimationEventView.anilist
        TellOnce("sound", string.format("%s plays sound %d (%s)", s[0].name, s[1], s[3]))
    end)
    Before(AnimationEvent, "CameraShake", function()
        TellOnce("shake", "the dancer stamps, the camera shakes")
        shake:StartShake(quake)
    end)
    Before(AnimationEvent, "OnStateEnter", function()
        TellOnce("walk", "the elder starts a stroll (" .. native.AnimationEventView.anilist[0] .. ")")
    end)
    return scene
end

return Village
