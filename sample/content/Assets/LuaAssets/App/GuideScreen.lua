-- The guide screen: a small tutorial panel in the lower-left corner. A guide mask darkens the panel
-- except for a hole shrinking onto its "Start" button (only that button can be pressed while the
-- mask is up); "Hold" reports a long press; an icon can be dragged inside the panel; a
-- sequence-frame animation loops four pictures.
local GuideScreen = {}

local function NewRect(name, parent, x, y, w, h)
    local go = native.SceneObject.Create(name, "RectTransform", parent)
    local rt = go.transform
    rt.anchorMin = native.Vector2(0, 0)
    rt.anchorMax = native.Vector2(0, 0)
    rt.sizeDelta = native.Vector2(w, h)
    rt.anchoredPosition = native.Vector2(x, y)
    return go
end

local function Pictures(count)
    local list = {}
    for i = 1, count do
        local sprite = native.Sprite.Create(native.Texture2D(32, 16), native.Rect(0, 0, 8 + 4 * i, 16))
        sprite.name = "frame" .. i
        list[i] = sprite
    end
    return list
end

function GuideScreen.Show()
    local canvas = native.SceneObject.FindWithTag("UITag")
    if canvas == nil then
        print("GuideScreen: no canvas, the guide is not shown")
        return nil
    end
    local panel = NewRect("GuidePanel", canvas.transform, 300, 300, 520, 520)
    panel:AddComponent("Image").color = native.Color(0.15, 0.15, 0.2, 1)

    -- Long press: fires after 0.9 s held (10 checks of 0.1 s); every release reports too.
    local hold = NewRect("Hold", panel.transform, 130, 420, 200, 80)
    hold:AddComponent("Image")
    local long = hold:AddComponent("LongClickButton")
    long:SetLongClickFun(function() print("GuideScreen: long press on Hold") end, 10)
    long:SetLongClickCancelFun(function() print("GuideScreen: Hold released") end)

    -- A drag icon kept inside the panel.
    local icon = NewRect("Icon", panel.transform, 390, 420, 80, 80)
    icon:AddComponent("Image")
    local drag = icon:AddComponent("DragIcon")
    drag._viewAnchor = panel.transform

    -- A looping sequence-frame animation.
    local frames = NewRect("Frames", panel.transform, 130, 260, 64, 64)
    frames:SetActive(false)
    frames:AddComponent("Image")
    local sequence = frames:AddComponent("UguiSequenceFrame")
    sequence._allSprites = Pictures(4)
    sequence._frameCount = 8
    frames:SetActive(true)

    -- The guided button, and the mask over the panel with its hole on it.
    local start = NewRect("Start", panel.transform, 260, 110, 200, 80)
    start:AddComponent("Image")
    local button = start:AddComponent("Button")
    local maskObject = NewRect("GuideMask", panel.transform, 260, 260, 520, 520)
    maskObject:SetActive(false)
    maskObject:AddComponent("Image").color = native.Color(0, 0, 0, 0.6)
    local mask = maskObject:AddComponent("GuideMaskController")
    mask.mat_Circle = native.Material("UI/Default")
    mask.mat_Rect = native.Material("UI/Default")
    maskObject:SetActive(true)
    mask:SetMask(start.transform, 0, 0.4, 8, 8)
    print("GuideScreen: the guide mask leaves only Start pressable")
    button.onClick:AddListener(function()
        print("GuideScreen: the guided button was pressed, the mask is cleared")
        mask:ClearMask()
        maskObject:SetActive(false)
    end)
    return panel
end

return GuideScreen
