-- The reward screen: a prize wheel that spins and stops on the slot the game chooses, an announcement
-- lamp fed three messages, two lanes of bullet comments and a coin flight into a counter, whose gain
-- label then rises and fades. Everything but the script calls below is set in RewardScreen.prefab.
local RewardScreen = {}

local TARGET_SLOT = 5  -- the slot the game server would choose
local COIN_VALUE = 10

local function Component(root, path, type)
    local node = root:Find(path)
    return node and node.gameObject:GetComponent(type)
end

function RewardScreen.Show()
    local template = native.ResourceManagerHelper.LoadPrefabAsset("Build/BuildDepend/UI", "RewardScreen.prefab")
    local canvas = native.SceneObject.FindWithTag("UITag")
    if template == nil or canvas == nil then
        print("RewardScreen: no template or no canvas, the screen is not shown")
        return nil
    end
    local screen = native.SceneObject.Instantiate(template, canvas.transform)
    local root = screen.transform

    local lamp = Component(root, "Lamp", "HorseRaceLamp")
    lamp.IsShow = true
    lamp:StartMsg("欢迎来到 Tessary!")
    lamp:StartMsg("Player Ada won 500 coins on the wheel")
    lamp:StartMsg("The weekend event starts on Saturday")
    print("RewardScreen: the lamp shows its first of 3 messages")

    local bullets = Component(root, "Bullets", "BulletScreenDisplayer")
    for i, comment in ipairs({ "nice spin!", "gg", "so lucky", "again!", "wow" }) do
        bullets:AddBullet(comment, i % 2 == 0 and 0 or -1, 0)
    end
    print("RewardScreen: 5 bullet comments sent")

    local coins = Component(root, "Coins", "CoinFlyEffect")
    local counter = Component(root, "Coins/Counter", "Text")
    local gain = root:Find("Coins/Counter/Gain").gameObject
    coins.onFlyEnd = function()
        local landed = coins.LaunchedCount
        counter.text = string.format("Coins %d", landed * COIN_VALUE)
        gain:GetComponent("Text").text = string.format("+%d", landed * COIN_VALUE)
        gain:SetActive(true)
        -- The counter pulses once and ends at its own size.
        native.LuaUtil.SetDoScale(counter.transform, 1.15, 0.1, 1)
        print(string.format("RewardScreen: %d coins reached the counter, which shows \"%s\"", landed, counter.text))
    end

    local wheel = Component(root, "Wheel", "UIMarqueeLogic")
    local ring = {}
    for i = 1, 8 do ring[i] = root:Find("Wheel/Slot" .. (i - 1)) end
    wheel:SetPathAnchors(ring)
    wheel:SetNormalLoop(0)
    wheel:SetExpediteLoop(TARGET_SLOT, function()
        print(string.format("RewardScreen: the wheel stopped on slot %d", wheel:GetCurrentIndex()))
        coins:StartAni()
    end)
    return screen
end

return RewardScreen
